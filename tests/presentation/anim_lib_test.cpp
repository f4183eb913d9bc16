/*
 * Runs the motion routines on a real node, frame by frame, and checks how long they take, where
 * they leave the node and when their callback runs. A Runner component steps the routine while a
 * second node is moved, scaled or turned. The callback from Done() sets a shared flag, which the
 * loops poll after stepping a frame. The flag stays set once a motion has ended, so a test that
 * runs several motions clears it in between.
 */
#include "presentation/anim_lib.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "pres_support.h"

namespace {

using pres_test::PresentationTest;
using pres_test::Runner;

// The runner and the moved node are separate, so a test can destroy the moved node while the
// routine still has a live component to run on.
class AnimLibTest : public PresentationTest {
  protected:
    void SetUp() override {
        PresentationTest::SetUp();
        runner = eng::Node::Create("Runner")->AddComponent<Runner>();
        node = eng::Node::Create("Moved");
    }
    /// Starts the routine and counts the frames until its callback has run (-1: not within limit).
    int FramesToFinish(eng::Routine r, int limit = 200) {
        // The first step runs inside this call, so a result of 0 means the motion ended without
        // waiting for a frame. The flag is not cleared here: if it is still set from an earlier
        // motion, the count is 0 whatever the routine does.
        runner->StartRoutine(std::move(r));
        int frames = 0;
        while (!done && frames < limit) {
            Frames(1);
            ++frames;
        }
        return done ? frames : -1;
    }
    // The lambda holds the fixture's address, so it must not run after the test object is gone.
    Callback Done() {
        return Callback([this](const Args&) { done = true; });
    }

    Runner* runner = nullptr;
    eng::Node* node = nullptr;
    bool done = false;
};

TEST_F(AnimLibTest, MoveTakesOneStepPerFrame) {
    // 1080 units shrink to 0.4 of themselves a frame: 9 steps of motion, then the node is put on the
    // target (the first step runs inside the starting call).
    EXPECT_EQ(FramesToFinish(AnimLib::Move(node, 0.4f, {1080, 0, 0}, {0, 0, 0}, Done())), 9);
    // Exact equality holds because of the final placing: nine steps alone would leave 1080 *
    // 0.4^9, about 0.28 units.
    EXPECT_EQ(node->localPosition(), (eng::Vec3{0, 0, 0}));
    done = false;
    // With 0.3 the distance falls faster: 1920 * 0.3^6 is about 1.4 and 1920 * 0.3^7 about 0.42,
    // which is below the 0.5 at which a move ends, hence 7.
    EXPECT_EQ(FramesToFinish(AnimLib::Move(node, 0.3f, {0, 0, 0}, {0, 1920, 0}, Done())), 7);
}

TEST_F(AnimLibTest, ElasticScaleUpEndsTwentyThreeFramesAfterItsStart) {
    std::vector<float> zs;
    int frames = -1;
    runner->StartRoutine(AnimLib::ElasticScale(node, 0.7f, 0.3f, 1.0f, Done()));
    float top = 0;
    for (int f = 1; f <= 30 && !done; ++f) {
        Frames(1);
        // Sampled after each frame because the motion may change x and y only; a z that strayed in
        // mid-motion and came back would not show in the end value.
        zs.push_back(node->localScale().z);
        top = std::max(top, node->localScale().x);
        // Stays -1 if the motion has not ended within 30 frames, so the check below fails instead
        // of the loop running on.
        if (done) frames = f;
    }
    EXPECT_EQ(frames, 23);
    EXPECT_NEAR(top, 1.1f, 1e-4f);  // the overshoot peak
    EXPECT_EQ(node->localScale(), (eng::Vec3{1, 1, 1}));
    EXPECT_TRUE(std::all_of(zs.begin(), zs.end(), [](float z) { return z == 1; }));
}

// No frame is run between starting a motion and checking it, so a routine that waits even once
// before its end test fails here. The node must still be put exactly on its target: a move that
// starts 0.3 away ends at 0, not at 0.3.
TEST_F(AnimLibTest, MotionsWhoseEndHoldsAtTheStartFinishInsideTheStartingCall) {
    struct Case {
        const char* what;
        std::function<eng::Routine(eng::Node*, Callback)> make;
        eng::Vec3 position, scale;
    };
    const Case cases[] = {
        {"scale down 1.2 to 1",
         [](eng::Node* n, Callback cb) { return AnimLib::ElasticScale(n, 0.7f, 1.2f, 1.0f, cb); },
         {0, 0, 0},
         {1, 1, 1}},
        {"scale down 1 to 0",
         [](eng::Node* n, Callback cb) { return AnimLib::ElasticScale(n, 0.7f, 1.0f, 0.0f, cb); },
         {0, 0, 0},
         {0, 0, 1}},
        {"move within 0.5",
         [](eng::Node* n, Callback cb) {
             return AnimLib::Move(n, 0.4f, {0.3f, 0, 0}, {0, 0, 0}, cb);
         },
         {0, 0, 0},
         {1, 1, 1}},
        {"elastic move within 1 of the overshoot",
         [](eng::Node* n, Callback cb) {
             return AnimLib::ElasticMove(n, 0.4f, {0.5f, 0, 0}, {0, 0, 0}, cb);
         },
         {0, 0, 0},
         {1, 1, 1}},
        {"ping-pong of no time",
         [](eng::Node* n, Callback cb) { return AnimLib::RotatePingPong(n, 0, cb); },
         {0, 0, 0},
         {1, 1, 1}},
    };
    for (const auto& c : cases) {
        // The cases share one node, and scaling down to 0 leaves it flat, so the whole transform
        // and the flag are put back before the next case.
        node->SetLocalScale({1, 1, 1});
        node->SetLocalPosition({0, 0, 0});
        node->SetLocalRotation(0);
        done = false;
        runner->StartRoutine(c.make(node, Done()));
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(node->localPosition(), c.position) << c.what;
        EXPECT_EQ(node->localScale(), c.scale) << c.what;
        EXPECT_EQ(node->rotation(), 0) << c.what;
    }
}

TEST_F(AnimLibTest, ElasticMoveTakesPacedStepsAndSettlesOnTheTarget) {
    std::vector<float> xs;
    runner->StartRoutine(AnimLib::ElasticMove(node, 0.4f, {1080, 0, 0}, {0, 0, 0}, Done()));
    // This entry holds the step made inside the starting call. Eight frames add eight more, which
    // gives the 9 entries expected below.
    xs.push_back(node->localPosition().x);
    while (!done && xs.size() < 50) {
        Frames(1);
        xs.push_back(node->localPosition().x);
    }
    ASSERT_TRUE(done);
    // 8 paced steps (one a frame at 60 fps), the last ones a little past the target, then the target.
    EXPECT_EQ(xs.size(), 9u);
    // The last entry is the settled target, so the search for the overshoot leaves it out.
    EXPECT_LT(*std::min_element(xs.begin(), xs.end() - 1), 0.0f);
    // The overshoot is bounded by 2.1% of the distance: 1080 * 0.021 is 22.68 units.
    EXPECT_GT(*std::min_element(xs.begin(), xs.end() - 1), -1080 * 0.021f);
    EXPECT_EQ(xs.back(), 0);
}

TEST_F(AnimLibTest, ShakeReturnsToItsOrigin) {
    // An origin away from zero tells a return to the start from a reset to (0, 0, 0).
    node->SetLocalPosition({5, 5, 0});
    runner->StartRoutine(AnimLib::Shake(node, 0.2f, 4));
    Frames(3);
    EXPECT_NE(node->localPosition(), (eng::Vec3{5, 5, 0}));
    Frames(60);
    EXPECT_EQ(node->localPosition(), (eng::Vec3{5, 5, 0}));
}

TEST_F(AnimLibTest, RotatePingPongSwingsAndComesBackUnturned) {
    node->SetLocalPosition({1, 2, 0});
    float most = 0;
    runner->StartRoutine(AnimLib::RotatePingPong(node, 0.4f, Done()));
    for (int f = 0; f < 120 && !done; ++f) {
        Frames(1);
        most = std::max(most, std::abs(node->rotation()));
    }
    ASSERT_TRUE(done);
    // The angle is read once a frame, so the sampled maximum can miss the true peak; the tolerance
    // allows for that.
    EXPECT_NEAR(most, 10, 2.5f);
    EXPECT_EQ(node->localPosition(), (eng::Vec3{1, 2, 0}));
    EXPECT_EQ(node->rotation(), 0);
}

TEST_F(AnimLibTest, DelayTimeWaitsSeconds) {
    int frames = FramesToFinish(AnimLib::DelayTime(0.5f, Done()));
    // Half a second at 60 frames a second is 30 frames, and one more is accepted.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
}

TEST_F(AnimLibTest, AMotionWhoseNodeGoesAwayEndsWithoutItsCallback) {
    runner->StartRoutine(AnimLib::Move(node, 0.4f, {1080, 0, 0}, {0, 0, 0}, Done()));
    Frames(2);
    eng::Node::Destroy(node);
    // The whole move needs 9 frames and 2 have passed, so 20 more would be enough for a callback
    // that still came.
    Frames(20);
    EXPECT_FALSE(done);
}

TEST_F(AnimLibTest, StoppingTheRunnerLeavesTheNodeWhereItWas) {
    runner->StartRoutine(AnimLib::ElasticScale(node, 0.7f, 0.3f, 1.0f, Done()));
    Frames(5);
    // Read part-way, 5 frames into a motion of 23. The 30 frames after the stop would be enough to
    // finish it, so an unchanged scale shows that stopping neither completes nor undoes the
    // motion.
    float x = node->localScale().x;
    runner->StopAllRoutines();
    Frames(30);
    EXPECT_FALSE(done);
    EXPECT_EQ(node->localScale().x, x);
}

}  // namespace
