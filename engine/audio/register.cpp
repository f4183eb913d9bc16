/*
 * Hooks audio into the engine's component registry and shared cache clearing.
 */
#include "engine/audio/register.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"

namespace eng {

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
    // After a clear, LoadClip reads files again; sources keep the clips they hold.
    Resources::AddCacheClearer(audio::ClearClipCache);
}

}  // namespace eng
