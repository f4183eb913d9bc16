/*
 * Animates one node per call through coroutines that make a step, suspend and are resumed by the
 * engine in a later part of the frame loop. Most public methods are plain functions that turn the
 * raw node pointer into a handle at the call and pass it to a private coroutine of the same name
 * plus "Routine". That coroutine fetches the pointer again after each wait, because the node may
 * have been destroyed in between. Start values are set or read in the first step, and the exact
 * end value is set last, so rounding and frame length do not show in the result.
 */
#include "presentation/anim_lib.h"

#include "engine/anim/alpha_group.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace {

// Runs before the coroutine exists, while the caller's pointer is still valid; a coroutine holding
// the raw pointer could find it dangling when it is started or resumed.
eng::Handle<eng::Node> Watch(eng::Node* node) {
    return node ? node->handle() : eng::Handle<eng::Node>();
}

}  // namespace

bool AnimLib::PacedClock::Tick() {
    if (eng::Time::frameCount() == frame) return false;
    frame = eng::Time::frameCount();
    accumulator += eng::Time::deltaTime();
    // A tiny tolerance, so that a frame of exactly 1/60 s (the fixed step) counts as a full one.
    if (accumulator + 1e-7f >= PacedStep) {
        // The surplus is dropped, not carried over: a frame of 1/30 s gives one step, not two, and
        // at 100 fps the sums 0.01 and 0.02 give a step every second frame, 50 a second.
        accumulator = 0;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- Move

eng::Routine AnimLib::Move(eng::Node* node, float duration, eng::Vec3 fromPos, eng::Vec3 targetPos,
                           Callback callback, Args args) {
    return MoveRoutine(Watch(node), duration, fromPos, targetPos, std::move(callback), std::move(args));
}

eng::Routine AnimLib::MoveRoutine(eng::Handle<eng::Node> node, float duration, eng::Vec3 fromPos,
                                  eng::Vec3 targetPos, Callback callback, Args args) {
    eng::Node* n = node.get();
    if (!n) co_return;
    n->SetLocalPosition(fromPos);
    // The share of the way covered per frame. What is left is multiplied by `duration` each time:
    // with 0.4, 1080 becomes 432, then 172.8, and 0.28 after nine steps. The loop ends only if
    // that product shrinks, so `duration` has to stay below 1.
    const float f = 1 - duration;
    for (;;) {
        n = node.get();
        if (!n) co_return;
        // Read from the node each frame, so a move made by other code in between is taken as the
        // new starting point.
        eng::Vec3 p = n->localPosition();
        if (eng::Distance(p, targetPos) > 0.5f) {
            n->SetLocalPosition(eng::Lerp(p, targetPos, f));
            co_await eng::WaitForEndOfFrame();
        } else {
            // Easing by a fraction only comes closer and closer; the 0.5 limit and this assignment
            // finish it. The callback then finds the node exactly on the target.
            n->SetLocalPosition(targetPos);
            callback(args);
            co_return;
        }
    }
}

// ---------------------------------------------------------------- ElasticMove

eng::Routine AnimLib::ElasticMove(eng::Node* node, float duration, eng::Vec3 fromPos, eng::Vec3 targetPos,
                                  Callback callback, Args args) {
    return ElasticMoveRoutine(Watch(node), duration, fromPos, targetPos, std::move(callback),
                              std::move(args));
}

eng::Routine AnimLib::ElasticMoveRoutine(eng::Handle<eng::Node> node, float duration, eng::Vec3 fromPos,
                                         eng::Vec3 targetPos, Callback callback, Args args) {
    eng::Node* n = node.get();
    if (!n) co_return;
    const float f = 1 - duration;
    const eng::Vec3 way = targetPos - fromPos;
    // For a way of 1000 units the point lies at 1020. With a duration of 0.4 the distance to it
    // falls from 1020 to 0.67 in eight paced steps, then the node jumps back to 1000. A way under
    // about 0.98 units starts within 1 of the point and goes straight to the target.
    const eng::Vec3 overshoot = fromPos + way.Normalized() * (way.Length() * 1.02f);
    n->SetLocalPosition(fromPos);
    PacedClock clock;
    while (eng::Distance(n->localPosition(), overshoot) > 1) {
        // A frame without a full tick leaves the node where it is, but still has to wait, or the
        // loop would spin within one frame.
        if (clock.Tick()) n->SetLocalPosition(eng::Lerp(n->localPosition(), overshoot, f));
        co_await eng::WaitForEndOfFrame();
        n = node.get();
        if (!n) co_return;
    }
    n->SetLocalPosition(targetPos);
    callback(args);
}

// ---------------------------------------------------------------- ElasticScale

eng::Routine AnimLib::ElasticScale(eng::Node* node, float duration, float fromScale, float targetScale,
                                   Callback callback, Args args) {
    return ElasticScaleRoutine(Watch(node), duration, fromScale, targetScale, std::move(callback),
                               std::move(args));
}

eng::Routine AnimLib::ElasticScaleRoutine(eng::Handle<eng::Node> node, float duration, float fromScale,
                                          float targetScale, Callback callback, Args args) {
    eng::Node* n = node.get();
    if (!n) co_return;
    // Shrinking from 1 to 0.5 gives -1 and a peak of 0.45: neither loop below is entered and the
    // scale ends at 0.5 at once. Equal values give 0 and a peak equal to the target.
    const float dir = targetScale > fromScale ? 1.0f : (targetScale < fromScale ? -1.0f : 0.0f);
    const float peak = targetScale * (1 + 0.1f * dir);
    const float growTime = duration * 2 / 3;
    const float settleTime = duration - growTime;
    n->SetLocalScale({fromScale, fromScale, 1});
    // A motion without time (or with a negative one) would step the wrong way for ever: it jumps.
    if (duration > 0) {
        // Sized for the way from 0 to the peak, not from fromScale, so a larger start arrives
        // sooner. From 0.3 to 1.0 in 0.7 s the peak is 1.1 and the step 0.0393: 21 frames instead
        // of the 28 in growTime.
        const float growStep = peak / growTime / FPS * dir;
        while (n->localScale().x < peak) {
            co_await eng::WaitForNextFrame();
            n = node.get();
            if (!n) co_return;
            eng::Vec3 s = n->localScale();
            n->SetLocalScale({s.x + growStep, s.y + growStep, 1});
        }
        n->SetLocalScale({peak, peak, 1});
        // Sized for the whole targetScale as well, so the way back is short: 0.0714 a frame covers
        // the 0.1 from 1.1 to 1.0 in two frames.
        const float settleStep = targetScale / settleTime / (-FPS) * dir;
        while (n->localScale().x > targetScale) {
            co_await eng::WaitForNextFrame();
            n = node.get();
            if (!n) co_return;
            eng::Vec3 s = n->localScale();
            n->SetLocalScale({s.x + settleStep, s.y + settleStep, 1});
        }
    }
    n->SetLocalScale({targetScale, targetScale, 1});
    callback(args);
}

// ---------------------------------------------------------------- DelayTime

eng::Routine AnimLib::DelayTime(float duration, Callback callback, Args args) {
    // No node is involved here, so the callback runs even if the node it concerns has gone; only
    // stopping the routine prevents it.
    co_await eng::WaitForSeconds(duration);
    callback(args);
}

// ---------------------------------------------------------------- Shake

eng::Routine AnimLib::Shake(eng::Node* node, float duration, float shakeDelta) {
    return ShakeRoutine(Watch(node), duration, shakeDelta);
}

eng::Routine AnimLib::ShakeRoutine(eng::Handle<eng::Node> node, float duration, float shakeDelta) {
    eng::Node* n = node.get();
    if (!n) co_return;
    // Read in the first step and restored at the end, so the node should be at rest when the shake
    // starts.
    const eng::Vec3 origin = n->localPosition();
    PacedClock clock;
    float remaining = duration;
    while (remaining > 0) {
        co_await eng::WaitForNextFrame();
        n = node.get();
        if (!n) co_return;
        remaining -= eng::Time::deltaTime();
        if (clock.Tick()) {
            float r1 = eng::Cosmetic::Value();
            float r2 = eng::Cosmetic::Value();
            // For random values from 0 to 1 and a shakeDelta of 10, each axis shifts by -5 to 5
            // per tick.
            n->SetLocalPosition(n->localPosition() +
                                eng::Vec3{shakeDelta * (r1 - 0.5f), shakeDelta * (r2 - 0.5f), 0});
        }
    }
    // Halves the distance once per frame, unpaced: 8 units away takes seven steps to 0.0625.
    // Setting the origin afterwards keeps repeated shakes from moving the node bit by bit.
    while (eng::Distance(n->localPosition(), origin) > 0.1f) {
        co_await eng::WaitForNextFrame();
        n = node.get();
        if (!n) co_return;
        n->SetLocalPosition(eng::Lerp(n->localPosition(), origin, 0.5f));
    }
    n->SetLocalPosition(origin);
}

// ---------------------------------------------------------------- RotatePingPong

eng::Routine AnimLib::RotatePingPong(eng::Node* node, float duration, Callback callback, Args args) {
    return RotatePingPongRoutine(Watch(node), duration, std::move(callback), std::move(args));
}

eng::Routine AnimLib::RotatePingPongRoutine(eng::Handle<eng::Node> node, float duration, Callback callback,
                                            Args args) {
    constexpr float kTurn = 2, kDriftX = 1, kDriftY = 0.2f, kLimit = 10;
    eng::Node* n = node.get();
    if (!n) co_return;
    float total = duration;
    const float leg = duration / 24;
    const eng::Vec3 origin = n->localPosition();
    // Captures n by reference, so it uses the pointer fetched after the latest wait.
    auto stepOnce = [&](float side) {
        n->SetLocalPosition(n->localPosition() + eng::Vec3{kDriftX * side, kDriftY, 0});
        n->SetLocalRotation(n->localRotation() + kTurn * side);
    };
    // `total` is tested only after a pair of legs, so a swing to one side is always followed by
    // one to the other.
    while (total > 0) {
        for (float side : {1.0f, -1.0f}) {
            float t = leg;
            while (t > 0) {
                float dt = eng::Time::deltaTime();
                total -= dt;
                t -= dt;
                stepOnce(side);
                co_await eng::WaitForNextFrame();
                n = node.get();
                if (!n) co_return;
            }
            // Pins the angle after each leg, since the turn depends on the frame count: with 3 s
            // at 60 fps a leg of 0.125 s takes 8 frames and turns 16 degrees.
            n->SetRotation(kLimit * side);
        }
    }
    // A closing swing two legs long, in the positive direction only. It comes on top of
    // `duration`, adding about a twelfth to it.
    float t = duration / 12;
    while (t > 0) {
        t -= eng::Time::deltaTime();
        stepOnce(1);
        co_await eng::WaitForNextFrame();
        n = node.get();
        if (!n) co_return;
    }
    n->SetLocalPosition(origin);
    n->SetRotation(0);
    callback(args);
}

// ---------------------------------------------------------------- Fade

eng::Routine AnimLib::Fade(eng::Node* node, float seconds, float from, float to, Callback callback,
                           Args args) {
    return FadeRoutine(Watch(node), seconds, from, to, std::move(callback), std::move(args));
}

eng::Routine AnimLib::FadeRoutine(eng::Handle<eng::Node> node, float seconds, float from, float to,
                                  Callback callback, Args args) {
    eng::Node* n = node.get();
    if (!n) co_return;
    auto* group = n->GetOrAddComponent<eng::AlphaGroup>();
    group->alpha = from;
    float elapsed = 0;
    // With zero or negative seconds the loop is skipped, so nothing is divided by zero and the
    // opacity is `to` at once.
    while (elapsed < seconds) {
        co_await eng::WaitForNextFrame();
        n = node.get();
        if (!n) co_return;
        // The component is looked up again after the wait, as it could have been removed while the
        // node lived on.
        group = n->GetOrAddComponent<eng::AlphaGroup>();
        elapsed += eng::Time::deltaTime();
        group->alpha = eng::Lerp(from, to, elapsed / seconds);
    }
    group->alpha = to;
    callback(args);
}
