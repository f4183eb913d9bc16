#pragma once
// DefeatUI: shown when the steps ran out. It shows the score and how far the level's target got
// (the panels of the success screen), and "Restart" plays the same level again. Nothing of the
// player's record changes here.
#include "presentation/cc_gui.h"

class DefeatUI : public CCGui {
  public:
    void OnFirstUse() override;
    void UpdateData(const Args& args) override;

  private:
    void Restart(const Args& args);
};
