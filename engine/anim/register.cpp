/*
 * Binds the animation component classes to their template names.
 */
#include "engine/anim/register.h"

#include "engine/anim/alpha_group.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/component.h"

namespace eng {

void RegisterAnimComponents() {
    // Templates name this string as "type", so changing it breaks them.
    ComponentRegistry::Register<SkeletonAnimation>("SkeletonAnimation");
    ComponentRegistry::Register<AlphaGroup>("AlphaGroup");
}

}  // namespace eng
