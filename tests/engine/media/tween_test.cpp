/*
 * Steps tweens through the headless engine in whole 1/60 s frames and checks the values, callbacks
 * and active tweens they leave. Durations are read as frame counts, 0.5 s being 30 frames, and end
 * checks come a few frames late so that rounding in the summed time cannot decide them. The curve
 * test at the end calls Evaluate directly and needs no engine.
 */
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/tween/tween.h"
#include "media_fixture.h"

using namespace eng;

namespace {

class TweenTest : public mediatest::MediaTest {};

TEST_F(TweenTest, CompletesOnceWithTheFinalValueApplied) {
    Node* n = Node::Create("n");
    n->SetLocalPosition({1, 2, 5});
    int calls = 0;
    Vec3 seen;
    Tween::MoveLocalTo(n, {11, 22, 5}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        ++calls;
        // Read inside the callback, so the later check of seen shows that the end value is written
        // before OnComplete runs.
        seen = n->localPosition();
    });
    Frames(15);  // half way
    EXPECT_NEAR(n->localPosition().x, 6, 0.05f);
    EXPECT_NEAR(n->localPosition().y, 12, 0.05f);
    EXPECT_EQ(calls, 0);
    // Frame 45 is 15 frames past the end, enough for a second call to show up if the tween were
    // not removed.
    Frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, Vec3(11, 22, 5));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, WorldMoveAndScaleReachTheirTargets) {
    Node* parent = Node::Create("parent");
    parent->SetLocalPosition({100, 0});
    parent->SetLocalScale({2, 2, 1});
    Node* child = Node::Create("child", parent);
    // The target is in world space: under a parent at x 100 with scale 2, the child's local x has
    // to reach (40 - 100) / 2 = -30. ScaleTo below sets the local scale, so the parent's 2 does
    // not enter.
    Tween::MoveTo(child, {40, -20}, 0.3f).SetEase(Ease::OutBack);
    Tween::ScaleTo(child, 0.5f, 0.3f);
    Frames(20);
    EXPECT_NEAR(child->position().x, 40, 1e-3f);
    EXPECT_NEAR(child->position().y, -20, 1e-3f);
    EXPECT_EQ(child->localScale(), Vec3(0.5f, 0.5f, 0.5f));
}

TEST_F(TweenTest, TweenOfADestroyedNodeIsDroppedWithoutItsCallback) {
    Node* n = Node::Create("n");
    Node* keep = Node::Create("keep");
    int calls = 0;
    Tween::ScaleTo(n, 3, 0.5f).OnComplete([&] { ++calls; });
    // The node passed last ties the delay to n, so it is dropped with n although it animates
    // nothing.
    Tween::Delay(
        0.5f, [&] { ++calls; }, n);
    Tween::MoveLocalTo(keep, {5, 0}, 0.5f);
    Frames(10);
    Node::Destroy(n);  // pending: already no more callbacks
    Frames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_EQ(keep->localPosition(), Vec3(5, 0));
}

TEST_F(TweenTest, RotateModes) {
    struct Case {
        float start, target;
        RotateMode mode;
        float halfWay;  // with a linear ease
    } cases[] = {
        {0, -36000, RotateMode::FastBeyond360, -18000},  // 100 turns
        {350, 10, RotateMode::Fast, 0},                  // through 0, not back through 180
        {10, 350, RotateMode::Fast, 0},
        {0, 720, RotateMode::Fast, 0},  // already there modulo a turn: stays put
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.target));
        Node* n = Node::Create("wheel");
        n->SetLocalRotation(c.start);
        Tween::RotateTo(n, c.target, 2, c.mode).SetEase(Ease::Linear);
        Frames(60);
        // Fast is compared modulo a turn, so 359.9 counts as 0.1 away from 0. FastBeyond360 has to
        // keep its full turns: the period of 1e9 makes this a plain difference, where 360 would
        // accept 0 in place of -18000.
        float half =
            std::remainder(n->localRotation() - c.halfWay, c.mode == RotateMode::Fast ? 360.0f : 1e9f);
        EXPECT_NEAR(half, 0, 0.5f);
        Frames(61);
        // Exact, and not modulo a turn: the end writes the target as given, so 0 to 720 finishes
        // at 720 although it stood at 0 on the way.
        EXPECT_EQ(n->localRotation(), c.target);
        Node::Destroy(n);
    }
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensDuringTheTick) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    std::vector<std::string> order;
    TweenId doomed = Tween::MoveLocalTo(b, {100, 0}, 1).OnComplete([&] { order.push_back("doomed"); });
    Tween::Delay(0.2f, [&] {
        order.push_back("first");
        Tween::Kill(doomed);
        // Has to come before the new ScaleTo, which is also on a and would be killed with the old
        // one.
        Tween::KillAll(a);  // kills the ScaleTo below
        Tween::ScaleTo(a, 2, 0.2f).OnComplete([&] { order.push_back("chained"); });
    });
    Tween::ScaleTo(a, 9, 1).OnComplete([&] { order.push_back("killed"); });
    // 13 frames are about 0.217 s, just past the 0.2 s delay, so b has moved for a while before
    // its tween is killed.
    Frames(13);
    float stoppedAt = b->localPosition().x;
    EXPECT_GT(stoppedAt, 0);
    EXPECT_FALSE(Tween::IsActive(doomed));
    Frames(80);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "chained"}));
    EXPECT_EQ(a->localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(b->localPosition().x, stoppedAt);  // a killed tween leaves the value where it was
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCallsBack) {
    Node* n = Node::Create("n");
    int calls = 0;
    auto h = Tween::MoveLocalTo(n, {7, 7}, 5).OnComplete([&] { ++calls; });
    Frames(3);
    h.Kill(true);
    EXPECT_EQ(n->localPosition(), Vec3(7, 7));
    EXPECT_EQ(calls, 1);
    h.Kill(true);  // already ended
    Frames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DelaysLoopsAndValues) {
    Node* n = Node::Create("n");
    // Waits 0.5 s, then reads its start value: the position set after it was made.
    Tween::MoveLocalTo(n, {10, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    n->SetLocalPosition({-10, 0});
    // Frame 29 is 0.483 s, still inside the delay.
    Frames(29);
    EXPECT_EQ(n->localPosition().x, -10);
    // Frame 45 is 0.75 s, halfway through the move: from -10 to 10 that is 0. A start value read
    // when the tween was made would give 5.
    Frames(16);
    EXPECT_NEAR(n->localPosition().x, 0, 0.1f);

    // Two yoyo cycles end where they started; OnComplete still runs once.
    Node* p = Node::Create("pulse");
    int done = 0;
    Tween::ScaleTo(p, 2, 0.25f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
    // One cycle is 15 frames, so this is the turning point at scale 2; the 20 frames after it pass
    // the end at frame 30.
    Frames(15);
    EXPECT_NEAR(p->localScale().x, 2, 0.05f);
    Frames(20);
    EXPECT_EQ(p->localScale().x, 1);
    EXPECT_EQ(done, 1);

    // Endless loops never complete; Value tweens hand out the raw value.
    float v = 0;
    auto forever = Tween::Value(0, 1, 0.1f, [&](float x) { v = x; }).SetLoops(-1).SetEase(Ease::Linear);
    Frames(100);
    EXPECT_TRUE(forever.IsActive());
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
}

TEST(Ease, CurvesStartAtZeroEndAtOneAndKeepTheirShape) {
    // Walks the enum by number, so an ease placed after InOutBounce is not covered until this
    // bound moves.
    for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(Evaluate(Ease(e), 0), 0);
        EXPECT_EQ(Evaluate(Ease(e), 1), 1);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1);  // overshoots
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-5f);
    EXPECT_GT(Evaluate(Ease::OutQuad, 0.5f), 0.5f);
    EXPECT_LT(Evaluate(Ease::InQuad, 0.5f), 0.5f);
}

}  // namespace
