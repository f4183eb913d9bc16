#pragma once
// The audio module's view of SDL_mixer's channels. Not for game code.
//
// Channels are shared by every source. Each play gets a fresh token, and a channel remembers the
// token of the play it was last given; a source only touches a channel while the channel still
// carries its token and is still sounding, so a source whose sound has ended never stops the
// sound that later took the same channel.
#include <cstdint>

namespace eng {
struct AudioClip;
}

namespace eng::audio::detail {

using PlayToken = std::uint64_t;

/// The channel number of the music stream: long clips (AudioClip::music) stream from their file
/// on SDL_mixer's one music stream instead of being decoded whole. A streamed clip played while
/// another holds the stream takes it over.
constexpr int kStreamChannel = 1 << 16;

/// Plays `clip` on a free channel (a long clip on the stream), `loops` = -1 for ever. Volume in
/// [0, 1]. A one-shot of a clip that the stream is playing already is not started again (it would
/// only double what sounds). Returns the channel (or -1: silent mode, no free channel, or a mixer
/// error) and sets token.
int Play(const AudioClip& clip, int loops, float volume, bool oneShot, PlayToken& token);
/// True while `channel` still carries this play and has not finished (paused counts).
bool Owns(int channel, PlayToken token);
void Halt(int channel, PlayToken token);
void Pause(int channel, PlayToken token);
void Resume(int channel, PlayToken token);
void SetVolume(int channel, PlayToken token, float volume);

}  // namespace eng::audio::detail
