#pragma once
// The audio module's view of SDL_mixer's channels. Not for game code.
//
// Channels are shared by every source. Each play gets a fresh token, and a channel remembers the
// token of the play it was last given; a source only touches a channel while the channel still
// carries its token and is still sounding, so a source whose sound has ended never stops the
// sound that later took the same channel.
#include <cstdint>

namespace eng::audio::detail {

using PlayToken = std::uint64_t;

/// Plays `chunk` (a Mix_Chunk) on a free channel, `loops` = -1 for ever. Volume in [0, 1].
/// Returns the channel (or -1: silent mode, no free channel, or a mixer error) and sets token.
int Play(void* chunk, int loops, float volume, PlayToken& token);
/// True while `channel` still carries this play and has not finished (paused counts).
bool Owns(int channel, PlayToken token);
void Halt(int channel, PlayToken token);
void Pause(int channel, PlayToken token);
void Resume(int channel, PlayToken token);
void SetVolume(int channel, PlayToken token, float volume);

}  // namespace eng::audio::detail
