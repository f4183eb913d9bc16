#pragma once
// AnimLib: small frame-driven motions of one node, as routines. Each operation returns the routine
// without starting it; the caller starts it on one of its own components, and the first step runs
// inside that call:
//
//   StartRoutine(AnimLib::Move(panel, 0.4f, {1080, 0, 0}, {0, 0, 0}, Callback::Of<&MyUI::Shown>(this)));
//
// The motions do not measure time alike, and that gives each its feel:
// - Move and ElasticScale take one step per frame (ElasticScale assumes 60 frames a second);
// - ElasticMove and Shake take paced steps: at most one per frame and at most one per 1/60 s, so
//   they slow down on a device below 60 fps;
// - DelayTime waits in seconds; RotatePingPong counts its legs in seconds but turns a fixed amount
//   per frame.
//
// Positions are local positions and scales local scales. The node is held by a weak handle: when
// it goes away the routine ends quietly, without its callback. When the component running the
// routine stops its routines or is destroyed, the same happens and the node stays where it was.
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "framework/callback.h"

namespace eng {
class Node;
}

class AnimLib {
  public:
    /// Frame rate ElasticScale assumes when it turns a duration into a per-frame step.
    static constexpr int FPS = 60;
    /// Length of one paced step.
    static constexpr float PacedStep = 1.0f / 60.0f;

    /// Puts the node at fromPos, then each frame moves it 1 - duration of the way to targetPos
    /// (so `duration` is not a time: a larger value is slower, 1 never arrives). Within 0.5 of
    /// the target it is put on it and the callback runs. 1080 units with 0.4: 9 frames.
    static eng::Routine Move(eng::Node* node, float duration, eng::Vec3 fromPos, eng::Vec3 targetPos,
                             Callback callback = {}, Args args = {});
    /// Like Move in paced steps towards a point 2 % beyond the target; within 1 unit of that point
    /// the node is put on the target (never shown on the overshoot point itself).
    static eng::Routine ElasticMove(eng::Node* node, float duration, eng::Vec3 fromPos, eng::Vec3 targetPos,
                                    Callback callback = {}, Args args = {});
    /// Scales from fromScale past targetScale by 10 % in 2/3 of `duration` seconds (at 60 fps),
    /// then back to it in the rest. z stays 1. A motion towards a smaller (or the same) value ends
    /// in its first step at the target. 0.3 to 1.0 with 0.7: 23 frames.
    static eng::Routine ElasticScale(eng::Node* node, float duration, float fromScale, float targetScale,
                                     Callback callback = {}, Args args = {});
    /// Waits `duration` seconds, then calls back.
    static eng::Routine DelayTime(float duration, Callback callback = {}, Args args = {});
    /// Jitters the node by random offsets (they add up) for `duration` seconds, then eases it back
    /// to where it started. No callback.
    static eng::Routine Shake(eng::Node* node, float duration, float shakeDelta);
    /// Swings the node 2 degrees a frame between +10 and -10 degrees (24 legs over `duration`),
    /// drifting 0.2 units up a frame, then puts it back unturned where it started and calls back.
    static eng::Routine RotatePingPong(eng::Node* node, float duration, Callback callback = {},
                                       Args args = {});

    /// Not one of the classic motions: moves the opacity of the node's subtree (an AlphaGroup, added
    /// when missing) from `from` to `to` over `seconds`, one step per frame, then calls back. The
    /// screens use it for their fade.
    static eng::Routine Fade(eng::Node* node, float seconds, float from, float to, Callback callback = {},
                             Args args = {});

    /// The clock of paced steps. Tick() adds the frame's time once per frame (a second call in the
    /// same frame adds nothing) and is true, resetting the sum, once a full 1/60 s has gathered.
    /// A frame of exactly 1/60 s (the fixed headless step) counts as full, so at 60 fps every frame
    /// takes one step and a routine started in the middle of a frame does not take two in it.
    struct PacedClock {
        float accumulator = 0;
        long long frame = -1;
        bool Tick();
    };

  private:
    static eng::Routine MoveRoutine(eng::Handle<eng::Node> node, float duration, eng::Vec3 fromPos,
                                    eng::Vec3 targetPos, Callback callback, Args args);
    static eng::Routine ElasticMoveRoutine(eng::Handle<eng::Node> node, float duration, eng::Vec3 fromPos,
                                           eng::Vec3 targetPos, Callback callback, Args args);
    static eng::Routine ElasticScaleRoutine(eng::Handle<eng::Node> node, float duration, float fromScale,
                                            float targetScale, Callback callback, Args args);
    static eng::Routine ShakeRoutine(eng::Handle<eng::Node> node, float duration, float shakeDelta);
    static eng::Routine RotatePingPongRoutine(eng::Handle<eng::Node> node, float duration, Callback callback,
                                              Args args);
    static eng::Routine FadeRoutine(eng::Handle<eng::Node> node, float seconds, float from, float to,
                                    Callback callback, Args args);
};
