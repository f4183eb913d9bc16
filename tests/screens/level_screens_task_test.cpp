// The level briefing, the guide pictures and level 1's lesson on the board.
#include <cmath>

#include "engine/core/node.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "framework/touch_dispather.h"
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

namespace level_screens {
namespace {

class LessonTest : public LevelScreensTest {
  protected:
    using BallPtr = LevelManager::BallPtr;
    eng::Node* Fore(const char* name) {
        eng::Node* fore = Scene().GetRootByLayerName(LayerName::FORE);
        eng::Node* n = fore ? fore->Find(name) : nullptr;
        return n && n->activeInHierarchy() ? n : nullptr;
    }
    /// Two twos touching, far from two eights: the board's one link.
    std::vector<BallPtr> OneLink() {
        ClearBoard();
        std::vector<BallPtr> twos;
        for (float x : {-1.0f, 0.15f}) twos.push_back(Place(2, {x, -4.17f}));
        Place(8, {-2.5f, -4.17f});
        Place(8, {2.5f, -4.17f});
        return twos;
    }
    BallPtr Place(int number, eng::Vec2 at) {
        const eng::Vec2 local = Scene().GetRootByLayerName(LayerName::BALL)->InverseTransformPoint(at);
        auto ball = std::dynamic_pointer_cast<Ball>(
            Scene().AddObj(SceneObjType::BALL, {local.x, local.y, 0}, 0, number));
        if (ball && ball->body()) ball->body()->SetVelocity({0, 0});
        return ball;
    }
    Args TouchAt(const BallPtr& ball) const {
        const eng::Vec3 screen = level->sceneCamera()->WorldToScreenPoint(ball->GetNode()->position());
        auto info = std::make_shared<TouchDispathInfo>(screen, 0);
        info->curInputPos = screen;
        return {info};
    }
};

// Level 1 opens no card: once the pour has landed, a hand traces a real link of the board, the
// other balls dimmed, and goes on doing so until the player merges; then it is over for good.
TEST_F(LessonTest, LevelOneTeachesOnTheBoardUntilTheFirstMergeAndOnlyOnce) {
    ASSERT_NE(StartLevel(1), nullptr);
    level->ReceiveInput();
    Seconds(4.2f);
    EXPECT_FALSE(IsOpen("GuideUI"));
    ASSERT_TRUE(level->LessonShowing());
    auto twos = OneLink();
    Seconds(0.5f);
    ASSERT_EQ(level->lessonBalls(), twos) << "the hand shows the board's real link";
    EXPECT_NE(Fore("LessonDim"), nullptr) << "the other balls are dimmed";

    // The fingertip starts on the first ball and travels to the second.
    std::vector<float> near(2, 99.0f);
    size_t firstAt = 999, secondAt = 999;  // the first frames the tip is on each ball
    for (size_t f = 0; f < 120; ++f) {
        Frames(1);
        eng::Node* hand = Fore("LessonHand");
        if (!hand) continue;
        const eng::Vec2 tip = hand->position().xy() + eng::Vec2{-0.12f, 0.72f * hand->localScale().x};
        for (size_t i = 0; i < 2; ++i) {
            const float d = eng::Distance(tip, twos[i]->GetNode()->position().xy());
            near[i] = std::min(near[i], d);
            size_t& at = i == 0 ? firstAt : secondAt;
            if (d < 0.1f && at == 999) at = f;
        }
    }
    EXPECT_LT(near[0], 0.1f);
    EXPECT_LT(near[1], 0.1f);
    EXPECT_LT(firstAt, secondAt) << "in the link's order";

    // The player does it: the lesson is learnt.
    level->OnTouchStart(TouchAt(twos[0]));
    level->OnTouchMove(TouchAt(twos[1]));
    level->OnTouchEnd(TouchAt(twos[1]));
    Frames(2);
    EXPECT_FALSE(level->LessonShowing());
    EXPECT_EQ(Fore("LessonDim"), nullptr);
    EXPECT_TRUE(LevelManager::LessonSeen());

    ASSERT_NE(StartLevel(1), nullptr);  // level 1 again: no lesson
    level->ReceiveInput();
    Seconds(4.2f);
    EXPECT_FALSE(level->LessonShowing());
    EXPECT_FALSE(IsOpen("GuideUI"));
}

// The pause screen's "Lesson" shows it again, on any level, back in play.
TEST_F(LessonTest, ThePauseScreenShowsTheLessonAgain) {
    ASSERT_NE(StartLevel(2), nullptr);
    GuiSystem::Remove("TaskUI");
    level->ReceiveInput();
    CCGame::Pause();
    ASSERT_NE(GuiSystem::Add("PauseUI"), nullptr);
    Seconds(0.5f);
    Click("PauseUI", "Lesson");
    EXPECT_TRUE(CCGame::IsPlaying());
    EXPECT_TRUE(level->LessonShowing());
    Seconds(0.6f);
    EXPECT_FALSE(IsOpen("PauseUI"));
}

}  // namespace
}  // namespace level_screens
