/*
 * Puts the audio source, skeleton animation and alpha group types into the component registry, so
 * templates can create them by those names.
 */
#include "engine/audio/register.h"

#include "engine/anim/alpha_group.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace eng {

void RegisterMediaComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<SkeletonAnimation>("SkeletonAnimation");
    ComponentRegistry::Register<AlphaGroup>("AlphaGroup");
}

}  // namespace eng
