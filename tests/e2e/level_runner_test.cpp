// Levels played one after another in one process through LevelRunner (the balancer's engine).
#include <gtest/gtest.h>

#include "app/level_runner.h"
#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "framework/cc_scene.h"
#include "level/level_manager.h"
#include "support/game_queries.h"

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

namespace {

std::string TextAt(const std::string& screen, const std::string& path) {
    eng::Node* n = testsupport::ScreenNode(screen, path);
    auto* text = n ? n->GetComponent<eng::Text>() : nullptr;
    return text ? text->text() : "";
}

}  // namespace

// Level 42 with seed 2 fills the energy bar while its remaining steps turn into 2048s: the
// bonus's late pass once started a second run of the remaining steps after the win was recorded
// (13 of 12 steps, points neither saved nor paid). The steps are counted once, and the end
// screen, the HUD and the saved record agree, also well after the end screen opened.
TEST(LevelRunnerTest, AWonLevelCountsItsRemainingStepsOnceAndEverythingAgrees) {
    LevelRunner runner;
    ASSERT_TRUE(runner.Init());
    const LevelRunResult r = runner.Play(42, 2);
    ASSERT_TRUE(r.won);
    for (int i = 0; i < 20 * 60; ++i) eng::Engine::RunFrame();  // long after the end screen opened
    LevelManager* level = LevelManager::GetInstance();
    ASSERT_TRUE(level && level->ccScene());
    const CCScene& scene = *level->ccScene();
    EXPECT_EQ(scene.GetTemp("step"), scene.GetInfo("step"));
    EXPECT_EQ(scene.GetTemp("score"), r.score);
    EXPECT_EQ(DataSystem::GetUser().GetInfo("level42score"), r.score);
    EXPECT_EQ(TextAt("SuccessUI", "Score"), std::to_string(r.score));
    EXPECT_EQ(TextAt("SceneUI", "TopLayer/ScoreInfo/Score"), std::to_string(r.score));
    EXPECT_EQ(TextAt("SceneUI", "TopLayer/RightBack/TargetStep"), "0");
}
