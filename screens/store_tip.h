#pragma once
// StoreTip: a small popup that points the player to the shop. "Close" dismisses it; "Ok" goes to
// the shop.
#include "framework/callback.h"
#include "presentation/cc_gui.h"

class StoreTip : public CCGui {
  public:
    void OnFirstUse() override;
    void OpenShop(const Args& args);
};
