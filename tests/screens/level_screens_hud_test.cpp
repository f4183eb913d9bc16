// The in-level HUD: its texts, bars and stars, the pause button and the three items.
#include <cmath>

#include "engine/core/node.h"
#include "framework/cc_config.h"
#include "framework/cc_pool.h"
#include "level/ball.h"
#include "level_screens_fixture.h"
#include "screens/scene_ui.h"
#include "screens/shop_in_game_ui.h"

namespace level_screens {
namespace {

// Tests the HUD from outside. A test writes values into the scene's temp store or the player's
// record, dispatches a message or clicks a button, then reads node texts, fills, sprites and
// active flags by path. A written value is followed by a message before the HUD is checked.
// Messages are handled inside Dispatch, so most checks need no frame in between; only pulses,
// routines and layout do.
class HudTest : public LevelScreensTest {
  protected:
    /// Level 2 as a score level of target 1100 and 20 steps, with its HUD open.
    void SetUp() override {
        LevelScreensTest::SetUp();
        // Must come before StartLevel, which loads the scene from this record. With the three
        // tasks at 0 the level is a score level; one above 0 would make it a collect level.
        OverrideLevelRecord(2, {{"score", 1100}, {"step", 20}, {"task2", 0}, {"task3", 0}, {"task4", 0}});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use `level`
        // and `hud` without null checks.
        ASSERT_NE(StartLevel(2), nullptr);
        ASSERT_NE(level->ccScene(), nullptr);
        ASSERT_TRUE(IsOpen("SceneUI"));
        hud = dynamic_cast<SceneUI*>(Screen("SceneUI"));
        ASSERT_NE(hud, nullptr);
    }
    void Refresh() { MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE); }
    std::string ItemLabel(int i) { return TextOf("SceneUI", "BottomLayer/Items/" + ItemName(i) + "/Label"); }
    // The index order bomb, wind, score-up is also the page order of the in-level shop and of
    // SceneUI::ItemKeys. Any index other than 0 or 1 gives "ScoreUp".
    static std::string ItemName(int i) { return i == 0 ? "Bomb" : i == 1 ? "Wind" : "ScoreUp"; }
    void ClickItem(int i) { Click("SceneUI", "BottomLayer/Items/" + ItemName(i)); }
    /// Texts of the tips now showing.
    static std::vector<std::string> Tips() {
        std::vector<std::string> out;
        eng::Node* tips = GuiSystem::TipHelper();
        // A null tip root gives an empty list, and tips that are inactive or have no "Text" child
        // are left out.
        for (size_t i = 0; tips && i < tips->childCount(); ++i) {
            eng::Node* tip = tips->GetChild(i);
            if (!tip->activeSelf()) continue;
            if (auto* t = tip->Find("Text") ? tip->Find("Text")->GetComponent<eng::Text>() : nullptr)
                out.push_back(t->text());
        }
        return out;
    }

    SceneUI* hud = nullptr;
};

TEST_F(HudTest, OpensWithTheLevelTheTargetAndTheGameMusic) {
    EXPECT_EQ(TextOf("SceneUI", "TopLayer/Level/Text"), "2");
    EXPECT_EQ(TextOf("SceneUI", "TopLayer/RightBack/TargetForScore/TargetScore"), "1100");
    EXPECT_EQ(TextOf("SceneUI", "TopLayer/RightBack/TargetStep"), "20");
    // The badge stays hidden until the first score-up is used.
    EXPECT_FALSE(Active("SceneUI", "TopLayer/ScoreUp"));
    EXPECT_TRUE(Active("SceneUI", "TopLayer/RightBack/TargetForScore"));
    EXPECT_FALSE(Active("SceneUI", "TopLayer/RightBack/TargetForCollect"));
}

TEST_F(HudTest, RunningValuesShowAsTextsBarsAndStars) {
    struct Case {
        int score, energy, stepsUsed;
        std::string scoreText, steps, energyText;
        float energyFill, progressFill;
        bool stars[3];
    };
    // Stars come at one, two and three times the target, and the bar is full at three times: 1100
    // of 3300 fills a third and lights one star, while 1099 lights none. Steps count down from 20,
    // so 19 used shows 1. Energy is not capped at 100: 115 gives a fill of 1.15.
    const Case cases[] = {
        {0, 0, 0, "0", "20", "0%", 0.0f, 0.0f, {false, false, false}},
        {1099, 99, 19, "1099", "1", "99%", 0.99f, 1099.0f / 3300.0f, {false, false, false}},
        {1100, 100, 20, "1100", "0", "100%", 1.0f, 1.0f / 3.0f, {true, false, false}},
        // more steps used than the budget (the remaining-step conversion) still shows 0
        {2200, 115, 25, "2200", "0", "115%", 1.15f, 2.0f / 3.0f, {true, true, false}},
        {3300, 29, 3, "3300", "17", "29%", 0.29f, 1.0f, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scoreText);
        Scene().SetTemp("score", c.score);
        Scene().SetTemp("energy", c.energy);
        Scene().SetTemp("step", c.stepsUsed);
        Refresh();
        EXPECT_EQ(TextOf("SceneUI", "TopLayer/ScoreInfo/Score"), c.scoreText);
        EXPECT_EQ(TextOf("SceneUI", "TopLayer/RightBack/TargetStep"), c.steps);
        EXPECT_EQ(TextOf("SceneUI", "TopLayer/EnergyProgressBar/Label"), c.energyText);
        // FillOf gives -1 for a missing image, so a wrong path can't pass as an empty bar.
        EXPECT_NEAR(FillOf("SceneUI", "TopLayer/EnergyProgressBar/Bar"), c.energyFill, 1e-5);
        EXPECT_NEAR(FillOf("SceneUI", "TopLayer/ScoreProgressBar/Bar"), c.progressFill, 1e-5);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Active("SceneUI", "TopLayer/Stars/Star" + std::to_string(i)), c.stars[i])
                << "star " << i;
    }
}

TEST_F(HudTest, ScorePulsesAndSettlesEvenWhenUpdatesOverlap) {
    eng::Node* score = At("SceneUI", "TopLayer/ScoreInfo/Score");
    // Half a second lets a pulse from opening run out. The text rests at scale 0.3, not 1.
    Frames(30);
    ASSERT_FLOAT_EQ(score->localScale().x, 0.3f);
    Scene().SetTemp("score", 40);
    Refresh();
    Frames(3);
    // Three frames in, the text must be more than a tenth above its resting size.
    EXPECT_GT(score->localScale().x, 0.33f);
    Frames(20);
    EXPECT_FLOAT_EQ(score->localScale().x, 0.3f);

    // a second update while the first pulse is on its way down
    for (int gap : {6, 7, 8}) {
        // The gap is the number of frames between two updates. A pulse that took the scale it
        // found as its resting size would settle above 0.3 here, and the error would grow with
        // each round.
        SCOPED_TRACE(gap);
        Refresh();
        Frames(gap);
        Refresh();
        Frames(30);
        EXPECT_FLOAT_EQ(score->localScale().x, 0.3f);
        EXPECT_FLOAT_EQ(score->localScale().y, 0.3f);
    }
}

TEST_F(HudTest, ItemCountsFollowTheRecordAndTheShop) {
    // Three different counts, so a label wired to the wrong item shows up.
    User().SetInfo("bomb", 3);
    User().SetInfo("wind", 0);
    User().SetInfo("scoreUp", 12);
    Refresh();
    EXPECT_EQ(ItemLabel(0), "3");
    EXPECT_EQ(ItemLabel(1), "0");
    EXPECT_EQ(ItemLabel(2), "12");

    // the in-level shop tells which one changed
    User().SetInfo("wind", 4);
    // No Refresh follows, so the new label is due to this message alone, and the bomb's label must
    // stay as it was.
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_ITEM_COUNT, {1, std::string("wind")});
    EXPECT_EQ(ItemLabel(1), "4");
    EXPECT_EQ(ItemLabel(0), "3");
}

TEST_F(HudTest, CollectLevelShowsCaughtOverWantedPerKind) {
    // the briefing has already decided the target type; a collect level 2 / 0 / 1
    Scene().SetInfo("task2", 2);
    Scene().SetInfo("task3", 0);
    Scene().SetInfo("task4", 1);
    // The type has to be in place before the message, which carries no value of its own.
    Scene().SetTemp("targetType", 1);
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_TARGET_TYPE);
    EXPECT_FALSE(Active("SceneUI", "TopLayer/RightBack/TargetForScore"));
    EXPECT_TRUE(Active("SceneUI", "TopLayer/RightBack/TargetForCollect"));

    Scene().SetTemp("task4get", 1);  // one fruit of kind 4 caught
    Refresh();
    eng::Node* collect = At("SceneUI", "TopLayer/RightBack/TargetForCollect");
    // Slots follow task2, task3, task4. A kind that isn't wanted still shows "0/0".
    const char* expected[] = {"0/2", "0/0", "1/1"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(collect->GetChild(i)->GetChild(0)->GetComponent<eng::Text>()->text(), expected[i]) << i;
}

TEST_F(HudTest, PauseButtonPausesAndOpensThePauseScreenOnlyWhilePlaying) {
    Click("SceneUI", "BottomLayer/Setting");
    EXPECT_EQ(CCGame::gameState(), GameState::PAUSE);
    EXPECT_TRUE(IsOpen("PauseUI"));

    // Removing the screen by hand doesn't resume the game, so the next click meets the paused
    // state with no pause screen open to hide a second one.
    GuiSystem::Remove("PauseUI");
    Click("SceneUI", "BottomLayer/Setting");  // paused: nothing more
    EXPECT_FALSE(IsOpen("PauseUI"));
}

TEST_F(HudTest, ItemsDoNothingWhileTheGameIsNotPlaying) {
    // Wind and bomb are in stock, so a click let through would spend one or open the ball
    // selection. Score-up is left at 0 and covers the other path, the shop.
    User().SetInfo("wind", 2);
    User().SetInfo("bomb", 2);
    CCGame::Pause();
    ClickItem(0);
    ClickItem(1);
    ClickItem(2);
    EXPECT_EQ(User().GetInfo("wind"), 2);
    EXPECT_EQ(User().GetInfo("bomb"), 2);
    EXPECT_FALSE(IsOpen("SelectBallUI"));
    EXPECT_FALSE(IsOpen("ShopInGameUI"));
    EXPECT_EQ(level->GetScoreUpNumber(), 0);
}

TEST_F(HudTest, AnEmptyItemOpensTheShopOnItsPageAndStartsNothing) {
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // The input state is taken before the click, because an item the player doesn't own must
        // leave it untouched.
        const LevelInputState gate = level->inputState();
        ClickItem(page);
        ASSERT_TRUE(IsOpen("ShopInGameUI"));
        auto* shop = dynamic_cast<ShopInGameUI*>(Screen("ShopInGameUI"));
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->curIndex(), page);
        EXPECT_EQ(level->inputState(), gate);
        EXPECT_EQ(User().GetInfo(SceneUI::ItemKeys[page]), 0);
        // The shop is closed and given 30 frames, so the next round opens it afresh on its own
        // page.
        GuiSystem::Remove("ShopInGameUI");
        Seconds(0.5f);
    }
    EXPECT_FALSE(IsOpen("SelectBallUI"));
    EXPECT_EQ(level->GetScoreUpNumber(), 0);
    EXPECT_EQ(level->windBallPool()->ActiveCount(), 0u);
}

TEST_F(HudTest, WindSpendsOneSavesAndStirsTheBoard) {
    User().SetInfo("wind", 2);
    Refresh();
    ClickItem(1);
    EXPECT_EQ(User().GetInfo("wind"), 1);
    EXPECT_EQ(ItemLabel(1), "1");
    // The -1 default tells a record saved without the key from a real count.
    EXPECT_EQ(SavedUser().value("wind", -1), 1);
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);  // the wind routine has begun
    // 150 frames, enough for the wind routine to end and hand input back.
    Seconds(2.5f);
    EXPECT_EQ(level->inputState(), LevelInputState::START);
}

TEST_F(HudTest, ScoreUpsRaiseTheBadgeUpToFourThenOnlyTip) {
    User().SetInfo("scoreUp", 6);
    // Each use adds two to the factor shown: one gives x2, four give x8.
    const char* badges[] = {"Atlas/ui/game/x2", "Atlas/ui/game/x4", "Atlas/ui/game/x6", "Atlas/ui/game/x8"};
    for (int i = 0; i < 4; ++i) {
        ClickItem(2);
        EXPECT_EQ(level->GetScoreUpNumber(), i + 1);
        EXPECT_TRUE(Active("SceneUI", "TopLayer/ScoreUp"));
        EXPECT_EQ(SpriteOf("SceneUI", "TopLayer/ScoreUp"), badges[i]);
        // From 6 in stock the first use leaves 5 and the fourth leaves 2.
        EXPECT_EQ(User().GetInfo("scoreUp"), 5 - i);
        EXPECT_EQ(ItemLabel(2), std::to_string(5 - i));
    }
    EXPECT_EQ(SavedUser().value("scoreUp", -1), 2);

    // Two are still in stock, so it is the limit of four that refuses, not an empty count, which
    // would open the shop.
    ClickItem(2);  // a fifth: a tip, nothing used
    EXPECT_EQ(level->GetScoreUpNumber(), 4);
    EXPECT_EQ(User().GetInfo("scoreUp"), 2);
    EXPECT_EQ(SpriteOf("SceneUI", "TopLayer/ScoreUp"), badges[3]);
    auto tips = Tips();
    EXPECT_NE(std::find(tips.begin(), tips.end(), "Maxmum ScoreUp"), tips.end());
}

TEST_F(HudTest, BombCancelledOnEmptySpaceKeepsTheBomb) {
    User().SetInfo("bomb", 2);
    ClickItem(0);
    EXPECT_TRUE(IsOpen("SelectBallUI"));
    EXPECT_EQ(level->inputState(), LevelInputState::SELECT);
    EXPECT_TRUE(hud->selectingBomb());

    // A single false means no ball was chosen. The bomb is spent only when a ball arrives, so
    // cancelling has nothing to give back.
    MsgSystem::Dispatch(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB, {false});
    EXPECT_FALSE(IsOpen("SelectBallUI"));
    EXPECT_EQ(level->inputState(), LevelInputState::START);
    EXPECT_EQ(User().GetInfo("bomb"), 2);
    EXPECT_FALSE(hud->selectingBomb());
    // The HUD listens for a ball only while a bomb waits; a listener left behind would answer the
    // next selection as well.
    EXPECT_EQ(MsgSystem::ListenerCount("SELECT_BALL_FOR_BOMB"), 0u);
}

TEST_F(HudTest, BombOnABallBlastsItOnceEvenAfterASecondPress) {
    User().SetInfo("bomb", 2);
    // With the board empty, the blast can reach only the ball added below, which makes the lost
    // count of 1 and the score of 8 exact.
    ClearBoard();
    Scene().SetTemp("lostBallCount", 0);
    auto ball =
        std::dynamic_pointer_cast<Ball>(Scene().AddObj(SceneObjType::BALL, Scene().ballOriginPoint(), 0, 8));
    ASSERT_NE(ball, nullptr);

    ClickItem(0);
    // If this press added a second listener, the one selection would spend both bombs and leave 0
    // instead of 1.
    ClickItem(0);  // pressed again while waiting for the ball
    MsgSystem::Dispatch(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB, {true, ball});

    EXPECT_EQ(User().GetInfo("bomb"), 1);
    EXPECT_EQ(ItemLabel(0), "1");
    EXPECT_EQ(SavedUser().value("bomb", -1), 1);
    // The test's own pointer keeps the ball alive, so its id can still be read after it has left
    // the board.
    EXPECT_EQ(Scene().GetObj(SceneObjType::BALL, ball->EntityId()), nullptr);  // off the board
    EXPECT_EQ(Scene().GetTemp("lostBallCount"), 1);
    EXPECT_EQ(Scene().GetTemp("score"), 8);                    // the blasted ball scores its number
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);  // the event pipeline runs
    EXPECT_FALSE(IsOpen("SelectBallUI"));
}

TEST_F(HudTest, ClosingStopsListening) {
    // Without a listener to begin with, the zero counts at the end would prove nothing.
    ASSERT_GT(MsgSystem::ListenerCount("UPDATE_LEVEL_SCORE"), 0u);
    User().SetInfo("bomb", 1);
    ClickItem(0);  // a bomb waiting for its ball goes with the HUD too
    GuiSystem::Remove("SceneUI");
    for (const char* key :
         {"UPDATE_LEVEL_SCORE", "UPDATE_ITEM_COUNT", "UPDATE_TARGET_TYPE", "SELECT_BALL_FOR_BOMB"})
        EXPECT_EQ(MsgSystem::ListenerCount(key), 0u) << key;
}

// A phone taller than 2:1: the canvas keeps 1920 units of height and gets narrower than the
// 1080 the bars are laid out for, so they shrink to fit instead of overlapping.
class NarrowHudTest : public HudTest {
  protected:
    void SetUp() override {
        // Set before the base SetUp, which copies the height into the engine options. 1920 / 1200
        // * 540 = 864.
        windowHeight = 1200;  // 540 x 1200: the canvas is 864 units wide
        HudTest::SetUp();
    }
};

TEST_F(NarrowHudTest, BarsShrinkToTheCanvasWidth) {
    Frames(1);
    const float width = Screen("SceneUI")->node()->rectSize().x;
    ASSERT_NEAR(width, 864.0f, 1.0f);
    // Both bars scale by canvas width over layout width, here 864 / 1080 = 0.8.
    for (const char* layer : {"TopLayer", "BottomLayer"})
        EXPECT_NEAR(At("SceneUI", layer)->localScale().x, width / SceneUI::LayoutWidth, 1e-4) << layer;
}

// At the default 540 x 960 the canvas is 1920 / 960 * 540 = 1080 wide, so the scale is exactly 1.
TEST_F(HudTest, BarsKeepTheirSizeOnTheReferenceCanvas) {
    Frames(1);
    for (const char* layer : {"TopLayer", "BottomLayer"})
        EXPECT_FLOAT_EQ(At("SceneUI", layer)->localScale().x, 1.0f);
}

}  // namespace
}  // namespace level_screens
