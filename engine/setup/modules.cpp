/*
 * Builds the engine's module table, where each entry pairs a name with optional hooks for type
 * registration, start, stop and window events, and passes it to Engine::SetModules. Nothing starts
 * here: the lambdas and function pointers are only stored, and the table's order is the start
 * order.
 */
#include "engine/setup/modules.h"

#include <SDL.h>

#include "engine/anim/register.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/core/engine.h"
#include "engine/physics/register.h"
#include "engine/platform/lifecycle.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/web.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/ui/register.h"

namespace eng {

void InstallEngineModules() {
    EngineModule host{.name = "platform"};
    // The hook always returns true, so this module never reports a failed start.
    host.start = [](const EngineOptions&) {
        platform::StartPlatform();
        return true;
    };
    host.windowEvent = platform::OnWindowEvent;
    host.hostPacesFrames = platform::HostPacesFrames;

    EngineModule renderer{.name = "renderer", .registerTypes = RegisterRenderComponents};
    renderer.start = render::Init;
    renderer.stop = render::Shutdown;
    // SDL sends SIZE_CHANGED for every size change, including those made by the program itself,
    // while RESIZED covers only outside ones.
    renderer.windowEvent = [](uint8_t event) {
        if (event == SDL_WINDOWEVENT_SIZE_CHANGED) render::OnWindowResized();
    };
    renderer.window = render::Window;

    EngineModule sound{.name = "audio", .registerTypes = RegisterAudioComponents};
    // Leaving audio switched off in the options also counts as a successful start.
    sound.start = [](const EngineOptions& o) {
        if (o.audio) audio::Init(o);  // a device that does not open leaves the game silent
        return true;
    };
    sound.stop = audio::Shutdown;

    Engine::SetModules({
        host,
        renderer,
        {.name = "UI toolkit", .registerTypes = RegisterUiComponents},
        {.name = "animation", .registerTypes = RegisterAnimComponents},
        sound,
        {.name = "physics", .registerTypes = RegisterPhysicsComponents},
    });
}

}  // namespace eng
