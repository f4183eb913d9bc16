#pragma once
// Who drives the frames. Natively the game loops on its own thread; in the browser the page's
// frame callback (requestAnimationFrame) calls one frame at a time and nothing may block.
//
//   return eng::platform::RunMainLoop([&] { return Engine::RunFrame(); }, [] { return 0; });
#include <functional>

namespace eng::platform {

/// True where the host calls each frame at the display's pace (the browser): the engine then
/// never sleeps to reach its target frame rate.
bool HostPacesFrames();

/// Calls `frame` once per frame until it returns false, then `finished`, whose value is returned.
/// Natively this is a plain loop. In the browser it hands the loop to the page and does not
/// return to its caller (the caller's stack is left behind, so keep what the frames use on the
/// heap); when `frame` returns false the page stops calling and `finished` runs.
int RunMainLoop(std::function<bool()> frame, std::function<int()> finished);

}  // namespace eng::platform
