#pragma once
// SceneUI: the in-level HUD, shown over the board for the whole level. It shows the score, the
// target (a score, or three fruit counters), the steps left, the energy bar, the score progress
// with its three stars and the level number, and carries the pause button and the three item
// buttons (bomb, wind, score-up).
//
// Opened by the level controller's set-up ("SceneUI"). It refreshes on "UPDATE_LEVEL_SCORE"
// (every pipeline pass and every fruit caught), "UPDATE_ITEM_COUNT" (the in-level shop) and
// "UPDATE_TARGET_TYPE" (the briefing), and stops listening when it closes.
//
// Items (button index, record key, shop page when none is left):
//   0 "bomb"    ClickBombBreak    0
//   1 "wind"    ClickShakeBottle  1
//   2 "scoreUp" ClickScoreUp      2
// An item does nothing while the game is not playing, and opens the in-level shop instead of
// acting when the player has none left.
#include <array>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "framework/callback.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}
class CCScene;
class CCUser;

class SceneUI : public CCGui {
  public:
    /// The item buttons, in the order of "BottomLayer/Items".
    static constexpr int ItemCount = 3;
    static constexpr std::array<const char*, ItemCount> ItemKeys = {"bomb", "wind", "scoreUp"};
    /// At most this many score-ups in one level (a fifth press only shows a tip).
    static constexpr int MaxScoreUps = 4;

    /// Width the two bars are laid out for; on a narrower canvas (a phone taller than 2:1) they
    /// are scaled down to fit.
    static constexpr float LayoutWidth = 1080.0f;

    void OnFirstUse() override;
    void OnClose(const Args& args) override;
    void UpdateData(const Args& args) override;
    void LateUpdate() override;
    void OnDestroy() override;
    /// The back key during a level, with the HUD on top: the pause button's action.
    bool OnBack() override {
        ClickPauseGame({});
        return true;
    }

    /// "UPDATE_TARGET_TYPE": shows the score target or the collect target, then the score.
    void UpdateTargetType(const Args& args);
    /// "UPDATE_ITEM_COUNT" with [item index (int), record key]: rewrites that button's count.
    void UpdateItemNode(const Args& args);

    // --- buttons ---
    void ClickPauseGame(const Args& args);
    /// "GAME_PAUSE" (the app went away: hidden, minimised, focus lost, the host's pause): a level
    /// in play pauses as by the pause button, without its click, and waits on the pause screen.
    void PauseWhenAway(const Args& args);
    static constexpr const char* AwayMessage = "GAME_PAUSE";
    void ClickBombBreak(const Args& args);
    void ClickShakeBottle(const Args& args);
    void ClickScoreUp(const Args& args);
    /// "SELECT_BALL_FOR_BOMB" while the bomb waits for a ball: [true, ball] blasts the ball,
    /// [false] (a touch on empty space) cancels without using the bomb.
    void OnBombBallSelected(const Args& args);

    /// Whether the bomb is waiting for the player to pick a ball.
    bool selectingBomb() const { return selectingBomb_; }

  private:
    void RegisterMessages();
    void UnregisterMessages();
    /// Writes the score (with its pulse) and, on a collect level, the fruit counters.
    void UpdateScore();
    void UpdateSteps();
    void UpdateEnergy();
    void UpdateProgress();
    /// Scales "TopLayer" and "BottomLayer" to the screen's width when it is below LayoutWidth.
    void FitToWidth();
    /// Writes the record's count of `key` into the label of item button `index`.
    void WriteItemCount(int index, const std::string& key);
    /// Shop page `page` of the in-level shop, for an item the player has none of.
    void OpenShop(int page);
    /// The pulse of the score label: up to 0.4, back to 0.3, one step a frame. A new pulse replaces
    /// the one still running (two pulses on one scale could cancel out and hold it enlarged).
    eng::Routine ScoreScaleAnim();
    /// Plays "click"; true when the game is playing and the item may act.
    bool ItemClickAllowed();
    std::shared_ptr<CCScene> Scene() const { return ccScene_.lock(); }
    eng::Node* Find(const char* path) const;
    /// The wind's particle effects, looked up in the whole scene (again if they were not there).
    void FindWindEffects();

    CCUser* user_ = nullptr;
    std::weak_ptr<CCScene> ccScene_;
    bool selectingBomb_ = false;
    bool listening_ = false;
    eng::RoutineId pulse_ = 0;

    eng::Handle<eng::Node> scoreLabel_, targetScoreLabel_, targetScoreObj_, targetCollectObj_,
        targetStepLabel_, energyProgressLabel_, energyProgress_, levelProgress_, scoreUpImage_, levelLabel_,
        stars_, closeBtn_, items_, smoke_, sparkles_, topLayer_, bottomLayer_;
};
