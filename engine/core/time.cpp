/*
 * Keeps the frame clock, the application settings and the view rectangle in one TimeState. Advance
 * moves the clock on by one frame. Changes to the window size or to an aspect limit go through
 * SetSize, which derives the view again by ViewRectFor, so the stored view matches the stored
 * limits. The two conversion methods read that view to pass between window pixels (y down) and
 * view pixels (y up).
 */
#include "engine/core/time.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace eng {
namespace {
struct TimeState {
    float delta = 1.0f / 60.0f;
    // A double, since adding small frame times to a large float total would lose precision.
    double time = 0;
    long long frames = 0;
    int targetFps = 60;
    bool headless = true;
    int windowW = 540, windowH = 960;
    Rect view{{0, 0}, {540, 960}};
    float maxAspect = 0;
    float minAspect = 0;
    int sleepTimeout = 0;
};
TimeState& T() {
    return RunState<TimeState>();
}
}  // namespace

float Time::deltaTime() {
    return T().delta;
}
double Time::time() {
    return T().time;
}
long long Time::frameCount() {
    return T().frames;
}
float Time::realtimeSinceStartup() {
    // Milliseconds from SDL's own clock, independent of Advance and thus of game time.
    return SDL_GetTicks() / 1000.0f;
}
void Time::Advance(float dt) {
    T().delta = dt;
    T().time += dt;
    T().frames += 1;
}

void Application::SetTargetFrameRate(int fps) {
    T().targetFps = fps;
}
int Application::targetFrameRate() {
    return T().targetFps;
}
bool Application::isHeadless() {
    return T().headless;
}
void Application::SetHeadless(bool h) {
    T().headless = h;
}
std::string Application::persistentDataPath() {
    return Prefs::DataDir().string();
}
bool Application::OpenURL(const std::string& url) {
    Log::Info("engine: open url " + url);
    // Headless counts as success, though nothing is opened.
    if (T().headless) return true;
#if SDL_VERSION_ATLEAST(2, 0, 14)
    return SDL_OpenURL(url.c_str()) == 0;
#else
    return false;
#endif
}

int Screen::width() {
    return static_cast<int>(T().view.size.x);
}
int Screen::height() {
    return static_cast<int>(T().view.size.y);
}
void Screen::SetSize(int w, int h) {
    T().windowW = w;
    T().windowH = h;
    T().view = ViewRectFor(w, h, T().maxAspect, T().minAspect);
}
int Screen::windowWidth() {
    return T().windowW;
}
int Screen::windowHeight() {
    return T().windowH;
}
Rect Screen::viewRect() {
    return T().view;
}
void Screen::SetMaxAspect(float aspect) {
    // Zero, negative and NaN inputs all become 0, meaning no limit.
    T().maxAspect = aspect > 0 ? aspect : 0;
    // Same window size again, just to recompute the view under the new limit.
    SetSize(T().windowW, T().windowH);
}
float Screen::maxAspect() {
    return T().maxAspect;
}
void Screen::SetMinAspect(float aspect) {
    T().minAspect = aspect > 0 ? aspect : 0;
    SetSize(T().windowW, T().windowH);
}
float Screen::minAspect() {
    return T().minAspect;
}
Vec2 Screen::WindowToView(Vec2 p) {
    const Rect& v = T().view;
    // With a 540 x 960 view starting at (100, 0), window point (150, 60) becomes (50, 900).
    return {p.x - v.min.x, v.size.y - (p.y - v.min.y)};
}
Rect Screen::ViewToWindow(Rect r) {
    const Rect& v = T().view;
    // The top edge in view pixels gives the window y. In the same view, a 100 x 50 rectangle at
    // (10, 20) has its top at 70 and lands at (110, 890).
    return {{v.min.x + r.min.x, v.min.y + v.size.y - r.max().y}, r.size};
}
Rect Screen::ViewRectFor(int w, int h, float maxAspect, float minAspect) {
    // The half pixel keeps rounding from producing bands. A 1000 x 960 window with limit 0.5625
    // gets a 540 wide view at x 230.
    if (w > 0 && h > 0 && maxAspect > 0 && w > h * maxAspect + 0.5f) {  // too wide: bands beside
        const int vw = std::max(1, static_cast<int>(std::lround(h * maxAspect)));
        return {{static_cast<float>((w - vw) / 2), 0}, {static_cast<float>(vw), static_cast<float>(h)}};
    }
    // A 540 x 1400 window with limit 9 / 21 gets a view 1260 high at y 70.
    if (w > 0 && h > 0 && minAspect > 0 && w < h * minAspect - 0.5f) {  // too tall: bands above, below
        const int vh = std::max(1, static_cast<int>(std::lround(w / minAspect)));
        return {{0, static_cast<float>((h - vh) / 2)}, {static_cast<float>(w), static_cast<float>(vh)}};
    }
    // Negative sizes are raised to 0, giving an empty view.
    return {{0, 0}, {static_cast<float>(std::max(w, 0)), static_cast<float>(std::max(h, 0))}};
}
void Screen::SetSleepTimeout(int t) {
    T().sleepTimeout = t;
}
int Screen::sleepTimeout() {
    return T().sleepTimeout;
}

}  // namespace eng
