// The record's rules: spending, the weekly sign-in, life regeneration.
#include "data/cc_user.h"

#include "data/data_system.h"
#include "data_fixture.h"
#include "framework/cc_config.h"
#include "framework/msg_system.h"
#include "framework/timer_system.h"

namespace {

using datatest::DataFixture;

// Checks how the player's record changes under spending, sign-in, the weekly reset and healing.
// The tests work on the record that DataSystem::GetUser returns: they change it through its own
// methods, then read values back by key, from memory or from disk. In the week tests the time
// zone, the stored text and the clock are set before DataSystem::Init, because the week is judged
// at launch. The healing tests use the shared COMMON timer group and drive it by hand, one
// main-loop call per tick.
struct CostCase {
    CostType type;
    int have;
    int cost;
    bool ok;
    int left;
};
void PrintTo(const CostCase& c, std::ostream* os) {
    *os << (c.type == CostType::coin ? "coin " : "gold ") << c.have << " - " << c.cost;
}

class CostRule : public DataFixture, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostRule, ChangesTheBalanceAndAnnouncesOnlyOnSuccess) {
    const CostCase c = GetParam();
    const std::string key = c.type == CostType::coin ? "coin" : "gold";
    CCUser& user = DataSystem::GetUser();
    user.SetInfo<int>(key, c.have);
    // Taken after SetInfo, so the comparison at the end covers Cost alone.
    const std::string before = eng::Prefs::GetString("curUser");

    // Both currencies are counted, so an announcement for the wrong one fails as well: 10 gold
    // paid must give one gold message and no coin message, a refusal none.
    int coinMsgs = 0, goldMsgs = 0;
    MsgSystem::Add("UPDATE_COIN", Callback([&](const Args&) { ++coinMsgs; }));
    MsgSystem::Add("UPDATE_GOLD", Callback([&](const Args&) { ++goldMsgs; }));

    EXPECT_EQ(user.Cost(c.type, c.cost), c.ok);
    EXPECT_EQ(user.GetInfo(key), c.left);
    EXPECT_EQ(coinMsgs, c.ok && c.type == CostType::coin ? 1 : 0);
    EXPECT_EQ(goldMsgs, c.ok && c.type == CostType::gold ? 1 : 0);
    EXPECT_EQ(eng::Prefs::GetString("curUser"), before) << "Cost does not save";
}

// Spending the whole balance is allowed (10 - 10 leaves 0), while one short is refused and leaves
// 9. A negative cost is a gain, so 0 - (-50) gives 50. In the last row 2147483600 + 1000 would
// pass the largest int, so the balance stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(Table, CostRule,
                         ::testing::Values(CostCase{CostType::gold, 10, 10, true, 0},
                                           CostCase{CostType::gold, 9, 10, false, 9},
                                           CostCase{CostType::coin, 0, -50, true, 50},
                                           CostCase{CostType::coin, 250, 100, true, 150},
                                           CostCase{CostType::coin, 2147483600, -1000, true, 2147483647}),
                         [](const auto& info) {
                             // Test names cannot contain a minus sign, so the sign becomes a word:
                             // coin 0 with cost -50 is named coin_have0_gain50.
                             const CostCase& c = info.param;
                             return std::string(c.type == CostType::coin ? "coin" : "gold") + "_have" +
                                    std::to_string(c.have) + (c.cost < 0 ? "_gain" : "_cost") +
                                    std::to_string(c.cost < 0 ? -c.cost : c.cost);
                         });

TEST_F(DataFixture, SignInRejectsDaysOutsideTheWeek) {
    CCUser& user = DataSystem::GetUser();
    for (int day : {7, -1}) {
        // Without this, the line logged for 7 would also satisfy the check for -1.
        lines.clear();
        EXPECT_FALSE(user.SignIn(day)) << day;
        EXPECT_TRUE(Logged("QIRV-ERROR:签到参数有误")) << day;
        EXPECT_FALSE(user.HasSignInDay(day));
    }
    EXPECT_EQ(user.GetSignInfo(), (std::array<int, 7>{}));
}

TEST_F(DataFixture, SignInTwiceOnTheSameDay) {
    CCUser& user = DataSystem::GetUser();
    EXPECT_TRUE(user.SignIn(2));
    EXPECT_EQ(OnDisk("curUser").GetInt("signDate2"), 1) << "saved at once";
    EXPECT_FALSE(user.SignIn(2));
    // Days are indexed from 0 but logged from 1, so day 2 appears as 3.
    EXPECT_TRUE(Logged("QIRV-INFO:重复，已经签到了:3"));
    EXPECT_TRUE(user.HasSignInDay(2));
    EXPECT_FALSE(user.HasSignInDay(3));
    EXPECT_EQ(user.GetSignInfo(), (std::array<int, 7>{0, 0, 1, 0, 0, 0, 0}));
}

struct WeekCase {
    const char* name;
    // A POSIX TZ string, whose offset is what must be added to local time to get UTC: "XST-8" is
    // therefore east of UTC.
    const char* zone;
    int lastReset;
    int launch;
    bool reset;
};
void PrintTo(const WeekCase& c, std::ostream* os) {
    *os << c.name;
}

class WeekRefresh : public DataFixture, public ::testing::WithParamInterface<WeekCase> {};

TEST_P(WeekRefresh, NewWeekClearsTheDaysAtLaunch) {
    const WeekCase c = GetParam();
    SetZone(c.zone);
    Stored("curUser", R"({"id":1,"name":"zephrin","signDate5":1,"refreshDateOfSign":)" +
                          std::to_string(c.lastReset) + "}");
    SetNow(c.launch);
    DataSystem::Init();
    CCUser& user = DataSystem::GetUser();
    EXPECT_EQ(user.HasSignInDay(5), !c.reset);
    // A reset stamps the launch moment; otherwise the old stamp stays and is not moved forward.
    EXPECT_EQ(user.GetInfo("refreshDateOfSign"), c.reset ? c.launch : c.lastReset);
    if (c.reset) {
        EXPECT_EQ(OnDisk("curUser").GetInt("refreshDateOfSign"), c.launch);
    }
}

// The week is a calendar week starting on Sunday, not seven elapsed days: the first row resets
// after only 21 hours, the second does not after 146.
INSTANTIATE_TEST_SUITE_P(
    Moments, WeekRefresh,
    ::testing::Values(
        // Saturday, then Sunday: a new week.
        WeekCase{"SaturdayThenSunday", "UTC", datatest::kSat, datatest::kSunNext, true},
        // Sunday, then the Saturday after it: the same week.
        WeekCase{"SundayThenSaturday", "UTC", datatest::kSunPrev, datatest::kSat, false},
        // A week later to the day.
        WeekCase{"SundayThenNextSunday", "UTC", datatest::kSunPrev, datatest::kSunNext, true},
        // Eight hours east of UTC: a reset early on Sunday (still Saturday in UTC) and a launch
        // two hours later fall in the same local week.
        WeekCase{"EastEarlySunday", "XST-8", 1718478000 /* Sun 03:00 local */,
                 1718485200 /* Sun 05:00 local */, false},
        // Five hours west: a reset late on Saturday (already Sunday in UTC) and a launch later that
        // night.
        WeekCase{"WestLateSaturday", "XST+5", datatest::kSatEve + 6 * 3600 /* Sat 21:00 local */,
                 datatest::kSatEve + 8 * 3600 /* Sat 23:00 local */, false}),
    [](const auto& info) { return std::string(info.param.name); });

class Heal : public DataFixture {
  protected:
    // Counts every timer in the group, not just the healing one; a group that does not exist
    // counts as 0.
    static size_t CommonTimers() {
        const TimerSystem::Group* g = TimerSystem::GetGroup(TimerType::COMMON);
        return g ? g->size() : 0;
    }
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i) TimerSystem::MainLoop();
    }
};

// The value is held between 0 and the maximum: 2, then 3, then 13 cut to 5, then -4 raised to 0. A
// timer is pending only while the value is below 5.
TEST_F(Heal, ClampsAndKeepsOneRegenerationTimerWhileBelowTheMaximum) {
    CCUser& user = DataSystem::GetUser();
    user.Heal(LifeType::hp, 2, 5);
    EXPECT_EQ(user.GetInfo("hp"), 2);
    EXPECT_EQ(CommonTimers(), 1u);
    user.Heal(LifeType::hp, 1, 5);
    EXPECT_EQ(CommonTimers(), 1u) << "re-arming replaces the pending timer";
    user.Heal(LifeType::hp, 10, 5);
    EXPECT_EQ(user.GetInfo("hp"), 5);
    EXPECT_EQ(CommonTimers(), 0u);
    user.Heal(LifeType::hp, -9, 5);
    EXPECT_EQ(user.GetInfo("hp"), 0);
    // Drops the timer that falling to 0 armed, so the final count speaks for the mp calls alone.
    user.StopAutoHeal();

    // Nothing at all for a zero amount or no maximum.
    user.Heal(LifeType::mp, 0, 5);
    user.Heal(LifeType::mp, 3, 0);
    EXPECT_FALSE(user.Info().Has("mp"));
    EXPECT_EQ(CommonTimers(), 0u);
}

TEST_F(Heal, TimerHealsAfterItsIntervalOfTicks) {
    CCUser& user = DataSystem::GetUser();
    user.StartAutoHeal();
    // The interval is counted in ticks, not clock seconds, so the fixed clock need not move. One
    // tick short must change nothing.
    Ticks(CCConfig::AutoHealInternalTime - 1);
    EXPECT_EQ(user.GetInfo("hp"), 0);
    Ticks(1);
    EXPECT_EQ(user.GetInfo("hp"), CCConfig::MaxHp);
    EXPECT_EQ(CommonTimers(), 0u) << "at the maximum the timer is not re-armed";
}

TEST_F(Heal, CatchUpCountsWholeIntervalsSinceTheLastHeal) {
    CCUser& user = DataSystem::GetUser();
    EXPECT_EQ(user.GetLastHealTime(), datatest::kWed) << "first call stamps now";

    // 100 / 180 is no whole interval, so the stamp must stay put, or these 100 seconds would be
    // lost to the next catch-up.
    SetNow(datatest::kWed + 100);  // less than one 180 s interval
    user.InitHp();
    EXPECT_EQ(user.GetInfo("hp"), 0);
    EXPECT_EQ(user.GetInfo("lastHealTime"), datatest::kWed);
    EXPECT_EQ(CommonTimers(), 1u);

    // 400 / 180 gives two whole intervals. The stamp advances by 2 * 180 = 360 rather than to now,
    // which leaves the remaining 40 seconds counting towards the next heal.
    SetNow(datatest::kWed + 400);  // two intervals
    user.InitHp();
    EXPECT_EQ(user.GetInfo("hp"), CCConfig::MaxHp);
    EXPECT_EQ(user.GetInfo("lastHealTime"), datatest::kWed + 360);
    EXPECT_EQ(CommonTimers(), 0u);
}

}  // namespace
