#pragma once
// Entry points of the renderer module, called by the engine loop.
//
// In a window the renderer is SDL's accelerated one (falling back to software); headless it is
// SDL's software renderer over an RGBA surface of the requested size, so the same frames are drawn
// and any of them can be saved as PNG (Engine::CaptureScreenshot, options.screenshotEvery).
//
// The window is created with high-DPI allowed and drawn at its pixel size. What the cameras and
// canvases draw goes into the view (Screen::viewRect); a window wider than the view gets the
// backdrop picture, cover-scaled and dimmed, in the bands beside it.
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Window;

namespace eng::render {
/// Creates the window (or the headless software surface) and registers the render system.
/// Calling it again first shuts the previous renderer down.
bool Init(const EngineOptions& options);
void Shutdown();
bool initialized();

/// Draws a frame now (without presenting it). The render system does this every frame.
void RenderFrame();
/// Saves the last drawn frame as PNG.
bool CaptureFrame(const std::filesystem::path& file);
/// Re-reads the output size into Screen (called every frame; call it on a window resize event to
/// have the new size at once).
void OnWindowResized();
/// Headless only: changes the size of the off-screen surface.
bool SetHeadlessSize(int width, int height);

/// The picture drawn beside the view when the window is wider than the view (resource path;
/// empty: black). Starts as EngineOptions::backdrop; a scene may change it while it shows.
void SetBackdrop(const std::string& spritePath);
std::string backdrop();

SDL_Window* Window();
/// Number of frames drawn by the render system since Init.
long long framesRendered();

/// What the last frame drawn by the render system cost: drawing and presenting it, in seconds of
/// wall clock and of this thread's CPU (a GPU driver's own threads show in the wall time only).
struct DrawTime {
    long long frame = -1;  ///< Time::frameCount() of that frame; -1 before the first
    double wall = 0, cpu = 0;
    double processCpu = 0;  ///< of every thread: a GL driver rasterises on threads of its own
};
DrawTime lastDrawTime();
}  // namespace eng::render
