#pragma once
// Registers the renderer's component types with ComponentRegistry, so templates can name them:
// Camera, LineRenderer, ParticleEffect; and its sprite cache with Resources::ClearCache. The
// engine's module table (engine/setup) calls it.
namespace eng {
void RegisterRenderComponents();
}
