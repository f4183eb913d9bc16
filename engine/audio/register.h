#pragma once

namespace eng {
/// Registers "AudioSource" with the ComponentRegistry, and the clip cache with
/// Resources::ClearCache (called through the engine's module table).
void RegisterAudioComponents();
}  // namespace eng
