/*
 * Checks CCMap, an ordered key-value store with typed reads, and the object base classes built on
 * it. Parsed JSON keeps its own types (whole numbers as int64_t, fractions as double), Query wants
 * exactly the stored type, and GetInt and Add work in int and clamp. Record then shows a map
 * shared with its holder through the Info calls, while Temp values stay inside the object. The
 * Read test works on real files, so it points the resource root at a folder of its own first.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/core/resources.h"
#include "framework/cc_map.h"
#include "framework/cc_object.h"

namespace {

// One key for each kind of JSON value. The number under big is 2^33 + 5, whose low 32 bits are
// just 5, so a read that cut it short would give 5 and be noticed.
const char* const kRecord =
    R"({"int":5,"big":8589934597,"frac":1.5,"text":"x","flag":true,"none":null,"obj":{"a":1},"list":[1,2]})";

TEST(CCMapTest, JsonValuesLoadByTheJsonModelAndReadsAreStrict) {
    CCMap m = CCMap::Parse(kRecord);
    EXPECT_EQ(m.Query<int64_t>("int"), 5);
    EXPECT_EQ(m.Query<int64_t>("big"), 8589934597);
    EXPECT_DOUBLE_EQ(m.Query<double>("frac"), 1.5);
    EXPECT_EQ(m.Query<std::string>("text"), "x");
    EXPECT_TRUE(m.Query<bool>("flag"));
    EXPECT_EQ(m.Query<eng::OrderedJson>("obj")["a"], 1);
    EXPECT_EQ(m.Query<eng::OrderedJson>("list").size(), 2u);
    EXPECT_EQ(m.QueryMap("obj").Query<int64_t>("a"), 1);

    // Missing keys and nulls read as the default.
    EXPECT_EQ(m.Query<int>("missing"), 0);
    EXPECT_EQ(m.Query<int>("none"), 0);
    EXPECT_EQ(m.Query<std::string>("missing"), "");
    EXPECT_TRUE(m.Query<eng::OrderedJson>("missing").is_null());

    // An int64 is not an int, a double not a float, a number not a text.
    EXPECT_THROW(m.Query<int>("int"), CCMapTypeError);
    EXPECT_THROW(m.Query<float>("frac"), CCMapTypeError);
    EXPECT_THROW(m.Query<std::string>("int"), CCMapTypeError);
    EXPECT_THROW(m.Query<eng::OrderedJson>("text"), CCMapTypeError);
    EXPECT_THROW(m.QueryMap("list"), CCMapTypeError);
}

TEST(CCMapTest, WholeNumberReadsAndAdds) {
    CCMap m = CCMap::Parse(kRecord);
    EXPECT_EQ(m.GetInt("int"), 5);
    EXPECT_EQ(m.GetInt("big"), INT_MAX);  // 2^33 + 5 clamps, never wraps
    // Add reads the int64_t 5 but stores the sum as a plain int, so the type that Query demands
    // for this key changes from here on.
    EXPECT_EQ(m.Add("int", 2), 7);
    EXPECT_EQ(m.GetInt("int"), 7);
    EXPECT_EQ(m.Query<int>("int"), 7);  // now a 32-bit int
    EXPECT_THROW(m.Query<int64_t>("int"), CCMapTypeError);

    EXPECT_EQ(m.GetInt("fresh"), 0);
    EXPECT_EQ(m.Add("fresh", 3), 3);
    m.Set("max", INT_MAX);
    EXPECT_EQ(m.Add("max", 1), INT_MAX);  // sums clamp
    // INT_MIN + 1 - 5 would land 4 below the range, so the sum stops at INT_MIN.
    m.Set("min", INT_MIN + 1);
    EXPECT_EQ(m.Add("min", -5), INT_MIN);

    EXPECT_THROW(m.GetInt("frac"), CCMapTypeError);
    EXPECT_THROW(m.GetInt("text"), CCMapTypeError);
    EXPECT_THROW(m.Add("text", 1), CCMapTypeError);

    EXPECT_FLOAT_EQ(m.Add("speed", 0.5f), 0.5f);
    EXPECT_EQ(m.Query<float>("speed"), 0.5f);
    EXPECT_FLOAT_EQ(m.Add("frac", 1.0f), 2.5f);  // a double from JSON is accepted
    EXPECT_EQ(m.Query<float>("frac"), 2.5f);
}

TEST(CCMapTest, SetDeleteAndOtherObjects) {
    CCMap m;
    EXPECT_EQ(m.Set("a", 1), 1);
    m.Set("b", std::string("t"));
    // The new value may have another type, here float after int. The key keeps its first position,
    // which is why a still comes before b in the text below.
    EXPECT_EQ(m.Set("a", 2.5f), 2.5f);  // replaced in place
    EXPECT_EQ(CCMap::Stringify(m), R"({"a":2.5,"b":"t"})");

    struct Cell {
        int n = 0;
    };
    m.Set("cell", Cell{4});
    EXPECT_EQ(m.Query<Cell>("cell").n, 4);
    EXPECT_THROW(m.Query<int>("cell"), CCMapTypeError);

    EXPECT_TRUE(m.Delete("a"));
    EXPECT_FALSE(m.Delete("a"));
    EXPECT_FALSE(m.Has("a"));
    EXPECT_EQ(m.size(), 2u);
}

TEST(CCMapTest, StringifyIsCompactInInsertionOrder) {
    CCMap m;
    m.Set("zeta", 1);
    m.Set("alpha", "two");
    // Widened to double, 0.1f is 0.10000000149011612, so the expected 0.1 needs floats written in
    // their own shortest form.
    m.Set("ratio", 0.1f);
    m.Set("big", int64_t{5});
    m.Set("on", false);
    m.Set("inner", eng::OrderedJson::parse(R"({"y":1,"x":[true]})"));
    CCMap nested;
    nested.Set("k", 1);
    m.Set("nested", nested);
    const std::string text = CCMap::Stringify(m);
    EXPECT_EQ(
        text,
        R"({"zeta":1,"alpha":"two","ratio":0.1,"big":5,"on":false,"inner":{"y":1,"x":[true]},"nested":{"k":1}})");

    CCMap back = CCMap::Parse(text);
    // The numbers changed type on reload (1 is now an int64_t), yet the text must come out
    // identical.
    EXPECT_EQ(CCMap::Stringify(back), text);
    EXPECT_EQ(back.Query<int64_t>("zeta"), 1);  // reloaded as the JSON model
}

TEST(CCMapTest, TextsThatAreNotJsonObjectsAreRefused) {
    for (const char* bad : {"[1,2]", "5", "\"text\"", "{\"a\":", "", "{} trailing"})
        EXPECT_THROW(CCMap::Parse(bad), CCMapParseError) << bad;
    EXPECT_TRUE(CCMap::Parse("{}").empty());
}

TEST(CCMapTest, ReadLoadsDataTextsAndGivesNoneWhenMissing) {
    // The process id in the folder name keeps test processes running side by side out of each
    // other's files.
    const auto root = std::filesystem::temp_directory_path() / ("ccmap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Data");
    std::ofstream(root / "Data" / "levels.json") << R"({"level1":{"step":20}})";
    // Read takes a bare name and finds Data/levels.json below this root, so the root has to be set
    // before the first Read.
    eng::Resources::SetRoot(root);
    auto m = CCMap::Read("levels");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->QueryMap("level1").GetInt("step"), 20);
    EXPECT_FALSE(CCMap::Read("nothing").has_value());
    std::filesystem::remove_all(root);
}

struct Record : CCDynamicObject {
    explicit Record(std::shared_ptr<CCMap> data) : CCDynamicObject(std::move(data)) {}
    int firstUses = 0, reuses = 0;
    // Starts true, so the false expected later proves that OnFirstUse ran and looked at the flag.
    bool usedDuringFirstUse = true;
    void OnFirstUse() override {
        ++firstUses;
        usedDuringFirstUse = HasUsed();
    }
    void OnReuse() override { ++reuses; }
};

TEST(CCDynamicObjectTest, InfoIsTheCallersMapAndTempIsItsOwn) {
    auto data = std::make_shared<CCMap>(CCMap::Parse(R"({"coin":5})"));
    Record r(data);
    EXPECT_EQ(r.GetInfo("coin"), 5);
    EXPECT_EQ(r.AddInfo("coin", 2), 7);
    EXPECT_EQ(data->Query<int>("coin"), 7);  // the holder sees the change
    r.SetTemp("score", 10);
    EXPECT_EQ(r.AddTemp("score", 5), 15);
    EXPECT_EQ(r.GetTemp("step"), 0);
    EXPECT_FALSE(data->Has("score"));
    EXPECT_FALSE(r.DeleteTemp("step"));
    r.ClearTemp();
    EXPECT_EQ(r.GetTemp("score"), 0);
    EXPECT_EQ(r.GetInfo("coin"), 7);
    // Clear empties the Info map itself, not a copy, so the caller's data loses its entries too.
    r.Clear();
    EXPECT_TRUE(data->empty());
}

TEST(CCObjectTest, InitRunsFirstUseOnceThenReuse) {
    Record r(nullptr);
    EXPECT_FALSE(r.HasUsed());
    r.Init();
    r.Init();
    r.Init();
    EXPECT_EQ(r.firstUses, 1);
    EXPECT_EQ(r.reuses, 2);
    EXPECT_FALSE(r.usedDuringFirstUse);  // the flag turns true only after the first use
    EXPECT_TRUE(r.HasUsed());
}

}  // namespace
