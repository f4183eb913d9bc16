// Start-up: from process start to the main menu taking input, against the floor that the launch's
// own waits set (the asset preload's paced steps and the launch screen's delay).
//
// The program runs the game twice, each in a fresh process with a fresh player folder:
//   1. headless: every frame is 1/60 s of game time however long it takes, so the frames until
//      the menu takes input, times 1/60 s, are the floor; the wall time is the work alone;
//   2. in a window (SDL's dummy video driver, so no display is needed): the real clock and the
//      frame pacing of a player's launch; its wall time is the figure, compared with the floor.
// "Taking input" is the frame after "MainUI" is open with the launch screen gone from above it,
// the earliest a player's tap can land. Both runs go through the app's own start-up (game_app.h).
//
// With --x11 the window is a real X window (run it under an X server: bench.sh uses Xvfb) drawn by
// SDL's software renderer.
//
//   bench_startup [--x11]              both runs, prints the figures
//   bench_startup --run=headless|window|window-x11 [--floor=S]   one run (what the first form executes)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_app.h"
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/setup/modules.h"
#include "presentation/gui_system.h"
#include "presentation/launch.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since this process started (its start time in /proc is in clock ticks since boot).
double ProcessAge() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(rest >> startTicks)) return 0;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::max(
        0.0, double(now.tv_sec) + now.tv_nsec * 1e-9 - double(startTicks) / double(sysconf(_SC_CLK_TCK)));
}

// The menu is open and nothing covers it: the launch screen has gone.
bool MenuTakesInput() {
    const auto& open = GuiSystem::activeUi();
    if (std::find(open.begin(), open.end(), "MainUI") == open.end()) return false;
    CCLauncher* launcher = CCLauncher::GetInstance();
    return !launcher || !launcher->loadScreen();
}

// One launch; prints "frames wall_seconds" on stdout, or nothing when the menu never opened.
int RunOnce(bool window) {
    const double before = ProcessAge();
    const auto t0 = Clock::now();
    const auto data =
        std::filesystem::temp_directory_path() / ("fizz-bench-startup-" + std::to_string(::getpid()));
    eng::Log::SetQuiet(true);
    eng::EngineOptions eo;
    eo.headless = !window;
    eo.dataDir = data;
    eo.resourcesDir = FIZZ_RESOURCES_DIR;
    eo.renderEveryFrame = true;  // a launch draws every frame, the launch screen's bar among them
    eo.firstScene.clear();
    eng::InstallEngineModules();
    if (!eng::Engine::Init(eo)) return 1;
    RegisterGameComponents();
    InstallGameServices();
    if (!eng::SceneManager::LoadSceneNow("Main")) return 1;
    long long frames = 0;
    bool open = false;
    for (; frames < 60 * 60 && !open; ++frames) {
        eng::Engine::RunFrame();
        open = MenuTakesInput();
    }
    if (open) {
        eng::Engine::RunFrame();  // the frame that can take the first tap
        ++frames;
    }
    const double wall = before + std::chrono::duration<double>(Clock::now() - t0).count();
    eng::Engine::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (!open) return 1;
    std::printf("%lld %.4f\n", frames, wall);
    return 0;
}

// Runs this program again with `args`; reads its "frames wall" line.
bool RunChild(const std::string& self, const std::string& args, long long& frames, double& wall) {
    std::string cmd = "'" + self + "' " + args;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[256] = {};
    bool ok =
        std::fgets(line, sizeof line, p) != nullptr && std::sscanf(line, "%lld %lf", &frames, &wall) == 2;
    ok = (::pclose(p) == 0) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--run=headless") == 0) return RunOnce(false);
        if (std::strcmp(argv[i], "--run=window") == 0) {
            ::setenv("SDL_VIDEODRIVER", "dummy", 0);
            ::setenv("SDL_AUDIODRIVER", "dummy", 0);
            return RunOnce(true);
        }
        if (std::strcmp(argv[i], "--run=window-x11") == 0) {
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            ::setenv("SDL_RENDER_DRIVER", "software", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 0);
            return RunOnce(true);
        }
    }
    bool x11 = false;
    for (int i = 1; i < argc; ++i) x11 = x11 || std::strcmp(argv[i], "--x11") == 0;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    long long headlessFrames = 0, windowFrames = 0;
    double headlessWall = 0, windowWall = 0;
    if (!RunChild(self, "--run=headless", headlessFrames, headlessWall)) {
        fizzbench::Metric("startup to menu taking input", "menu never opened (headless)", "-", false);
        return 1;
    }
    // The floor: the larger of the preload's paced waits and the launch screen's delay, plus the
    // frame that opens the menu and the one that takes the tap; the headless run counts it in
    // frames of 1/60 s.
    const double floor = headlessFrames / 60.0;
    if (!x11) {
        fizzbench::Figure(
            "startup floor: larger of the preload waits and the launch delay, plus two frames (" +
                std::to_string(headlessFrames) + " frames x 1/60 s)",
            fizzbench::Fixed(floor, 3, " s"));
        fizzbench::Figure("startup work alone (headless, unpaced)", fizzbench::Fixed(headlessWall, 2, " s"));
    }
    const std::string where = x11 ? "X window on Xvfb, software renderer, paced" : "window, paced";
    if (!RunChild(self, x11 ? "--run=window-x11" : "--run=window", windowFrames, windowWall)) {
        fizzbench::Metric("startup to menu taking input (" + where + ")", "menu never opened", "-", false);
        return 1;
    }
    const double over = windowWall - floor;
    fizzbench::Metric(
        "startup: process start to menu taking input (" + where + ")",
        fizzbench::Fixed(windowWall, 3, " s (") + fizzbench::Fixed(over * 1e3, 0, " ms over the floor)"),
        "within 50 ms of the floor", over <= 0.050);
    return 0;
}
