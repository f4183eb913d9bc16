// The mixer device, its channels and the clip loader.
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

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

struct AudioState {
    bool sdlAudio = false;  // we initialised SDL's audio subsystem
    bool open = false;      // Mix_OpenAudio succeeded
    int frequency = kFrequency;
    int outChannels = 2;
    int bytesPerSample = 2;
    std::vector<detail::PlayToken> owner;  // token of the play each channel was last given
    detail::PlayToken nextToken = 1;
    std::unordered_map<std::string, ClipPtr> clips;
};

// Never destroyed: sources still alive during static destruction may ask about their channels.
AudioState& S() {
    static AudioState* s = new AudioState;
    return *s;
}

bool ValidChannel(int ch) {
    return S().open && ch >= 0 && ch < int(S().owner.size());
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
    if (options.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");  // the environment still wins
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Write(LogLevel::Warn,
                   std::string("audio: no audio device (") + SDL_GetError() + "), running silent");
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
    return true;
}

void Shutdown() {
    auto& s = S();
    s.clips.clear();
    if (s.open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        s.open = false;
    }
    s.owner.clear();
    if (s.sdlAudio) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudio = false;
    }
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

int Play(void* chunk, int loops, float volume, PlayToken& token) {
    token = S().nextToken++;
    if (!S().open || !chunk) return -1;
    int ch = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(chunk), loops);
    if (!ValidChannel(ch)) return -1;  // every channel busy: this sound is dropped
    S().owner[ch] = token;
    Mix_Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    return ch;
}

bool Owns(int ch, PlayToken token) {
    return ValidChannel(ch) && S().owner[ch] == token && Mix_Playing(ch);
}

void Halt(int ch, PlayToken token) {
    if (!Owns(ch, token)) return;
    Mix_HaltChannel(ch);
    S().owner[ch] = 0;
}

void Pause(int ch, PlayToken token) {
    if (Owns(ch, token)) Mix_Pause(ch);
}

void Resume(int ch, PlayToken token) {
    if (Owns(ch, token)) Mix_Resume(ch);
}

void SetVolume(int ch, PlayToken token, float volume) {
    if (Owns(ch, token)) Mix_Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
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
    if (s.open) {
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
        bool ogg = file->extension() == ".ogg";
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
