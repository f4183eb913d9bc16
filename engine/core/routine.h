#pragma once
// Stepped routines as C++20 coroutines.
//
//   Routine LevelManager::AddBalls(int count) {
//       for (int i = 0; i < count; ++i) { PlaceOne(i); co_await WaitForSeconds(0.1f); }
//   }
//   StartRoutine(AddBalls(30));   // the first step runs inside this call
//
// A routine is lazy: nothing runs until a component starts it. It stops (its frame is destroyed,
// no callback runs) when its component is destroyed, deactivated or stops its routines.
#include <exception>
#include <utility>
#include "engine/core/coroutine.h"

namespace eng {

enum class WaitKind { None, Seconds, EndOfFrame, NextFrame, Routine };

struct RoutinePromise;

class Routine {
  public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(h_, {}); }

    // Awaiting a routine inside another runs it to completion as a nested step: its first step
    // runs at once; the awaiting routine goes on as soon as it has ended.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    bool await_suspend(std::coroutine_handle<RoutinePromise> parent) noexcept;
    void await_resume() const noexcept {}

  private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct RoutinePromise {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;       // Seconds: game time at which to resume
    long long frame = 0;       // NextFrame: resume in a frame after this one
    Routine::Handle child{};   // Routine: nested routine being run (owned by the parent frame)
    Routine::Handle parent{};  // set on a nested routine
    bool firstStep = false;    // nested routine running inside its parent's co_await
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
};

/// Resumes after the given seconds of game time (in the routine phase of a later frame).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes at the end of the current frame (after physics, before rendering).
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes in the routine phase of the first frame whose game time reaches `time` (and not in
/// the frame it was suspended in). Used by repeating invocations to avoid drift.
struct WaitUntilTime {
    double time;
    explicit WaitUntilTime(double t) : time(t) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes in the routine phase of the next frame.
struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace eng
