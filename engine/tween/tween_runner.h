#pragma once
// Start-up hook of the tween runner. Not for game code.
namespace eng::detail {
/// Adds the runner to the engine's systems (once per engine start). The first tween started
/// does this too; calling it at start-up keeps the system list unchanged during frames.
void RegisterTweenRunner();
}  // namespace eng::detail
