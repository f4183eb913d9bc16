// fizzlebrook: the game's executable.
#include <CLI/CLI.hpp>

#include "app/command_line.h"
#include "app/game_app.h"

// Fills a GameOptions from the command line and hands it to RunGame, whose return value is the
// exit code. A command line that is refused gets one message on stderr and exit code 2, before any
// of the game is started.
int main(int argc, char** argv) {
    CLI::App cli{"Fizzlebrook: drag a link through touching candy balls of the same number."};
    GameOptions o;
    std::string window;
    uint32_t seed = 0;
    cli.add_flag("--headless", o.headless, "No window: dummy video/audio drivers, fixed 1/60 s step");
    cli.add_flag("--fixed-step", o.fixedStep,
                 "Every frame is 1/60 s of game time, also in a window (repeatable runs)");
    auto* framesOpt = cli.add_option("--frames", o.frames, "Stop after N frames");
    auto* secondsOpt = cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time");
    auto* seedOpt = cli.add_option("--seed", seed, "Seed the random generator (repeatable runs)");
    cli.add_option("--data-dir", o.dataDir,
                   "Folder of the player's save (default $XDG_DATA_HOME/fizzlebrook)");
    cli.add_option("--resources", o.resourcesDir, "Resources folder (default: the build's)");
    cli.add_option("--window", window, "Window size WxH in pixels (default 540x960)");
    cli.add_option("--screenshot-dir", o.screenshotDir, "Save PNG screenshots here");
    cli.add_option("--screenshot-every", o.screenshotEvery, "Save a screenshot every N frames");
    cli.add_option("--script", o.scriptFile, "Run a JSON script of input steps");
    cli.add_option("--dump-state", o.dumpStateFile, "Write the game state as JSON at exit");
    auto* levelOpt = cli.add_option("--level", o.level, "Open level N directly");
    cli.add_flag("--autoplay", o.autoplay, "The autoplayer plays the level to its end screen");
    cli.add_option("--record", o.recordFile,
                   "Write each level attempt that ends here as a replay (runs with a fixed step)");
    cli.add_option("--replay", o.replayFile,
                   "Play a replay back, a file or a replay link (the player's save is not touched)");
    cli.add_option("--replay-link", o.replayLink,
                   "Play a replay link back; one that cannot be played is told and the game starts");
    cli.add_flag("--demo", o.demo, "Autoplay level 1 (used by play.sh without a display)");
    // The option stores the opposite of the flag, so a callback clears o.audio; the count it is
    // passed is not needed.
    cli.add_flag(
        "--no-audio", [&](int64_t) { o.audio = false; }, "Run silent");
    // Looks at the raw arguments ahead of the parser. The range skips the program name, and with
    // argc 0 it is empty instead of starting past the end.
    if (std::string empty = CheckNoEmptyValues({argv + (argc > 0 ? 1 : 0), argv + argc}); !empty.empty()) {
        std::fprintf(stderr, "fizzlebrook: %s\n", empty.c_str());
        return 2;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help by throwing as well, with exit code 0; cli.exit prints the help
        // text and returns that 0.
        if (e.get_exit_code() == 0) return cli.exit(e);  // --help
        std::fprintf(stderr, "fizzlebrook: %s\n", e.what());
        return 2;
    }
    // Copied only when --seed was given, so an explicit 0 still counts as a seed and leaving the
    // option out keeps the default of GameOptions.
    if (*seedOpt) o.seed = seed;
    // The three flags say whether an option was given, which its value alone cannot tell from a
    // default.
    std::string refused = CheckGameOptions(o, bool(*framesOpt), bool(*secondsOpt), bool(*levelOpt));
    // The window size is parsed only if nothing was refused so far, so the first message is the
    // one reported.
    if (refused.empty() && !window.empty()) refused = ParseWindowSize(window, o.width, o.height);
    if (!refused.empty()) {
        std::fprintf(stderr, "fizzlebrook: %s\n", refused.c_str());
        return 2;
    }
    return RunGame(o);
}
