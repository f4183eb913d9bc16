// The level list: which levels are open, the arrow on the next one, the scroll to the player's
// progress, and the paced interstitial when it closes.
#include <cmath>

#include "data/data_tables.h"
#include "engine/core/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "menu_fixture.h"
#include "screens/chapter_ui.h"

namespace menu_test {
namespace {

class ChapterTest : public MenuTest {
  protected:
    eng::Node* Content() { return At("ChapterUI", "ScrollView/Viewport/Content"); }
    eng::Node* LevelButton(int level) {
        eng::Node* chapter = Content()->GetChild(static_cast<size_t>((level - 1) / 10));
        return chapter ? chapter->Find("Item" + std::to_string((level - 1) % 10 + 1)) : nullptr;
    }
    /// The level whose button carries the arrow, or 0.
    int ArrowLevel() {
        eng::Node* content = Content();
        for (size_t c = 0; c < content->childCount(); ++c)
            for (int i = 1; i <= 10; ++i) {
                eng::Node* item = content->GetChild(c)->Find("Item" + std::to_string(i));
                for (size_t k = 0; item && k < item->childCount(); ++k)
                    if (item->GetChild(k)->name() == "levelSelect" && item->GetChild(k)->activeSelf())
                        return static_cast<int>(c) * 10 + i;
            }
        return 0;
    }
    float ScrollPosition() {
        return At("ChapterUI", "ScrollView")->GetComponent<eng::ScrollView>()->verticalNormalizedPosition();
    }
    void OpenWithProgress(int played) {
        User().SetInfo("hasPlayedLevel", played);
        Open("ChapterUI");
        Frames(1);  // the scroll waits for the end of the first frame
    }
};

TEST_F(ChapterTest, ListsTwentyChaptersBottomUpWithTheirLevels) {
    OpenWithProgress(0);
    eng::Node* content = Content();
    ASSERT_EQ(content->childCount(), 20u);
    for (int c : {0, 7, 19}) {
        eng::Node* chapter = content->GetChild(static_cast<size_t>(c));
        EXPECT_EQ(TextOf(chapter->GetChild(1)->Find("Text")), std::to_string(c * 10 + 1));
        EXPECT_EQ(TextOf(chapter->GetChild(10)->Find("Text")), std::to_string(c * 10 + 10));
    }
    // Chapter 0 at the bottom, each next one above it.
    EXPECT_LT(content->GetChild(0)->localPosition().y, content->GetChild(1)->localPosition().y);
    EXPECT_LT(content->GetChild(18)->localPosition().y, content->GetChild(19)->localPosition().y);
}

struct Progress {
    int played;
    int arrowOn;      // 0: no arrow
    int firstLocked;  // 0: none
    bool scrolls;
};

class ChapterProgressTest : public ChapterTest, public ::testing::WithParamInterface<Progress> {};

TEST_P(ChapterProgressTest, BackgroundsArrowLocksAndScroll) {
    const Progress p = GetParam();
    OpenWithProgress(p.played);
    for (int level : {1, 2, 7, 8, 9, 199, 200}) {
        const char* expected = level <= p.played ? ChapterUI::Back1 : ChapterUI::Back2;
        EXPECT_EQ(SpriteOf(LevelButton(level)), expected) << "level " << level;
    }
    EXPECT_EQ(ArrowLevel(), p.arrowOn);
    if (p.arrowOn) {
        eng::Node* arrow = LevelButton(p.arrowOn)->Find("levelSelect");
        EXPECT_FLOAT_EQ(arrow->localPosition().x, 0);
        EXPECT_FLOAT_EQ(arrow->localPosition().y, ChapterUI::ArrowHeight);
    }

    if (p.scrolls) {
        float expected = ChapterUI::ScrollTarget(p.played, 20);
        EXPECT_NEAR(ScrollPosition(), expected, 1e-3f);
        EXPECT_GT(ScrollPosition(), 0.005f);
    } else {
        EXPECT_NEAR(ScrollPosition(), 0.0f, 1e-4f);
    }

    // The next level opens the level screen; the one after it is refused.
    if (p.arrowOn) {
        Click(LevelButton(p.arrowOn));
        EXPECT_EQ(DataSystem::GetRuntimeData<int>("selectLevel"), p.arrowOn);
        EXPECT_TRUE(IsOpen("LevelUI"));
        GuiSystem::Remove("LevelUI");
    }
    if (p.firstLocked) {
        DataSystem::SetRuntimeData("selectLevel", 0);
        Click(LevelButton(p.firstLocked));
        EXPECT_TRUE(Tipped("Locked!"));
        EXPECT_EQ(DataSystem::GetRuntimeData<int>("selectLevel"), 0);
        EXPECT_FALSE(IsOpen("LevelUI"));
    }
}

INSTANTIATE_TEST_SUITE_P(Players, ChapterProgressTest,
                         ::testing::Values(Progress{0, 1, 2, false},       // a new player
                                           Progress{7, 8, 9, true},        // seven levels won
                                           Progress{195, 196, 197, true},  // the last chapter
                                           Progress{200, 0, 0, true}),     // every level won
                         [](const auto& info) { return "Won" + std::to_string(info.param.played); });

TEST_F(ChapterTest, RefreshedListKeepsChapterOrderAndMovesTheArrow) {
    OpenWithProgress(199);
    EXPECT_EQ(ArrowLevel(), 200);
    // Shown again (the pool hands its nodes back out in another order) after more wins.
    for (int played : {200, 8}) {
        User().SetInfo("hasPlayedLevel", played);
        GuiSystem::Add("ChapterUI");
        Frames(1);
        for (int c = 0; c < 20; ++c)
            EXPECT_EQ(TextOf(Content()->GetChild(static_cast<size_t>(c))->Find("Item1/Text")),
                      std::to_string(c * 10 + 1));
        EXPECT_EQ(ArrowLevel(), played < 200 ? played + 1 : 0) << played;
    }
}

TEST_F(ChapterTest, ScrollTargetFollowsTheFormula) {
    EXPECT_LT(ChapterUI::ScrollTarget(5, 20), 0);  // up to five wins the list stays put
    EXPECT_NEAR(ChapterUI::ScrollTarget(7, 20), (0.7f - 0.5f) / 19, 1e-6f);
    EXPECT_NEAR(ChapterUI::ScrollTarget(42, 20), 4.0f / 19 + (0.2f - 0.5f) / 19, 1e-6f);
    EXPECT_NEAR(ChapterUI::ScrollTarget(200, 20), 1.0f + 0.4f / 19, 1e-6f);  // clamped to page 19, count 9
}

TEST_F(ChapterTest, BalancesFollowCoinUpdates) {
    User().SetInfo("coin", 120);
    User().SetInfo("gold", 7);
    OpenWithProgress(0);
    EXPECT_EQ(TextOf("ChapterUI", "CoinInfo/Label"), "120");
    EXPECT_EQ(TextOf("ChapterUI", "GoldInfo/Label"), "7");
    User().Cost(CostType::coin, -30);
    EXPECT_EQ(TextOf("ChapterUI", "CoinInfo/Label"), "150");
}

TEST_F(ChapterTest, BackButtonClosesAtOnceWithThePacedInterstitial) {
    struct Case {
        int sinceLast;
        bool shown;
    };
    for (Case c : {Case{121, true}, Case{120, false}}) {
        User().SetInfo("interInternalTime", kWed - c.sinceLast);
        const size_t listenersBefore = MsgSystem::ListenerCount("UPDATE_COIN");
        OpenWithProgress(0);
        EXPECT_EQ(MsgSystem::ListenerCount("UPDATE_COIN"), listenersBefore + 1);
        java.ClearCalls();
        Click("ChapterUI", "CloseButton");
        EXPECT_EQ(JavaCalls("showInter").size(), c.shown ? 1u : 0u) << c.sinceLast;
        EXPECT_EQ(User().GetInfo("interInternalTime"), c.shown ? kWed : kWed - c.sinceLast);
        EXPECT_TRUE(Reported("GUI|CLOSE_GUI|ChapterUI"));
        EXPECT_FALSE(IsOpen("ChapterUI"));
        Frames(1);
        EXPECT_EQ(Screen("ChapterUI"), nullptr);
        // No longer listening: a coin change after closing reaches nobody.
        EXPECT_EQ(MsgSystem::ListenerCount("UPDATE_COIN"), listenersBefore);
    }
}

// Won levels show the stars they earned (a share of the target reached each), large enough to
// read; the others none.
TEST_F(ChapterTest, WonLevelsShowTheStarsTheyEarned) {
    const double shares[] = {3.0, 2.5, 1.0};  // of levels 1, 2, 3's targets
    for (int level = 1; level <= 3; ++level) {
        const int target = DataRecord("sceneInfo", "level" + std::to_string(level)).GetInt("score");
        User().SetInfo("level" + std::to_string(level) + "score",
                       static_cast<int>(target * shares[level - 1]));
    }
    OpenWithProgress(3);
    const int expected[] = {3, 2, 1};
    for (int level = 1; level <= 3; ++level) {
        eng::Node* stars = LevelButton(level)->Find("Stars");
        ASSERT_TRUE(stars && stars->activeSelf()) << level;
        int on = 0;
        for (size_t i = 0; i < stars->childCount(); ++i) {
            on += SpriteOf(stars->GetChild(i)) == "Atlas/ui/game/star_on" ? 1 : 0;
            EXPECT_GE(stars->GetChild(i)->rectSize().x, 48.0f);  // about 22 px on a 540 px wide window
        }
        EXPECT_EQ(on, expected[level - 1]) << level;
    }
    EXPECT_FALSE(LevelButton(4)->Find("Stars")->activeSelf());
}

// A level open since the list was last shown springs its lock open once; the next visit, and a
// device that never showed the list, show it open at once.
TEST_F(ChapterTest, ANewlyOpenLevelShowsItsUnlockOnce) {
    auto lockShown = [this](int level) { return LevelButton(level)->Find("Lock")->activeSelf(); };
    OpenWithProgress(3);  // first visit on this device: nothing to catch up on
    EXPECT_FALSE(lockShown(4));
    EXPECT_TRUE(lockShown(5));
    Click("ChapterUI", "CloseButton");
    Frames(1);

    User().SetInfo("hasPlayedLevel", 4);  // level 4 won: 5 is open now
    OpenWithProgress(4);
    EXPECT_TRUE(lockShown(5));  // still shut while the list slides in
    Seconds(ChapterUI::UnlockDelay + 0.2f);
    EXPECT_GT(LevelButton(5)->Find("Lock")->localScale().x, 1.1f);  // swelling open
    Seconds(0.5f);
    EXPECT_FALSE(lockShown(5));
    EXPECT_NEAR(LevelButton(5)->localScale().x, 1.0f, 1e-3f);  // the bounce has settled
    EXPECT_EQ(eng::Prefs::GetInt("levelListSeenOpen"), 5);
    Click("ChapterUI", "CloseButton");
    Frames(1);

    OpenWithProgress(4);
    EXPECT_FALSE(lockShown(5));
    EXPECT_TRUE(lockShown(6));
}

}  // namespace
}  // namespace menu_test
