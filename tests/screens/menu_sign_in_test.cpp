// The weekly sign-in: today's cell, the reward (doubled for a video), once a day.
#include "data/data_tables.h"
#include "menu_fixture.h"
#include "screens/sign_in_ui.h"

namespace menu_test {
namespace {

// Opens the real sign-in screen at a fixed clock time and checks what a player would see and own
// after pressing its buttons. The helpers count days from 0 and read the expected reward from the
// game's own data table, so the tests follow a change of the rewards. Coins are checked in the
// live user record and in the saved data, because a payout has to reach both. Video answers are
// injected by hand, which lets a test refuse, repeat or delay them.
class SignInTest : public MenuTest {
  protected:
    // The records count from "day1", so day 0 reads "day1" and day 6 reads "day7".
    static int Reward(int day) {
        return DataRecord("signInInfo", "day" + std::to_string(day + 1)).GetInt("reward");
    }
    eng::Node* Cell(int day) { return At("SignInUI", "Content")->GetChild(static_cast<size_t>(day)); }
    bool Ticked(int day) { return Cell(day)->Find("Tag")->activeSelf(); }
};

struct Day {
    int now;
    int day;  // Monday = 0
    const char* name;
};

class SignInDayTest : public SignInTest, public ::testing::WithParamInterface<Day> {};

TEST_P(SignInDayTest, SignPaysTodaysRewardOnce) {
    UnixUtility::SetNowForTests(GetParam().now);
    const int day = GetParam().day;
    Open("SignInUI");
    auto* ui = dynamic_cast<SignInUI*>(Screen("SignInUI"));
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->day(), day);
    // This runs before anything is pressed: all seven cells show their reward, only today's has
    // the highlighted back, and none is ticked.
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(TextOf(Cell(d)->Find("Coin")), std::to_string(Reward(d)));
        EXPECT_EQ(SpriteOf(Cell(d)), d == day ? SignInUI::TodayBack : SignInUI::OtherBack);
        EXPECT_FALSE(Ticked(d));
    }

    Click("SignInUI", "Sign");
    EXPECT_EQ(User().GetInfo("coin"), Reward(day));
    EXPECT_EQ(Saved("coin"), Reward(day));
    EXPECT_TRUE(User().HasSignInDay(day));
    EXPECT_TRUE(Ticked(day));
    ASSERT_TRUE(IsOpen("ExchangeOkUI"));
    EXPECT_EQ(TextOf("ExchangeOkUI", "Count"), std::to_string(Reward(day)));
    EXPECT_TRUE(Active("ExchangeOkUI", "Coin"));

    // The second press must only raise the tip; the balance stays at one reward.
    Click("SignInUI", "Sign");
    EXPECT_TRUE(Tipped("Already Sign In"));
    EXPECT_EQ(User().GetInfo("coin"), Reward(day));
    // Once the day is signed, no video may even be requested, since its answer could pay again.
    Click("SignInUI", "Video");
    EXPECT_TRUE(JavaCalls("showVideo").empty());
}

INSTANTIATE_TEST_SUITE_P(Weekdays, SignInDayTest,
                         ::testing::Values(Day{kMon, 0, "Monday"}, Day{kWed, 2, "Wednesday"},
                                           Day{kSun, 6, "Sunday"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignInTest, VideoPaysTwiceTheReward) {
    const int day = 2;  // Wednesday
    Open("SignInUI");
    Click("SignInUI", "Video");
    EXPECT_EQ(JavaCalls("showVideo"), std::vector<std::string>{"SIGN_IN"});
    // A refused video must leave the day open, or the successful answer below could not pay.
    VideoAnswer("SIGN_IN", false);
    EXPECT_TRUE(Tipped("SignIn Fail"));
    EXPECT_FALSE(User().HasSignInDay(day));
    EXPECT_EQ(User().GetInfo("coin"), 0);

    VideoAnswer("SIGN_IN", true);
    EXPECT_EQ(User().GetInfo("coin"), 2 * Reward(day));
    EXPECT_EQ(Saved("coin"), 2 * Reward(day));
    EXPECT_TRUE(Ticked(day));
    EXPECT_EQ(TextOf("ExchangeOkUI", "Count"), std::to_string(2 * Reward(day)));

    // A second answer for the same day pays nothing more.
    VideoAnswer("SIGN_IN", true);
    EXPECT_EQ(User().GetInfo("coin"), 2 * Reward(day));
}

TEST_F(SignInTest, ShowsTheDaysAlreadySigned) {
    User().SetInfo("signDate0", 1);
    User().SetInfo("signDate1", 1);
    Open("SignInUI");
    EXPECT_TRUE(Ticked(0));
    EXPECT_TRUE(Ticked(1));
    EXPECT_FALSE(Ticked(2));
}

TEST_F(SignInTest, ClosingShowsThePacedInterstitialAndStopsListening) {
    User().SetInfo("interInternalTime", kWed - 121);
    Open("SignInUI");
    Click("SignInUI", "Close");
    EXPECT_EQ(JavaCalls("showInter"), std::vector<std::string>{"SIGNIN_TO_MAIN"});
    EXPECT_TRUE(Reported("GUI|CLOSE_GUI|SignInUI"));
    // The screen is closed by now, so a late successful answer must find no listener and pay
    // nothing.
    VideoAnswer("SIGN_IN", true);
    EXPECT_EQ(User().GetInfo("coin"), 0);
}

}  // namespace
}  // namespace menu_test
