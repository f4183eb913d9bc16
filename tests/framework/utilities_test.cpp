/*
 * Checks the small framework helpers: text output of flat records, signs, progress display, UTC
 * date arithmetic, plane geometry, list and map serialization, and node setters. Most are plain
 * functions, tested with tables of inputs and expected results and without an engine. Two groups
 * need a fixture: the date tests, because the current time can be overridden in shared state, and
 * the node tests, because they create nodes. The interesting cases lie at the edges, such as zero
 * maxima, times before 1970, week boundaries and lists of unequal length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/core/node.h"
#include "framework/cc_progress.h"
#include "framework/cs_extensions.h"
#include "framework/formula.h"
#include "framework/node_extensions.h"
#include "framework/serialization.h"
#include "framework/unix_utility.h"
#include "fw_support.h"

namespace {

TEST(ToJsonDataTest, FlatRecordsOfStrings) {
    struct Case {
        JsonDataTable table;
        const char* text;
    };
    // Values of every type here come out as quoted strings, numbers and booleans included. Empty
    // text and DbNull both become a single space, and backslashes turn into forward slashes.
    const Case cases[] = {
        {{{"adsTag", std::string("x")}, {"isSuccess", true}}, R"({"adsTag":"x","isSuccess":"true"})"},
        {{{"n", 3}, {"f", 0.5f}, {"d", 1.25}}, R"({"n":"3","f":"0.5","d":"1.25"})"},
        {{{"empty", std::string()}, {"null", CSExtensions::DbNull{}}}, R"({"empty":" ","null":" "})"},
        {{{"path", std::string("C:\\shots\\a.png")}}, R"({"path":"C:/shots/a.png"})"},
        {{{"quote", std::string("a\"b")}}, R"({"quote":"a"b"})"},  // nothing is escaped
        {{}, "{}"},
    };
    for (const Case& c : cases) EXPECT_EQ(CSExtensions::ToJsonData(c.table), c.text);
}

TEST(ToJsonDataTest, AValueWithoutTextFormGivesTheEmptyTextAndIsLogged) {
    LogCapture log;
    // One value without a text form voids the whole result, although "a" could have been written.
    EXPECT_EQ(CSExtensions::ToJsonData({{"a", std::string("x")}, {"b", std::any()}}), "");
    EXPECT_TRUE(log.Has("ToJsonData"));
}

TEST(NormalizeTest, SignsOfIntsAndFloats) {
    EXPECT_EQ(CSExtensions::Normalize(-7), -1);
    EXPECT_EQ(CSExtensions::Normalize(0), 0);
    EXPECT_EQ(CSExtensions::Normalize(12), 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Negative zero and NaN are neither above nor below zero and so give 0, while 1e-30 gives 1:
    // no tolerance is applied around zero.
    const std::pair<float, int> floats[] = {{-0.0f, 0}, {nan, 0}, {0.0f, 0}, {1e-30f, 1}, {-2.5f, -1}};
    for (auto [v, want] : floats) EXPECT_EQ(CSExtensions::Normalize(v), want) << v;
}

TEST(CCProgressTest, PercentAndText) {
    struct Case {
        float cur, max;
        ProgressStyle style;
        float percent;
        const char* text;
    };
    // A maximum of 0 counts as complete instead of dividing by zero. Text is cut, not rounded:
    // 17.9 of 18 is 99.4 percent and shows 99%, and 9.7 files show as 9. NONE still computes the
    // fraction but has no text.
    const Case cases[] = {
        {0, 0, ProgressStyle::PERCENT, 1.0f, "100%"}, {9.7f, 18, ProgressStyle::FILENUM, 9.7f / 18, "9/18"},
        {9, 18, ProgressStyle::PERCENT, 0.5f, "50%"}, {17.9f, 18, ProgressStyle::PERCENT, 17.9f / 18, "99%"},
        {5, 18, ProgressStyle::NONE, 5.0f / 18, ""},
    };
    for (const Case& c : cases) {
        CCProgress p(c.cur, c.max, c.style);
        EXPECT_FLOAT_EQ(p.GetPercent(), c.percent) << c.text;
        EXPECT_EQ(p.GetString(), c.text);
    }
}

class UnixUtilityTest : public ::testing::Test {
  protected:
    // The fixed time is shared by the process; without this reset, later tests would go on seeing
    // it in place of the real clock.
    void TearDown() override { UnixUtility::SetNowForTests(std::nullopt); }
};

TEST_F(UnixUtilityTest, StampsAndDatesAreUtcWallClockValues) {
    EXPECT_EQ(UnixUtility::ToTimeStamp({2024, 1, 1, 0, 0, 0}), 1704067200);
    // 12 h 30 min 15 s are 43200 + 1800 + 15 = 45015 seconds; the 999 milliseconds are dropped.
    EXPECT_EQ(UnixUtility::ToTimeStamp({2024, 1, 1, 12, 30, 15, 999}), 1704067200 + 45015);
    // Truncation toward zero, before and after 1970.
    EXPECT_EQ(UnixUtility::ToTimeStamp({1970, 1, 1, 0, 0, 1, 999}), 1);
    // Half a second before 1970 is -0.5, which truncates to 0; rounding down would give -1.
    EXPECT_EQ(UnixUtility::ToTimeStamp({1969, 12, 31, 23, 59, 59, 500}), 0);
    EXPECT_EQ(UnixUtility::ToTimeStamp({1969, 12, 31, 23, 59, 58, 0}), -2);

    EXPECT_EQ(UnixUtility::UnixToDate(1704067200 + 45015), (DateTime{2024, 1, 1, 12, 30, 15}));
    EXPECT_EQ(UnixUtility::UnixToDate(-1), (DateTime{1969, 12, 31, 23, 59, 59}));
    // The date supplies the day and the second argument the hour: 15:30:05 is discarded and 08:00
    // of the same day results.
    EXPECT_EQ(UnixUtility::GetHourStartOfDate({2024, 1, 1, 15, 30, 5}, 8), 1704067200 + 8 * 3600);

    EXPECT_TRUE(UnixUtility::IsSameDay(1704067200, 1704067200 + 86399));
    // 86399 is the last second of that day; here the two stamps are one second apart but on either
    // side of midnight.
    EXPECT_FALSE(UnixUtility::IsSameDay(1704067199, 1704067200));
}

TEST_F(UnixUtilityTest, WeeksRunFromSundayToSaturday) {
    const DateTime saturday{2024, 1, 6, 23, 59, 59}, sunday{2024, 1, 7, 0, 0, 0},
        nextSaturday{2024, 1, 13, 12};
    EXPECT_EQ(saturday.DayOfWeek(), 6);
    EXPECT_EQ(sunday.DayOfWeek(), 0);
    // One second apart yet in different weeks, whereas the next pair is six and a half days apart
    // and shares one.
    EXPECT_FALSE(UnixUtility::IsSameWeek(saturday, sunday));
    EXPECT_TRUE(UnixUtility::IsSameWeek(sunday, nextSaturday));
    EXPECT_TRUE(UnixUtility::IsSameWeek({2023, 12, 31}, {2024, 1, 6}));  // across a year
}

TEST_F(UnixUtilityTest, NowComesFromTheClockOrFromTheTest) {
    const int before = static_cast<int>(std::time(nullptr));
    const int now = UnixUtility::GetCurrentStamp();
    // The clock may move on between the two readings, so a small lead is allowed.
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 2);

    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ variable through this call; without it the conversion
    // could still use the earlier zone.
    tzset();
    UnixUtility::SetNowForTests(1704067200 + 3600);
    EXPECT_EQ(UnixUtility::GetCurrentStamp(), 1704067200 + 3600);
    EXPECT_EQ(UnixUtility::Now(), (DateTime{2024, 1, 1, 1, 0, 0}));
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    // The fixed stamp is 01:00 UTC and Tokyo is nine hours ahead, so only the date view moves, not
    // the stamp.
    EXPECT_EQ(UnixUtility::Now(), (DateTime{2024, 1, 1, 10, 0, 0}));  // the device's local date
}

TEST(FormulaTest, PlaneGeometry) {
    EXPECT_TRUE(Formula::IsEven(-4));
    EXPECT_FALSE(Formula::IsEven(7));
    EXPECT_FLOAT_EQ(Formula::DistanceToVector(eng::Vec2{3, 2}, eng::Vec2{0, 0}, eng::Vec2{10, 0}), 2);
    // The 3D form works on the x-z plane: the height of 9 plays no part and z = -2 gives the
    // distance 2.
    EXPECT_FLOAT_EQ(Formula::DistanceToVector(eng::Vec3{3, 9, -2}, eng::Vec3{0, 0, 0}, eng::Vec3{10, 0, 0}),
                    2);
    EXPECT_FLOAT_EQ(Formula::GetParabolaPoint(3, 2, 1), 5.5f);

    eng::Vec2 dir{1, 0};
    EXPECT_NEAR(Formula::GetAngle({0, 0}, {0, 5}, dir), 90, 1e-4);
    EXPECT_EQ(dir, (eng::Vec2{0, 5}));
    // The last argument is both input and output: the angle is taken from the direction it holds,
    // then it is overwritten with the new one. The call above left (0, 5) in it, and from there to
    // (5, -5) is 135 degrees, with the sign turned because the target lies below.
    EXPECT_NEAR(Formula::GetAngle({0, 0}, {5, -5}, dir), -135, 1e-4);  // below: negated
}

TEST(SerializationTest, MapsTravelAsTwoListsAndUnevenListsAreCut) {
    Serialization<std::string, int> s(std::map<std::string, int>{{"a", 1}, {"b", 2}});
    eng::Json j = s;
    EXPECT_EQ(j.dump(), R"({"keys":["a","b"],"values":[1,2]})");

    auto back =
        eng::Json::parse(R"({"keys":["x","y","z"],"values":[7,8]})").get<Serialization<std::string, int>>();
    // "z" has no partner in the values list and is dropped, leaving as many pairs as the shorter
    // list holds.
    EXPECT_EQ(back.ToDictionary(), (std::map<std::string, int>{{"x", 7}, {"y", 8}}));

    eng::Json list = Serialization<int>(std::vector<int>{3, 4});
    EXPECT_EQ(list.get<Serialization<int>>().ToList(), (std::vector<int>{3, 4}));
}

using NodeExtensionsTest = EngineTest;

TEST_F(NodeExtensionsTest, SettersAndOverlap) {
    eng::Node* a = eng::Node::Create("A");
    EXPECT_EQ(NodeExtensions::SetScale(a, 2.0f), (eng::Vec3{2, 2, 2}));
    EXPECT_EQ(a->localScale(), (eng::Vec3{2, 2, 2}));
    NodeExtensions::SetPosition(a, 1, 2, 3);
    NodeExtensions::SetLocalY(a, 9);
    EXPECT_EQ(a->localPosition(), (eng::Vec3{1, 9, 3}));
    // Wrapping the node in RectNode selects the overload that sets the rectangle's size and
    // returns two components.
    EXPECT_EQ(NodeExtensions::SetScale(RectNode(a), 200.0f), (eng::Vec2{200, 200}));
    EXPECT_EQ(a->rectSize(), (eng::Vec2{200, 200}));
    EXPECT_EQ(a->localScale(), (eng::Vec3{2, 2, 2}));  // the rectangle, not the scale

    eng::Node* b = eng::Node::Create("B");
    eng::Node* c = eng::Node::Create("C");
    b->SetLocalScale({2, 2, 1});
    c->SetLocalScale({2, 2, 1});
    // Both boxes are 2 wide and 2 high with b at the origin, so they meet while the centres are at
    // most 2 apart on each axis. Touching at exactly 2 counts, and being too far on one axis is
    // enough to fail.
    const std::pair<eng::Vec3, bool> cases[] = {
        {{1.9f, 0, 0}, true}, {{2, 2, 0}, true}, {{2.1f, 0, 0}, false}, {{0, -2.5f, 0}, false}};
    for (auto [pos, overlaps] : cases) {
        c->SetLocalPosition(pos);
        EXPECT_EQ(NodeExtensions::Contains(b, c), overlaps) << pos.x << "," << pos.y;
    }
}

}  // namespace
