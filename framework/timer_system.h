#pragma once
// TimerSystem: delayed and repeating callbacks on a fixed tick of 0.1 s (a Scheduler).
//
// Timers live in named groups. "Common" runs on every tick; of "Main" and "Game" only the group
// selected by the game state runs (RunMainTimer / RunGameTimer / PauseRuntimeTimer), so level
// timers freeze in pause and in the menu. A timer counts ticks, not seconds:
//
//   TimerSystem::Add(TimerType::COMMON, 1, 30, Callback::Of<&GuiSystem::HideTip>(), {tip});  // 3 s
//
// The tick comes from TimerSchedule, a component on the persistent node "TimerHelper".
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "framework/callback.h"
#include "framework/enum_traits.h"
#include "framework/uid_order.h"

/// A timer group.
enum class TimerType : int { NONE = 0, COMMON = 1, MAIN = 2, GAME = 3 };
/// The two named run counts of TimerSystem::Add: 0 runs forever, 1 once (n >= 2 runs n times).
enum class LoopType : int { LOOP = 0, ONCE = 1 };
/// What one tick did to one timer.
enum class RunResult : int { STATIC = 0, CONTINUE = 1, BREAK = 2 };

template <>
struct EnumTraits<TimerType> {
    static constexpr EnumEntry<TimerType> entries[] = {
        FIZZ_ENUM_ENTRY(TimerType, NONE), FIZZ_ENUM_ENTRY(TimerType, COMMON),
        FIZZ_ENUM_ENTRY(TimerType, MAIN), FIZZ_ENUM_ENTRY(TimerType, GAME)};
};
template <>
struct EnumTraits<LoopType> {
    static constexpr EnumEntry<LoopType> entries[] = {FIZZ_ENUM_ENTRY(LoopType, LOOP),
                                                      FIZZ_ENUM_ENTRY(LoopType, ONCE)};
};
template <>
struct EnumTraits<RunResult> {
    static constexpr EnumEntry<RunResult> entries[] = {FIZZ_ENUM_ENTRY(RunResult, STATIC),
                                                       FIZZ_ENUM_ENTRY(RunResult, CONTINUE),
                                                       FIZZ_ENUM_ENTRY(RunResult, BREAK)};
};

/// One timer. Made only by TimerSystem::Add.
class CCTimer {
  public:
    CCTimer(std::string uid, int type, float delayTime, Callback callback, Args args)
        : Uid(std::move(uid)),
          DelayTime(delayTime),
          Type(type),
          MCallback(std::move(callback)),
          MArgs(std::move(args)) {}

    const std::string Uid;
    float StartTime = 0;    ///< ticks counted since added or last run
    const float DelayTime;  ///< ticks between runs
    int Type;               ///< remaining runs; 0 (or negative) = forever
    const Callback MCallback;
    const Args MArgs;  ///< passed to every run (the same array each time)

    /// One tick: count, and run when the count reaches DelayTime. BREAK on the last run.
    RunResult Execute();
    bool Compare(const Callback& callback) const { return MCallback == callback; }
    const std::string& GetUid() const { return Uid; }
};

class TimerSystem {
  public:
    /// Seconds per tick at time scale 1.
    static constexpr float DelayTimeOfMainLoop = 0.1f;

    /// Adds a timer of `loopType` runs (0 forever) every `delayTime` ticks to the group.
    static std::shared_ptr<CCTimer> Add(TimerType timerType, int loopType, float delayTime,
                                        const Callback& callback, const Args& args = {});
    static std::shared_ptr<CCTimer> Add(TimerType timerType, LoopType loopType, float delayTime,
                                        const Callback& callback, const Args& args = {}) {
        return Add(timerType, static_cast<int>(loopType), delayTime, callback, args);
    }
    /// Removes the first timer of the group whose callback equals `callback`; null when none.
    static std::shared_ptr<CCTimer> Remove(TimerType timerType, const Callback& callback);
    static void RemoveByUid(TimerType timerType, const std::string& uid);

    /// Starts the tick (Start).
    static void Init();
    /// Asks TimerSchedule for MainLoop every timeScale x 0.1 s, the first call in the next frame.
    /// Calling it again restarts the tick rather than adding a second one.
    static void Start();
    static void Stop();
    /// Stop, set the scale, Start: a scale of 2 ticks every 0.2 s.
    static void TimeScale(float scale);
    static float timeScale();

    /// One tick: the "Common" group, then the selected group.
    static void MainLoop();
    static void RunStayTimers();
    static void RunOnlyTimers();

    static void RunMainTimer();       ///< select "Main"
    static void RunGameTimer();       ///< select "Game"
    static void PauseRuntimeTimer();  ///< select no group
    static TimerType selectedTimer();

    /// Drops the "Main" / "Game" group with its timers; the next Add makes it again.
    static void StopMainTimer();
    static void StopGameTimer();
    /// Drops every group and resets the uid counter.
    static void Clear();

    /// "Common", "Main", "Game"; anything else "Undefined".
    static std::string GetTimerTypeName(TimerType timerType);

    /// The timers of a group in uid order; null when the group does not exist.
    using Group = std::map<std::string, std::shared_ptr<CCTimer>, UidLess>;
    static const Group* GetGroup(TimerType timerType);
    /// The TimerSchedule component on "TimerHelper" (made on first use).
    static class TimerSchedule* LoopTimer();

  private:
    static void RunGroup(const std::string& groupName);
};

/// The tick source: a component on the persistent node "TimerHelper".
class TimerSchedule : public eng::Component {
  public:
    void MainLoop();
    /// The tick can also be sent by name ("MainLoop").
    void OnMessage(const std::string& method, const std::string& arg) override;
};
