// The link gesture: which touches join the link, stepping back, the previews and the line.
#include <any>
#include <set>

#include "engine/core/input.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/msg_system.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

// These tests start on an empty board with no gravity, so balls rest where they are placed. Except
// for the scripted pointer at the end, they call the level's touch handlers directly, so the gate
// and the link can be checked right after each call without running a frame.
class LinkGestureTest : public EmptyLevelTest {
  protected:
    // Reads the text the label shows, so the expectations are strings and not score numbers.
    std::string PreviewText() const { return level->scoreText()->GetComponent<eng::Text>()->text(); }
};

TEST_F(LinkGestureTest, JoinsAnEqualBallCloserThanTheLinkDistance) {
    struct Case {
        int second;
        float gap;
        size_t linked;
    };
    // The link distance is a strict limit: 1.19 joins and exactly 1.2 does not, while the 8 is
    // near enough but has the wrong number. The linked count includes the pressed ball, so 1 means
    // the second ball was refused.
    const Case cases[] = {{4, 1.19f, 2}, {4, 1.2f, 1}, {8, 1.15f, 1}};
    float y = -4;
    for (const Case& c : cases) {
        SCOPED_TRACE("number " + std::to_string(c.second) + " at " + std::to_string(c.gap));
        BallPtr a = PlaceBall(4, {-2, y});
        BallPtr b = PlaceBall(c.second, {-2 + c.gap, y});
        // Balls of earlier cases stay on the board. Rows at -4, -1.5 and 1 are farther apart than
        // the link distance, so no case can link into another's balls.
        y += 2.5f;
        // Rounding in the layer transforms must not move the case off its side of the line.
        eng::Node* nb = b->GetNode();
        while (c.gap >= 1.2f && eng::Distance(nb->position(), a->GetNode()->position()) < 1.2f)
            nb->SetPosition(nb->position() + eng::Vec3{1e-6f, 0, 0});
        Press(a);
        ASSERT_EQ(level->inputState(), LevelInputState::TOUCH);
        MoveOnto(b);
        EXPECT_EQ(level->selectBalls().size(), c.linked);
        // Cancelling empties the link and brings the gate back to START, from where the next
        // case's press must reach TOUCH.
        level->OnTouchCancel({});
        EXPECT_EQ(level->inputState(), LevelInputState::START);
        EXPECT_TRUE(level->selectBalls().empty());
    }
}

TEST_F(LinkGestureTest, SteppingBackShortensTheLinkAndMovingOnReAddsIt) {
    auto balls = Row(2, 3, {-2, 0});
    Press(balls[0]);
    MoveOnto(balls[1]);
    MoveOnto(balls[2]);
    ASSERT_EQ(level->selectBalls(), balls);
    MoveOnto(balls[1]);  // back onto the second
    // The lists compare pointers in order, so this checks which balls remain and their sequence,
    // not just the length.
    EXPECT_EQ(level->selectBalls(), (std::vector<BallPtr>{balls[0], balls[1]}));
    MoveOnto(balls[2]);
    EXPECT_EQ(level->selectBalls(), balls);
    MoveOnto(balls[2]);  // onto the last ball itself: nothing changes
    EXPECT_EQ(level->selectBalls(), balls);
}

TEST_F(LinkGestureTest, PreviewsFollowTheLengthBeforeTheMove) {
    auto balls = Row(2, 7, {-3.4f, -2});
    Press(balls[0]);
    // The count depends on the link's length before the new ball joins: 1 or 2 balls give no
    // preview, 3 or 4 give one, 5 or 6 give two. Joining ball 4 finds a link of three, hence the
    // first 1.
    const size_t expected[] = {0, 0, 1, 1, 2, 2};  // after joining balls 2 ... 7
    for (size_t i = 1; i < balls.size(); ++i) {
        MoveOnto(balls[i]);
        auto triggers = ActiveTriggers();
        EXPECT_EQ(triggers.size(), expected[i - 1]) << "joining ball " << i + 1;
        for (auto& [node, live] : triggers) EXPECT_FALSE(live);  // previews sweep nothing
    }
    auto triggers = ActiveTriggers();
    ASSERT_EQ(triggers.size(), 2u);
    // A multiset, because the triggers come in the order of the scene's roots and either angle may
    // be first.
    std::multiset<float> angles{triggers[0].first->rotation(), triggers[1].first->rotation()};
    EXPECT_EQ(angles, (std::multiset<float>{0, 90}));
    // Though the count lags by one ball, the preview sits on the ball just joined, here the
    // seventh at about x = 3.5.
    EXPECT_NEAR(triggers[0].first->position().x, balls[6]->GetNode()->position().x, 1e-4);
}

TEST_F(LinkGestureTest, ScorePreviewAndLine) {
    auto balls = Row(2, 3, {-1, 1});
    EXPECT_FALSE(level->scorePanel()->activeSelf());
    Press(balls[0]);
    EXPECT_TRUE(level->scorePanel()->activeSelf());
    EXPECT_EQ(PreviewText(), "0");
    auto* line = level->lineHandler().line.get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->positionCount(), 0);  // one ball draws no line
    MoveOnto(balls[1]);
    EXPECT_EQ(PreviewText(), "200");
    MoveOnto(balls[2]);
    // The third ball adds 150 to the 200 shown for two.
    EXPECT_EQ(PreviewText(), "350");
    // Each stretch between two balls is cut into five steps, so three balls give 2 * 5 + 1 = 11
    // points. Point 0 is the first ball, point 2 lies 2/5 of the way to the second, and point 5 is
    // the second ball.
    ASSERT_EQ(line->positionCount(), 11);
    const eng::Vec3 a = balls[0]->GetNode()->position(), b = balls[1]->GetNode()->position();
    EXPECT_NEAR(line->GetPosition(0).x, a.x, 1e-4);
    EXPECT_NEAR(line->GetPosition(2).x, a.x + (b.x - a.x) * 0.4f, 1e-4);
    EXPECT_NEAR(line->GetPosition(5).x, b.x, 1e-4);
    EXPECT_FLOAT_EQ(line->startWidth, LevelManager::LinkLineWidth(3));  // thicker as the link grows
    // Closing the input in the middle of a link must also take down its line and score panel, as
    // no release follows here to do it.
    level->DisableInput();
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_FALSE(level->scorePanel()->activeSelf());
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);
}

TEST_F(LinkGestureTest, TouchStartsByGate) {
    std::vector<Args> bomb;
    MsgSystem::Add(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB,
                   Callback([&](const Args& a) { bomb.push_back(a); }));
    BallPtr ball = PlaceBall(8, {0, -3});

    // Under START a press that hits no ball still sends the message, with false as its first
    // argument.
    level->OnTouchStart(Touch(ScreenOf(eng::Vec2{-3, -5.2f})));  // empty floor: no ball below
    ASSERT_EQ(bomb.size(), 1u);
    EXPECT_FALSE(std::any_cast<bool>(bomb[0][0]));

    level->AwaitBombTarget();
    Press(ball);
    ASSERT_EQ(bomb.size(), 2u);
    EXPECT_TRUE(std::any_cast<bool>(bomb[1][0]));
    // A hit carries true and then the ball itself as the second argument.
    EXPECT_EQ(ArgPtr<Ball>(bomb[1], 1), ball.get());

    level->DisableInput();
    Press(ball);
    EXPECT_TRUE(level->selectBalls().empty());
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);

    LevelManagerTestAccess::SetGate(*level,
                                    LevelInputState::READY);  // before the first fill ends: nothing at all
    level->OnTouchStart(Touch(ScreenOf(eng::Vec2{-3, -5.2f})));
    // Still two messages, so neither the press on the ball under DISABLE nor this one under READY
    // sent any. The same floor point did send one under START.
    EXPECT_EQ(bomb.size(), 2u);
}

// The interface over the board keeps its presses: a HUD button never starts a link, and while a
// screen that takes the pointer covers the board (the guide here) no press reaches the board, not
// even the bomb's question. The bomb prompt takes no pointer, so the board answers through it.
TEST_F(LinkGestureTest, PressesOnTheInterfaceStayOffTheBoard) {
    std::vector<Args> bomb;
    MsgSystem::Add(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB,
                   Callback([&](const Args& a) { bomb.push_back(a); }));
    eng::Node* pause = eng::SceneManager::FindNode("Canvas/GUI/SceneUI/BottomLayer/Setting");
    ASSERT_NE(pause, nullptr);
    const eng::Vec2 onPause = eng::ScreenRectOf(pause).center();
    BallPtr underPause =
        PlaceBall(4, level->sceneCamera()->ScreenToWorldPoint({onPause.x, onPause.y, 0}).xy());
    BallPtr ball = PlaceBall(8, {0, -2});
    // Proves that a ball really can be found under the button. Without this, the empty link below
    // could just mean that the press hit nothing.
    ASSERT_EQ(level->FindBallAtScreen({onPause.x, onPause.y, 0}), underPause);

    level->OnTouchStart(Touch({onPause.x, onPause.y, 0}));
    EXPECT_TRUE(level->selectBalls().empty());
    EXPECT_EQ(level->inputState(), LevelInputState::START);

    ASSERT_NE(GuiSystem::Add("GuideUI"), nullptr);
    Frames(1);
    // Both gates are tried because a press on the ball would start a link under START and answer
    // the bomb's question under SELECT. The loop leaves the gate at SELECT, which the prompt's
    // press further down relies on.
    for (LevelInputState gate : {LevelInputState::START, LevelInputState::SELECT}) {
        LevelManagerTestAccess::SetGate(*level, gate);
        Press(ball);
        EXPECT_TRUE(level->selectBalls().empty());
        EXPECT_EQ(level->inputState(), gate);
    }
    EXPECT_TRUE(bomb.empty());

    GuiSystem::Remove("GuideUI");
    Seconds(1);
    ASSERT_NE(GuiSystem::Add("SelectBallUI"), nullptr);
    Frames(1);
    Press(ball);  // still SELECT: the prompt lets the tap through
    ASSERT_EQ(bomb.size(), 1u);
    EXPECT_TRUE(std::any_cast<bool>(bomb[0][0]));
    GuiSystem::Remove("SelectBallUI");
    Seconds(1);
    // Leaves SELECT, under which a press answers the bomb prompt, so that the next press can start
    // a link again.
    level->ReceiveInput();
    Press(ball);
    EXPECT_EQ(level->inputState(), LevelInputState::TOUCH);
}

TEST_F(LinkGestureTest, RealPointerDragsALink) {
    // Runs the gesture through the engine's input and frame loop instead of calling the handlers.
    // Each pointer position gets a frame of its own, since setting the next one first would
    // replace it before the level had seen it.
    auto balls = Row(16, 3, {-1.2f, -1});
    eng::Input::UseScriptedPointer(true);
    auto at = [&](const BallPtr& b) { return ScreenOf(b).xy(); };
    eng::Input::SetScriptedPointer(true, at(balls[0]));
    Frames(1);
    EXPECT_EQ(level->inputState(), LevelInputState::TOUCH);
    for (int i = 1; i < 3; ++i) {
        eng::Input::SetScriptedPointer(true, at(balls[i]));
        Frames(1);
    }
    EXPECT_EQ(level->selectBalls().size(), 3u);
    eng::Input::SetScriptedPointer(false, at(balls[2]));
    Frames(1);
    EXPECT_TRUE(level->selectBalls().empty());
    // Clearing the board set step and score to 0, so both values come from this one link: one
    // step, and 500 + 150 = 650 points.
    EXPECT_EQ(level->ccScene()->GetTemp("step"), 1);
    EXPECT_EQ(level->ccScene()->GetTemp("score"), 2 * 250 + 150);  // three 16s
}

}  // namespace
}  // namespace leveltest
