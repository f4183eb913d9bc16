#pragma once
// Entry points of the audio module, called by the engine loop, and the few global switches the
// game's audio service needs.
#include "engine/core/engine.h"

namespace eng::audio {

/// Opens the audio device (SDL's dummy driver headless) and allocates the mixing channels.
/// False leaves audio silent but working: sources still track their play state by game time.
bool Init(const EngineOptions& options);
/// Stops every channel, frees the cached clips and closes the device. Safe to call twice.
void Shutdown();
/// True while a mixer device is open; false in silent mode.
bool deviceOpen();
/// Number of mixing channels (0 in silent mode).
int channelCount();
/// Suspends every sound (the whole device: channels and music hold where they are) or lets them
/// go on. Kept while silent too, so that a device opened later starts suspended.
void SetSuspended(bool suspended);
bool suspended();
/// Forgets the cached clips (Resources::ClearCache calls this). Clips still held stay valid.
void ClearClipCache();

}  // namespace eng::audio
