#pragma once
// Tweens: a value moved from where it is to a target over some seconds along an easing curve
// (the curves are tweeny's). The runner ticks every tween once a frame with Time::deltaTime.
//
//   eng::Tween::MoveLocalTo(panel, {0, 0}, 0.3f).SetEase(eng::Ease::OutBack).OnComplete([this] { Ready(); });
//   eng::Tween::RotateTo(wheel, -36000, 10, eng::RotateMode::FastBeyond360);
//   auto id = eng::Tween::Delay(1.5f, [this] { ShowTips(); }, node());   // dropped with node()
//   eng::Tween::Kill(id);
//
// Lifetime: a tween keeps a weak handle to its node. Once the node is destroyed (or its Destroy
// is pending) the tween is dropped silently and its callback never runs. A tween's start value
// is read when it starts moving (after its delay), so chaining by OnComplete picks up where the
// previous one ended. Callbacks may start and kill tweens freely; a tween started inside a
// callback first moves in the next frame.
#include <cstdint>
#include <functional>

#include "engine/core/math.h"

namespace eng {

class Node;

/// Easing curves (tweeny's equations).
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// Evaluates an easing curve at t in [0, 1] (0 → 0, 1 → 1; Back and Elastic overshoot between).
float Evaluate(Ease ease, float t);

enum class RotateMode {
    Fast,           ///< the shortest way round to the target angle (never more than 180 degrees)
    FastBeyond360,  ///< straight to the target value: -36000 from 0 turns 100 times clockwise
};

enum class LoopType {
    Restart,  ///< every cycle runs start → end
    Yoyo,     ///< cycles alternate start → end, end → start
};

using TweenId = std::uint64_t;

/// What the Tween starters return: the id plus chained settings. Settings given after the tween
/// has ended (or for an id that was killed) are ignored.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(TweenId id) : id_(id) {}
    TweenId id() const { return id_; }
    operator TweenId() const { return id_; }

    TweenHandle& SetEase(Ease ease);
    /// Runs once, after the final value has been applied. Never runs for a killed tween or one
    /// whose node went away. Replaces any earlier callback.
    TweenHandle& OnComplete(std::function<void()> fn);
    /// Called after each frame's value has been applied, with the eased progress in [0, 1].
    TweenHandle& OnUpdate(std::function<void(float)> fn);
    /// Seconds to wait before moving (the start value is read when the wait ends).
    TweenHandle& SetDelay(float seconds);
    /// Repeats `loops` cycles in all (-1: for ever; OnComplete then never runs).
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Moves the value by `target` instead of to it (target - start becomes target).
    TweenHandle& SetRelative(bool relative = true);

    bool IsActive() const;
    void Kill(bool complete = false) const;

  private:
    TweenId id_ = 0;
};

class Tween {
  public:
    /// World position.
    static TweenHandle MoveTo(Node* node, Vec3 worldTarget, float seconds);
    static TweenHandle MoveLocalTo(Node* node, Vec3 localTarget, float seconds);
    /// Anchored position of a UI node (its rect is added when missing).
    static TweenHandle MoveAnchoredTo(Node* node, Vec2 target, float seconds);
    /// Local scale.
    static TweenHandle ScaleTo(Node* node, Vec3 target, float seconds);
    static TweenHandle ScaleTo(Node* node, float uniform, float seconds);
    /// World z rotation in degrees.
    static TweenHandle RotateTo(Node* node, float degrees, float seconds, RotateMode mode = RotateMode::Fast);
    static TweenHandle LocalRotateTo(Node* node, float degrees, float seconds,
                                     RotateMode mode = RotateMode::Fast);
    /// A float from `from` to `to`, handed to `apply` every frame (fades, fill amounts, counters).
    /// With an owner the tween goes when the owner goes.
    static TweenHandle Value(float from, float to, float seconds, std::function<void(float)> apply,
                             Node* owner = nullptr);
    /// Calls `fn` after `seconds` of game time; with an owner it is dropped when the owner goes.
    static TweenHandle Delay(float seconds, std::function<void()> fn = {}, Node* owner = nullptr);

    /// Stops a tween where it is, without its callback; with complete it jumps to the end and
    /// runs OnComplete first. Unknown or ended ids are ignored.
    static void Kill(TweenId id, bool complete = false);
    /// Kills every tween of this node (not of its children).
    static void KillAll(Node* node, bool complete = false);
    /// Kills every tween.
    static void KillAll();
    static bool IsActive(TweenId id);
    /// Tweens still running (or waiting on their delay).
    static int ActiveCount();
    /// Running tweens of this node.
    static int ActiveCount(Node* node);

    /// Advances every tween by dt seconds. The runner calls this once a frame; engine internal.
    static void Tick(float dt);
};

}  // namespace eng
