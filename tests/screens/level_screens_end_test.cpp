// The level's end screens: the success screen (reward, stars, coin counter, next level) and the
// defeat screen (restart).
#include <cmath>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/ui/raw_image.h"
#include "framework/unix_utility.h"
#include "level_screens_fixture.h"
#include "presentation/audio_system.h"
#include "screens/success_ui.h"

namespace level_screens {
namespace {

// Each test starts in a running level 2 whose record is fixed here, so the rewards and star
// thresholds can be worked out by hand.
class EndTest : public LevelScreensTest {
  protected:
    /// Level 2 (target 1000) with the given reward base, the briefing gone.
    void SetUp() override {
        LevelScreensTest::SetUp();
        // Overridden before StartLevel, so that the level starts from these numbers.
        OverrideLevelRecord(2, {{"score", 1000}, {"reward", 10}});
        ASSERT_NE(StartLevel(2), nullptr);
        GuiSystem::Remove("TaskUI");
        Frames(1);
    }
    /// Opens an end screen and lets its fade-in end (its data update runs then).
    void Open(const std::string& name) {
        // The 0.4 s matter: the reward, texts and bars are filled in when the fade-in ends, so
        // checks made right after Add would see the screen before its update.
        ASSERT_NE(GuiSystem::Add(name), nullptr);
        Seconds(0.4f);
    }
    // Stars are counted from 0, unlike the digits below, which start at 1.
    static eng::Node* Shine(int star) {
        return At("SuccessUI", "Stars/Star" + std::to_string(star) + "/Shine");
    }
    // The vertical offset into the digit picture, which tells what digit a wheel shows; k = 1 is
    // the units. A missing node or image gives -1, which no digit uses.
    static float DigitOffset(int k) {
        eng::Node* n = At("SuccessUI", "Coin/Num" + std::to_string(k));
        auto* raw = n ? n->GetComponent<eng::RawImage>() : nullptr;
        return raw ? raw->uvRect.min.y : -1.0f;
    }
};

TEST_F(EndTest, SuccessPaysTheRewardAndSavesItAtOnce) {
    // Starting from 7 shows that the reward is added to the coins and does not replace them: 7 +
    // 55 = 62.
    User().SetInfo("coin", 7);
    Scene().SetTemp("score", 2500);
    Open("SuccessUI");
    // 2500 / 100 + 10 x (floor(2500 / 1000) + 1) = 55
    EXPECT_EQ(User().GetInfo("coin"), 62);
    EXPECT_EQ(SavedUser().value("coin", -1), 62);
    EXPECT_EQ(TextOf("SuccessUI", "Score"), "2500");
    // The screen reports itself under the name NextUI, here and when it closes.
    EXPECT_TRUE(Reported("GUI|OPEN_GUI|NextUI"));
}

TEST_F(EndTest, StarsFlyInForEachThresholdReached) {
    struct Case {
        int score;
        int stars;
    };
    // With a target of 1000, 999 falls one point short of the first star, and the other scores sit
    // exactly on a threshold, so reaching it is enough.
    for (Case c : {Case{999, 0}, Case{1000, 1}, Case{2000, 2}, Case{3000, 3}}) {
        SCOPED_TRACE(c.score);
        Scene().SetTemp("score", c.score);
        Open("SuccessUI");
        // With the 0.4 s in Open this leaves time for three flights one after another, so each
        // earned star has landed when it is checked.
        Seconds(0.5f);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const bool earned = i < c.stars;
            eng::Node* shine = Shine(i);
            EXPECT_EQ(shine->activeSelf(), earned);
            EXPECT_EQ(Active("SuccessUI", "Stars/Star" + std::to_string(i) + "/Back"), !earned);
            EXPECT_EQ(Active("SuccessUI", "Stars/Star" + std::to_string(i) + "/Mask"), !earned);
            if (earned) {
                EXPECT_NEAR(shine->localPosition().y, 0.0f, 1e-4);  // arrived
                EXPECT_EQ(shine->GetComponent<eng::SkeletonAnimation>()->CurrentAnimation(0), "animation");
            }
        }
        // The screen is taken away so that the next score opens it afresh, with no star left over
        // from this one.
        GuiSystem::Clear();
        Frames(1);
    }
}

// Three stars land one after another, not at once, each with its own chime; a star shows only
// from its own flight on (none in its place during the fade-in, none waiting below its place).
TEST_F(EndTest, StarsLandOneByOneEachWithItsChime) {
    Scene().SetTemp("score", 3000);
    // Opened without Open, whose 0.4 s would pass unwatched; the stars have to be followed from
    // the first frame.
    ASSERT_NE(GuiSystem::Add("SuccessUI"), nullptr);
    auto* screen = static_cast<SuccessUI*>(Screen("SuccessUI"));
    std::vector<int> landedAt;  // the frame each star landed on
    for (int f = 0; f < 150; ++f) {
        Frames(1);
        for (int i = 0; i < 3; ++i) {
            // A star flies once the stars before it have landed.
            if (Shine(i)->activeSelf()) {
                // starsShown counts the stars that have landed. With one landed, stars 0 and 1 may
                // be visible but star 2 may not.
                EXPECT_LE(i, screen->starsShown) << "star " << i << ", frame " << f;
            }
        }
        // Runs once for each star newly landed in this frame. The chime is checked at once because
        // the next star puts its own clip on the same player: the first landing expects "star1",
        // the third "star3".
        while (static_cast<int>(landedAt.size()) < screen->starsShown) {
            landedAt.push_back(f);
            eng::AudioSource* fui = AudioSystem::GetAudioSource("FUI");
            ASSERT_TRUE(fui && fui->clip);
            EXPECT_EQ(fui->clip->name, "star" + std::to_string(landedAt.size()));
        }
    }
    ASSERT_EQ(landedAt.size(), 3u);
    // Two stars landing in the same frame would be given the same number and fail here.
    EXPECT_GT(landedAt[1], landedAt[0] + 5);
    EXPECT_GT(landedAt[2], landedAt[1] + 5);
}

TEST_F(EndTest, TargetPanelsShowTheWayToTheTarget) {
    // a score level: one panel, filled score / target, past 1 when the target was beaten
    Scene().SetTemp("score", 2500);
    for (const char* screen : {"SuccessUI", "DefeatUI"}) {
        SCOPED_TRACE(screen);
        Open(screen);
        EXPECT_TRUE(Active(screen, "TaskBg1"));
        EXPECT_NEAR(FillOf(screen, "TaskBg1/Mask/Sp"), 2.5f, 1e-5);
        for (int k = 2; k <= 4; ++k) EXPECT_FALSE(Active(screen, "TaskBg" + std::to_string(k)));
        GuiSystem::Clear();
        Frames(1);
    }

    // a collect level whose task 3 is absent: that bar is full
    Scene().SetInfo("task2", 4);
    Scene().SetInfo("task3", 0);
    Scene().SetInfo("task4", 2);
    // Target type 1 swaps the single score panel for the three task panels.
    Scene().SetTemp("targetType", 1);
    Scene().SetTemp("task2get", 2);
    Scene().SetTemp("task4get", 2);
    for (const char* screen : {"SuccessUI", "DefeatUI"}) {
        SCOPED_TRACE(screen);
        Open(screen);
        EXPECT_FALSE(Active(screen, "TaskBg1"));
        const float fills[] = {0.5f, 1.0f, 1.0f};
        for (int k = 2; k <= 4; ++k) {
            EXPECT_TRUE(Active(screen, "TaskBg" + std::to_string(k)));
            EXPECT_NEAR(FillOf(screen, "TaskBg" + std::to_string(k) + "/Mask/Sp"), fills[k - 2], 1e-5) << k;
        }
        GuiSystem::Clear();
        Frames(1);
    }
}

TEST_F(EndTest, CoinCounterSpinsThenStopsOnTheRewardDigits) {
    OverrideLevelRecord(2, {{"reward", 1234}});
    // The level is already running, so the scene's own copy of the reward is set along with the
    // record.
    Scene().SetInfo("reward", 1234);
    // 0 / 100 + 1234 x (0 + 1) = 1234, which gives each wheel a different digit and so shows up
    // any swap in their order.
    Scene().SetTemp("score", 0);  // the reward is then the base alone: 1234
    User().SetInfo("coin", 0);
    ASSERT_NE(GuiSystem::Add("SuccessUI"), nullptr);
    Seconds(0.3f);
    auto* anim = At("SuccessUI", "Coin")->GetComponent<SuccessUICoinAnim>();
    ASSERT_NE(anim, nullptr);
    // The amount is already known while the wheels still spin; hasChange turns true once they have
    // stopped, here within the first second.
    EXPECT_FALSE(anim->hasChange());
    EXPECT_EQ(anim->rewardCoin(), 1234);

    Seconds(0.7f);
    EXPECT_TRUE(anim->hasChange());
    // A digit d sits at 0.9 - 0.1 x d, so the 4 of the units gives 0.5. The unused fifth wheel
    // shows a 0, at 0.9.
    const float expected[] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};  // 4, 3, 2, 1, 0 from the units up
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(DigitOffset(k), expected[k - 1], 1e-5) << "Num" << k;
    Seconds(0.5f);  // and stays there
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(DigitOffset(k), expected[k - 1], 1e-5) << "Num" << k;
    // The coins were paid once, when the screen filled in; the end of the spin adds nothing.
    EXPECT_EQ(User().GetInfo("coin"), 1234);
}

TEST(CoinDigitTable, OffsetPerDigitAndOutOfRange) {
    for (int d = 0; d <= 9; ++d) EXPECT_NEAR(SuccessUICoinAnim::OffsetNum(d), 0.9f - 0.1f * d, 1e-6) << d;
    // Digit 9 has the offset 0.9 - 0.9 = 0 as well, so a wheel given a value outside 0 to 9 looks
    // like a 9.
    EXPECT_EQ(SuccessUICoinAnim::OffsetNum(10), 0.0f);  // a reward of 100000 or more
    EXPECT_EQ(SuccessUICoinAnim::OffsetNum(-1), 0.0f);
}

// Scores are floats: a whole one is written without a decimal point, 100000 does not turn into
// exponent form, and a fraction that is there is kept, not rounded.
TEST(ScoreText, WholeNumbersWithoutDecimals) {
    EXPECT_EQ(FormatScore(2500.0f), "2500");
    EXPECT_EQ(FormatScore(0.0f), "0");
    EXPECT_EQ(FormatScore(100000.0f), "100000");
    EXPECT_EQ(FormatScore(1234.5f), "1234.5");
}

TEST_F(EndTest, NextShowsThePacedInterstitialAndGoesOn) {
    const int now = UnixUtility::GetCurrentStamp();
    struct Case {
        int lastInter;
        bool shows;
    };
    // The stamp is the time in seconds of the last interstitial. After 30 s it is too early for
    // another, after 121 s it is not, and 0, with none on record, lets it show.
    for (Case c : {Case{now - 30, false}, Case{now - 121, true}, Case{0, true}}) {
        SCOPED_TRACE(c.lastInter);
        User().SetInfo("interInternalTime", c.lastInter);
        Open("SuccessUI");
        // Cleared after the screen has opened, so that what is counted below comes from the click
        // alone.
        java.ClearCalls();
        switches.clear();
        Click("SuccessUI", "Next");
        EXPECT_EQ(JavaCalls("showInter").size(), c.shows ? 1u : 0u);
        if (c.shows) {
            EXPECT_EQ(JavaCalls("showInter")[0], "SIGNIN_TO_MAIN");
            // Not compared for equality, because the clock may have moved on a second since `now`
            // was read.
            EXPECT_GE(User().GetInfo("interInternalTime"), now);
        } else {
            // A skipped interstitial leaves the stamp alone, so the wait is still measured from
            // the last one shown.
            EXPECT_EQ(User().GetInfo("interInternalTime"), c.lastInter);
        }
        EXPECT_TRUE(Reported("GUI|CLOSE_GUI|NextUI"));
        ASSERT_EQ(switches.size(), 1u);
        EXPECT_EQ(switches[0], std::make_pair(std::string("Game"), true));  // the next level, reloaded
        GuiSystem::Clear();
        Frames(1);
    }
}

TEST_F(EndTest, DefeatShowsTheScoreAndRestartsTheSameLevel) {
    User().SetInfo("coin", 5);
    Scene().SetTemp("score", 640);
    Open("DefeatUI");
    EXPECT_EQ(TextOf("DefeatUI", "Score"), "640");
    EXPECT_TRUE(Reported("GUI|OPEN_GUI|DefeatUI"));
    // A defeat pays nothing, whatever the score.
    EXPECT_EQ(User().GetInfo("coin"), 5);

    switches.clear();
    Click("DefeatUI", "Restart");
    EXPECT_TRUE(Reported("GUI|CLOSE_GUI|DefeatUI"));
    // The click also brings the game back to START, on top of asking for the scene switch.
    EXPECT_EQ(CCGame::gameState(), GameState::START);
    ASSERT_EQ(switches.size(), 1u);
    // The flag is false here, where Next passes true, and the level number below stays at 2.
    EXPECT_EQ(switches[0], std::make_pair(std::string("Game"), false));
    EXPECT_EQ(LevelManager::GetCurLevel(), 2);
}

}  // namespace
}  // namespace level_screens
