// The defeat screen's second chance: "+5 steps" once per attempt, paid by a video or by coins.
// Whatever does not pay (no video ready, a failed or refused video, too few coins) leaves the
// defeat screen as it was; the Restart button stays in every case.
#include "data/data_tables.h"
#include "level_screens_fixture.h"

namespace level_screens {
namespace {

class ContinueTest : public LevelScreensTest {
  protected:
    void SetUp() override {
        LevelScreensTest::SetUp();
        ASSERT_NE(StartLevel(2), nullptr);
        GuiSystem::Remove("TaskUI");
        ClearBoard();
        Frames(1);
    }
    /// The steps run out and the level is lost, as the pipeline's result would have it.
    void LoseOnSteps() {
        Scene().SetTemp("step", Scene().GetInfo("step"));
        level->LevelDefeat();
        Seconds(0.5f);  // the screen's fade-in; its data update runs at its end
        ASSERT_TRUE(IsOpen("DefeatUI"));
    }
    void ExpectStillDefeated(int steps) {
        EXPECT_EQ(CCGame::gameState(), GameState::DEFEAT);
        EXPECT_TRUE(IsOpen("DefeatUI"));
        EXPECT_EQ(Scene().GetInfo("step"), steps);
        EXPECT_TRUE(Active("DefeatUI", "Continue")) << "the offer is still there";
        EXPECT_TRUE(Active("DefeatUI", "Restart"));
    }
    void ExpectPlayingOn(int steps) {
        EXPECT_EQ(CCGame::gameState(), GameState::START);
        EXPECT_EQ(level->resultStep(), ResultStep::NONE);
        EXPECT_EQ(level->inputState(), LevelInputState::START);
        EXPECT_EQ(Scene().GetInfo("step"), steps + 5);
        EXPECT_EQ(TextOf("SceneUI", "TopLayer/RightBack/TargetStep"), "5");
        EXPECT_TRUE(Reported("EXCHANGE|EXCHANGE_ITEM|continue"));
        Seconds(0.6f);
        EXPECT_FALSE(IsOpen("DefeatUI"));
    }
    static int Price() { return DataRecord("itemInfo", "continue").GetInt("price"); }
};

TEST_F(ContinueTest, AVideoPaysOnlyWhenItIsWatchedToTheEnd) {
    const int steps = Scene().GetInfo("step");
    LoseOnSteps();
    EXPECT_EQ(TextOf("DefeatUI", "Continue/Video/Text"), "+5 steps");
    EXPECT_EQ(TextOf("DefeatUI", "Continue/Coins/Price/Label"), std::to_string(Price()));

    Click("DefeatUI", "Continue/Video");  // no video ready
    EXPECT_TRUE(testsupport::Tipped("No Video"));
    EXPECT_TRUE(JavaCalls("showVideo").empty());
    ExpectStillDefeated(steps);

    java.SetAnswer("hasAvailableVideo", true);
    Click("DefeatUI", "Continue/Video");
    EXPECT_EQ(JavaCalls("showVideo"), std::vector<std::string>{"CONTINUE_STEPS"});
    testsupport::VideoAnswer("CONTINUE_STEPS", false);  // closed early, or failed
    EXPECT_TRUE(testsupport::Tipped("GetReward Fail"));
    ExpectStillDefeated(steps);
    testsupport::VideoAnswer("CONTINUE_STEPS", true);  // no request open: nothing to pay
    ExpectStillDefeated(steps);
    testsupport::VideoAnswer("SIGN_IN", true);
    ExpectStillDefeated(steps);

    Click("DefeatUI", "Continue/Video");
    testsupport::VideoAnswer("SIGN_IN", true);  // another screen's video pays nothing here
    ExpectStillDefeated(steps);
    testsupport::VideoAnswer("CONTINUE_STEPS", true);
    ExpectPlayingOn(steps);
}

TEST_F(ContinueTest, CoinsPayWhenThereAreEnoughAndTheOfferComesOncePerAttempt) {
    const int steps = Scene().GetInfo("step");
    User().SetInfo("coin", Price() - 1);
    LoseOnSteps();
    Click("DefeatUI", "Continue/Coins");
    EXPECT_TRUE(testsupport::Tipped("Not Enough"));
    EXPECT_EQ(User().GetInfo("coin"), Price() - 1);
    ExpectStillDefeated(steps);

    User().SetInfo("coin", Price() + 7);
    Click("DefeatUI", "Continue/Coins");
    EXPECT_EQ(User().GetInfo("coin"), 7);
    EXPECT_EQ(SavedUser()["coin"], 7) << "the coins paid are saved at once";
    ExpectPlayingOn(steps);

    // Lost again: this attempt has had its second chance. Restart is the way on.
    User().SetInfo("coin", 10 * Price());
    LoseOnSteps();
    EXPECT_FALSE(Active("DefeatUI", "Continue"));
    EXPECT_FALSE(level->CanContinue());
    EXPECT_FALSE(level->ContinueWithSteps(5));
    EXPECT_TRUE(Active("DefeatUI", "Restart"));
}

// Balancer runs keep to plain play: with the offer off, a defeat offers nothing.
TEST_F(ContinueTest, NoOfferWhenItIsSwitchedOff) {
    LevelManager::SetContinueOffered(false);
    LoseOnSteps();
    EXPECT_FALSE(Active("DefeatUI", "Continue"));
    LevelManager::SetContinueOffered(true);
}

}  // namespace
}  // namespace level_screens
