// The player's record in the preferences store: first launch, round trip, unreadable saves,
// failed saves, run-time values.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/data_system.h"
#include "data_fixture.h"

namespace {

using datatest::DataFixture;

// Checks how the user and scene records travel between memory and the preferences store. A record
// is loaded when Init or its getter first needs it, is changed in memory, and reaches the file
// through a save. Tests that start from an earlier run must therefore store their text before
// touching DataSystem, and tests of saving read back through OnDisk, which reloads the store
// first. Keys lists a map's keys in iteration order, so a test can check the order as well as the
// presence of keys.
std::vector<std::string> Keys(const CCMap& map) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : map) keys.push_back(k);
    return keys;
}

TEST_F(DataFixture, FirstLaunchStartsFromTheDefaultRecordAndResetsTheWeekOnDisk) {
    ASSERT_FALSE(eng::Prefs::HasKey("curUser"));
    DataSystem::Init();
    DataSystem::Init();  // a second call does nothing
    EXPECT_EQ(CountLogged("DataSystem Awake"), 1);

    CCUser& user = DataSystem::GetUser();
    // Both calls must give the same object, so a reference held by one caller sees the changes
    // made through another.
    EXPECT_EQ(&user, &DataSystem::GetUser());
    EXPECT_EQ(user.GetInfo("id"), 1);
    EXPECT_EQ(user.GetInfo<std::string>("name"), "zephrin");
    EXPECT_EQ(user.GetInfo("coin"), 0);

    // The sign-in week was set up at once and written through to disk.
    CCMap saved = OnDisk("curUser");
    // The comparison covers order too. "coin" is missing although it was read above: reading an
    // absent key gives 0 without adding it.
    EXPECT_EQ(Keys(saved),
              (std::vector<std::string>{"id", "name", "signDate0", "signDate1", "signDate2", "signDate3",
                                        "signDate4", "signDate5", "signDate6", "refreshDateOfSign"}));
    for (int d = 0; d < 7; ++d) EXPECT_EQ(saved.GetInt("signDate" + std::to_string(d)), 0);
    EXPECT_EQ(saved.GetInt("refreshDateOfSign"), datatest::kWed);
    EXPECT_EQ(CCMap::Stringify(saved).find(' '), std::string::npos) << "compact text";
}

// The saved text is wrapped in a separate CCUser because GetUser would hand back the object
// already in memory and prove nothing about the file.
TEST_F(DataFixture, SavedRecordReadsBackEqualAndUnwrittenKeysReadZero) {
    CCUser& user = DataSystem::GetUser();
    user.SetInfo<int>("coin", 1234);
    user.AddInfo("gold", 56);
    user.SetInfo<int>("level12score", 4800);
    user.SetInfo<int>("hasPlayedLevel", 12);
    ASSERT_TRUE(DataSystem::SaveUser());

    // What the next launch reads: JSON integers come back 64-bit and still read as ints.
    CCUser reloaded(std::make_shared<CCMap>(OnDisk("curUser")));
    EXPECT_EQ(reloaded.GetInfo("coin"), 1234);
    EXPECT_EQ(reloaded.GetInfo("gold"), 56);
    EXPECT_EQ(reloaded.GetInfo("level12score"), 4800);
    EXPECT_EQ(reloaded.GetInfo("hasPlayedLevel"), 12);
    EXPECT_EQ(reloaded.GetInfo("bomb"), 0);
    EXPECT_EQ(reloaded.GetInfo("level13score"), 0);
    EXPECT_EQ(reloaded.GetInfo<std::string>("name"), "zephrin");
}

TEST_F(DataFixture, StoredRecordIsLoadedWithoutRewriting) {
    // The last reset is one hour before the launch, on the same Saturday, so no new week begins
    // and signDate2 must survive.
    const std::string text = R"({"id":1,"name":"zephrin","coin":300,"signDate2":1,"refreshDateOfSign":)" +
                             std::to_string(datatest::kSat - 3600) + "}";
    Stored("curUser", text);
    SetNow(datatest::kSat);
    DataSystem::Init();
    EXPECT_EQ(DataSystem::GetUser().GetInfo("coin"), 300);
    EXPECT_TRUE(DataSystem::GetUser().HasSignInDay(2));
    EXPECT_EQ(eng::Prefs::GetString("curUser"), text) << "the same week: nothing written";
}

struct CorruptCase {
    const char* name;
    const char* key;
    const char* text;
};
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class CorruptSave : public DataFixture, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptSave, UnreadableTextIsKeptAndTheDefaultRecordIsUsed) {
    const CorruptCase c = GetParam();
    const std::string key = c.key;
    Stored(key, c.text);

    // The casts give both branches one common type. Only the chosen getter runs, so only the
    // record under test is loaded.
    CCDynamicObject& record = key == "curUser" ? static_cast<CCDynamicObject&>(DataSystem::GetUser())
                                               : static_cast<CCDynamicObject&>(DataSystem::GetScene());
    EXPECT_EQ(record.GetInfo("id"), 1);
    EXPECT_EQ(record.GetInfo<std::string>("name"), "zephrin");

    // One error line names the key; the unreadable text survives in a backup file.
    bool named = false;
    for (const auto& l : lines)
        named |= l.find("ERROR") != std::string::npos && l.find('"' + key + '"') != std::string::npos;
    EXPECT_TRUE(named);
    // Comparing the whole list demands exactly one backup, identical to the stored text byte for
    // byte.
    EXPECT_EQ(Backups(key), std::vector<std::string>{c.text});
}

// Being valid JSON is not enough: [1,2,3] parses, but a record must be an object.
INSTANTIATE_TEST_SUITE_P(Texts, CorruptSave,
                         ::testing::Values(CorruptCase{"TruncatedUser", "curUser", R"({"id":1,"coin":12)"},
                                           CorruptCase{"ArrayUser", "curUser", "[1,2,3]"},
                                           CorruptCase{"EmptyUser", "curUser", ""},
                                           CorruptCase{"GarbageScene", "curScene", "not json at all"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The default record has no reset date, so Init starts a week and saves at once. That overwrites
// the broken text, which must already be in a backup by then.
TEST_F(DataFixture, CorruptUserRecordIsReplacedOnlyByTheNextSave) {
    Stored("curUser", "{oops");
    DataSystem::Init();  // the new week's reset saves the default record
    CCMap saved = OnDisk("curUser");
    EXPECT_EQ(saved.GetInt("id"), 1);
    EXPECT_EQ(Backups("curUser"), std::vector<std::string>{"{oops"});
}

TEST_F(DataFixture, SaveUserReportsAFailedWrite) {
    // Saving before any record is loaded must fail and must not create the key.
    EXPECT_FALSE(DataSystem::SaveUser()) << "no record yet";
    EXPECT_FALSE(eng::Prefs::HasKey("curUser"));

    DataSystem::GetUser();
    ASSERT_TRUE(DataSystem::SaveUser());
    // A data folder that cannot be created (its parent is a file).
    dir.Write("blocker", "x");
    // A directory cannot be created beneath a regular file, so the write fails whatever
    // permissions the test runs with.
    eng::Prefs::SetDataDir(dir.path() / "blocker" / "data");
    EXPECT_FALSE(DataSystem::SaveUser());
    EXPECT_FALSE(DataSystem::SaveScene());
}

TEST_F(DataFixture, SceneRecordRoundTrip) {
    CCScene& scene = DataSystem::GetScene();
    EXPECT_EQ(scene.GetInfo("id"), 1);
    scene.SetInfo<int>("best", 77);
    ASSERT_TRUE(DataSystem::SaveScene());
    EXPECT_EQ(OnDisk("curScene").GetInt("best"), 77);
}

TEST_F(DataFixture, PreferenceWrappersFlushAndDefaultWhenAbsent) {
    // The starting values are non-zero so that a Load which left its argument untouched would be
    // noticed.
    std::string s = "x";
    int i = 5;
    float f = 2.5f;
    DataSystem::Load("nothing", s);
    DataSystem::Load("nothing", i);
    DataSystem::Load("nothing", f);
    EXPECT_EQ(s, "");
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0.0f);

    // Nothing here saves explicitly before the reload, so each Save call has to flush by itself.
    DataSystem::Save("text", "hello");
    DataSystem::Save("count", 42);
    // 0.25 is exact in binary, which lets the check below use plain equality.
    DataSystem::Save("ratio", 0.25f);
    eng::Prefs::Reload();  // read back from disk
    DataSystem::Load("text", s);
    DataSystem::Load("count", i);
    DataSystem::Load("ratio", f);
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(i, 42);
    EXPECT_EQ(f, 0.25f);
}

TEST_F(DataFixture, RuntimeValues) {
    EXPECT_EQ(DataSystem::GetRuntimeData<int>("selectLevel"), 0);
    DataSystem::SetRuntimeData("selectLevel", 12);
    EXPECT_EQ(DataSystem::GetRuntimeData<int>("selectLevel"), 12);
    // Returns the new total, 12 + 1 = 13. An absent key counts from zero, so "fresh" becomes 2.5.
    EXPECT_EQ(DataSystem::AddRuntimeData("selectLevel", 1), 13);
    EXPECT_EQ(DataSystem::AddRuntimeData("fresh", 2.5f), 2.5f);
    // The type is spelled out because a string literal would not be deduced as std::string, the
    // type it is read back as.
    DataSystem::SetRuntimeData<std::string>("who", "me");
    EXPECT_EQ(DataSystem::GetRuntimeData<std::string>("who"), "me");
    EXPECT_EQ(DataSystem::GetRuntimeData<std::string>("nobody"), "");
    EXPECT_FALSE(eng::Prefs::HasKey("selectLevel")) << "never persisted";
}

}  // namespace
