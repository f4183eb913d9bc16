/*
 * Checks MoveSystem, a shared table of movers driven once per frame by a persistent helper node.
 * Add calls a mover's start hook, a frame calls before, moving and after on each mover in turn,
 * and Remove calls its stop hook. Walker writes these calls into a journal shared by several
 * movers, so the tests can compare the order across them.
 */
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "framework/move_system.h"
#include "fw_support.h"

namespace {

/// A mover that writes its calls into a shared journal.
struct Walker : CCChar {
    Walker(std::string n, std::vector<std::string>& j) : name(std::move(n)), journal(j) {}
    std::string name;
    // A reference, so the journal has to be declared before its walkers and outlive them.
    std::vector<std::string>& journal;
    std::vector<float> times;
    IMove* Note(const char* what, const Args& a) {
        journal.push_back(name + "." + what);
        // Calls that come without arguments leave no time behind, so times counts just the calls
        // that were given one.
        if (!a.empty()) times.push_back(ArgFloat(a, 0));
        return this;
    }
    IMove* OnStartMove(const Args& a) override { return Note("start", a); }
    IMove* BeforeMove(const Args& a) override { return Note("before", a); }
    IMove* OnMoving(const Args& a) override { return Note("moving", a); }
    IMove* AfterMove(const Args& a) override { return Note("after", a); }
    IMove* OnStopMove(const Args& a) override { return Note("stop", a); }
};

using MoveSystemTest = EngineTest;

TEST_F(MoveSystemTest, FirstUseMakesThePersistentHelper) {
    LogCapture log;
    // Count is the first touch of the system, so the capture must already be running to catch the
    // Awake line.
    EXPECT_EQ(MoveSystem::Count(), 0u);
    EXPECT_EQ(log.lines, std::vector<std::string>{InfoLine("MoveSystem Awake")});
    eng::Node* helper = eng::SceneManager::FindNode("MoveHelper");
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->persistent());
    EXPECT_NE(helper->GetComponent<MoveHelper>(), nullptr);
}

TEST_F(MoveSystemTest, RegistrationIsOncePerMoverAndRemovalOnlyOfRegisteredOnes) {
    std::vector<std::string> journal;
    Walker a("a", journal), b("b", journal);
    MoveSystem::Add(&a);
    MoveSystem::Add(&a);
    // b was never added, so it gets no stop call and the journal holds a.start alone.
    MoveSystem::Remove(&b);
    EXPECT_EQ(journal, std::vector<std::string>{"a.start"});
    EXPECT_EQ(MoveSystem::Count(), 1u);
    MoveSystem::Remove(&a);
    EXPECT_EQ(journal.back(), "a.stop");
    EXPECT_FALSE(MoveSystem::Contains(&a));
}

TEST_F(MoveSystemTest, EachFrameEveryMoverGetsItsThreeCallsInOrder) {
    std::vector<std::string> journal;
    Walker a("a", journal), b("b", journal);
    MoveSystem::Add(&a);
    MoveSystem::Add(&b);
    // Drops the two start entries so that the comparison shows one frame and nothing else.
    journal.clear();
    eng::Engine::RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.before", "a.moving", "a.after", "b.before", "b.moving",
                                                 "b.after"}));
    // Three times for the three frame calls. The start call passed none, or there would be four.
    ASSERT_EQ(a.times.size(), 3u);
    EXPECT_FLOAT_EQ(a.times[0], eng::Time::deltaTime());
}

TEST_F(MoveSystemTest, ClearStopsMoversOnlyWhenAsked) {
    std::vector<std::string> journal;
    Walker a("a", journal), b("b", journal);
    MoveSystem::Add(&a);
    MoveSystem::Add(&b);
    journal.clear();
    MoveSystem::Clear(false);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(MoveSystem::Count(), 0u);

    // Clear forgot both movers, so they can be added again; their start calls are then wiped from
    // the journal.
    MoveSystem::Add(&a);
    MoveSystem::Add(&b);
    journal.clear();
    MoveSystem::Clear(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.stop", "b.stop"}));
    EXPECT_EQ(a.times.size(), 1u);  // stopped with [frame time]
}

TEST_F(MoveSystemTest, CharactersFollowTheReuseProtocol) {
    std::vector<std::string> journal;
    auto walker = std::make_unique<Walker>("w", journal);
    walker->Init();
    EXPECT_TRUE(MoveSystem::Contains(walker.get()));
    walker->OnRecycle();
    EXPECT_FALSE(MoveSystem::Contains(walker.get()));
    walker->Init();  // reuse registers again
    EXPECT_TRUE(MoveSystem::Contains(walker.get()));
    // Destroyed while still registered: the character removes itself, or the next frame would call
    // into freed memory.
    walker.reset();  // a destroyed character leaves the table
    EXPECT_EQ(MoveSystem::Count(), 0u);
}

}  // namespace
