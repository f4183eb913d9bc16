/*
 * Ties component type names to their classes and hands Resources the sprite cache's clearing
 * function, passed uncalled so that Resources decides when it runs.
 */
#include "engine/render/register.h"

#include "engine/core/resources.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprites.h"

namespace eng {

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
    ComponentRegistry::Register<ParticleEffect>("ParticleEffect");
    Resources::AddCacheClearer(ClearSpriteCache);
}

}  // namespace eng
