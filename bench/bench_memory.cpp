// Peak resident memory while a level plays: the game as `fizzlebrook --headless --level 1
// --autoplay --seconds 60` runs it (RunGame, the executable's own entry), then the high-water mark
// of the resident set (VmHWM in /proc/self/status) at exit. A fresh player folder; quiet log.
//
//   bench_memory [--level N] [--seconds S]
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
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--level") == 0)
            o.level = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            o.seconds = std::atof(argv[++i]);
    }
    const auto data =
        std::filesystem::temp_directory_path() / ("fizz-bench-memory-" + std::to_string(::getpid()));
    o.dataDir = data.string();
    eng::Log::SetQuiet(true);
    const int code = RunGame(o);
    const fizzbench::Memory m = fizzbench::ReadMemory();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (code != 0) {
        fizzbench::Metric("peak resident memory, level " + std::to_string(o.level) + " autoplayed",
                          "game exited with " + std::to_string(code), "<= 80 MB", false);
        return 1;
    }
    fizzbench::Metric("peak resident memory, level " + std::to_string(o.level) + " autoplayed (VmHWM)",
                      fizzbench::Fixed(m.peakMb, 1, " MB"), "<= 80 MB", m.peakMb <= 80);
    return 0;
}
