/*
 * Plays keyframe clips parsed from JSON on numbered tracks and writes the sampled values to a
 * target node. Load fills clips_; SetAnimation and AddAnimation look a clip up by name and make it
 * a track's current or queued entry. Update first moves each track on, including hand-overs to
 * queued entries, then applies the current poses and last reports completions. Entries hold raw
 * pointers into clips_, so the tracks must be emptied before the clips are.
 */
#include "engine/anim/skeleton_animation.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/anim/alpha_group.h"
#include "engine/anim/sprite_apply.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

namespace eng {

template <class V>
struct Key {
    float t = 0;
    V v{};
};

// Fixed once ParseClip returns it, apart from warnedTarget. An empty key list means the clip
// leaves that property alone.
struct SkeletonAnimation::Clip {
    std::string name;
    float duration = 0;
    std::vector<Key<Vec2>> scale, position;
    std::vector<Key<float>> rotation, alpha;
    std::vector<Key<std::string>> sprite;
    std::string target;
    // Tells a missing list, which leaves the children as they are, from an empty one, which
    // deactivates them all.
    bool hasShowChildren = false;
    std::vector<std::string> showChildren;
    // Mutable so that the const TargetOf can log a missing target once per clip instead of every
    // frame.
    mutable bool warnedTarget = false;
};

namespace {

using Clip = SkeletonAnimation::Clip;

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec2 Mix(Vec2 a, Vec2 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}

// Linear between keys, holding the first and last values outside them.
template <class V>
V Sample(const std::vector<Key<V>>& keys, float t) {
    // Needs at least one key. These two returns also guarantee a key on either side of t, so both
    // hi and hi - 1 are valid below.
    if (t <= keys.front().t) return keys.front().v;
    if (t >= keys.back().t) return keys.back().v;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Key<V>& k) { return x < k.t; });
    auto lo = hi - 1;
    float span = hi->t - lo->t;
    // With 0 at 0 s and 1.2 at 0.2 s, t = 0.05 is a fraction of 0.25 and gives 0.3.
    return span > 0 ? Mix(lo->v, hi->v, (t - lo->t) / span) : hi->v;
}

// The value of the last key at or before t (the first key before it starts).
const std::string& Step(const std::vector<Key<std::string>>& keys, float t) {
    // Finds the first key after t, so a key takes effect exactly at its own time. The list must
    // not be empty, since hi is dereferenced even when it is begin().
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const Key<std::string>& k) { return x < k.t; });
    return hi == keys.begin() ? hi->v : (hi - 1)->v;
}

// Reads one key list; `width` values after the time. Returns false (with a reason) when malformed.
template <class V>
bool ReadKeys(const Json& arr, size_t width, std::vector<Key<V>>& out, std::string& why) {
    if (!arr.is_array()) {
        why = "must be a list of keys";
        return false;
    }
    for (size_t i = 0; i < arr.size(); ++i) {
        const Json& k = arr[i];
        // The size is checked before k[0] is read. A width of 2 accepts [0.2, 1.2, 1.2] and a
        // width of 1 accepts [0.35, 0].
        bool ok = k.is_array() && k.size() == width + 1 && k[0].is_number();
        for (size_t j = 1; ok && j <= width; ++j) {
            if constexpr (std::is_same_v<V, std::string>)
                ok = k[j].is_string();
            else
                ok = k[j].is_number();
        }
        if (!ok) {
            why = "key " + std::to_string(i) + " must be [time" + (width == 2 ? ", x, y]" : ", value]");
            return false;
        }
        Key<V> key;
        key.t = k[0].get<float>();
        if constexpr (std::is_same_v<V, Vec2>)
            key.v = {k[1].get<float>(), k[2].get<float>()};
        else
            key.v = k[1].get<V>();
        out.push_back(std::move(key));
    }
    // Sample and Step search by time and need sorted keys. Being stable, the sort keeps keys with
    // equal times in written order, so two keys at one time inside a track make a jump from the
    // first value to the second.
    std::stable_sort(out.begin(), out.end(), [](const Key<V>& a, const Key<V>& b) { return a.t < b.t; });
    return true;
}

// Returns null after logging the reason. A single bad key or unknown track rejects the whole clip,
// so a half-read one is never played.
std::unique_ptr<Clip> ParseClip(const std::string& name, const Json& j) {
    auto fail = [&](const std::string& why) {
        Log::Error("anim: animation \"" + name + "\": " + why);
        return nullptr;
    };
    if (!j.is_object()) return fail("must be an object");
    auto c = std::make_unique<Clip>();
    c->name = name;
    float lastKey = 0;
    if (auto tr = j.find("tracks"); tr != j.end()) {
        if (!tr->is_object()) return fail("\"tracks\" must be an object");
        for (auto& [prop, keys] : tr->items()) {
            std::string why;
            bool ok = true;
            if (prop == "scale")
                ok = ReadKeys(keys, 2, c->scale, why);
            else if (prop == "position")
                ok = ReadKeys(keys, 2, c->position, why);
            else if (prop == "rotation")
                ok = ReadKeys(keys, 1, c->rotation, why);
            else if (prop == "alpha")
                ok = ReadKeys(keys, 1, c->alpha, why);
            else if (prop == "sprite")
                ok = ReadKeys(keys, 1, c->sprite, why);
            else
                return fail("unknown track \"" + prop + "\"");
            if (!ok) return fail("track \"" + prop + "\": " + why);
        }
    }
    // ReadKeys left each list sorted, so back() is its latest key. Tracks ending at 0.35 and 1.2
    // give a duration of 1.2.
    auto last = [&](const auto& keys) {
        if (!keys.empty()) lastKey = std::max(lastKey, keys.back().t);
    };
    last(c->scale), last(c->position), last(c->rotation), last(c->alpha), last(c->sprite);
    c->duration = lastKey;
    // An explicit duration replaces the derived one even when shorter; keys beyond it are then not
    // reached, as Apply keeps the sample time within the duration.
    if (auto d = j.find("duration"); d != j.end()) {
        if (!d->is_number() || d->get<float>() < 0) return fail("\"duration\" must be a number >= 0");
        c->duration = d->get<float>();
    }
    if (auto t = j.find("target"); t != j.end()) {
        if (!t->is_string()) return fail("\"target\" must be a child path");
        c->target = t->get<std::string>();
    }
    if (auto s = j.find("showChildren"); s != j.end()) {
        if (!s->is_array()) return fail("\"showChildren\" must be a list of child names");
        for (auto& n : *s) {
            if (!n.is_string()) return fail("\"showChildren\" must be a list of child names");
            c->showChildren.push_back(n.get<std::string>());
        }
        c->hasShowChildren = true;
    }
    return c;
}

}  // namespace

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

// The pointer stays valid until Load clears clips_. Null means an unknown name.
const Clip* SkeletonAnimation::FindClip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

bool SkeletonAnimation::HasAnimation(const std::string& name) const {
    return FindClip(name) != nullptr;
}

float SkeletonAnimation::Duration(const std::string& name) const {
    const Clip* c = FindClip(name);
    return c ? c->duration : 0;
}

// Sorted by name, the order in which std::map iterates.
std::vector<std::string> SkeletonAnimation::AnimationNames() const {
    std::vector<std::string> names;
    for (auto& [n, c] : clips_) names.push_back(n);
    return names;
}

std::string SkeletonAnimation::CurrentAnimation(int track) const {
    auto it = tracks_.find(track);
    return it != tracks_.end() && it->second.hasCurrent ? it->second.current.clip->name : "";
}

// A track whose first entry is still waiting out its delay also counts as complete.
bool SkeletonAnimation::IsComplete(int track) const {
    auto it = tracks_.find(track);
    if (it == tracks_.end() || !it->second.hasCurrent) return true;
    const Track& tr = it->second;
    return !tr.current.loop && tr.time >= tr.current.clip->duration;
}

float SkeletonAnimation::TrackTime(int track) const {
    auto it = tracks_.find(track);
    return it != tracks_.end() && it->second.hasCurrent ? float(it->second.time) : 0.0f;
}

// Looks the path up on each call, so a child added or replaced later is picked up without
// restarting the animation.
Node* SkeletonAnimation::TargetOf(const Clip& c) const {
    if (!node()) return nullptr;
    if (c.target.empty()) return node();
    Node* t = node()->Find(c.target);
    if (!t && !c.warnedTarget) {
        c.warnedTarget = true;
        Log::Error("anim: " + node()->Path() + ": animation \"" + c.name + "\" drives \"" + c.target +
                   "\", which is not there");
    }
    return t;
}

// Makes e the current entry. The time passed in is how far into it the track already is, above 0
// when a hand-over came late in a frame.
void SkeletonAnimation::Begin(Track& tr, const Entry& e, double time) {
    tr.hasCurrent = true;
    tr.current = e;
    tr.time = time;
    // Whatever is next in the queue became first as this entry started, so its reference time is
    // 0.
    tr.queuedAt = 0;
    tr.cyclesDone = 0;
    const Clip& c = *e.clip;
    if (c.hasShowChildren) {
        // These are the children of this component's node, not of the clip's target.
        if (Node* t = node()) {
            for (size_t i = 0; i < t->childCount(); ++i) {
                Node* ch = t->GetChild(i);
                bool show = std::find(c.showChildren.begin(), c.showChildren.end(), ch->name()) !=
                            c.showChildren.end();
                if (ch->activeSelf() != show) ch->SetActive(show);
            }
        }
    }
}

void SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loop) {
    const Clip* c = FindClip(name);
    if (!c) {
        Log::Error("anim: " + (node() ? node()->Path() : std::string("(no node)")) + ": no animation \"" +
                   name + "\"");
        return;
    }
    Track& tr = tracks_[track];
    // Reached only with a known name, so a failed lookup leaves the track and its queue as they
    // were.
    tr.queue.clear();
    Begin(tr, Entry{c, loop, 0}, 0);
    // Applies all tracks rather than this one, so that higher tracks still override the new pose.
    ApplyPose();
}

void SkeletonAnimation::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    const Clip* c = FindClip(name);
    if (!c) {
        Log::Error("anim: " + (node() ? node()->Path() : std::string("(no node)")) + ": no animation \"" +
                   name + "\"");
        return;
    }
    Track& tr = tracks_[track];
    if (!tr.hasCurrent && tr.queue.empty()) {
        if (delay <= 0) {  // nothing to wait for
            Begin(tr, Entry{c, loop, 0}, 0);
            ApplyPose();
            return;
        }
        tr.time = 0;  // an empty track counts the delay from now
    }
    // Only the head of the queue needs a reference time; Begin resets it for the entries behind.
    if (tr.queue.empty()) tr.queuedAt = tr.time;
    tr.queue.push_back(Entry{c, loop, delay});
}

void SkeletonAnimation::ClearTracks() {
    tracks_.clear();
}
void SkeletonAnimation::ClearTrack(int track) {
    tracks_.erase(track);
}

// Cycles of the current entry completed by track time t.
static long long CyclesAt(double t, double duration, bool loop) {
    // A clip without length counts as completed once, even when looping, and must not reach the
    // division below.
    if (duration <= 0) return 1;
    if (!loop) return t >= duration ? 1 : 0;
    // The small addend absorbs rounding: a quotient of 0.9999999999 still counts as one full
    // cycle.
    return (long long)std::floor(t / duration + 1e-9);
}

// Moves one track on by dt, making the hand-overs that fall due. Completions are collected in done
// instead of being called back here, because a callback may change tracks_ while Update is
// iterating over it.
void SkeletonAnimation::Advance(int index, Track& tr, double dt,
                                std::vector<std::pair<int, std::string>>& done) {
    if (!tr.hasCurrent && tr.queue.empty()) return;
    tr.time += dt;
    // At most 64 hand-overs are made per call; those still due are picked up by the next Update.
    for (int guard = 0; guard < 64; ++guard) {
        // Track time of the next hand-over; -1 means nothing is queued.
        double switchAt = -1;
        if (!tr.queue.empty()) {
            const Entry& next = tr.queue.front();
            // A positive delay counts from the current entry's start and ignores its length: after
            // a 1.2 s clip, 0.5 cuts it short and 2 holds its last frame for 0.8 s.
            if (next.delay > 0 || !tr.hasCurrent) {
                switchAt = std::max(0.0f, next.delay);
            } else {
                // A looping entry finishes the cycle it was in when the next was queued: d = 2 and
                // queuedAt = 5 give ceil(2.5) * 2 = 6. The max ensures one full cycle when
                // queuedAt is 0, and the 1e-9 keeps rounding at a cycle boundary from adding
                // another.
                double d = tr.current.clip->duration;
                if (!tr.current.loop || d <= 0)
                    switchAt = d;
                else  // the end of the cycle running when it was queued
                    switchAt = std::max(d, std::ceil(tr.queuedAt / d - 1e-9) * d);
            }
        }
        bool switching = switchAt >= 0 && tr.time + 1e-9 >= switchAt;
        if (tr.hasCurrent) {
            // Cycles past the hand-over were not played and must not count: a 1 s loop leaving at
            // 2 counts 2 cycles even if the track time is already 3.1.
            double upTo = switching ? std::min(tr.time, switchAt) : tr.time;
            long long cycles = CyclesAt(upTo, tr.current.clip->duration, tr.current.loop);
            // Several cycles completed within one frame are reported once.
            if (cycles > tr.cyclesDone) {
                tr.cyclesDone = cycles;
                done.emplace_back(index, tr.current.clip->name);
            }
        }
        if (!switching) return;
        if (tr.hasCurrent)
            Apply(tr.current, switchAt, true);  // the outgoing pose, so nothing is left half way
        // Copied because pop_front destroys the element that Begin still needs.
        Entry next = tr.queue.front();
        tr.queue.pop_front();
        // Carries the overshoot into the next entry so that queued timing does not drift: a switch
        // due at 1.2 and noticed at 1.25 starts it at 0.05. The loop then checks whether that
        // entry is over too.
        Begin(tr, next, std::max(0.0, tr.time - switchAt));
    }
}

void SkeletonAnimation::Update() {
    if (tracks_.empty()) return;
    double dt = double(Time::deltaTime()) * timeScale;
    // Holds copies of the names, so a callback that reloads the clips does not disturb the list.
    std::vector<std::pair<int, std::string>> done;
    for (auto& [index, tr] : tracks_) Advance(index, tr, dt, done);
    ApplyPose();
    if (!onComplete) return;
    // A callback may destroy this component, so the handle is tested before each use of
    // onComplete.
    auto self = handle();
    for (auto& [track, name] : done) {
        if (!self) return;
        onComplete(track, name);
    }
}

void SkeletonAnimation::ApplyPose() {
    for (auto& [index, tr] : tracks_)
        if (tr.hasCurrent) Apply(tr.current, tr.time, false);
}

void SkeletonAnimation::Apply(const Entry& e, double trackTime, bool atEnd) {
    if (!e.clip) return;
    const Clip& c = *e.clip;
    Node* t = TargetOf(c);
    if (!t) return;
    double d = c.duration;
    double local = std::min(trackTime, d);
    if (e.loop && d > 0) {
        // For a 2 s loop at 6 s this gives 0, the first frame; with atEnd it becomes 2, the last.
        local = std::fmod(trackTime, d);
        if (atEnd && local == 0 && trackTime > 0)
            local = d;  // a cycle's last frame, not the next one's first
    }
    float time = float(d <= 0 ? 0.0 : local);
    // Only properties with keys are written, which lets values set by lower tracks show through.
    if (!c.scale.empty()) {
        Vec2 s = Sample(c.scale, time);
        t->SetLocalScale({s.x, s.y, t->localScale().z});
    }
    if (!c.rotation.empty()) t->SetLocalRotation(Sample(c.rotation, time));
    if (!c.position.empty()) {
        Vec2 p = Sample(c.position, time);
        t->SetLocalPosition({p.x, p.y, t->localPosition().z});
    }
    // The AlphaGroup is added to the target when it has none. Keys are not range-checked on
    // parsing, hence the clamp.
    if (!c.alpha.empty())
        t->GetOrAddComponent<AlphaGroup>()->alpha = std::clamp(Sample(c.alpha, time), 0.0f, 1.0f);
    if (!c.sprite.empty()) detail::ApplyAnimSprite(t, Step(c.sprite, time));
}

void SkeletonAnimation::Awake() {
    if (!startAnimation.empty() && CurrentAnimation(0).empty()) SetAnimation(0, startAnimation, startLoop);
}

void SkeletonAnimation::Load(const Json& p) {
    if (auto it = p.find("animations"); it != p.end()) {
        if (!it->is_object()) {
            Log::Error("anim: \"animations\" must be an object of named animations");
        } else {
            // Tracks go first, since their entries point at clips that clips_ owns.
            tracks_.clear();
            clips_.clear();
            // The source JSON is kept for Save, so clips that fail to parse are written back as
            // well.
            animationsJson_ = *it;
            for (auto& [name, a] : it->items())
                if (auto c = ParseClip(name, a)) clips_[name] = std::move(c);
        }
    }
    if (auto it = p.find("animation"); it != p.end() && it->is_string())
        startAnimation = it->get<std::string>();
    if (auto it = p.find("loop"); it != p.end() && it->is_boolean()) startLoop = it->get<bool>();
    if (auto it = p.find("timeScale"); it != p.end() && it->is_number()) timeScale = it->get<float>();
}

void SkeletonAnimation::Save(Json& p) const {
    p["animations"] = animationsJson_;
    if (!startAnimation.empty()) p["animation"] = startAnimation;
    p["loop"] = startLoop;
    p["timeScale"] = timeScale;
}

}  // namespace eng
