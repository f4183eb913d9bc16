#pragma once
// SkeletonAnimation: named keyframe animations declared in a template, played on numbered tracks.
// A stand-in for a skeletal animation runtime with the same calls.
//
//   { "type": "SkeletonAnimation", "animation": "idle", "loop": true,
//     "animations": {
//       "nice": { "duration": 1.2, "target": "Word", "showChildren": ["Word"],
//                 "tracks": { "scale":    [[0, 0, 0], [0.2, 1.2, 1.2], [0.35, 1, 1]],
//                             "rotation": [[0, -10], [0.35, 0]],
//                             "position": [[0, 0, 0], [1.2, 0, 80]],
//                             "alpha":    [[0.9, 1], [1.2, 0]],
//                             "sprite":   [[0, "Atlas/fx/word_nice"]] } } } }
//
//   anim->SetAnimation(0, "nice", false);
//   anim->AddAnimation(0, "idle", true, 0);   // after "nice" ends
//
// Keys hold the target's local values (scale x y, rotation degrees, position x y; z is kept):
// to move a picture the game has placed, animate a child of it ("target"). Keys are linear
// between their times and hold their end values outside them; "sprite" steps. "alpha" sets an
// AlphaGroup on the target, which fades the whole subtree. "showChildren" activates the listed
// direct children of this node when the animation starts and deactivates the others, so one
// template can hold several pictures (x2, x4, ...). "duration" defaults to the last key's time.
// When an entry hands over to the next, its pose at the hand-over time is applied first.
//
// Tracks are applied in increasing order; a higher track overrides the properties it has keys
// for. A finished non-looping animation stays current, holding its last frame, until replaced.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class SkeletonAnimation : public Component {
  public:
    /// Plays `name` on `track` from its start, replacing what plays there and clearing the
    /// track's queue. The first frame is applied at once. Unknown names are logged and ignored.
    void SetAnimation(int track, const std::string& name, bool loop);
    /// Queues `name` on `track`. With delay > 0 it starts `delay` seconds after the entry before
    /// it started; otherwise when that entry ends (a looping one: at the end of a cycle). On an
    /// empty track it counts from now.
    void AddAnimation(int track, const std::string& name, bool loop, float delay);
    /// Empties every track (the pose stays as it is).
    void ClearTracks();
    void ClearTrack(int track);

    bool HasAnimation(const std::string& name) const;
    /// Name of what plays on `track` ("" when nothing does).
    std::string CurrentAnimation(int track) const;
    /// The current entry on `track` is non-looping and has reached its end (or there is none).
    bool IsComplete(int track) const;
    /// Seconds since the current entry on `track` started (0 when there is none).
    float TrackTime(int track) const;
    /// Duration of a declared animation (0 when unknown).
    float Duration(const std::string& name) const;
    std::vector<std::string> AnimationNames() const;

    /// Speed of every track (1 = real time).
    float timeScale = 1;
    /// Called each time an entry reaches its end (every cycle of a looping one), after that
    /// frame's pose is applied. May set or queue animations.
    std::function<void(int track, const std::string& name)> onComplete;

    /// Played on track 0 at start-up ("animation" / "loop" keys) unless the game set one first.
    std::string startAnimation;
    bool startLoop = false;

    void Load(const Json& p) override;
    void Save(Json& p) const override;
    void Awake() override;
    void Update() override;

    SkeletonAnimation();
    ~SkeletonAnimation() override;

    struct Clip;  // a parsed animation

  private:
    struct Entry {
        const Clip* clip = nullptr;
        bool loop = false;
        float delay = 0;
    };
    struct Track {
        bool hasCurrent = false;
        Entry current;
        double time = 0;           // since the current entry started (or since queueing on an empty track)
        double queuedAt = 0;       // track time at which the queue's first entry became first
        long long cyclesDone = 0;  // completions of the current entry reported so far
        std::deque<Entry> queue;
    };
    const Clip* FindClip(const std::string& name) const;
    void Begin(Track& tr, const Entry& e, double time);
    void Advance(int index, Track& tr, double dt, std::vector<std::pair<int, std::string>>& done);
    void ApplyPose();
    void Apply(const Entry& e, double time, bool atEnd);
    Node* TargetOf(const Clip& c) const;

    Json animationsJson_ = Json::object();
    std::map<std::string, std::unique_ptr<Clip>> clips_;
    std::map<int, Track> tracks_;
};

}  // namespace eng
