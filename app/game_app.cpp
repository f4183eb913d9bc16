#include "app/game_app.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/autoplay_control.h"
#include "app/script_runner.h"
#include "app/state_dump.h"
#include "data/cach_system.h"
#include "data/data_system.h"
#include "data/data_tables.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/platform/data_lock.h"
#include "engine/platform/lifecycle.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/web.h"
#include "engine/setup/modules.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/msg_system.h"
#include "framework/register.h"
#include "level/level_manager.h"
#include "level/register.h"
#include "level/replay_session.h"
#include "presentation/asset_lib.h"
#include "presentation/graphic_system.h"
#include "presentation/gui_system.h"
#include "presentation/register.h"
#include "screens/register_level_screens.h"
#include "screens/register_menu_screens.h"
#include "sdk/sdk_bridger.h"

void RegisterGameComponents() {
    RegisterFrameworkComponents();
    RegisterPresentationComponents();
    RegisterLevelComponents();
    RegisterLevelScreens();
    RegisterMenuScreens();
}

void InstallGameServices() {
    CCGame::Services s;
    s.init = [] {
        SdkBridger::Init();
        AssetLib::Init();
    };
    s.launchServices = [] {
        GuiSystem::Init();
        DataSystem::Init();
        // What the platform tells the player (storage gone under the game) shows as a tip.
        eng::platform::SetPlayerNotice([](const std::string& text) { GuiSystem::AddTips(text); });
    };
    s.beginServices = [] { GuiSystem::Add("MainUI"); };
    s.switchSceneWithMask = [](const std::string& name, bool reload) {
        CachSystem::Clear();
        GuiSystem::SwitchSceneWithMask(name, reload);
    };
    s.clearBeforeSceneSwitch = [] {
        CachSystem::Clear();
        GuiSystem::Clear();
    };
    CCGame::SetServices(std::move(s));
    // Everyone reads the data files through the asset library's preloaded copies.
    SetDataTableSource([](const std::string& name) { return AssetLib::FindData(name); });
    // The line graphics' pools follow the scene through the cache registry.
    GraphicSystem::SetPoolRegistry({
        [](const std::string& n, std::shared_ptr<CCPool> p) {
            return CachSystem::Add(n, std::move(p)) != nullptr;
        },
        [](const std::string& n) { return CachSystem::Get(n); },
        [](const std::string& n) { CachSystem::Remove(n); },
    });
    InstallPurchaseCrediting();
}

namespace {
// What the level on screen ended with, for the headless report.
struct LevelEndWatch {
    std::string result;  // "LevelSuccess" or "LevelDefeat" once announced
    long long endFrame = -1;
    void Install() {
        MsgSystem::Add("LevelSuccess", Callback([this](const Args&) { Mark("LevelSuccess"); }));
        MsgSystem::Add("LevelDefeat", Callback([this](const Args&) { Mark("LevelDefeat"); }));
    }
    void Mark(const std::string& r) {
        result = r;
        endFrame = eng::Time::frameCount();
        LevelManager* lm = LevelManager::GetInstance();
        if (lm && lm->ccScene()) {
            std::printf("Level %d: %s, score %d of target %d, steps used %d of %d\n", lm->curLevel(),
                        r.c_str(), lm->ccScene()->GetTemp("score"), lm->ccScene()->GetInfo("score"),
                        lm->ccScene()->GetTemp("step"), lm->ccScene()->GetInfo("step"));
            std::fflush(stdout);
        }
    }
};

bool EndScreenOpen() {
    for (auto& n : GuiSystem::activeUi())
        if (n == "SuccessUI" || n == "DefeatUI") return true;
    return false;
}

}  // namespace

void ApplyGameLayout(eng::EngineOptions& eo) {
    // A portrait game: a window wider than the design shows it as a centred portrait view.
    eo.maxViewAspect = float(CCConfig::DESIGN_RESOLUTION_WIDTH) / float(CCConfig::DESIGN_RESOLUTION_HEIGHT);
    // Taller than 9:21 the canvas (matching the height) would cut the 1080-wide layouts at the
    // sides: such a window shows a 9:21 view with the backdrop above and below.
    eo.minViewAspect = 9.0f / 21.0f;
    eo.backdrop = "Atlas/ui/main/menu_back";
}

namespace {

// How long a replay's end screen shows before the player's own game comes back (in a window, a
// browser's or a native one) or the run ends (headless), in frames.
constexpr long long ReplayEndShowFrames = 240;

// The "Replay" banner across the top while a replay plays: on the tips' layer, so it stays over
// every screen and through the scene loads.
void ShowReplayBanner() {
    eng::Node* parent = GuiSystem::TipHelper();
    eng::TemplatePtr tpl = eng::Resources::LoadTemplate("Prefab/ReplayBanner");
    if (!parent || !tpl || !eng::Instantiate(tpl, parent)) eng::Log::Error("replay: no banner");
}

// One run of the game, kept on the heap: in the browser the frames run after RunGame's caller
// has gone.
struct GameRun {
    GameOptions o;
    LevelEndWatch watch;
    ScriptRunner script;
    bool haveScript = false;
    long long frameLimit = 0;
    long long frame = 0;
    bool quitOnEnd = false;
    ReplaySession session;
    std::optional<Replay> replay;      // --replay: what is played back
    std::filesystem::path replayData;  // its throwaway data folder
    bool linkRefused = false;          // --replay-link given one that cannot be played
    bool left = false;                 // the page was asked to go back to the player's game
    GameOptions player;                // the options the replay was given beside, for the way back
    bool backToPlayer = false;         // natively in a window: the player's own game runs next

    // --replay: reads and checks the file, and points the run at a throwaway data folder. -1 to
    // go on, else the exit code.
    int LoadReplay();
    void AttemptEnded(const Replay& attempt);

    // Engine, services and the first scene. -1 when the frames may start, else the exit code.
    int Start();
    // One frame; false once the run is over.
    bool Step();
    // The exit code; shuts the engine down.
    int Finish();
};

// One copy of the game per data folder. A folder where no lock can be made (read-only) is used
// anyway: its saves fail and the player is told so.
int LockData(const std::string& dataDir) {
    if (!dataDir.empty()) eng::Prefs::SetDataDir(dataDir);
    const std::filesystem::path dir = eng::Prefs::DataDir();
    std::string error;
    switch (eng::platform::LockDataFolder(dir, error)) {
        case eng::platform::LockResult::locked:
            return -1;
        case eng::platform::LockResult::heldElsewhere:
            std::fprintf(
                stderr,
                "fizzlebrook: another copy of the game is using the data folder %s; close it, or give "
                "this one its own --data-dir\n",
                dir.c_str());
            return DataFolderInUseExit;
        case eng::platform::LockResult::failed:
            std::fprintf(stderr, "fizzlebrook: the data folder is not locked: %s\n", error.c_str());
            return -1;
    }
    return -1;
}

int GameRun::LoadReplay() {
    std::string error;
    Replay r;
    const bool opened = !o.replayLink.empty();
    const std::string& given = opened ? o.replayLink : o.replayFile;
    if (opened || given.find(kReplayLinkMark) != std::string::npos) {
        ReplayFromLink(given, r, error);
    } else {
        std::string bytes;
        const auto status = eng::ReadBoundedFile(given, kMaxReplayBytes, eng::FollowLinks::yes, bytes, error);
        if (status != eng::ReadStatus::ok) {
            if (error.empty()) error = "no such file";
        } else if (bytes.find(kReplayLinkMark) != std::string::npos) {
            ReplayFromLink(bytes, r, error);  // a file holding a replay link
        } else {
            DecodeReplay(bytes, r, error);
        }
    }
    if (!error.empty()) {
        if (opened) {
            // A link is what someone sent: the player is told, and the game starts as usual.
            std::fprintf(stderr, "fizzlebrook: the replay link cannot be played: %s\n", error.c_str());
            linkRefused = true;
            return -1;
        }
        std::fprintf(stderr, "fizzlebrook: replay %s refused: %s\n", given.c_str(), error.c_str());
        return 2;
    }
    player = o;
    player.replayFile.clear();
    player.replayLink.clear();
    // Playback never writes the player's save: it plays on a fresh folder of its own.
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "fizz-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "fizzlebrook: replay: cannot make a temporary data folder\n");
        return 1;
    }
    replayData = pattern;
    o.dataDir = pattern;
    o.level = r.level;
    o.autoplay = false;
    o.demo = false;
    o.fixedStep = true;
    replay = r;
    return -1;
}

void GameRun::AttemptEnded(const Replay& attempt) {
    if (replay && session.playback() && session.playbackEnded()) {
        const bool same =
            attempt.end == replay->end && attempt.score == replay->score && attempt.steps == replay->steps;
        std::printf("Replay: level %d ended %s, score %d, steps used %d: %s\n", attempt.level,
                    ReplayEndName(attempt.end), attempt.score, attempt.steps,
                    same ? "as recorded" : "NOT as recorded");
        if (!same)
            std::printf("Replay: the recording ended %s, score %d, steps used %d\n",
                        ReplayEndName(replay->end), replay->score, replay->steps);
        std::fflush(stdout);
    }
    if (o.recordFile.empty()) return;
    // Written whole beside the file and moved over it, so a reader never sees half a replay.
    const std::filesystem::path file = o.recordFile;
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << EncodeReplay(attempt);
        if (!out) {
            eng::Log::Error("record: cannot write " + tmp.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) eng::Log::Error("record: cannot write " + file.string() + ": " + ec.message());
}

int GameRun::Start() {
    if (!o.replayFile.empty() || !o.replayLink.empty())
        if (int code = LoadReplay(); code >= 0) return code;
    if (!o.recordFile.empty()) o.fixedStep = true;  // a replay repeats frame by frame
    if (int code = LockData(o.dataDir); code >= 0) return code;
    eng::EngineOptions eo;
    eo.headless = o.headless;
    eo.fixedStep = o.fixedStep;
    eo.width = o.width;
    eo.height = o.height;
    if (o.seed) {
        eo.seed = *o.seed;
        eo.fixedSeed = true;
    }
    eo.dataDir = o.dataDir;
    eo.resourcesDir = o.resourcesDir.empty() ? std::string(FIZZ_RESOURCES_DIR) : o.resourcesDir;
    eo.screenshotDir = o.screenshotDir;
    eo.screenshotEvery = o.screenshotEvery;
    eo.audio = o.audio;
    ApplyGameLayout(eo);
    eo.firstScene.clear();  // the game's components must be registered first
    eng::InstallEngineModules();
    if (!eng::Engine::Init(eo)) return 1;
    RegisterGameComponents();
    InstallGameServices();
    session.Install();
    session.onAttemptEnd = [this](const Replay& attempt) { AttemptEnded(attempt); };
    if (replay) {
        session.Play(*replay);
    } else if (o.seed) {
        session.ArmSeed(*o.seed);  // the first level attempt plays with the run's seed
    }
    const int phase = replay ? replay->phase : -1;

    int level = o.level > 0 ? o.level : (o.demo ? 1 : 0);
    bool autoplay = o.autoplay || o.demo;
    if (level > 0) {
        // Open the level as level selection would, as soon as the main menu is up.
        // The start waits for the frame after "GameBegin", when the main menu is open, as a
        // player's pick from level selection would.
        // Only the run's first "GameBegin" starts it (the flag is this run's, not the process's).
        auto hook = std::make_shared<int>(0);
        // A replay starts its level on the frame of the 6-frame cycle its recording started on.
        MsgSystem::Add("GameBegin", Callback([level, hook, phase](const Args&) {
                           if (*hook) return;
                           *hook = eng::Engine::AddFrameHook([level, hook, phase] {
                               if (phase >= 0 && eng::Time::frameCount() % 6 != phase) return;
                               eng::Engine::RemoveFrameHook(*hook);
                               DataSystem::SetRuntimeData("selectLevel", level);
                               CCGame::Start();
                           });
                       }));
    }
    if (autoplay) SetAutoplay(true);
    watch.Install();
    if (replay || linkRefused) {
        const bool refused = linkRefused;
        auto once = std::make_shared<bool>(false);
        MsgSystem::Add("GameBegin", Callback([refused, once](const Args&) {
                           if (*once) return;
                           *once = true;
                           if (refused)
                               GuiSystem::AddTips("This replay link cannot be played");
                           else
                               ShowReplayBanner();
                       }));
    }

    if (!o.scriptFile.empty()) {
        if (!script.Load(o.scriptFile, o.screenshotDir)) {
            session.Uninstall();
            eng::Engine::Shutdown();
            return 2;
        }
        haveScript = true;
    }
    if (!eng::SceneManager::LoadSceneNow("Main")) {
        session.Uninstall();
        eng::Engine::Shutdown();
        return 1;
    }
    if (haveScript) script.Start();

    frameLimit = o.frames;
    if (o.seconds > 0) {
        long long f = (long long)(o.seconds * 60.0 + 0.5);
        frameLimit = frameLimit > 0 ? std::min(frameLimit, f) : f;
    }
    quitOnEnd = o.headless && (o.autoplay || replay) && !o.demo && !haveScript && o.quitAtEnd;
    return -1;
}

bool GameRun::Step() {
    if (frameLimit > 0 && frame >= frameLimit) return false;
    ++frame;
    if (!eng::Engine::RunFrame()) return false;
    if (haveScript && script.finished() && o.headless && frameLimit == 0) return false;
    // A replay of an attempt cut off (a balancer's timeout) stops on the frame it was cut at.
    if (replay && o.headless && session.PlaybackAtCut()) return false;
    const long long endShown = watch.endFrame >= 0 ? eng::Time::frameCount() - watch.endFrame : -1;
    // A replay watched in a window: once its end screen has shown, the player's own game again
    // (the page loads anew; natively the run starts over on the player's data).
    if (replay && !o.headless && !left && session.playbackEnded() && endShown > ReplayEndShowFrames) {
        left = eng::platform::LeaveReplay();
        if (!left) {
            backToPlayer = true;
            return false;
        }
    }
    // Leave a second for the end screen to come in (a replay's as long as in a window), then stop.
    if (quitOnEnd && EndScreenOpen() && endShown > (replay ? ReplayEndShowFrames : 90)) return false;
    return true;
}

int GameRun::Finish() {
    int code = 0;
    if (haveScript && script.failures() > 0) code = 3;
    if (!o.dumpStateFile.empty() && !WriteGameState(o.dumpStateFile)) code = code ? code : 4;
    if (o.headless && o.autoplay && watch.result.empty()) {
        std::printf("No result: the level did not end within the run\n");
    }
    if (replay) {
        const bool unended = replay->end == ReplayEnd::none && !session.playbackEnded();
        const bool same = session.PlaybackMatches();
        if (unended) {
            const Replay now = session.Reached();
            std::printf(
                "Replay: level %d played its %zu recorded events to frame %lld, score %d, steps used %d: "
                "%s\n",
                replay->level, replay->events.size(), static_cast<long long>(now.frames), now.score,
                now.steps, same ? "as recorded (the recording has no end)" : "NOT as recorded");
        } else if (!session.playbackEnded()) {
            std::printf("Replay: the level did not end within the run\n");
        }
        if (!same && code == 0) code = 3;
    }
    session.Uninstall();
    eng::Engine::Shutdown();
    if (!replayData.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(replayData, ec);
    }
    return code;
}
}  // namespace

int RunGame(const GameOptions& o) {
    // In the browser the page reads the same state as --dump-state (e.g. a test that finds the
    // buttons to tap), and switches the autoplayer: while on it holds the pointer, so taps
    // reach nothing.
    eng::platform::SetPageCalls({
        [] { return CollectGameState().dump(-1, ' ', false, eng::OrderedJson::error_handler_t::replace); },
        [](bool on) { SetAutoplay(on); },
    });
    auto run = std::make_unique<GameRun>();
    run->o = o;
    if (int code = run->Start(); code >= 0) return code;
    GameRun* r = run.release();
    return eng::platform::RunMainLoop([r] { return r->Step(); },
                                      [r] {
                                          std::unique_ptr<GameRun> done(r);
                                          const int code = done->Finish();
                                          return done->backToPlayer ? RunGame(done->player) : code;
                                      });
}
