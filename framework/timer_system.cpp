/*
 * Counts ticks for callbacks held in named groups and runs those that are due. A repeating invoke
 * on the TimerSchedule component calls MainLoop, which runs the Common group and then the one
 * selected by curOnlyTimer; RunGroup executes each timer and erases those that report BREAK.
 * Groups, time scale, uid counter and selection sit in one TimerState reached through State().
 * Adding a timer does not start the tick, so Init or Start has to be called as well.
 */
#include "framework/timer_system.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "framework/cc_log.h"

// Counts first and compares after: a delay of 3 returns STATIC on ticks 1 and 2 and runs on tick
// 3, while a delay of 0 or 1 runs on every tick.
RunResult CCTimer::Execute() {
    StartTime += 1;
    if (StartTime < DelayTime) return RunResult::STATIC;
    // Decided before the count drops, so Type 3 runs with CONTINUE, CONTINUE, then BREAK once Type
    // is 1. Zero and negative values are not decremented and repeat forever.
    const RunResult result = Type == 1 ? RunResult::BREAK : RunResult::CONTINUE;
    if (Type >= 2) --Type;
    StartTime = 0;
    // The callback may remove this timer; the caller keeps it alive for the call.
    if (MCallback) MCallback(MArgs);
    return result;
}

namespace {

struct TimerState {
    float timeScale = 1;
    std::map<std::string, TimerSystem::Group> timers;
    eng::Handle<eng::Component> loopTimer;
    bool ticking = false;
    int timerCount = 0;
    TimerType curOnlyTimer = TimerType::MAIN;

    TimerState() {
        CCLog::I("TimerSystem Awake");
        for (const char* name : {"Common", "Main", "Game", "Undefined"}) timers[name];
        MakeHelper();
    }
    void MakeHelper() {
        eng::Node* helper = eng::Node::Create("TimerHelper");
        helper->DontDestroyOnLoad();
        loopTimer = helper->AddComponent<TimerSchedule>()->handle();
    }
};

TimerState& State() {
    return eng::RunState<TimerState>();
}

// Clear sets the counter back to 0, so numbering restarts at uid1 and a uid kept from before may
// name a newer timer.
std::string GenerateUid() {
    return "uid" + std::to_string(++State().timerCount);
}

}  // namespace

std::string TimerSystem::GetTimerTypeName(TimerType timerType) {
    switch (timerType) {
        case TimerType::COMMON:
            return "Common";
        case TimerType::MAIN:
            return "Main";
        case TimerType::GAME:
            return "Game";
        default:
            return "Undefined";
    }
}

std::shared_ptr<CCTimer> TimerSystem::Add(TimerType timerType, int loopType, float delayTime,
                                          const Callback& callback, const Args& args) {
    auto timer = std::make_shared<CCTimer>(GenerateUid(), loopType, delayTime, callback, args);
    State().timers[GetTimerTypeName(timerType)][timer->Uid] = timer;
    return timer;
}

std::shared_ptr<CCTimer> TimerSystem::Remove(TimerType timerType, const Callback& callback) {
    auto& timers = State().timers;
    auto g = timers.find(GetTimerTypeName(timerType));
    if (g == timers.end() || g->second.empty()) return nullptr;
    for (auto it = g->second.begin(); it != g->second.end(); ++it) {
        if (it->second->Compare(callback)) {
            auto removed = it->second;
            g->second.erase(it);
            return removed;
        }
    }
    return nullptr;
}

void TimerSystem::RemoveByUid(TimerType timerType, const std::string& uid) {
    auto& timers = State().timers;
    auto g = timers.find(GetTimerTypeName(timerType));
    if (g != timers.end()) g->second.erase(uid);
}

// A replacement helper has no repeating invoke yet; only Start sets the tick going on it.
TimerSchedule* TimerSystem::LoopTimer() {
    auto& s = State();
    if (!s.loopTimer) s.MakeHelper();  // the helper was destroyed (engine reset): make a new one
    return static_cast<TimerSchedule*>(s.loopTimer.get());
}

void TimerSystem::Init() {
    Start();
}

void TimerSystem::Start() {
    auto& s = State();
    TimerSchedule* loop = LoopTimer();
    if (s.ticking) loop->CancelInvoke();
    // The period is fixed when this call is made (scale 0.5 gives 0.05 s), which is why TimeScale
    // has to stop and start again.
    loop->InvokeRepeating([] { TimerSystem::MainLoop(); }, 0, s.timeScale * DelayTimeOfMainLoop);
    s.ticking = true;
}

void TimerSystem::Stop() {
    auto& s = State();
    // Reads the handle directly instead of calling LoopTimer, so stopping does not create a
    // helper.
    if (TimerSchedule* loop = static_cast<TimerSchedule*>(s.loopTimer.get())) loop->CancelInvoke();
    s.ticking = false;
}

void TimerSystem::TimeScale(float scale) {
    Stop();
    State().timeScale = scale;
    Start();
}

float TimerSystem::timeScale() {
    return State().timeScale;
}

void TimerSystem::RunGroup(const std::string& groupName) {
    auto& timers = State().timers;
    auto g = timers.find(groupName);
    if (g == timers.end() || g->second.empty()) return;
    // Walks a copy of the uids because callbacks may change the map. A timer added to this group
    // under a new uid is not in the copy and starts counting on the next tick.
    std::vector<std::string> uids;
    uids.reserve(g->second.size());
    for (const auto& [uid, timer] : g->second) uids.push_back(uid);
    for (const std::string& uid : uids) {
        // Callbacks may drop the group or remove timers: look both up again each time.
        auto group = timers.find(groupName);
        if (group == timers.end()) return;
        auto it = group->second.find(uid);
        if (it == group->second.end()) continue;
        std::shared_ptr<CCTimer> timer = it->second;
        if (timer->Execute() != RunResult::BREAK) continue;
        group = timers.find(groupName);
        if (group == timers.end()) continue;
        it = group->second.find(uid);
        // The uid alone is not enough: if the callback of uid1 calls Clear and adds a timer, that
        // one is uid1 too, and the pointer comparison keeps it from being erased.
        if (it != group->second.end() && it->second == timer) group->second.erase(it);
    }
}

void TimerSystem::MainLoop() {
    RunStayTimers();
    RunOnlyTimers();
}

void TimerSystem::RunStayTimers() {
    RunGroup("Common");
}

void TimerSystem::RunOnlyTimers() {
    // Reads the selection after the Common group has run, so a Common callback that switches
    // groups takes effect within the same tick.
    RunGroup(GetTimerTypeName(State().curOnlyTimer));
}

void TimerSystem::RunMainTimer() {
    State().curOnlyTimer = TimerType::MAIN;
}
void TimerSystem::RunGameTimer() {
    State().curOnlyTimer = TimerType::GAME;
}
void TimerSystem::PauseRuntimeTimer() {
    State().curOnlyTimer = TimerType::NONE;
}
TimerType TimerSystem::selectedTimer() {
    return State().curOnlyTimer;
}

void TimerSystem::StopMainTimer() {
    State().timers.erase("Main");
}
void TimerSystem::StopGameTimer() {
    State().timers.erase("Game");
}

// Leaves the tick, the time scale and the selected group as they are.
void TimerSystem::Clear() {
    auto& s = State();
    s.timers.clear();
    s.timerCount = 0;
}

// The pointer refers into the map and dangles once Clear, StopMainTimer or StopGameTimer erases
// that group.
const TimerSystem::Group* TimerSystem::GetGroup(TimerType timerType) {
    auto& timers = State().timers;
    auto g = timers.find(GetTimerTypeName(timerType));
    return g == timers.end() ? nullptr : &g->second;
}

void TimerSchedule::MainLoop() {
    TimerSystem::MainLoop();
}

void TimerSchedule::OnMessage(const std::string& method, const std::string&) {
    if (method == "MainLoop") MainLoop();
}
