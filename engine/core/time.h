#pragma once
// Frame time, the fixed step and application settings.
#include <string>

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
    static void Reset();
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

class Screen {
  public:
    static int width();   ///< pixels
    static int height();  ///< pixels
    static void SetSize(int w, int h);
    static void SetSleepTimeout(int t);
    static int sleepTimeout();
};

}  // namespace eng
