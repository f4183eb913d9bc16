/*
 * Runs tweens from creation to removal. A starter fills a TweenData, gives it to the Runner of the
 * current run and returns a handle that holds only the id, so later calls look the tween up again
 * and do nothing once it has ended. At the start of a frame Tick steps the tweens: a step waits
 * out the delay, fixes the start and end values, applies the eased value and finally runs the
 * completion callback. Ended tweens are only marked dead and are erased by Sweep outside a tick,
 * because callbacks may start or kill tweens while the list is being walked.
 */
#include "engine/tween/tween.h"

#include <tweeny.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

namespace eng {

// Maps linear progress to eased progress. Both ends return exactly 0 and 1 without asking the
// curve, and ApplyAt relies on that to land on the exact end values. InQuad at 0.5 gives 0.25.
float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    using e = tweeny::easing;
    switch (ease) {
        case Ease::Linear:
            return e::linear.run(t, 0.0f, 1.0f);
        case Ease::InQuad:
            return e::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return e::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return e::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return e::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return e::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return e::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart:
            return e::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart:
            return e::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart:
            return e::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuint:
            return e::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuint:
            return e::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuint:
            return e::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return e::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine:
            return e::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return e::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo:
            return e::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo:
            return e::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo:
            return e::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InCirc:
            return e::circularIn.run(t, 0.0f, 1.0f);
        case Ease::OutCirc:
            return e::circularOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCirc:
            return e::circularInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack:
            return e::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return e::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return e::backInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic:
            return e::elasticIn.run(t, 0.0f, 1.0f);
        case Ease::OutElastic:
            return e::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutElastic:
            return e::elasticInOut.run(t, 0.0f, 1.0f);
        case Ease::InBounce:
            return e::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return e::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce:
            return e::bounceInOut.run(t, 0.0f, 1.0f);
    }
    return t;
}

namespace {

enum class Kind { MoveWorld, MoveLocal, MoveAnchored, Scale, RotateWorld, RotateLocal, Value, Delay };

// State of one tween. Scalar kinds (both rotations and Value) use only the x component of from, to
// and target.
struct TweenData {
    TweenId id = 0;
    Kind kind = Kind::Delay;
    // Tells a tween that never had a node from one whose node is gone; the first runs on, the
    // second is dropped.
    bool hasNode = false;
    Handle<Node> node;
    Vec3 from, to, target;  // target as given; to is fixed when the tween starts
    RotateMode rotateMode = RotateMode::Fast;
    bool relative = false;
    Ease ease = Ease::OutQuad;
    // elapsed counts from creation and includes the delay, so the time spent moving is elapsed -
    // delay.
    float duration = 0, delay = 0, elapsed = 0;
    // -1 repeats for ever; otherwise at least 1.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool started = false, dead = false;
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;
    std::function<void(float)> apply;  // Value tweens
};

// Brings an angle into [-180, 180). 270 becomes fmod(450, 360) - 180 = -90. fmod keeps the sign of
// its input, hence the correction: -190 gives -10, then 350, then 170.
float WrapDegrees(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

class Runner : public EngineSystem {
  public:
    // Takes ownership and returns a pointer that stays valid while list_ grows, since the vector
    // moves the unique_ptrs and not the tweens themselves.
    TweenData* Add(std::unique_ptr<TweenData> t) {
        EnsureRegistered();
        t->id = nextId_++;
        TweenData* raw = t.get();
        index_[raw->id] = raw;
        list_.push_back(std::move(t));
        return raw;
    }

    // A dead tween counts as missing even while it still waits in list_ for the next Sweep.
    TweenData* Find(TweenId id) {
        auto it = index_.find(id);
        return it == index_.end() || it->second->dead ? nullptr : it->second;
    }

    // With complete, a tween whose node is gone is still just dropped, without a last value or
    // callback. Null and dead tweens are ignored.
    void Kill(TweenData* t, bool complete) {
        if (!t || t->dead) return;
        if (complete && Alive(t)) {
            // A tween still in its delay has no start or end value yet, and ApplyAt needs both.
            if (!t->started) Begin(t);
            // An even number of yoyo cycles ends back at the start: 2 loops end at 0, 3 loops at
            // 1. An endless tween goes to 1.
            float end = (t->loops > 0 && t->loopType == LoopType::Yoyo && t->loops % 2 == 0) ? 0.0f : 1.0f;
            ApplyAt(t, end);
            Finish(t);
        } else {
            t->dead = true;
        }
        Sweep();
    }

    template <class Pred>
    void KillWhere(Pred pred, bool complete) {
        // Ids are collected first because Kill can erase from list_ and run callbacks that add to
        // it. Each id is looked up again, so a tween killed by an earlier callback is skipped.
        std::vector<TweenId> ids;
        for (auto& t : list_)
            if (!t->dead && pred(*t)) ids.push_back(t->id);
        for (TweenId id : ids) Kill(Find(id), complete);
    }

    // A null node counts every live tween, including those still in their delay.
    int Count(Node* n) const {
        int c = 0;
        for (auto& t : list_)
            if (!t->dead && (!n || (t->hasNode && t->node.get() == n))) ++c;
        return c;
    }

    void Tick(float dt) {
        // A Tick called from a tween's callback returns at once, so no tween advances twice. The
        // same flag holds Sweep back until the walk is over.
        if (ticking_) return;
        ticking_ = true;
        // Only the tweens that exist now move this frame; callbacks may append more.
        size_t n = list_.size();
        // Goes by index because an append may reallocate list_ and break iterators. Nothing is
        // erased meanwhile, so the first n entries keep their places.
        for (size_t i = 0; i < n; ++i) Step(list_[i].get(), dt);
        ticking_ = false;
        Sweep();
    }

    // EngineSystem
    void OnFrameBegin() override { Tick(Time::deltaTime()); }

    // The engine walks a copy of its system list, so joining in the middle of a frame is safe.
    void EnsureRegistered() {
        if (registered_) return;
        registered_ = true;
        Engine::AddSystem(this);
    }

  private:
    // A tween without a node is always alive; a node already marked destroyed counts as gone.
    static bool Alive(const TweenData* t) {
        if (!t->hasNode) return true;
        Node* n = t->node.get();
        return n && !n->IsDestroyed();
    }

    // Reads the node's current value for the tween's kind. The node is used unchecked, so Alive
    // must hold first.
    static Vec3 Read(const TweenData* t) {
        Node* n = t->node.get();
        switch (t->kind) {
            case Kind::MoveWorld:
                return n->position();
            case Kind::MoveLocal:
                return n->localPosition();
            case Kind::MoveAnchored:
                return n->anchoredPosition();
            case Kind::Scale:
                return n->localScale();
            case Kind::RotateWorld:
                return {n->rotation(), 0, 0};
            case Kind::RotateLocal:
                return {n->localRotation(), 0, 0};
            case Kind::Value:
            case Kind::Delay:
                break;
        }
        return t->from;
    }

    // Runs once, when the delay ends or when a waiting tween is killed with complete. Value tweens
    // keep the start given at creation; node tweens read theirs now, so moves made during the
    // delay count.
    static void Begin(TweenData* t) {
        t->started = true;
        if (t->kind == Kind::Delay) return;
        if (t->kind != Kind::Value) t->from = Read(t);
        // Relative: a start of 10 and a target of 5 end at 15.
        t->to = t->relative ? t->from + t->target : t->target;
        bool rotate = t->kind == Kind::RotateWorld || t->kind == Kind::RotateLocal;
        if (rotate && !t->relative && t->rotateMode == RotateMode::Fast) {
            // Start from the angle equal to the current one that lies within half a turn of the
            // target, so the tween ends on the target's own value.
            t->from.x = t->to.x - WrapDegrees(t->to.x - t->from.x);
        }
    }

    static void ApplyAt(TweenData* t, float progress) {
        float e = Evaluate(t->ease, progress);
        if (t->kind != Kind::Delay) {
            // The ends are taken as stored, since the interpolation could miss them by a rounding
            // error. Values of e beyond 0 to 1 pass through, which lets Back and Elastic
            // overshoot.
            Vec3 v = e == 1.0f ? t->to : e == 0.0f ? t->from : t->from + (t->to - t->from) * e;
            Node* n = t->node.get();
            switch (t->kind) {
                case Kind::MoveWorld:
                    n->SetPosition(v);
                    break;
                case Kind::MoveLocal:
                    n->SetLocalPosition(v);
                    break;
                case Kind::MoveAnchored:
                    n->SetAnchoredPosition(v.xy());
                    break;
                case Kind::Scale:
                    n->SetLocalScale(v);
                    break;
                case Kind::RotateWorld:
                    n->SetRotation(v.x);
                    break;
                case Kind::RotateLocal:
                    n->SetLocalRotation(v.x);
                    break;
                case Kind::Value:
                    if (t->apply) t->apply(v.x);
                    break;
                case Kind::Delay:
                    break;
            }
        }
        // Checked again because the value just applied may have run code that destroyed the node.
        if (t->onUpdate && Alive(t)) t->onUpdate(e);
    }

    // Marks the tween ended, then runs its callback (which may start or kill tweens).
    static void Finish(TweenData* t) {
        t->dead = true;
        // The callback is moved to a local because it may kill other tweens outside a tick, and
        // the Sweep that follows frees this one. t must not be touched after fn runs.
        auto fn = std::move(t->onComplete);
        t->onComplete = nullptr;
        if (fn) fn();
    }

    void Step(TweenData* t, float dt) {
        if (t->dead) return;
        if (!Alive(t)) {
            t->dead = true;
            return;
        }
        t->elapsed += dt;
        if (!t->started) {
            // Time past the delay is not lost: with a delay of 1 and elapsed at 1.1, the first
            // step already moves by 0.1 seconds.
            if (t->elapsed < t->delay) return;
            Begin(t);
        }
        float run = t->elapsed - t->delay;
        // These defaults serve a zero duration, which jumps to the end and finishes in its first
        // step after the delay.
        float progress = 1;
        bool finished = true;
        if (t->duration > 0) {
            double cycles = run / t->duration;
            long long cycle = (long long)std::floor(cycles);
            // With duration 2 and 3 loops, run 5 is 2.5 cycles: cycle 2, progress 0.5. At run 6
            // the cycle would be 3, so it is held at the last one, 2, with progress 1.
            if (t->loops >= 0 && cycle >= std::max(1, t->loops)) {
                cycle = std::max(1, t->loops) - 1;
                progress = 1;
            } else {
                progress = float(cycles - double(cycle));
                finished = false;
            }
            // Odd cycles run backwards. This also applies to the held last cycle, so 2 loops
            // finish at progress 0.
            if (t->loopType == LoopType::Yoyo && (cycle % 2) == 1) progress = 1 - progress;
        }
        ApplyAt(t, progress);
        // The callbacks in ApplyAt may have killed the tween or destroyed its node; then
        // OnComplete must not run.
        if (finished && !t->dead && Alive(t)) Finish(t);
    }

    // Frees dead tweens and their index entries together, so index_ holds no pointer to a freed
    // tween. During a tick it does nothing, and Tick calls it once the walk has ended.
    void Sweep() {
        if (ticking_) return;
        std::erase_if(list_, [this](const std::unique_ptr<TweenData>& t) {
            if (!t->dead) return false;
            index_.erase(t->id);
            return true;
        });
    }

    std::vector<std::unique_ptr<TweenData>> list_;
    std::unordered_map<TweenId, TweenData*> index_;
    TweenId nextId_ = 1;
    bool ticking_ = false;
    bool registered_ = false;
};

// One runner a run: its tweens, and their ids, end with the run.
Runner& R() {
    return RunState<Runner>();
}

TweenHandle StartNodeTween(Kind kind, Node* node, Vec3 target, float seconds) {
    // The empty handle has id 0, which is never given out (ids start at 1), so chained settings on
    // it do nothing.
    if (!node) return {};
    auto t = std::make_unique<TweenData>();
    t->kind = kind;
    t->hasNode = true;
    t->node = node->handle();
    t->target = target;
    t->duration = std::max(0.0f, seconds);
    return TweenHandle(R().Add(std::move(t))->id);
}

}  // namespace

// --- TweenHandle ---

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* t = R().Find(id_)) t->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto* t = R().Find(id_)) t->onComplete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void(float)> fn) {
    if (auto* t = R().Find(id_)) t->onUpdate = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Fixed once the tween has started: run time is elapsed - delay, so a later change would make
    // the value jump.
    if (auto* t = R().Find(id_); t && !t->started) t->delay = std::max(0.0f, seconds);
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto* t = R().Find(id_)) {
        // Any negative count means for ever, and 0 is raised to one cycle.
        t->loops = loops < 0 ? -1 : std::max(1, loops);
        t->loopType = type;
    }
    return *this;
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
    // Begin has used the flag by the time the tween has started, so a later change is ignored.
    if (auto* t = R().Find(id_); t && !t->started) t->relative = relative;
    return *this;
}
bool TweenHandle::IsActive() const {
    return Tween::IsActive(id_);
}
void TweenHandle::Kill(bool complete) const {
    Tween::Kill(id_, complete);
}

// --- Tween ---

TweenHandle Tween::MoveTo(Node* node, Vec3 worldTarget, float seconds) {
    return StartNodeTween(Kind::MoveWorld, node, worldTarget, seconds);
}
TweenHandle Tween::MoveLocalTo(Node* node, Vec3 localTarget, float seconds) {
    return StartNodeTween(Kind::MoveLocal, node, localTarget, seconds);
}
TweenHandle Tween::MoveAnchoredTo(Node* node, Vec2 target, float seconds) {
    // Called only for its effect of adding a missing rect before the anchored position is read or
    // set.
    if (node) node->rect();
    return StartNodeTween(Kind::MoveAnchored, node, target, seconds);
}
TweenHandle Tween::ScaleTo(Node* node, Vec3 target, float seconds) {
    return StartNodeTween(Kind::Scale, node, target, seconds);
}
TweenHandle Tween::ScaleTo(Node* node, float uniform, float seconds) {
    return StartNodeTween(Kind::Scale, node, {uniform, uniform, uniform}, seconds);
}
TweenHandle Tween::RotateTo(Node* node, float degrees, float seconds, RotateMode mode) {
    auto h = StartNodeTween(Kind::RotateWorld, node, {degrees, 0, 0}, seconds);
    // Setting the mode after the start is early enough, because it is first read in Begin. For a
    // null node Find(0) returns null.
    if (auto* t = R().Find(h)) t->rotateMode = mode;
    return h;
}
TweenHandle Tween::LocalRotateTo(Node* node, float degrees, float seconds, RotateMode mode) {
    auto h = StartNodeTween(Kind::RotateLocal, node, {degrees, 0, 0}, seconds);
    if (auto* t = R().Find(h)) t->rotateMode = mode;
    return h;
}

// The start value is fixed here, and apply first runs in a later step, not inside this call.
TweenHandle Tween::Value(float from, float to, float seconds, std::function<void(float)> apply, Node* owner) {
    auto t = std::make_unique<TweenData>();
    t->kind = Kind::Value;
    t->from = {from, 0, 0};
    t->target = {to, 0, 0};
    t->duration = std::max(0.0f, seconds);
    t->apply = std::move(apply);
    if (owner) {
        t->hasNode = true;
        t->node = owner->handle();
    }
    return TweenHandle(R().Add(std::move(t))->id);
}

TweenHandle Tween::Delay(float seconds, std::function<void()> fn, Node* owner) {
    auto t = std::make_unique<TweenData>();
    t->kind = Kind::Delay;
    // Linear, so that OnUpdate reports the plain fraction of the time passed.
    t->ease = Ease::Linear;
    t->duration = std::max(0.0f, seconds);
    t->onComplete = std::move(fn);
    if (owner) {
        t->hasNode = true;
        t->node = owner->handle();
    }
    return TweenHandle(R().Add(std::move(t))->id);
}

void Tween::Kill(TweenId id, bool complete) {
    R().Kill(R().Find(id), complete);
}

void Tween::KillAll(Node* node, bool complete) {
    // Without this check a null node could match tweens whose own node is already gone.
    if (!node) return;
    R().KillWhere([node](const TweenData& t) { return t.hasNode && t.node.get() == node; }, complete);
}

void Tween::KillAll() {
    // Killed without complete, so no OnComplete callback runs.
    R().KillWhere([](const TweenData&) { return true; }, false);
}

bool Tween::IsActive(TweenId id) {
    return R().Find(id) != nullptr;
}
int Tween::ActiveCount() {
    return R().Count(nullptr);
}
int Tween::ActiveCount(Node* node) {
    // Null must give 0 here, since Count takes a null node to mean all tweens.
    return node ? R().Count(node) : 0;
}
void Tween::Tick(float dt) {
    R().Tick(dt);
}

}  // namespace eng
