/*
 * Runs the enable and disable hooks of components, their delayed calls, a table from type names to
 * factories, and the scheduler that drives coroutines. A started routine gets an entry, takes its
 * first step at once and is later resumed by RunRoutines whenever Ready allows it. The awaitables
 * at the end write into the promise what a routine waits for, and Leaf and Ready read it back.
 * Stopping marks an entry, and Sweep frees it once nothing is being stepped. The tables and the
 * scheduler are kept per run through RunState.
 */
#include "engine/core/component.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/internal.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

namespace eng {

namespace {
struct InvokeTable {
    std::map<Component*, std::vector<RoutineId>> byOwner;
};
std::map<Component*, std::vector<RoutineId>>& Invokes() {
    return RunState<InvokeTable>().byOwner;
}
}  // namespace

// ---------------------------------------------------------------- component

Component::~Component() {
    life_.End();
    detail::BumpHierarchy();
    // The table is keyed by address: a leftover entry would pass to a later component allocated at
    // the same place.
    Invokes().erase(this);
    detail::StopAllRoutines(this);
}

// On an inactive node only the flag changes and no hook runs here. enableDone keeps OnEnable and
// OnDisable paired, whatever the order of calls.
void Component::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    detail::BumpHierarchy();
    if (!node_ || !node_->activeInHierarchy()) return;
    if (e && !enableDone) {
        if (!awakeDone) {
            awakeDone = true;
            Awake();
        }
        // Set before the hook, so an OnEnable that disables its own component gets the matching
        // OnDisable.
        enableDone = true;
        OnEnable();
    } else if (!e && enableDone) {
        enableDone = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && node_->activeInHierarchy();
}

RoutineId Component::StartRoutine(Routine r) {
    if (!r.valid()) return 0;
    if (!isActiveAndEnabled()) {
        Log::Error("engine: routine not started: component " + typeName_ + " on " +
                   (node_ ? node_->name() : std::string("?")) + " is inactive");
        return 0;
    }
    return detail::StartRoutine(this, std::move(r));
}

void Component::StopRoutine(RoutineId id) {
    detail::StopRoutine(this, id);
}
void Component::StopAllRoutines() {
    detail::StopAllRoutines(this);
}

namespace {
Routine InvokeLoop(std::function<void()> fn, double first, float rate) {
    // Each due time is counted from the previous due time, not from the actual call, so late
    // frames do not add up. With first 1.0 and rate 0.5 the calls are due at 1.0, 1.5 and 2.0 even
    // if the first ran at 1.02.
    double next = first;
    for (;;) {
        co_await WaitUntilTime(next);
        fn();
        if (rate <= 0) co_return;
        next += rate;
    }
}
}  // namespace

RoutineId Component::InvokeRepeating(std::function<void()> fn, float delay, float rate) {
    // InvokeLoop takes a rate of 0 or less as "call once", so such a rate becomes a tiny positive
    // one, which in effect repeats every frame.
    RoutineId id = StartRoutine(InvokeLoop(std::move(fn), Time::time() + delay, rate > 0 ? rate : 1e-6f));
    if (id) Invokes()[this].push_back(id);
    return id;
}

RoutineId Component::Invoke(std::function<void()> fn, float delay) {
    RoutineId id = StartRoutine(InvokeLoop(std::move(fn), Time::time() + delay, 0));
    // Ids of finished calls stay listed until CancelInvoke or destruction. Stopping one later
    // matches no entry, as ids are not reused within a run.
    if (id) Invokes()[this].push_back(id);
    return id;
}

void Component::CancelInvoke() {
    auto it = Invokes().find(this);
    if (it == Invokes().end()) return;
    // The list is taken out first, because stopping can destroy the stored callbacks, and their
    // destructors could reach this table again.
    auto ids = std::move(it->second);
    Invokes().erase(it);
    for (auto id : ids) StopRoutine(id);
}

// ---------------------------------------------------------------- registry

namespace {
// Each run registers the types it builds (the engine's at Init, the game's after it).
struct FactoryTable {
    std::map<std::string, ComponentRegistry::Factory> byName;
};
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    return RunState<FactoryTable>().byName;
}
}  // namespace

void ComponentRegistry::Register(const std::string& typeName, Factory f) {
    // Registering a name again replaces its factory.
    Factories()[typeName] = std::move(f);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Factories().find(typeName);
    if (it == Factories().end()) return nullptr;
    auto c = it->second();
    if (c) c->SetTypeName(typeName);
    return c;
}

bool ComponentRegistry::Has(const std::string& typeName) {
    return Factories().count(typeName) != 0;
}

// ---------------------------------------------------------------- routine scheduler

namespace detail {
namespace {
// One entry per started routine. Nested routines have none of their own; they are reached through
// the promises' child links.
struct Entry {
    Component* owner;
    std::weak_ptr<char> ownerLife;
    Routine::Handle h;
    RoutineId id;
    bool running = false;
    bool cancelled = false;
};
struct Scheduler {
    // Held by pointer, so an Entry stays put when a routine being stepped starts another and the
    // vector grows.
    std::vector<std::unique_ptr<Entry>> entries;
    // Starts at 1 because 0 means that no routine is running.
    RoutineId nextId = 1;
    int depth = 0;  // nested RunRoutines/Start calls; sweeping only at depth 0
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    // The run is over: routines still here (their owners are gone) end with it.
    ~Scheduler() {
        for (auto& e : entries)
            if (e->h && !e->running) e->h.destroy();
    }
};
Scheduler& S() {
    return RunState<Scheduler>();
}

// If A awaits B and B awaits C, this returns C, the only one of the three that may be resumed
// directly.
Routine::Handle Leaf(Routine::Handle h) {
    while (h.promise().wait == WaitKind::Routine && h.promise().child) h = h.promise().child;
    return h;
}

// Resumes the entry's innermost routine. Returns true when the whole routine is finished.
bool Step(Entry& e) {
    Routine::Handle leaf = Leaf(e.h);
    leaf.promise().wait = WaitKind::None;
    e.running = true;
    ++S().depth;
    leaf.resume();
    --S().depth;
    e.running = false;
    // An error found on the chain, outermost first, ends the whole routine: the entry counts as
    // finished even if an outer frame has not reached its end.
    for (Routine::Handle h = e.h; h; h = h.promise().child) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& ex) {
                Log::Error(std::string("engine: routine failed: ") + ex.what());
            } catch (...) {
                Log::Error("engine: routine failed");
            }
            return true;
        }
        if (h.promise().wait != WaitKind::Routine) break;
    }
    return e.h.done();
}

void Sweep() {
    auto& s = S();
    // Callers further up the stack still hold raw Entry pointers, so marked entries wait for a
    // sweep at depth 0.
    if (s.depth > 0) return;
    auto& v = s.entries;
    for (auto& e : v)
        if (e->cancelled && !e->running && e->h) {
            e->h.destroy();
            e->h = {};
        }
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& e) { return !e->h; }), v.end());
}

bool Ready(const Entry& e, RoutinePhase phase) {
    const RoutinePromise& p = Leaf(e.h).promise();
    switch (p.wait) {
        // No frame check: a routine that begins this wait during Update resumes at the end of the
        // same frame.
        case WaitKind::EndOfFrame:
            return phase == RoutinePhase::EndOfFrame;
        // The Normal phase runs after Update, so without the frame check a wait begun in frame
        // 10's Update would end in frame 10 instead of 11.
        case WaitKind::NextFrame:
            return phase == RoutinePhase::Normal && Time::frameCount() > p.frame;
        // Even a wait of 0 seconds lasts until the next frame. The small tolerance keeps rounding
        // in the summed times from costing an extra frame.
        case WaitKind::Seconds:
            return phase == RoutinePhase::Normal && Time::frameCount() > p.frame &&
                   Time::time() + 1e-9 >= p.resumeAt;
        case WaitKind::None:
            return phase == RoutinePhase::Normal;
        case WaitKind::Routine:
            return false;
    }
    return false;
}
}  // namespace

RoutineId StartRoutine(Component* owner, Routine r) {
    auto& s = S();
    auto e = std::make_unique<Entry>();
    e->owner = owner;
    e->ownerLife = owner->handle().life();
    e->h = r.Release();
    e->id = s.nextId++;
    Entry* raw = e.get();
    // Listed before its first step, so a stop call made within that step finds it.
    s.entries.push_back(std::move(e));
    bool finished = Step(*raw);
    if (finished || raw->cancelled) {
        raw->cancelled = true;
        Sweep();
        return finished ? 0 : raw->id;
    }
    return raw->id;
}

// The id must belong to this owner, otherwise nothing happens. A routine that stops itself runs on
// to its next suspension and is not resumed after it.
void StopRoutine(Component* owner, RoutineId id) {
    for (auto& e : S().entries)
        if (e->owner == owner && e->id == id) e->cancelled = true;
    Sweep();
}

void StopAllRoutines(Component* owner) {
    for (auto& e : S().entries)
        if (e->owner == owner) e->cancelled = true;
    Sweep();
}

void RunRoutines(RoutinePhase phase) {
    auto& s = S();
    ++s.depth;
    // Only entries that exist at the start of the phase run in it.
    std::vector<Entry*> snapshot;
    snapshot.reserve(s.entries.size());
    for (auto& e : s.entries) snapshot.push_back(e.get());
    for (Entry* e : snapshot) {
        // Covers routines stopped by an earlier one in this same pass, and those whose component
        // is gone.
        if (e->cancelled || !e->h || e->ownerLife.expired()) {
            e->cancelled = true;
            continue;
        }
        if (!Ready(*e, phase)) continue;
        if (Step(*e)) e->cancelled = true;
    }
    --s.depth;
    Sweep();
}

size_t RoutineCount() {
    size_t n = 0;
    for (auto& e : S().entries)
        if (!e->cancelled) ++n;
    return n;
}

}  // namespace detail

// ---------------------------------------------------------------- awaitables

// No symmetric transfer here: WebAssembly cannot make it without its optional tail calls. A nested
// routine that ends within its first step lets the parent go on by answering false; one that
// ends in a later frame resumes its parent from its final suspend.
bool Routine::await_suspend(std::coroutine_handle<RoutinePromise> parent) noexcept {
    // Linked both ways: Leaf follows child down to the frame to resume, and the final suspend
    // follows parent back up.
    h_.promise().parent = parent;
    parent.promise().child = h_;
    parent.promise().wait = WaitKind::Routine;
    // While this is set, the final suspend leaves the parent alone, since the parent is still
    // inside this call and goes on through the false answer.
    h_.promise().firstStep = true;
    h_.resume();
    if (h_.done()) return false;  // unlinked by its final suspend
    h_.promise().firstStep = false;
    return true;
}

void RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
    auto parent = h.promise().parent;
    // An outermost routine has no parent; Step sees its end through done().
    if (!parent) return;
    parent.promise().wait = WaitKind::None;
    parent.promise().child = {};
    if (h.promise().error) parent.promise().error = h.promise().error;
    // The parent may destroy this frame once resumed: nothing here touches it afterwards.
    if (!h.promise().firstStep) parent.resume();
}

void WaitForSeconds::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().resumeAt = Time::time() + seconds;
    h.promise().frame = Time::frameCount();
}

void WaitUntilTime::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    // An absolute time, unlike WaitForSeconds, which adds to the current one: 0.5 seconds asked
    // for at 2.0 gives 2.5.
    h.promise().resumeAt = time;
    h.promise().frame = Time::frameCount();
}

void WaitForEndOfFrame::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    h.promise().wait = WaitKind::EndOfFrame;
}

void WaitForNextFrame::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    h.promise().wait = WaitKind::NextFrame;
    h.promise().frame = Time::frameCount();
}

}  // namespace eng
