#pragma once
// GuideUI: a one-picture tutorial, opened by the briefing on levels 1, 3 and 6. It stays until the
// player presses "Exit".
#include "engine/core/handle.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}

class GuideUI : public CCGui {
  public:
    void OnFirstUse() override;
    void OnReuse() override;
    /// "Exit": reports the closing, then the usual close (click and remove).
    void Close(const Args& args) override;

  private:
    /// Reports the opening, binds "Exit" and shows the picture of the level being played.
    void Show();

    eng::Handle<eng::Node> image_;
};
