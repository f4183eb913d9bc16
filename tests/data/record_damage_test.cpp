// Saved records damaged the ways real files get damaged (a hand edit, an old version, a half-synced
// copy): each faulty value is reset for its key alone, the original is backed up, one error line
// names the key, and no read the screens make can fail afterwards.
#include <string>
#include <vector>

#include "data/data_system.h"
#include "data_fixture.h"
#include "engine/core/json.h"

namespace {

using datatest::DataFixture;

// A record as a previous run saved it, with progress worth keeping.
eng::OrderedJson BaseRecord() {
    return eng::OrderedJson::parse(R"({"id":1,"name":"zephrin","coin":300,"gold":7,"level3score":900,
        "hasPlayedLevel":3,"refreshDateOfSign":)" +
                                   std::to_string(datatest::kWed - 60) + "}");
}

// Every read the chapter list, the level screen, the shops and the ledger make of the record.
void ReadLikeTheScreens(const CCUser& user) {
    for (const char* key :
         {"coin", "gold", "hasPlayedLevel", "score", "bomb", "wind", "scoreUp", "interInternalTime",
          "refreshDateOfSign", "lastHealTime", "hp", "level1score", "level3score", "level200score", "id"})
        (void)user.GetInfo(key);
    (void)user.GetSignInfo();
    (void)user.NeedRefreshSignInData();
    (void)user.GetInfo<std::string>("name");
    (void)user.GetInfo<std::string>("creditedPurchases");
}

struct Damage {
    const char* name;
    const char* key;
    const char* value;   // JSON text stored under key
    const char* expect;  // JSON of the value read back afterwards
};
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedRecord : public DataFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedRecord, FaultyValueIsResetAloneAndTheOriginalIsKept) {
    const Damage d = GetParam();
    eng::OrderedJson record = BaseRecord();
    record[d.key] = eng::OrderedJson::parse(d.value);
    const std::string text = record.dump();
    Stored("curUser", text);

    DataSystem::Init();
    const CCUser& user = DataSystem::GetUser();
    EXPECT_NO_THROW(ReadLikeTheScreens(user));

    const eng::OrderedJson want = eng::OrderedJson::parse(d.expect);
    if (want.is_string()) {
        EXPECT_EQ(user.GetInfo<std::string>(d.key), want.get<std::string>());
    } else {
        EXPECT_EQ(user.Info().GetInt64(d.key), want.get<int64_t>());
    }
    // The rest of the progress is kept.
    for (const char* key : {"coin", "gold", "level3score", "hasPlayedLevel"}) {
        if (std::string(key) == d.key) continue;
        EXPECT_EQ(user.GetInfo(key), BaseRecord()[key].get<int>()) << key;
    }
    EXPECT_EQ(Backups("curUser"), std::vector<std::string>{text});
    EXPECT_EQ(CountLogged(std::string("\"") + d.key + "\""), 1) << "one error line names the key";
}

INSTANTIATE_TEST_SUITE_P(
    Values, DamagedRecord,
    ::testing::Values(
        Damage{"CoinText", "coin", R"("12")", "0"}, Damage{"GoldFraction", "gold", "1.5", "0"},
        Damage{"PlayedBool", "hasPlayedLevel", "true", "0"}, Damage{"BombObject", "bomb", R"({"n":1})", "0"},
        Damage{"WindHuge", "wind", "1e308", "0"},
        Damage{"ScoreUpBeyondInt64", "scoreUp", "99999999999999999999", "0"},
        // Whole numbers out of range are kept as the nearest end of the key's range.
        Damage{"LevelScoreBeyondInt", "level1score", "4294967295", "2147483647"},
        Damage{"InterTimeBeyondYear9999", "interInternalTime", "999999999999999", "253402300799"},
        Damage{"PlayedBeyondTheLevels", "hasPlayedLevel", "1000000", "200"},
        Damage{"NegativeCoin", "coin", "-5", "0"}, Damage{"SignDayTwo", "signDate3", "2", "1"},
        Damage{"CoinNull", "coin", "null", "0"}, Damage{"NameNull", "name", "null", R"("zephrin")"},
        Damage{"LedgerNumber", "creditedPurchases", "5", R"("")"},
        Damage{"LedgerNotAList", "creditedPurchases", R"("{\"a\":1}")", R"("")"},
        Damage{"NameNumber", "name", "7", R"("zephrin")"}, Damage{"IdText", "id", R"("x")", "1"},
        // A text sign-in date: the week is set up again (now), and the launch goes on.
        Damage{"SignDateText", "refreshDateOfSign", R"("monday")", "1718193600"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFixture, SeveralFaultsAreNamedInOneLine) {
    Stored("curUser", R"({"id":1,"coin":"a","gold":[1],"level9score":1.5,"pad":"kept","wind":4})");
    DataSystem::Init();
    CCUser& user = DataSystem::GetUser();
    EXPECT_EQ(user.GetInfo("wind"), 4);
    EXPECT_EQ(user.GetInfo<std::string>("pad"), "kept") << "keys the game does not know are left alone";
    int lines = 0;
    for (const auto& l : this->lines)
        lines += l.find("\"coin\"") != std::string::npos && l.find("\"gold\"") != std::string::npos &&
                 l.find("\"level9score\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // The repaired record is what the next save writes; the backup keeps the original.
    ASSERT_TRUE(DataSystem::SaveUser());
    EXPECT_EQ(OnDisk("curUser").GetInt("coin"), 0);
    EXPECT_EQ(Backups("curUser").size(), 1u);
}

// The record stored as something other than its JSON text: an object is the record itself and is
// read; anything else is kept in a backup as it was stored, and the log says so truthfully.
TEST_F(DataFixture, RecordStoredAsAnObjectOrANumber) {
    dir.Write("prefs.json", R"({"curUser":{"id":1,"coin":40},"curScene":12345})");
    eng::Prefs::Reload();
    EXPECT_EQ(DataSystem::GetUser().GetInfo("coin"), 40);
    EXPECT_EQ(DataSystem::GetScene().GetInfo("id"), 1);
    EXPECT_EQ(Backups("curScene"), std::vector<std::string>{"12345"});
    EXPECT_TRUE(Logged("kept in " + eng::Prefs::BackupDir().string()));
    EXPECT_TRUE(Backups("curUser").empty());
}

// Nothing is lost without a backup: when the damaged record cannot be set aside, nothing is saved
// over it.
TEST_F(DataFixture, RecordThatCannotBeBackedUpIsNeverSavedOver) {
    Stored("curUser", R"({"coin":"12","gold":40})");
    dir.Write("backups", "a file where the backups folder would go");
    DataSystem::Init();
    EXPECT_EQ(DataSystem::GetUser().GetInfo("gold"), 40);
    EXPECT_NE(eng::Prefs::SavingRefused(), "");
    EXPECT_FALSE(DataSystem::SaveUser());
    EXPECT_EQ(OnDisk("curUser").Query<std::string>("coin"), "12") << "the original is still on disk";
}

TEST_F(DataFixture, DeeplyNestedRecordIsRefusedNotRecursed) {
    const std::string deep =
        R"({"id":1,"coin":5,"x":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
    Stored("curUser", deep);
    DataSystem::Init();
    EXPECT_EQ(DataSystem::GetUser().GetInfo("id"), 1);
    EXPECT_EQ(Backups("curUser"), std::vector<std::string>{deep});
    EXPECT_TRUE(DataSystem::SaveUser());
}

}  // namespace
