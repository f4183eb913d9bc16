// Soak: the autoplayer plays levels 1 to N (200) one after another in one headless process,
// through the level runner (app/level_runner.h) that the balancer and the end-to-end tests use,
// each level to its end screen. It must finish without a crash, and the resident memory after the
// last level must stay within 5 % of that after level 20 (by then every kind of piece, screen
// and effect has been made once, so what is left is growth). Each level's result is printed.
//
//   bench_soak [--levels N] [--quiet]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/level_runner.h"
#include "bench/bench_support.h"

int main(int argc, char** argv) {
    int levels = 200;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) levels = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--quiet") == 0) quiet = true;
    }
    const int base = std::min(20, levels);
    const auto t0 = std::chrono::steady_clock::now();
    LevelRunner runner;
    if (!runner.Init()) {
        fizzbench::Metric("soak: " + std::to_string(levels) + " levels in one process", "did not start",
                          "no crash", false);
        return 1;
    }
    double rssAtBase = 0, rssAtEnd = 0;
    int won = 0, timedOut = 0;
    for (int level = 1; level <= levels; ++level) {
        const LevelRunResult r = runner.Play(level, uint32_t(level));
        won += r.won;
        timedOut += r.timedOut;
        const fizzbench::Memory m = fizzbench::ReadMemory();
        if (level == base) rssAtBase = m.rssMb;
        if (level == levels) rssAtEnd = m.rssMb;
        if (!quiet)
            std::printf("level %3d: %-7s score %7d / %6d, %4lld frames, rss %.1f MB\n", level,
                        r.won ? "won" : (r.stalled ? "stalled" : (r.timedOut ? "timeout" : "lost")), r.score,
                        r.target, r.frames, m.rssMb);
        std::fflush(stdout);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double growth = rssAtBase > 0 ? (rssAtEnd - rssAtBase) / rssAtBase * 100 : 0;
    fizzbench::Metric(
        "soak: " + std::to_string(levels) + " levels in one process",
        "no crash (" + std::to_string(won) + " won, " + std::to_string(timedOut) + " timed out)", "no crash",
        true);
    fizzbench::Metric(
        "soak: resident memory after level " + std::to_string(levels) + " vs level " + std::to_string(base),
        fizzbench::Fixed(rssAtEnd, 1, " MB vs ") + fizzbench::Fixed(rssAtBase, 1, " MB (") +
            fizzbench::Fixed(growth, 1, " %)"),
        "within 5 %", growth <= 5 && growth >= -5);
    fizzbench::Figure("soak: levels autoplayed per second (one process)", fizzbench::Fixed(levels / wall, 2));
    return 0;
}
