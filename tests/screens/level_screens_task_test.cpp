// The level briefing and the guide pictures.
#include <cmath>

#include "engine/core/node.h"
#include "level_screens_fixture.h"

namespace level_screens {
namespace {

using TaskTest = LevelScreensTest;

TEST_F(TaskTest, CollectLevelSetsTheTargetsAndTellsTheHud) {
    // Wanted counts 5, 0 and 3 add up to a taskcount of 8, and having any makes targetType 1, a
    // collect level.
    OverrideLevelRecord(4, {{"task2", 5}, {"task3", 0}, {"task4", 3}});
    ASSERT_NE(StartLevel(4), nullptr);
    ASSERT_TRUE(IsOpen("TaskUI"));

    EXPECT_EQ(TextOf("TaskUI", "CollectInfo/task2/Text"), "5");
    EXPECT_EQ(TextOf("TaskUI", "CollectInfo/task3/Text"), "0");
    EXPECT_EQ(TextOf("TaskUI", "CollectInfo/task4/Text"), "3");
    EXPECT_TRUE(Active("TaskUI", "CollectInfo"));
    EXPECT_FALSE(Active("TaskUI", "ScoreInfo"));
    EXPECT_EQ(Scene().GetTemp("targetType"), 1);
    EXPECT_EQ(Scene().GetTemp("taskcount"), 8);
    // the counts still to spawn; an absent task is not written
    EXPECT_EQ(Scene().GetTemp("task2"), 5);
    EXPECT_EQ(Scene().GetTemp("task4"), 3);
    EXPECT_FALSE(Scene().Temp().Has("task3"));

    // The HUD was already told by the briefing: the test sends no message of its own.
    EXPECT_TRUE(Active("SceneUI", "TopLayer/RightBack/TargetForCollect"));
    EXPECT_FALSE(Active("SceneUI", "TopLayer/RightBack/TargetForScore"));
}

TEST_F(TaskTest, ScoreLevelShowsItsDescription) {
    // No override here: level 4 as shipped has no collect tasks, so targetType stays 0.
    ASSERT_NE(StartLevel(4), nullptr);
    EXPECT_EQ(Scene().GetTemp("targetType"), 0);
    EXPECT_EQ(Scene().GetTemp("taskcount"), 0);
    EXPECT_TRUE(Active("TaskUI", "ScoreInfo"));
    EXPECT_FALSE(Active("TaskUI", "CollectInfo"));
    EXPECT_EQ(TextOf("TaskUI", "ScoreInfo/Score"), Scene().GetInfo<std::string>("detail"));
    // Keeps the comparison above from passing with two empty texts.
    EXPECT_FALSE(Scene().GetInfo<std::string>("detail").empty());
    EXPECT_TRUE(Active("SceneUI", "TopLayer/RightBack/TargetForScore"));
}

TEST_F(TaskTest, HoldsTwoSecondsSlidesAwayAndCloses) {
    ASSERT_NE(StartLevel(2), nullptr);
    eng::Node* task = Screen("TaskUI")->node();
    // The briefing's node is destroyed when it closes; the handle then turns false, while the raw
    // pointer must no longer be used.
    eng::Handle<eng::Node> handle = task->handle();
    // Just inside the two seconds of hold. The later waits reach 2.25 seconds, in the slide, and
    // 2.65, when the screen is gone.
    Seconds(1.9f);
    EXPECT_TRUE(IsOpen("TaskUI"));
    EXPECT_NEAR(task->localScale().x, 1.0f, 1e-5);
    EXPECT_NEAR(task->position().x, 0.0f, 1.0f);

    Seconds(0.35f);  // part way out to the right
    ASSERT_TRUE(handle);
    EXPECT_GT(task->position().x, 100.0f);
    EXPECT_TRUE(IsOpen("TaskUI"));

    Seconds(0.4f);
    EXPECT_FALSE(IsOpen("TaskUI"));
    EXPECT_FALSE(handle);  // closed for good
}

TEST_F(TaskTest, GuideFollowsTheBriefingOnlyOnItsLevels) {
    struct Case {
        int level;
        bool guide;
    };
    // Level 2 goes through the same waits as level 3, so its missing guide is not merely a late
    // one.
    for (Case c : {Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.level);
        ASSERT_NE(StartLevel(c.level), nullptr);
        level->ReceiveInput();  // the fixture stops the pour; its end opens input
        Seconds(2.7f);
        EXPECT_FALSE(IsOpen("TaskUI"));
        EXPECT_FALSE(IsOpen("GuideUI")) << "the guide waits for the last pieces to land";
        // 2.7 + 1.5 = 4.2 seconds in all, by which time the guide is up on level 3.
        Seconds(1.5f);
        EXPECT_EQ(IsOpen("GuideUI"), c.guide);
        EXPECT_EQ(Reported("GUIDE|GUIDE_STEP|level3"), c.guide);
        EXPECT_EQ(Reported("GUI|OPEN_GUI|GuideUI"), c.guide);
        if (c.guide) {
            EXPECT_EQ(SpriteOf("GuideUI", "Image"), "Atlas/guide/level3guide");
        }
        // Open screens are cleared away before the next level starts in the same fixture.
        GuiSystem::Clear();
        Frames(1);
    }
}

TEST_F(TaskTest, GuideExitReportsAndCloses) {
    ASSERT_NE(StartLevel(6), nullptr);
    level->ReceiveInput();  // the fixture stops the pour; its end opens input
    Seconds(4.2f);          // the briefing, then the pieces' landing
    ASSERT_TRUE(IsOpen("GuideUI"));
    EXPECT_EQ(SpriteOf("GuideUI", "Image"), "Atlas/guide/level6guide");
    EXPECT_TRUE(Reported("GUIDE|GUIDE_STEP|level6"));
    Click("GuideUI", "Exit");
    // No frame runs after the click, so both the report and the closing have to happen within it.
    EXPECT_TRUE(Reported("GUI|CLOSE_GUI|GuideUI"));
    EXPECT_FALSE(IsOpen("GuideUI"));
}

}  // namespace
}  // namespace level_screens
