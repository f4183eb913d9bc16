#include "engine/core/time.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace eng {
namespace {
struct TimeState {
    float delta = 1.0f / 60.0f;
    double time = 0;
    long long frames = 0;
    int targetFps = 60;
    bool headless = true;
    int width = 540, height = 960;
    int sleepTimeout = 0;
};
TimeState& T() {
    static TimeState t;
    return t;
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
    return SDL_GetTicks() / 1000.0f;
}
void Time::Advance(float dt) {
    T().delta = dt;
    T().time += dt;
    T().frames += 1;
}
void Time::Reset() {
    T().time = 0;
    T().frames = 0;
    T().delta = 1.0f / 60.0f;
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
    if (T().headless) return true;
#if SDL_VERSION_ATLEAST(2, 0, 14)
    return SDL_OpenURL(url.c_str()) == 0;
#else
    return false;
#endif
}

int Screen::width() {
    return T().width;
}
int Screen::height() {
    return T().height;
}
void Screen::SetSize(int w, int h) {
    T().width = w;
    T().height = h;
}
void Screen::SetSleepTimeout(int t) {
    T().sleepTimeout = t;
}
int Screen::sleepTimeout() {
    return T().sleepTimeout;
}

}  // namespace eng
