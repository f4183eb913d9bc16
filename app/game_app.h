#pragma once
// Start-up of the game: options from the command line, component registration, the services
// CCGame reaches in higher layers, and the headless handles (scripts, state dump, autoplay).
#include <cstdint>
#include <optional>
#include <string>

struct GameOptions {
    bool headless = false;
    bool fixedStep = false;  ///< every frame 1/60 s of game time, also in a window
    long long frames = 0;    ///< stop after this many frames (0: run until quit)
    double seconds = 0;      ///< stop after this much game time (0: no limit)
    std::optional<uint32_t> seed;
    std::string dataDir;
    std::string resourcesDir;  ///< empty: the build's resources folder
    int width = 540, height = 960;
    std::string screenshotDir;
    int screenshotEvery = 0;
    std::string scriptFile;
    std::string dumpStateFile;
    int level = 0;          ///< open this level directly (0: start at the main menu)
    bool autoplay = false;  ///< the autoplayer plays the level to its end screen
    bool demo = false;      ///< headless demo: level 1 autoplayed (play.sh without a display)
    bool quitAtEnd = true;  ///< with --autoplay headless: stop once an end screen is open
    bool audio = true;
    std::string recordFile;  ///< each level attempt that ends is written here as a replay
    std::string replayFile;  ///< play this replay back (on a throwaway data folder): a file or a link
    /// A replay link opened (the page's address): played back like --replay, except that a link
    /// that cannot be played is told and the game starts as usual.
    std::string replayLink;
};

namespace eng {
struct EngineOptions;
}
/// The game's shape in the engine's options: a portrait view (9:16 at the widest) and the picture
/// beside it in a wider window.
void ApplyGameLayout(eng::EngineOptions& options);
/// Registers every component type the game's templates and scenes may name, for this run (each
/// run after Engine::Init registers them again).
void RegisterGameComponents();
/// Fills CCGame::Services with the steps of the GUI, data, SDK and asset services.
void InstallGameServices();
/// The exit code of a game started on a data folder another copy of the game holds (it says so
/// in one line and writes nothing). Saves need one copy per folder: two would overwrite each
/// other's progress.
inline constexpr int DataFolderInUseExit = 5;
/// Runs the game until quit or the frame/time limit. Returns the process exit code: 0, 1 when
/// the engine or the first scene cannot start, 2 for a script refused at load, 3 when a script
/// step failed or a replay did not end as recorded, 4 when the state dump could not be written,
/// DataFolderInUseExit. A replay that cannot be read, is damaged or is of other rules exits with
/// 2 before anything starts.
int RunGame(const GameOptions& options);
