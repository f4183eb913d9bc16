#pragma once
// Frame time, the fixed step and application settings.
#include <string>

#include "engine/core/math.h"

namespace eng {

class Time {
  public:
    static float deltaTime();  ///< seconds of the current frame (1/60 headless)
    static double time();      ///< game seconds since start
    static long long frameCount();
    static constexpr float fixedDeltaTime = 0.02f;
    static float realtimeSinceStartup();
    // engine internals
    static void Advance(float dt);
};

class Application {
  public:
    static void SetTargetFrameRate(int fps);
    static int targetFrameRate();
    static bool isHeadless();
    static std::string persistentDataPath();  ///< the data folder (Prefs::DataDir)
    /// Opens an address in the system's browser or store. Headless it is only logged.
    static bool OpenURL(const std::string& url);
    static void SetHeadless(bool h);
};

/// The view the game draws into, inside the window. Every size the game sees (cameras, canvases,
/// pointer positions) is the view's; the window is larger only when the window is wider than the
/// widest view allowed (Screen::SetMaxAspect) or taller than the tallest (SetMinAspect), and then
/// the view is centred with the backdrop beside it (at its sides, or above and below).
class Screen {
  public:
    static int width();   ///< pixels of the view
    static int height();  ///< pixels of the view
    /// Sets the window's (drawable) size in pixels; the view follows by the layout rule.
    static void SetSize(int w, int h);
    static int windowWidth();
    static int windowHeight();
    /// The view inside the window, in window pixels (origin top left, y down).
    static Rect viewRect();
    /// The widest view allowed, as width / height (9 / 16.0f for a portrait game); 0: no limit,
    /// the view is the whole window.
    static void SetMaxAspect(float aspect);
    static float maxAspect();
    /// The tallest view allowed, as width / height (9 / 21.0f: taller windows show the view of
    /// the full width, centred between bands above and below); 0: no limit.
    static void SetMinAspect(float aspect);
    static float minAspect();
    /// Window pixels (origin top left, y down) to view pixels (origin bottom left, y up). Points
    /// outside the view map outside [0, width] x [0, height].
    static Vec2 WindowToView(Vec2 windowPixel);
    /// A rectangle of view pixels (y up) in window pixels (origin top left, y down).
    static Rect ViewToWindow(Rect viewPixels);
    /// The layout rule as a pure function: the view of a w x h window when no view may be wider
    /// than `maxAspect` nor taller than `minAspect` (0: no limit). Anything wider shows a centred
    /// view of the full height, anything taller a centred view of the full width.
    static Rect ViewRectFor(int w, int h, float maxAspect, float minAspect = 0);
    static void SetSleepTimeout(int t);
    static int sleepTimeout();
};

}  // namespace eng
