// The data tables: the loader seam and the shipped files the screens and levels read.
#include "data/data_tables.h"

#include "data_fixture.h"

namespace {

using datatest::DataFixture;

// Checks how data tables are found by name, then the contents of the shipped ones. DataTable gives
// a pointer to a whole table, or null when there is none; DataRecord picks one record from it and
// gives an empty map when the table is missing. Results are remembered, so a repeated lookup
// returns the same pointer and a missing table is logged once. The table source is shared state,
// so a test that replaces it must put the default back.
TEST_F(DataFixture, DefaultLoaderCachesAndReportsAMissingTableOnce) {
    const CCMap* gold = DataTable("goldInfo");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold, DataTable("goldInfo"));
    EXPECT_EQ(DataTable("noSuchTable"), nullptr);
    EXPECT_EQ(DataTable("noSuchTable"), nullptr);
    EXPECT_EQ(CountLogged("noSuchTable"), 1);
    EXPECT_TRUE(DataRecord("noSuchTable", "x").empty());
}

TEST_F(DataFixture, SourceCanBeReplaced) {
    CCMap mine = CCMap::Parse(R"({"gold1":{"reward":5,"price":1.5}})");
    // The source hands out a pointer to a local map, so it must be removed before that map goes
    // out of scope.
    SetDataTableSource([&](const std::string& name) { return name == "goldInfo" ? &mine : nullptr; });
    EXPECT_EQ(DataTable("goldInfo"), &mine);
    EXPECT_EQ(DataRecord("goldInfo", "gold1").GetInt("reward"), 5);
    // A replacement source stands alone: coinInfo is not looked up among the shipped files while
    // it is set.
    EXPECT_EQ(DataTable("coinInfo"), nullptr);
    SetDataTableSource(nullptr);
    EXPECT_NE(DataTable("coinInfo"), nullptr);
}

// Every member the game reads is present with the type it is read as.
TEST_F(DataFixture, ShopAndSignInFilesHaveEveryMember) {
    for (int i = 1; i <= 6; ++i) {
        CCMap gold = DataRecord("goldInfo", "gold" + std::to_string(i));
        EXPECT_GT(gold.GetInt("reward"), 0) << i;
        EXPECT_GT(gold.Query<double>("price"), 0.0) << i;
        CCMap coin = DataRecord("coinInfo", "coin" + std::to_string(i));
        EXPECT_GT(coin.GetInt("reward"), 0) << i;
        EXPECT_GT(coin.GetInt("price"), 0) << i;
        // The first pack has no smaller one to compare with; each later pack must give strictly
        // more.
        if (i > 1) {
            EXPECT_GT(gold.GetInt("reward"),
                      DataRecord("goldInfo", "gold" + std::to_string(i - 1)).GetInt("reward"));
            EXPECT_GT(coin.GetInt("reward"),
                      DataRecord("coinInfo", "coin" + std::to_string(i - 1)).GetInt("reward"));
        }
    }
    for (int i = 1; i <= 3; ++i) {
        const int price = DataRecord("itemInfo", "item" + std::to_string(i)).GetInt("price");
        EXPECT_GE(price, 100) << i;
        EXPECT_LE(price, 250) << i;
    }
    // Starting from 0 makes day 1 need a positive reward, and each later day must beat the one
    // before.
    int previous = 0;
    for (int i = 1; i <= 7; ++i) {
        const int reward = DataRecord("signInInfo", "day" + std::to_string(i)).GetInt("reward");
        EXPECT_GT(reward, previous) << i;
        previous = reward;
    }
}

TEST_F(DataFixture, LevelFileHasTwoHundredWellFormedRecords) {
    const std::vector<std::string> order = {"score",  "step",  "minBallPower", "maxBallPower", "detail",
                                            "reward", "task2", "task3",        "task4"};
    const CCMap* scenes = DataTable("sceneInfo");
    ASSERT_NE(scenes, nullptr);
    // Together with the Has checks for level1 to level200, this count rules out stray extra
    // records.
    EXPECT_EQ(scenes->size(), 200u);
    for (int n = 1; n <= 200; ++n) {
        const std::string key = "level" + std::to_string(n);
        ASSERT_TRUE(scenes->Has(key)) << key;
        CCMap level = scenes->QueryMap(key);
        std::vector<std::string> keys;
        for (const auto& [k, v] : level) keys.push_back(k);
        EXPECT_EQ(keys, order) << key;
        // The level set-up reads the numbers as integers and the detail as text.
        EXPECT_GT(level.Query<long long>("score"), 0) << key;
        EXPECT_GT(level.Query<long long>("step"), 0) << key;
        // Strictly less, so equal bounds fail too.
        EXPECT_LT(level.Query<long long>("minBallPower"), level.Query<long long>("maxBallPower")) << key;
        EXPECT_FALSE(level.Query<std::string>("detail").empty()) << key;
        EXPECT_GE(level.Query<long long>("task2") + level.Query<long long>("task3") +
                      level.Query<long long>("task4"),
                  0);
        if (n <= 10) {
            EXPECT_EQ(level.GetInt("task2") + level.GetInt("task3") + level.GetInt("task4"), 0)
                << "chapter 1 scores";
        }
    }
}

}  // namespace
