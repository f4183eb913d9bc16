// The mixer device, its channels and the clip loader.
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/sprite.h"

namespace eng::audio {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 32;
// Clips longer than this stream from their file (the music) rather than being decoded whole.
constexpr float kStreamSeconds = 10.0f;

struct AudioState {
    bool sdlAudio = false;   // we initialised SDL's audio subsystem
    bool open = false;       // Mix_OpenAudio succeeded
    bool suspended = false;  // the device is paused (the app is away)
    int frequency = kFrequency;
    int outChannels = 2;
    int bytesPerSample = 2;
    std::vector<detail::PlayToken> owner;  // token of the play each channel was last given
    detail::PlayToken streamOwner = 0;     // the same for the music stream
    void* streamMusic = nullptr;           // the Mix_Music the stream was last given
    detail::PlayToken nextToken = 1;
    std::unordered_map<std::string, ClipPtr> clips;
};

// Shutdown closes the device; the rest goes with the run.
AudioState& S() {
    return RunState<AudioState>();
}

bool ValidChannel(int ch) {
    return S().open && ch >= 0 && ch < int(S().owner.size());
}

int MixVolume(float volume) {
    return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// Nobody hears SDL's dummy driver: it only swallows the samples.
bool Unheard(const EngineOptions& options) {
    const char* driver = SDL_GetCurrentAudioDriver();
    return !options.audioUnheard && driver && std::strcmp(driver, "dummy") == 0;
}

// --- clip lengths without a device ---

std::uint32_t ReadLe32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// Length of an Ogg Vorbis or Opus stream: the last page's granule position over the sample rate.
float OggLength(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 28 || std::memcmp(d.data(), "OggS", 4) != 0) return 0;
    size_t packet = 27 + d[26];
    if (packet + 16 > d.size()) return 0;
    double rate = 0, skip = 0;
    if (d[packet] == 1 && std::memcmp(&d[packet + 1], "vorbis", 6) == 0) {
        rate = ReadLe32(&d[packet + 12]);
    } else if (std::memcmp(&d[packet], "OpusHead", 8) == 0) {
        rate = 48000;
        skip = d[packet + 10] | (d[packet + 11] << 8);
    }
    if (rate <= 0) return 0;
    for (size_t i = d.size() - 14; i-- > 0;) {
        if (std::memcmp(&d[i], "OggS", 4) != 0) continue;
        std::uint64_t granule = ReadLe32(&d[i + 6]) | (std::uint64_t(ReadLe32(&d[i + 10])) << 32);
        return float(std::max(0.0, (double(granule) - skip) / rate));
    }
    return 0;
}

float WavLength(const std::filesystem::path& file) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buf, &len)) return -1;
    SDL_FreeWAV(buf);
    double frame = double(spec.freq) * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
    return frame > 0 ? float(len / frame) : 0;
}

}  // namespace

bool Init(const EngineOptions& options) {
    Shutdown();
    if (!options.audio) {
        Log::Info("audio: off, running silent");
        return false;
    }
    // Headless nothing can be heard: no device, and no clip is decoded (sources keep their play
    // state by the clips' lengths all the same).
    if (options.headless && !options.audioUnheard) {
        Log::Info("audio: headless, running silent");
        return false;
    }
    if (options.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");  // the environment still wins
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Write(LogLevel::Warn,
                   std::string("audio: no audio device (") + SDL_GetError() + "), running silent");
        return false;
    }
    if (Unheard(options)) {
        Log::Info("audio: the dummy audio driver, running silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    S().sdlAudio = true;
    Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder; a missing OGG decoder shows up per clip
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Write(LogLevel::Warn,
                   std::string("audio: cannot open the device (") + Mix_GetError() + "), running silent");
        return false;
    }
    S().open = true;
    Uint16 format = 0;
    Mix_QuerySpec(&S().frequency, &format, &S().outChannels);
    S().bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    S().owner.assign(Mix_AllocateChannels(kChannels), 0);
    S().clips.clear();  // clips loaded while silent carry no sound data
    if (S().suspended) SDL_PauseAudio(1);
    return true;
}

void Shutdown() {
    auto& s = S();
    s.clips.clear();
    if (s.open) {
        Mix_HaltMusic();
        s.streamOwner = 0;
        s.streamMusic = nullptr;
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        s.open = false;
    }
    s.owner.clear();
    s.suspended = false;
    if (s.sdlAudio) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudio = false;
    }
}

void SetSuspended(bool suspended) {
    S().suspended = suspended;
    if (S().open) SDL_PauseAudio(suspended ? 1 : 0);
}
bool suspended() {
    return S().suspended;
}

bool deviceOpen() {
    return S().open;
}
int channelCount() {
    return int(S().owner.size());
}
void ClearClipCache() {
    S().clips.clear();
}

namespace detail {

namespace {
bool StreamOwned(PlayToken token) {
    return S().open && S().streamOwner == token && Mix_PlayingMusic();
}
}  // namespace

int Play(const AudioClip& clip, int loops, float volume, bool oneShot, PlayToken& token) {
    token = S().nextToken++;
    if (!S().open) return -1;
    if (clip.music) {
        if (oneShot && S().streamMusic == clip.music.get() && Mix_PlayingMusic()) return -1;
        if (Mix_PlayMusic(static_cast<Mix_Music*>(clip.music.get()), loops) != 0) return -1;
        S().streamOwner = token;
        S().streamMusic = clip.music.get();
        Mix_VolumeMusic(MixVolume(volume));
        return kStreamChannel;
    }
    if (!clip.chunk) return -1;
    int ch = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(clip.chunk.get()), loops);
    if (!ValidChannel(ch)) return -1;  // every channel busy: this sound is dropped
    S().owner[ch] = token;
    Mix_Volume(ch, MixVolume(volume));
    return ch;
}

bool Owns(int ch, PlayToken token) {
    if (ch == kStreamChannel) return StreamOwned(token);
    return ValidChannel(ch) && S().owner[ch] == token && Mix_Playing(ch);
}

void Halt(int ch, PlayToken token) {
    if (!Owns(ch, token)) return;
    if (ch == kStreamChannel) {
        Mix_HaltMusic();
        S().streamOwner = 0;
        return;
    }
    Mix_HaltChannel(ch);
    S().owner[ch] = 0;
}

void Pause(int ch, PlayToken token) {
    if (!Owns(ch, token)) return;
    if (ch == kStreamChannel)
        Mix_PauseMusic();
    else
        Mix_Pause(ch);
}

void Resume(int ch, PlayToken token) {
    if (!Owns(ch, token)) return;
    if (ch == kStreamChannel)
        Mix_ResumeMusic();
    else
        Mix_Resume(ch);
}

void SetVolume(int ch, PlayToken token, float volume) {
    if (!Owns(ch, token)) return;
    if (ch == kStreamChannel)
        Mix_VolumeMusic(MixVolume(volume));
    else
        Mix_Volume(ch, MixVolume(volume));
}

}  // namespace detail
}  // namespace eng::audio

namespace eng {

ClipPtr Resources::LoadClip(const std::string& path) {
    auto& s = audio::S();
    if (auto it = s.clips.find(path); it != s.clips.end()) return it->second;
    auto file = Resolve(path, {".ogg", ".wav"});
    if (!file) return nullptr;

    auto clip = std::make_shared<AudioClip>();
    clip->path = path;
    clip->name = file->stem().string();
    const bool ogg = file->extension() == ".ogg";
    if (s.open) {
        // A long clip streams from its file: only the decoder's state is held, not the samples.
        const float len = ogg ? audio::OggLength(*file) : 0;
        if (len > audio::kStreamSeconds) {
            Mix_Music* music = Mix_LoadMUS(file->string().c_str());
            if (!music) {
                Log::Error("audio: cannot load " + file->string() + ": " + Mix_GetError());
                return nullptr;
            }
            clip->lengthSeconds = len;
            clip->music = std::shared_ptr<void>(music, [](void* m) {
                if (audio::S().streamMusic == m) audio::S().streamMusic = nullptr;
                Mix_FreeMusic(static_cast<Mix_Music*>(m));
            });
            s.clips[path] = clip;
            return clip;
        }
        // Closed here rather than by the mixer, which keeps it open when it cannot tell the format.
        SDL_RWops* rw = SDL_RWFromFile(file->string().c_str(), "rb");
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!chunk) {
            Log::Error("audio: cannot load " + file->string() + ": " + Mix_GetError());
            return nullptr;
        }
        double frame = double(s.frequency) * s.outChannels * s.bytesPerSample;
        clip->lengthSeconds = frame > 0 ? float(chunk->alen / frame) : 0;
        clip->chunk =
            std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    } else {
        // Silent: no sound data, but the length keeps play state honest.
        float len = ogg ? audio::OggLength(*file) : audio::WavLength(*file);
        if (len < 0 || (ogg && len == 0)) {
            Log::Error("audio: cannot read " + file->string());
            return nullptr;
        }
        clip->lengthSeconds = len;
    }
    s.clips[path] = clip;
    return clip;
}

}  // namespace eng
