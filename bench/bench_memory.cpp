// Peak resident memory while a level plays: the game as `fizzlebrook --headless --level 1
// --autoplay --seconds 60` runs it (RunGame, the executable's own entry), then the high-water mark
// of the resident set (VmHWM in /proc/self/status) at exit. A fresh player folder; quiet log.
//
// Headless frames are drawn only when saved, so that run decodes no picture and no sound (goal
// 40 MB). --window runs the same in a window on SDL's dummy video driver instead: real time, every
// frame drawn, the memory a player's device sees (goal 80 MB; stop it with --seconds, it does not
// quit at the end screen). --x11 runs it in a real X window (run it under an X server: bench.sh
// uses Xvfb) drawn by SDL's software renderer (goal 100 MB).
//
//   bench_memory [--level N] [--seconds S] [--window | --x11]
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/game_app.h"
#include "bench/bench_support.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    GameOptions o;
    o.headless = true;
    o.level = 1;
    o.autoplay = true;
    o.seconds = 60;
    o.seed = 1;  // the same level every run
    bool x11 = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) o.headless = false;
        if (std::strcmp(argv[i], "--x11") == 0) x11 = true, o.headless = false;
        if (i + 1 >= argc) continue;
        if (std::strcmp(argv[i], "--level") == 0)
            o.level = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            o.seconds = std::atof(argv[++i]);
    }
    if (x11) {
        // A real X window (the caller runs us under an X server, Xvfb in bench.sh), drawn by SDL's
        // software renderer into the window's own pixels.
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    } else if (!o.headless) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    // A window on the dummy drivers: every frame drawn, and silent (nobody hears SDL's dummy
    // audio driver, so no clip is decoded, as headless).
    const std::string drawn = "every frame drawn, " + fizzbench::Fixed(o.seconds, 0, " s");
    const std::string how = o.headless ? "headless"
                            : x11      ? "X window on Xvfb, software renderer, " + drawn
                                       : "window, dummy video and audio drivers, " + drawn;
    const double goalMb = o.headless ? 40 : x11 ? 100 : 80;
    const std::string goal = o.headless ? "<= 40 MB" : x11 ? "<= 100 MB" : "<= 80 MB";
    const auto data =
        std::filesystem::temp_directory_path() / ("fizz-bench-memory-" + std::to_string(::getpid()));
    o.dataDir = data.string();
    eng::Log::SetQuiet(true);
    const int code = RunGame(o);
    const fizzbench::Memory m = fizzbench::ReadMemory();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (code != 0) {
        fizzbench::Metric(
            "peak resident memory, level " + std::to_string(o.level) + " autoplayed (" + how + ")",
            "game exited with " + std::to_string(code), goal, false);
        return 1;
    }
    fizzbench::Metric("peak resident memory, level " + std::to_string(o.level) + " autoplayed (" + how + ")",
                      fizzbench::Fixed(m.peakMb, 1, " MB"), goal, m.peakMb <= goalMb);
    return 0;
}
