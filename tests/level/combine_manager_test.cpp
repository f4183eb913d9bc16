// The merge rules: the results table, the worked examples and the spawn counter.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "level/ball.h"
#include "level/combine_manager.h"

namespace {

// Builds the link directly, with no scene or board: each entry is a separate ball of the same
// number, and a count of 0 gives an empty link.
CombineManager::BallList Link(int number, int count) {
    CombineManager::BallList link;
    for (int i = 0; i < count; ++i) link.push_back(std::make_shared<Ball>(number, BallType::COMMON));
    return link;
}

// The expected multiplier applies to the ball's number and scoreMultiple to its base score, so the
// two step up at different lengths: from 7 to 8 balls the multiplier stays 8 while the score
// multiple goes from 4 to 5. Energy levels off at 100, which is why lengths 15 and 16 are both
// listed.
struct Row {
    int length, multiplier, scoreMultiple, energy;
    ResultType type;
};

// Number x, score multiple and energy by link length, for links of 2s (base score 100).
const Row kTable[] = {
    {2, 2, 1, 25, ResultType::COMMON},    {3, 2, 2, 30, ResultType::KICK},
    {4, 4, 3, 40, ResultType::KICK},      {5, 4, 3, 45, ResultType::DEVOUR},
    {6, 8, 4, 55, ResultType::DEVOUR},    {7, 8, 4, 60, ResultType::DEVOUR},
    {8, 8, 5, 65, ResultType::DEVOUR},    {9, 8, 5, 70, ResultType::DEVOUR},
    {10, 16, 5, 75, ResultType::DEVOUR},  {15, 16, 5, 100, ResultType::DEVOUR},
    {16, 16, 5, 100, ResultType::DEVOUR},
};

// The score is the multiplied base plus 50 for each linked ball. Six 2s, for example, make 2 * 8 =
// 16 and score 4 * 100 + 6 * 50 = 700.
TEST(CombineManager, ResultsTableByLinkLength) {
    CombineManager rules;
    for (const Row& r : kTable) {
        SCOPED_TRACE("length " + std::to_string(r.length));
        CombineReport report = rules.Combine(Link(2, r.length));
        EXPECT_TRUE(report.isSuccess);
        EXPECT_EQ(report.originNumber, 2);
        EXPECT_EQ(report.number, 2 * r.multiplier);
        EXPECT_EQ(report.score, r.scoreMultiple * 100 + r.length * 50);
        EXPECT_EQ(report.energy, r.energy);
        EXPECT_EQ(report.result, r.type);
    }
}

TEST(CombineManager, WorkedExamples) {
    CombineManager rules;
    CombineReport twos = rules.Combine(Link(2, 2));
    EXPECT_EQ(twos.number, 4);
    EXPECT_EQ(twos.score, 200);
    EXPECT_EQ(twos.energy, 25);

    // The base for 8 is 200, so four of them score 3 * 200 + 4 * 50 = 800.
    CombineReport eights = rules.Combine(Link(8, 4));
    EXPECT_EQ(eights.number, 32);
    EXPECT_EQ(eights.score, 800);
    EXPECT_EQ(eights.energy, 40);
    EXPECT_EQ(eights.result, ResultType::KICK);

    EXPECT_EQ(rules.Combine(Link(1024, 3)).number, 2048);
    // With a base of 550 the score is 3 * 550 + 4 * 50 = 1850, the full value for four balls
    // although the number stops at 2048.
    CombineReport capped = rules.Combine(Link(1024, 4));
    EXPECT_EQ(capped.number, 2048);  // 4096 is past the largest ball
    EXPECT_EQ(capped.score, 1850);   // the score is not capped
    EXPECT_EQ(rules.GetResultNumber(1024, 4), 2048);
}

TEST(CombineManager, BaseScoreGrowsFiftyPerDoubling) {
    CombineManager rules;
    // A link of two scores base + 100.
    const std::pair<int, int> bases[] = {{2, 100}, {4, 150}, {8, 200}, {1024, 550}, {2048, 600}};
    for (auto [number, base] : bases) EXPECT_EQ(rules.GetResultScore(number, 2), base + 100) << number;
}

// A failed report carries fixed defaults: the 64 of the single ball does not show in it, so the
// empty link gives the same result.
TEST(CombineManager, ShortLinkFailsWhateverTheBall) {
    CombineManager rules;
    for (const auto& link : {Link(64, 1), Link(64, 0)}) {
        CombineReport r = rules.Combine(link);
        EXPECT_FALSE(r.isSuccess);
        EXPECT_EQ(r.originNumber, 2);
        EXPECT_EQ(r.number, 2);
        EXPECT_EQ(r.score, 0);
        EXPECT_EQ(r.energy, 0);
        EXPECT_EQ(r.result, ResultType::COMMON);
    }
}

// The caller owns the refusal counter and passes it to each call. Once ten of a number are
// recorded, a refusal raises the counter, and at ten refusals the number is accepted again.
TEST(CombineManager, SpawnCounterRefusesTenTimesThenAcceptsEverything) {
    CombineManager rules;
    int counter = 0;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(rules.AddBallCount(2, 1, counter));
    EXPECT_EQ(counter, 0);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(rules.AddBallCount(2, 1, counter)) << i;
    EXPECT_EQ(counter, 10);
    EXPECT_EQ(rules.ballCounter[2], 10);  // refusals record nothing
    EXPECT_TRUE(rules.AddBallCount(2, 1, counter));
    EXPECT_EQ(rules.ballCounter[2], 11);

    // The same through a spawn request that can only draw 2s: its own ten refusals, then five 2s.
    CombineManager spawn;
    // Starting at the limit makes the first draws refusals. As 2 is the only number this request
    // can draw, it can fill up only because refusals run out.
    spawn.ballCounter[2] = 10;
    eng::Random::Seed(3);
    EXPECT_EQ(spawn.AddBalls(5, 1, 2), std::vector<int>(5, 2));
    EXPECT_EQ(spawn.ballCounter[2], 15);
}

TEST(CombineManager, SpawnCounterFloorsAndAbsentNumbers) {
    CombineManager rules;
    int counter = 0;
    EXPECT_TRUE(rules.AddBallCount(16, -1, counter));  // absent: recorded as 0
    EXPECT_EQ(rules.ballCounter.at(16), 0);
    EXPECT_TRUE(rules.AddBallCount(16, -1, counter));  // never below 0
    EXPECT_EQ(rules.ballCounter.at(16), 0);
    // 12 is already past the limit of ten that stops additions, so this shows the limit does not
    // apply to a negative change.
    rules.ballCounter[4] = 12;
    EXPECT_TRUE(rules.AddBallCount(4, -1, counter));  // lowering is never refused
    EXPECT_EQ(rules.ballCounter[4], 11);
}

TEST(CombineManager, SpawnNumbersStayInTheRange) {
    eng::Random::Seed(11);
    CombineManager rules;
    EXPECT_TRUE(rules.AddBalls(0, 1, 4).empty());
    std::set<int> seen;
    // The bounds are exponents and the upper one is left out: 1 to 4 draws 2, 4 and 8 but not 16.
    for (int n : rules.AddBalls(200, 1, 4)) seen.insert(n);
    EXPECT_EQ(seen, (std::set<int>{2, 4, 8}));
    CombineManager equal;
    EXPECT_EQ(equal.AddBalls(3, 3, 3), std::vector<int>(3, 8));  // equal bounds give 2^min
}

TEST(CombineManager, NoRegistryNoPicks) {
    CombineManager rules;
    auto ball = std::make_shared<Ball>();
    EXPECT_TRUE(rules.GetBallsUnderCrush(3).empty());
    EXPECT_TRUE(rules.GetBallsUnderBomb(ball.get(), 1.3f).empty());
}

}  // namespace
