#pragma once
// ChapterUI: the level list. A vertical scroll of the 20 chapters (ten level buttons each), the
// coin and gold balances, an arrow over the next level to play, and a refusal ("Locked!") for
// levels not yet open. Picking an open level stores it as the run-time value "selectLevel" and
// opens "LevelUI" on top.
//
// Layout: chapter c is child c of the scroll content; the content's pivot is its bottom edge and
// the chapters stack upwards from there (chapter 0 at the bottom, levels rising within a
// chapter), so the normalized scroll position 0 (the view at the bottom) shows chapter 0 and the
// scroll target page / (n - 1) + (count / 10 - 0.5) / (n - 1) moves up with the player's
// progress.
//
// The back button ("CloseButton") runs OnClose at once, without an exit motion. OnClose shows the
// paced interstitial, stops listening to UPDATE_COIN and reports the close.
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "framework/callback.h"
#include "framework/cc_pool.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
class ScrollView;
}  // namespace eng
class CCUser;

class ChapterUI : public CCGui {
  public:
    static constexpr int LevelsPerChapter = 10;
    /// Height of one chapter in the content, canvas units (the chapter card plus its gap).
    static constexpr float ChapterHeight = 640;
    /// Where the arrow sits on the next level's button.
    static constexpr float ArrowHeight = 150;
    static constexpr const char* Back1 = "Atlas/ui/main/level_back1";  ///< won levels
    static constexpr const char* Back2 = "Atlas/ui/main/level_back2";  ///< all others
    /// Seconds after the list opens before newly open levels spring their locks (it slides in).
    static constexpr float UnlockDelay = 0.45f;

    void OnFirstUse() override;
    void OnReuse() override;
    void OnClose(const Args& args) override;

    /// UPDATE_COIN: both balance texts.
    void UpdateCoinGold(const Args& args);
    /// A level button: args[0] is the level number.
    void SelectLevel(const Args& args);
    /// The back button: closes at once (no exit motion) and leaves the list of open screens.
    void CloseByBack(const Args& args);
    /// The back action closes the list as its back button does.
    bool OnBack() override {
        CloseByBack({});
        return true;
    }

    /// The scroll target for a player who has won `played` levels, with n chapters in the list;
    /// none (negative) when the list stays where it is (played <= 5).
    static float ScrollTarget(int played, int chapterCount);

  protected:
    void UpdateData(const Args& args) override;

  private:
    void FindNodes();
    void Listen(bool on);
    void PopulateList();
    eng::Routine UpdateScrollView();
    void ShowStars(eng::Node* item, int stars);
    void ResetUnlock(eng::Node* item, eng::Node* lock);
    eng::Routine PlayUnlocks();
    void Burst(eng::Node* item);

    CCUser* user_ = nullptr;
    eng::Handle<eng::Node> backBtn_, content_, scrollNode_, coinLabel_, goldLabel_;
    std::unique_ptr<CCNodePool> pool_, arrowPool_;
    bool listening_ = false;
    eng::RoutineId scrollRoutine_ = 0;
    std::vector<eng::Handle<eng::Node>> unlocking_;  // buttons of levels open since last shown
};
