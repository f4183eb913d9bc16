#pragma once
// AudioSource: plays clips on the mixer's channels.
//
//   auto* src = node->AddComponent<eng::AudioSource>();
//   src->clip = eng::Resources::LoadClip("Music/click");
//   src->Play();                         // the main clip, on its own channel
//   src->PlayOneShot(popClip, 0.8f);     // overlapping; Stop() leaves it to play out
//   src->SetMute(true);                  // silences the main clip and its one-shots at once
//
// The play state is kept by game time, so it is the same with or without a device: isPlaying()
// is true from Play() until the clip's length has elapsed (for ever when looping), not counting
// time spent paused. Template keys: "clip" (resource path), "loop", "volume", "mute",
// "playOnAwake".
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"

namespace eng {

class AudioSource : public Component {
  public:
    /// The main clip, used by Play(). Changing it does not affect what is already playing.
    ClipPtr clip;
    /// Play() loops the main clip until Stop(). Read when Play() is called.
    bool loop = false;
    /// Play() when the component is enabled (at start-up and after each re-activation).
    bool playOnAwake = false;

    /// Volume in [0, 1]; applies at once to the playing main clip and this source's one-shots.
    float volume() const { return volume_; }
    void SetVolume(float v);
    /// Muted sources keep playing (and their state keeps advancing) at volume 0.
    bool mute() const { return mute_; }
    void SetMute(bool m);

    /// Plays the main clip from its start, replacing what the main channel played. No clip: no-op.
    void Play();
    /// Plays `oneShot` once on a free channel at volume() * volumeScale, overlapping anything
    /// else. Stop() does not cut it; disabling or destroying the source does.
    void PlayOneShot(const ClipPtr& oneShot, float volumeScale = 1.0f);
    /// Stops the main clip (one-shots play out).
    void Stop();
    /// Holds the main clip where it is; UnPause() resumes from there. No-op unless playing.
    void Pause();
    void UnPause();

    /// The main clip is playing (false while paused and once a non-looping clip has ended).
    bool isPlaying() const;
    bool isPaused() const { return state_ == State::Paused; }
    /// Seconds into the main clip (wrapped when looping).
    float time() const;

    void Load(const Json& p) override;
    void Save(Json& p) const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~AudioSource() override;

  private:
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        int channel = -1;
        audio::detail::PlayToken token = 0;
        float volumeScale = 1;
    };
    double Elapsed() const;
    float Effective(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
    void ApplyVolumes();
    void PruneOneShots();
    void StopAll();

    float volume_ = 1;
    bool mute_ = false;
    State state_ = State::Stopped;
    ClipPtr playing_;  // the clip the main channel was given
    bool playingLoop_ = false;
    double startedAt_ = 0;  // game time of Play(), moved on by time spent paused
    double pausedAt_ = 0;
    Voice main_;
    std::vector<Voice> oneShots_;
    std::string missingClip_;  // a "clip" path that did not load, kept for Save
};

}  // namespace eng
