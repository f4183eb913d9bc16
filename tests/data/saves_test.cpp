// The player's progress through a store that fails it: a save the disk refuses is told once and
// kept in memory, a record stored twice is read from the copy that loads, and the backup that
// holds the last good record outlives any number of damaged launches.

#include <string>
#include <vector>

#include "data/data_system.h"
#include "data_fixture.h"
#include "support/disk_full.h"

namespace {

using datatest::DataFixture;
namespace fs = std::filesystem;

constexpr const char* kTold = "progress cannot be saved";

struct DiskFault {
    const char* name;
    void (*fail)(const fs::path& data);
    void (*mend)(const fs::path& data);  // nothing when it cannot be mended
};
void PrintTo(const DiskFault& d, std::ostream* os) {
    *os << d.name;
}

class FailingDisk : public DataFixture, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(FailingDisk, EverySaveThatFailsIsToldOnceAndTheProgressKept) {
    DataSystem::Init();
    CCUser& user = DataSystem::GetUser();
    ASSERT_EQ(CountLogged(kTold), 0);
    GetParam().fail(dir.path());
    user.SetInfo<int>("coin", 1234);
    EXPECT_FALSE(DataSystem::SaveUser());
    user.SetInfo<int>("gold", 56);
    EXPECT_FALSE(DataSystem::SaveUser());
    DataSystem::Save("music", 1);
    EXPECT_EQ(CountLogged(kTold), 1) << "once a launch";
    EXPECT_EQ(user.GetInfo("coin"), 1234);
    if (!GetParam().mend) return;
    GetParam().mend(dir.path());
    EXPECT_TRUE(DataSystem::SaveUser()) << "the next save tries again";
    EXPECT_EQ(OnDisk("curUser").GetInt("coin"), 1234);
    EXPECT_EQ(OnDisk("curUser").GetInt("gold"), 56);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingDisk,
    ::testing::Values(
        DiskFault{"DiskFull", testsupport::FillDisk, testsupport::EmptyDisk},
        DiskFault{"RenameFails",
                  [](const fs::path& d) {
                      fs::remove(d / "prefs.json");
                      fs::create_directories(d / "prefs.json" / "x");
                  },
                  [](const fs::path& d) { fs::remove_all(d / "prefs.json"); }},
        DiskFault{"UnderProc", [](const fs::path&) { eng::Prefs::SetDataDir("/proc/self/fizzlebrook-data"); },
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// "curUser" stored more than once: the copy that loads is taken, wherever it stands, and the
// whole file was backed up before anything.
struct Copies {
    const char* name;
    std::vector<std::string> copies;  // JSON values under "curUser", in file order
    int coin;                         // what the record then holds
};
void PrintTo(const Copies& c, std::ostream* os) {
    *os << c.name;
}

class DuplicatedRecord : public DataFixture, public ::testing::WithParamInterface<Copies> {};

TEST_P(DuplicatedRecord, TheCopyThatLoadsIsTaken) {
    std::string text = "{";
    for (const auto& c : GetParam().copies) text += R"("curUser":)" + c + ",";
    text += R"("music":1})";
    dir.Write("prefs.json", text);
    eng::Prefs::Reload();
    DataSystem::Init();
    EXPECT_EQ(DataSystem::GetUser().GetInfo("coin"), GetParam().coin);
    EXPECT_EQ(Backups("prefs.json"), std::vector<std::string>{text});
    ASSERT_TRUE(DataSystem::SaveUser());
    EXPECT_EQ(OnDisk("curUser").GetInt("coin"), GetParam().coin);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, DuplicatedRecord,
    ::testing::Values(Copies{"GoodThenBroken", {R"("{\"coin\":300}")", R"("{\"coin\":")"}, 300},
                      Copies{"BrokenThenGood", {R"("{broken")", R"("{\"coin\":300}")"}, 300},
                      Copies{"GoodThenNumber", {R"("{\"coin\":300}")", "12"}, 300},
                      Copies{"FaultyThenGood", {R"("{\"coin\":\"x\"}")", R"("{\"coin\":300}")"}, 300},
                      Copies{
                          "GoodThenFaulty", {R"("{\"coin\":300}")", R"("{\"coin\":5,\"gold\":\"x\"}")"}, 300},
                      Copies{"OnlyFaulty", {R"("{broken")", R"("{\"coin\":7,\"gold\":\"x\"}")"}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// A record with one faulty value is backed up as it was; launches with a record that does not
// parse at all follow, more than the backups kept: the backup with the progress is still there.
TEST_F(DataFixture, TheLastRecordThatLoadsOutlivesRotation) {
    const std::string progress = R"({"id":1,"coin":"x","gold":4242,"level9score":77})";
    Stored("curUser", progress);
    DataSystem::Init();
    EXPECT_EQ(DataSystem::GetUser().GetInfo("gold"), 4242);
    for (int i = 0; i < eng::Prefs::MaxBackups + 2; ++i) {
        eng::Engine::Shutdown();
        eng::EngineOptions o;
        o.dataDir = dir.path();
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        eng::Engine::InitForTests(o);
        eng::Log::Capture(&lines);
        Stored("curUser", "{ damaged " + std::to_string(i));
        DataSystem::Init();
    }
    const auto kept = Backups("curUser");
    EXPECT_EQ(kept.size(), size_t(eng::Prefs::MaxBackups) + 1);
    EXPECT_EQ(kept.front(), progress);
}

}  // namespace

namespace {

// The stored clock values and the clock at launch; the sign-in is tried twice in each of three
// launches on the same day.
struct ClockCase {
    const char* name;
    int64_t now;
    std::string extra;  // more keys of the stored record, as JSON members
    int pays;           // sign-ins that may pay that day
    bool faults;        // whether the stored values are faults (logged and backed up)
};
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int64_t k2038 = int64_t(1) << 31;  // 2038-01-19 03:14:08 UTC, a Tuesday
constexpr int64_t kAfter2038 = k2038 + 86400;

int Today(int64_t now) {
    return (UnixUtility::LocalDate(now).DayOfWeek() + 6) % 7;
}

class SignInClock : public DataFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(SignInClock, PaysAtMostOnceADay) {
    const ClockCase c = GetParam();
    UnixUtility::SetNowForTests(c.now);
    std::string extra = c.extra;
    for (auto [from, to] : {std::pair<std::string, std::string>{"TODAY", std::to_string(Today(c.now))},
                            {"NOW", std::to_string(c.now)}})
        for (size_t at; (at = extra.find(from)) != std::string::npos;) extra.replace(at, from.size(), to);
    Stored("curUser", R"({"id":1,"coin":0)" + extra + "}");
    int paid = 0;
    for (int launch = 0; launch < 3; ++launch) {
        DataSystem::Unload();
        eng::Prefs::Reload();
        DataSystem::Init();
        for (int tries = 0; tries < 2; ++tries) paid += DataSystem::GetUser().SignIn(Today(c.now));
    }
    EXPECT_EQ(paid, c.pays);
    EXPECT_EQ(Backups("curUser").empty(), !c.faults);
    const int64_t week = DataSystem::GetUser().GetStamp("refreshDateOfSign");
    EXPECT_GE(week, c.now - 7 * 86400) << "read as the moment it meant";
    EXPECT_LE(week, c.now);
    if (c.pays) {
        EXPECT_EQ(OnDisk("curUser").GetInt64("refreshDateOfSign"), week) << "saved as a 64-bit number";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, SignInClock,
    ::testing::Values(
        ClockCase{"After2038", kAfter2038, "", 1, false},
        // An older version kept the week's stamp as a 32-bit number, wrapped below 0 after 2038.
        ClockCase{"WrappedByAnOlderVersion", kAfter2038,
                  R"(,"refreshDateOfSign":)" + std::to_string(kAfter2038 - 3600 - (int64_t(1) << 32)) +
                      R"(,"signDateTODAY":1,"lastSignIn":)" +
                      std::to_string(kAfter2038 - 3600 - (int64_t(1) << 32)),
                  0, false},
        ClockCase{"OldPositiveStamps", datatest::kWed, R"(,"refreshDateOfSign":1718150000,"signDateTODAY":1)",
                  0, false},
        // A week stamp in the future would start a new week at every launch.
        ClockCase{"WeekStampInTheFuture", datatest::kWed, R"(,"refreshDateOfSign":1750000000)", 1, false},
        // Today's sign-in is known even when the day's flag is gone.
        ClockCase{"FlagsClearedSignedToday", datatest::kWed, R"(,"lastSignIn":1718190000)", 0, false},
        ClockCase{"LastSignInInTheFuture", datatest::kWed, R"(,"lastSignIn":1750000000)", 0, false},
        ClockCase{"StampBeyondYear9999", datatest::kWed, R"(,"refreshDateOfSign":99999999999999)", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
