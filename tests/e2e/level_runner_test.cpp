// Levels played one after another in one process through LevelRunner (the balancer's engine).
#include <gtest/gtest.h>

#include "app/level_runner.h"

namespace {

void ExpectSameRun(const LevelRunResult& a, const LevelRunResult& b) {
    EXPECT_EQ(a.won, b.won);
    EXPECT_EQ(a.timedOut, b.timedOut);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.scoreAtTarget, b.scoreAtTarget);
    EXPECT_EQ(a.stepsUsed, b.stepsUsed);
    EXPECT_EQ(a.stepsLeftAtTarget, b.stepsLeftAtTarget);
    EXPECT_EQ(a.frames, b.frames);
}

}  // namespace

// A (level, seed) pair plays the same game whatever the process played before it: the balancer
// splits its pairs over workers in no fixed order and relies on this.
TEST(LevelRunnerTest, LevelOneWithAFixedSeedPlaysTheSameTwiceWithAnotherLevelBetween) {
    LevelRunner runner;
    ASSERT_TRUE(runner.Init());
    const LevelRunResult first = runner.Play(1, 7);
    EXPECT_EQ(first.level, 1);
    EXPECT_FALSE(first.timedOut) << "level 1 reaches its end screen";
    EXPECT_GT(first.stepsUsed, 0) << "the autoplayer made moves";
    EXPECT_EQ(first.stepBudget, first.stepsUsed) << "an ended level has used its budget";
    if (first.won) {
        EXPECT_GE(first.scoreAtTarget, first.target);
        EXPECT_GE(first.stepsLeftAtTarget, 0);
        EXPECT_GE(first.score, first.scoreAtTarget) << "the remaining steps only add to the score";
    }

    const LevelRunResult between = runner.Play(2, 3);
    EXPECT_EQ(between.level, 2);
    EXPECT_FALSE(between.timedOut);

    ExpectSameRun(first, runner.Play(1, 7));
}
