#pragma once
// The engine: owns the loop. Frame order:
//   input, Start (pending), Update, routines, LateUpdate, fixed physics steps (0.02 s accumulator:
//   FixedUpdate then each system's OnFixedStep, which delivers contacts after the step),
//   end-of-frame routines, render, deferred destroys, pending scene load.
// In a window the clock is real (paced to the target frame rate); headless (or with fixedStep)
// every frame is 1/60 s.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace eng {

struct EngineOptions {
    bool headless = false;
    /// Every frame is 1/60 s of game time, as headless, also in a window or a browser (a run
    /// with a seed then repeats exactly, whatever the display's pace).
    bool fixedStep = false;
    int width = 540, height = 960;  ///< window (or headless surface) size in pixels
    uint32_t seed = 0;              ///< 0: seeded from the clock
    bool fixedSeed = false;
    std::filesystem::path dataDir;       ///< empty: Prefs default
    std::filesystem::path resourcesDir;  ///< empty: next to the executable / build setting
    std::vector<std::string> scenes{"Main", "Game"};
    std::string firstScene = "Main";
    bool audio = true;
    /// Open the mixer even where nobody can hear it (headless, SDL's dummy audio driver), which
    /// otherwise runs silent and decodes no sound: tests and fuzzing of the mixer path.
    bool audioUnheard = false;
    std::string screenshotDir;  ///< headless or windowed: save PNGs here
    int screenshotEvery = 0;    ///< every N frames (0: never)
    /// Headless frames are drawn only when saved; set this to draw every frame (benchmarks).
    bool renderEveryFrame = false;
    std::string title = "Fizzlebrook";
    /// The widest view the game draws, as width / height (0: the whole window). A wider window
    /// shows a centred view of its full height with the backdrop at the sides (Screen).
    float maxViewAspect = 0;
    /// The tallest view the game draws, as width / height (0: no limit). A taller window shows a
    /// centred view of its full width with the backdrop above and below.
    float minViewAspect = 0;
    /// Resource path of the picture drawn beside the view in a window wider than it (none: black).
    std::string backdrop;
};

/// A module the loop calls at fixed points (physics, renderer, audio).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void OnFrameBegin() {}
    virtual void OnFixedStep(float /*dt*/) {}
    virtual void OnRender() {}
    virtual void OnFrameEnd() {}
    /// Before the roots of a scene are destroyed by a load.
    virtual void OnSceneUnload() {}
    virtual void OnShutdown() {}
};

/// A module of the engine above core: the platform, the renderer, the UI toolkit, audio,
/// physics. Core knows them only through this table, which whoever builds the engine hands to
/// Engine::SetModules (engine/setup: eng::InstallEngineModules). Any field may be empty.
struct EngineModule {
    const char* name = "";
    /// At every Init (the registry and the caches are per run): the component types templates may name, and
    /// the module's hooks into core (the caches Resources::ClearCache drops).
    void (*registerTypes)() = nullptr;
    /// At Init (not InitForTests), in table order, after SDL and core; false fails Init.
    bool (*start)(const EngineOptions& options) = nullptr;
    /// At Shutdown, in reverse order, once the scene and the systems are gone.
    void (*stop)() = nullptr;
    /// Every SDL window event (SDL_WINDOWEVENT_*), before the components hear of a focus change.
    void (*windowEvent)(uint8_t event) = nullptr;
    /// The window the events come from (mouse positions are in its points); null for none.
    SDL_Window* (*window)() = nullptr;
    /// True where the host calls each frame at the display's pace: the loop then never sleeps.
    bool (*hostPacesFrames)() = nullptr;
};

class Engine {
  public:
    /// The modules, bottom first, for the rest of the process; set before the first Init.
    static void SetModules(std::vector<EngineModule> modules);
    /// SDL, resources, preferences, random seed, renderer and audio; then loads firstScene. A run
    /// still going is shut down first.
    static bool Init(const EngineOptions& options);
    /// Init without video/audio and without loading a scene: for unit tests.
    static void InitForTests(const EngineOptions& options = {});
    static void Shutdown();
    /// Runs `reset` at every Shutdown from now on, once the scene and the systems are gone. A
    /// service whose state belongs to one run of the engine registers it once (see RunState), so
    /// that the next Init starts it as the first one did.
    static void AddShutdownReset(std::function<void()> reset);
    static bool initialized();
    static const EngineOptions& options();

    /// Runs one frame. False once quit has been requested (window closed, Quit()).
    static bool RunFrame();
    /// Runs frames until quit, or until maxFrames frames when maxFrames > 0.
    static void Run(long long maxFrames = 0);
    static void RunSeconds(float seconds);  ///< headless helper: frames for that many seconds
    static void Quit();
    static bool quitRequested();

    static void AddSystem(EngineSystem* s);  ///< not owned; must outlive the engine or be removed
    static void RemoveSystem(EngineSystem* s);
    /// Called at the end of every frame after rendering (scripts, screenshots, tools).
    static int AddFrameHook(std::function<void()> fn);
    static void RemoveFrameHook(int id);

    /// Saves the last rendered frame as PNG. False when nothing can be captured.
    static bool CaptureScreenshot(const std::filesystem::path& file);
    /// Set by the renderer: how to capture.
    static void SetCaptureHandler(std::function<bool(const std::filesystem::path&)> fn);

    /// Application pause/focus notices, delivered to every component (OnApplicationPause).
    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);
    /// Tells the systems that the scene's roots are about to go (called by scene loads).
    static void NotifySceneUnload();
};

/// The state of a module or service for one run of the engine: made on first use, dropped at
/// Shutdown, and made afresh by the first use after the next Init (a use between two runs belongs
/// to the next one). Everything a run leaves behind lives in one of these, so a restart in the same
/// process starts as the first run did. The slot itself is never destroyed: Shutdown may run
/// during static teardown, and a component let go then may still ask for its module's state. The
/// state leaves its slot before it is destroyed, so what its destructor asks for is a new one.
template <class T>
T& RunState() {
    static std::unique_ptr<T>& state = *new std::unique_ptr<T>;
    static const bool registered =
        (Engine::AddShutdownReset([] { std::unique_ptr<T> doomed = std::move(state); }), true);
    (void)registered;
    if (!state) state = std::make_unique<T>();
    return *state;
}

}  // namespace eng
