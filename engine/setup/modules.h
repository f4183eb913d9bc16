#pragma once
// The engine as the game uses it: every module above core, in the order they start (the platform,
// the renderer, the UI toolkit, animation, audio, physics), handed to the loop once.
//
//   eng::InstallEngineModules();        // before the first Engine::Init or InitForTests
//   eng::Engine::Init(options);
namespace eng {
/// Engine::SetModules with the engine's own table. Safe to call more than once.
void InstallEngineModules();
}  // namespace eng
