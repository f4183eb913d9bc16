#pragma once
// TaskUI: the level briefing. It opens with the HUD, shows the level's goal (the score target's
// description, or the counts of fruit to collect), holds it for two seconds, slides away to the
// right and closes; on levels 1, 3 and 6 it opens the guide picture first.
//
// Its data update decides the level's target type, which the HUD, the level result and the end
// screens read: temp "targetType" is 1 when the level has at least one collect task, else 0; the
// required counts go into temp "task2" ... "task4" (the spawning counts them down) and their sum
// into temp "taskcount". "UPDATE_TARGET_TYPE" tells the HUD.
#include "engine/core/handle.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}

class TaskUI : public CCGui {
  public:
    /// Seconds the briefing holds, and the slide-out that follows.
    static constexpr float HoldTime = 2.0f;
    static constexpr float SlideTime = 0.5f;

    void OnFirstUse() override;
    void UpdateData(const Args& args) override;

    /// Levels that show a guide picture after the briefing.
    static bool HasGuide(int level) { return level == 3 || level == 6; }  ///< level 1 has its lesson

  private:
    /// Fills the collect counts and decides the target type; true when the level has collect tasks.
    bool UpdateTaskOfCollect();
    /// Writes the score target's description.
    void UpdateTaskOfScore();
    /// After the slide-out: the guide where there is one, then close.
    void Finish();

    eng::Handle<eng::Node> scoreInfoNode_, collectInfoNode_;
};
