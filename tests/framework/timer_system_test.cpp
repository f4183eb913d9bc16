/*
 * Checks the timer system mostly without real time: a test adds timers to a group and advances
 * them by calling the main loop by hand, one call per tick. The Common group counts on every tick,
 * while of Main and Game only the selected one does. Recorders note the tick number of each run,
 * so expected results are lists of ticks. Timers, groups, selection and uid counter are static
 * state, so cases that depend on exact numbers start from a new engine run or call Clear. The last
 * test lets engine frames drive the schedule instead.
 */
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "framework/timer_system.h"
#include "fw_support.h"

namespace {

class TimerSystemTest : public EngineTest {
  protected:
    /// A callback that records the tick on which it ran.
    Callback Recorder(std::vector<int>& ticks) {
        // Both the fixture and the vector are captured by reference, so the vector must outlive
        // every tick in which the timer can still run.
        return Callback([this, &ticks](const Args&) { ticks.push_back(tick); });
    }
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before the loop runs, so callbacks in the first pass see tick 1 and a delay
            // of 3 is recorded as 3.
            ++tick;
            TimerSystem::MainLoop();
        }
    }
    int tick = 0;
};

TEST_F(TimerSystemTest, FirstUseMakesThePersistentHelperAndTheFourGroups) {
    LogCapture log;
    TimerSystem::RunMainTimer();
    EXPECT_EQ(log.lines, std::vector<std::string>{InfoLine("TimerSystem Awake")});
    eng::Node* helper = eng::SceneManager::FindNode("TimerHelper");
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->persistent());
    EXPECT_EQ(helper->GetComponent<TimerSchedule>(), TimerSystem::LoopTimer());
    for (TimerType t : {TimerType::NONE, TimerType::COMMON, TimerType::MAIN, TimerType::GAME})
        EXPECT_NE(TimerSystem::GetGroup(t), nullptr) << TimerSystem::GetTimerTypeName(t);
}

TEST_F(TimerSystemTest, GroupNames) {
    EXPECT_EQ(TimerSystem::GetTimerTypeName(TimerType::COMMON), "Common");
    EXPECT_EQ(TimerSystem::GetTimerTypeName(TimerType::MAIN), "Main");
    EXPECT_EQ(TimerSystem::GetTimerTypeName(TimerType::GAME), "Game");
    EXPECT_EQ(TimerSystem::GetTimerTypeName(TimerType::NONE), "Undefined");
    EXPECT_EQ(TimerSystem::GetTimerTypeName(static_cast<TimerType>(7)), "Undefined");
}

TEST_F(TimerSystemTest, RunCountsAndDelays) {
    // Delay is measured in ticks, not seconds; remains tells whether the timer is still in its
    // group after the given number of ticks.
    struct Case {
        int loop;
        float delay;
        int ticks;
        std::vector<int> fired;
        bool remains;
    };
    const Case cases[] = {
        {1, 30, 40, {30}, false},              // 3 s at scale 1, then gone
        {3, 2, 20, {2, 4, 6}, false},          // exactly three runs, a full delay apart
        {0, 4, 20, {4, 8, 12, 16, 20}, true},  // forever
        {-1, 10, 20, {10, 20}, true},          // negative also forever
        {1, 2.5f, 10, {3}, false},             // a fractional delay rounds up
        {0, 0.5f, 3, {1, 2, 3}, true},         // 1 or less: every tick
    };
    for (const Case& c : cases) {
        // Endless timers of the previous case would otherwise go on writing to its vector, which
        // is gone by now. The tick count restarts with them so that each expected list can begin
        // from zero.
        TimerSystem::Clear();
        tick = 0;
        std::vector<int> fired;
        auto timer = TimerSystem::Add(TimerType::COMMON, c.loop, c.delay, Recorder(fired));
        Tick(c.ticks);
        EXPECT_EQ(fired, c.fired) << "loop " << c.loop << " delay " << c.delay;
        const auto* group = TimerSystem::GetGroup(TimerType::COMMON);
        // The returned pointer keeps the timer's Uid readable even after the group has dropped it.
        // GetGroup can return null, hence the guard before the lookup.
        EXPECT_EQ(group && group->count(timer->Uid) > 0, c.remains) << "loop " << c.loop;
    }
}

TEST_F(TimerSystemTest, OnlyTheSelectedGroupCounts) {
    std::vector<int> game, main;
    TimerSystem::Add(TimerType::GAME, 1, 3, Recorder(game));
    TimerSystem::Add(TimerType::MAIN, 1, 3, Recorder(main));
    Tick(5);  // MAIN is selected at first
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(main, std::vector<int>{3});

    TimerSystem::PauseRuntimeTimer();
    Tick(10);
    EXPECT_TRUE(game.empty());
    TimerSystem::RunGameTimer();
    Tick(3);
    // The game timer's delay did not advance during the 5 ticks under MAIN or the 10 paused ones,
    // so its third counted tick is 5 + 10 + 3 = 18.
    EXPECT_EQ(game, std::vector<int>{18});
}

TEST_F(TimerSystemTest, StopGameTimerDropsTheGroupAndTheNextAddMakesAFreshOne) {
    std::vector<int> dropped, fresh;
    TimerSystem::RunGameTimer();
    TimerSystem::Add(TimerType::GAME, 1, 2, Recorder(dropped));
    TimerSystem::StopGameTimer();
    EXPECT_EQ(TimerSystem::GetGroup(TimerType::GAME), nullptr);
    EXPECT_EQ(TimerSystem::selectedTimer(), TimerType::GAME);  // the selection stays
    // These ticks run with GAME selected but no group behind it. They also move the count to 5, so
    // the fresh timer with delay 2 fires on tick 7.
    Tick(5);
    TimerSystem::Add(TimerType::GAME, 1, 2, Recorder(fresh));
    Tick(2);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(fresh, std::vector<int>{7});
}

TEST_F(TimerSystemTest, UidsCountUpAndClearResetsThem) {
    EXPECT_EQ(TimerSystem::Add(TimerType::COMMON, 1, 1, Callback())->Uid, "uid1");
    // The uid counter is shared by the groups: the first Game timer gets uid2 because a Common
    // timer already took uid1.
    EXPECT_EQ(TimerSystem::Add(TimerType::GAME, 1, 1, Callback())->Uid, "uid2");
    TimerSystem::Clear();
    EXPECT_EQ(TimerSystem::GetGroup(TimerType::COMMON), nullptr);
    EXPECT_EQ(TimerSystem::Add(TimerType::MAIN, 1, 1, Callback())->Uid, "uid1");
    EXPECT_NE(TimerSystem::GetGroup(TimerType::MAIN), nullptr);
}

TEST_F(TimerSystemTest, RemoveTakesTheFirstMatchOnlyAndRemoveByUidOneTimer) {
    std::vector<int> fired;
    Callback cb = Recorder(fired);
    auto first = TimerSystem::Add(TimerType::COMMON, 0, 1, cb);
    auto second = TimerSystem::Add(TimerType::COMMON, 0, 1, cb);
    auto other = TimerSystem::Add(TimerType::COMMON, 0, 1, Callback());
    // Two timers share this callback; Remove hands back the one it took out, which is the one
    // added first.
    EXPECT_EQ(TimerSystem::Remove(TimerType::COMMON, cb), first);
    Tick(1);
    EXPECT_EQ(fired.size(), 1u);  // the second still runs
    EXPECT_EQ(TimerSystem::Remove(TimerType::MAIN, cb), nullptr);
    TimerSystem::RemoveByUid(TimerType::COMMON, other->Uid);
    // An unknown uid is ignored. Of the three timers added, one went by callback and one by uid,
    // which leaves 1.
    TimerSystem::RemoveByUid(TimerType::COMMON, "uid99");
    EXPECT_EQ(TimerSystem::GetGroup(TimerType::COMMON)->size(), 1u);
    EXPECT_EQ(TimerSystem::GetGroup(TimerType::COMMON)->begin()->second, second);
}

TEST_F(TimerSystemTest, CallbacksThatChangeTimersDuringATick) {
    std::vector<int> later, selected, victim;
    // Filled only after the first timer has been added; the callback captures it by reference and
    // reads it on the tick, when it is set.
    std::shared_ptr<CCTimer> victimTimer;
    TimerSystem::RunGameTimer();
    // uid1 (Common): removes itself, removes uid2, adds a Common and a Game timer.
    TimerSystem::Add(TimerType::COMMON, 0, 1, Callback([&](const Args&) {
                         TimerSystem::RemoveByUid(TimerType::COMMON, "uid1");
                         TimerSystem::RemoveByUid(TimerType::COMMON, victimTimer->Uid);
                         TimerSystem::Add(TimerType::COMMON, 0, 1, Recorder(later));
                         TimerSystem::Add(TimerType::GAME, 0, 1, Recorder(selected));
                     }));
    victimTimer = TimerSystem::Add(TimerType::COMMON, 0, 1, Recorder(victim));
    Tick(1);
    EXPECT_TRUE(victim.empty());               // removed before its turn
    EXPECT_TRUE(later.empty());                // not in this tick's snapshot of its group
    EXPECT_EQ(selected, std::vector<int>{1});  // the selected group is read after "Common"
    Tick(1);
    EXPECT_EQ(later, std::vector<int>{2});
}

TEST_F(TimerSystemTest, EveryRunGetsTheSameArgsObject) {
    std::vector<const Args*> seen;
    TimerSystem::Add(TimerType::COMMON, 2, 1, Callback([&](const Args& a) { seen.push_back(&a); }), {1, 2});
    Tick(2);
    ASSERT_EQ(seen.size(), 2u);
    // The runs share one stored Args object, so anything that changed it in the first run would be
    // seen by the second.
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(TimerSystemTest, TheScheduleTicksEveryTenthOfASecondTimesTheScale) {
    int ticks = 0;
    TimerSystem::Add(TimerType::COMMON, 0, 1, Callback([&](const Args&) { ++ticks; }));
    // From here engine frames drive the ticks, without calls to Tick. With delay 1 the callback
    // runs once per tick, so 2 s at 0.1 s make 20; the tolerance of 1 allows for where frames
    // fall.
    TimerSystem::Init();
    eng::Engine::RunSeconds(2.0f);
    EXPECT_NEAR(ticks, 20, 1);

    ticks = 0;
    // A larger scale means slower ticks: 0.1 s times 2 is 0.2 s, so the same 2 s give 10.
    TimerSystem::TimeScale(2);
    eng::Engine::RunSeconds(2.0f);
    EXPECT_NEAR(ticks, 10, 1);

    TimerSystem::Stop();
    ticks = 0;
    eng::Engine::RunSeconds(1.0f);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
