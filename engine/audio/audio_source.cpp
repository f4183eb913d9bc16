/*
 * Plays one main clip and overlapping one-shots through the mixer, while the main clip's state is
 * worked out from game time alone. A voice is a channel plus the token mix::Play issued for it;
 * later mixer calls pass both, so a channel since given to another sound is left untouched. Volume
 * and mute changes reach live voices through ApplyVolumes.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/sprite.h"
#include "engine/core/time.h"

namespace eng {

namespace mix = audio::detail;

AudioSource::~AudioSource() {
    StopAll();
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    ApplyVolumes();
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    ApplyVolumes();
}

void AudioSource::ApplyVolumes() {
    PruneOneShots();
    mix::SetVolume(main_.channel, main_.token, Effective(1));
    for (auto& v : oneShots_) mix::SetVolume(v.channel, v.token, Effective(v.volumeScale));
}

void AudioSource::PruneOneShots() {
    // A finished one-shot no longer owns its channel; without this the list would grow with each
    // play.
    std::erase_if(oneShots_, [](const Voice& v) { return !mix::Owns(v.channel, v.token); });
}

void AudioSource::Play() {
    // Comes before the clip check, so Play() without a clip still silences the previous one.
    mix::Halt(main_.channel, main_.token);
    main_ = {};
    if (!clip) {
        state_ = State::Stopped;
        playing_ = nullptr;
        return;
    }
    // Copies of clip and loop, so later changes to either do not alter the state of what is
    // playing.
    playing_ = clip;
    playingLoop_ = loop;
    main_.channel = mix::Play(*clip, loop ? -1 : 0, Effective(1), false, main_.token);
    // Set even if the mixer returned channel -1, so the state runs on without a device.
    state_ = State::Playing;
    startedAt_ = Time::time();
}

void AudioSource::PlayOneShot(const ClipPtr& oneShot, float volumeScale) {
    if (!oneShot) return;
    PruneOneShots();
    Voice v;
    v.volumeScale = std::max(0.0f, volumeScale);
    v.channel = mix::Play(*oneShot, 0, Effective(v.volumeScale), true, v.token);
    if (v.channel >= 0) oneShots_.push_back(v);
}

void AudioSource::Stop() {
    mix::Halt(main_.channel, main_.token);
    main_ = {};
    state_ = State::Stopped;
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    mix::Pause(main_.channel, main_.token);
    state_ = State::Paused;
    pausedAt_ = Time::time();
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    mix::Resume(main_.channel, main_.token);
    // Started at 10, paused at 12 and resumed at 15, the start moves to 13 and Elapsed() is still
    // 2.
    startedAt_ += Time::time() - pausedAt_;
    state_ = State::Playing;
}

double AudioSource::Elapsed() const {
    switch (state_) {
        case State::Playing:
            return Time::time() - startedAt_;
        case State::Paused:
            return pausedAt_ - startedAt_;
        case State::Stopped:
            break;
    }
    return 0;
}

// state_ stays Playing when a clip runs out; its end shows only in this comparison with its
// length.
bool AudioSource::isPlaying() const {
    if (state_ != State::Playing || !playing_) return false;
    return playingLoop_ || Elapsed() < playing_->lengthSeconds;
}

float AudioSource::time() const {
    if (state_ == State::Stopped || !playing_) return 0;
    double len = playing_->lengthSeconds, t = Elapsed();
    // Guards fmod against a zero length. At 7 s, a 3 s clip reports 1 when looping and 3
    // otherwise.
    if (len <= 0) return 0;
    return float(playingLoop_ ? std::fmod(t, len) : std::min(t, len));
}

// Can run repeatedly, from OnDisable, OnDestroy and the destructor, because it leaves no voice
// behind to halt.
void AudioSource::StopAll() {
    mix::Halt(main_.channel, main_.token);
    for (auto& v : oneShots_) mix::Halt(v.channel, v.token);
    oneShots_.clear();
    main_ = {};
    state_ = State::Stopped;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    StopAll();
}
void AudioSource::OnDestroy() {
    StopAll();
}

void AudioSource::Load(const Json& p) {
    if (auto it = p.find("clip"); it != p.end() && it->is_string()) {
        std::string path = it->get<std::string>();
        clip = path.empty() ? nullptr : Resources::LoadClip(path);
        missingClip_ = clip ? "" : path;
    }
    if (auto it = p.find("loop"); it != p.end() && it->is_boolean()) loop = it->get<bool>();
    if (auto it = p.find("volume"); it != p.end() && it->is_number()) SetVolume(it->get<float>());
    if (auto it = p.find("mute"); it != p.end() && it->is_boolean()) SetMute(it->get<bool>());
    if (auto it = p.find("playOnAwake"); it != p.end() && it->is_boolean()) playOnAwake = it->get<bool>();
}

void AudioSource::Save(Json& p) const {
    std::string path = clip ? clip->path : missingClip_;
    if (!path.empty()) p["clip"] = path;
    p["loop"] = loop;
    p["volume"] = volume_;
    p["mute"] = mute_;
    p["playOnAwake"] = playOnAwake;
}

}  // namespace eng
