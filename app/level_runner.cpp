#include "app/level_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_app.h"
#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/setup/modules.h"
#include "framework/callback.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "level/autoplayer.h"
#include "level/level_manager.h"
#include "level/replay_session.h"
#include "presentation/gui_system.h"

namespace {

constexpr long long kPhaseFrames = 6;

bool ScreenOpen(const std::string& name) {
    const auto& open = GuiSystem::activeUi();
    return std::find(open.begin(), open.end(), name) != open.end();
}

// A fresh folder for the player's record: in memory when the system offers it (the record is
// saved, with an fsync, after every won level), else under the temporary folder.
std::filesystem::path MakeTempDataDir() {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path(ec);
    std::string pattern = (base / "fizz-runner-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

struct LevelRunner::State {
    LevelRunnerOptions options;
    // Seeds each level as its scene loads (the frames of the masked switch still run the old
    // scene, whose draws would otherwise shift the level's) and keeps its input as a replay.
    ReplaySession session;
    std::filesystem::path tempDir;
    bool started = false;
    long long framesAtInit = 0;
    // What the bus announced since the level began: "LevelSuccess", "LevelDefeat" or empty.
    std::string announced;
    Callback onSuccess{[this](const Args&) { announced = "LevelSuccess"; }};
    Callback onDefeat{[this](const Args&) { announced = "LevelDefeat"; }};
};

LevelRunner::LevelRunner(LevelRunnerOptions options) : s_(std::make_unique<State>()) {
    s_->options = std::move(options);
}

LevelRunner::~LevelRunner() {
    if (s_->started) {
        s_->session.Uninstall();
        MsgSystem::Remove("LevelSuccess", s_->onSuccess);
        MsgSystem::Remove("LevelDefeat", s_->onDefeat);
        eng::Engine::Shutdown();
    }
    if (!s_->tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(s_->tempDir, ec);
    }
}

const LevelRunnerOptions& LevelRunner::options() const {
    return s_->options;
}

long long LevelRunner::totalFrames() const {
    return eng::Time::frameCount();
}

bool LevelRunner::Init() {
    if (s_->started) return true;
    LevelRunnerOptions& o = s_->options;
    if (o.quiet) eng::Log::SetQuiet(true);
    // The runs measure plain play: a defeat is the end, with no second chance on offer.
    LevelManager::SetContinueOffered(false);
    std::filesystem::path dataDir = o.dataDir;
    if (dataDir.empty()) {
        s_->tempDir = MakeTempDataDir();
        if (s_->tempDir.empty()) {
            eng::Log::Error("level runner: cannot make a temporary data folder");
            return false;
        }
        dataDir = s_->tempDir;
    }

    eng::EngineOptions eo;
    eo.headless = true;
    eo.fixedSeed = true;
    eo.seed = 1;
    eo.audio = false;
    eo.dataDir = dataDir;
    eo.resourcesDir = o.resourcesDir.empty() ? std::string(FIZZ_RESOURCES_DIR) : o.resourcesDir;
    eo.firstScene.clear();  // the game's components are registered first
    eng::InstallEngineModules();
    if (!eng::Engine::Init(eo)) return false;
    s_->started = true;
    RegisterGameComponents();
    InstallGameServices();
    s_->session.Install();
    if (o.keepReplaysDir.empty())
        if (const char* dir = std::getenv("FIZZ_KEEP_REPLAYS"); dir && *dir) o.keepReplaysDir = dir;
    MsgSystem::Add("LevelSuccess", s_->onSuccess);
    MsgSystem::Add("LevelDefeat", s_->onDefeat);
    Autoplayer::Attach()->SetEnabled(false);
    if (!eng::SceneManager::LoadSceneNow("Main")) return false;

    // The main menu opens once the preload has registered every start-up asset.
    for (int i = 0; i < 60 * 30 && !ScreenOpen("MainUI"); ++i) eng::Engine::RunFrame();
    if (!ScreenOpen("MainUI")) {
        eng::Log::Error("level runner: the main menu did not open");
        return false;
    }
    eng::Engine::RunFrame();  // a player's pick comes a frame after the menu is up at the earliest
    s_->framesAtInit = eng::Time::frameCount();
    return true;
}

void LevelRunner::KeepReplay(const LevelRunResult& r) const {
    Replay replay = s_->session.Reached();
    replay.level = r.level;
    replay.score = r.score;
    replay.steps = r.stepsUsed;
    std::error_code ec;
    std::filesystem::create_directories(s_->options.keepReplaysDir, ec);
    const std::filesystem::path file =
        std::filesystem::path(s_->options.keepReplaysDir) /
        ("level" + std::to_string(r.level) + "-seed" + std::to_string(r.seed) + ".fzr");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << EncodeReplay(replay);
    if (!out) eng::Log::Error("level runner: cannot keep the replay " + file.string());
}

LevelRunResult LevelRunner::Play(int level, uint32_t seed) {
    LevelRunResult r;
    r.level = level;
    r.seed = seed;
    if (!s_->started) return r;
    const LevelRunnerOptions& o = s_->options;

    // The autoplayer starts each level with no drag in hand and the pointer up.
    Autoplayer* bot = Autoplayer::Attach();
    bot->SetEnabled(false);

    // Start every level at the same phase of the frame clock: the fixed physics step (0.02 s) and
    // the timer tick (0.1 s) both repeat every six frames, so a level then plays the same whatever
    // ran before it.
    while (eng::Time::frameCount() % kPhaseFrames != 0) eng::Engine::RunFrame();
    eng::Random::Seed(seed);
    s_->session.ArmSeed(seed);
    s_->announced.clear();
    DataSystem::SetRuntimeData("selectLevel", level);
    CCGame::Start();
    bot->SetEnabled(true);

    const long long firstFrame = eng::Time::frameCount();
    const double startTime = eng::Time::time();
    LevelManager* played = nullptr;  // the controller of this level, once its scene is up
    ResultStep seen = ResultStep::NONE;
    bool stopped = false;
    int lastMoves = bot->stats().moves;
    int lastShakes = 0;
    long long lastMoveFrame = 0;
    for (long long frame = 0; frame < o.frameCap; ++frame) {
        eng::Engine::RunFrame();
        LevelManager* lm = LevelManager::GetInstance();
        if (!played) {
            // Until the new scene is up the instance is the previous level's controller.
            if (lm && lm->ccScene() && lm->resultStep() == ResultStep::NONE &&
                lm->curLevel() == std::min(level, 200))
                played = lm;
            else
                continue;
        }
        if (lm != played || !lm->ccScene()) break;  // the level went away under us
        if (o.afterFrame) o.afterFrame();
        const ResultStep now = lm->resultStep();
        if (now != seen) {
            if (seen == ResultStep::NONE && now == ResultStep::STEP) {
                r.stepsLeftAtTarget = lm->ccScene()->GetInfo("step") - lm->ccScene()->GetTemp("step");
                r.scoreAtTarget = lm->ccScene()->GetTemp("score");
                r.won = true;
            }
            seen = now;
        }
        if (!s_->announced.empty()) break;
        // A free shake of a board without a link is the level moving on, not a stall.
        if (bot->stats().moves != lastMoves || lm->noMoveShakes() != lastShakes) {
            lastMoves = bot->stats().moves;
            lastShakes = lm->noMoveShakes();
            lastMoveFrame = frame;
        } else if (now == ResultStep::NONE && o.stallFrames > 0 && frame - lastMoveFrame >= o.stallFrames) {
            r.stalled = true;  // no link left on the board: the level would never end
            break;
        }
        if (o.stopAtTarget && (now == ResultStep::STEP || now == ResultStep::DEFEAT)) {
            // The result is decided. Mark the level as recorded so that nothing still in flight
            // (a banner, a conversion, a late catch) ends it after we have moved on.
            lm->Abandon();
            CCGame::Stop();
            stopped = true;
            break;
        }
    }

    if (played && played == LevelManager::GetInstance() && played->ccScene()) {
        const CCScene& scene = *played->ccScene();
        r.score = scene.GetTemp("score");
        r.target = scene.GetInfo("score");
        r.stepsUsed = scene.GetTemp("step");
        r.stepBudget = scene.GetInfo("step");
        r.collect = scene.GetTemp("targetType") == 1;
        for (const char* kind : {"task2", "task3", "task4"}) {
            r.fruitNeeded += std::max(0, scene.GetInfo(kind));
            r.fruitCaught += scene.GetTemp(std::string(kind) + "get");
        }
    }
    if (s_->announced == "LevelSuccess") {
        r.won = true;
    } else if (s_->announced == "LevelDefeat") {
        r.won = false;
    } else if (!stopped) {
        r.timedOut = true;
        r.won = false;
        // Leave the level so that nothing of it runs on into the next one.
        if (played && played == LevelManager::GetInstance()) {
            played->Abandon();
        }
        CCGame::Stop();
    }
    if (!r.won) r.stepsLeftAtTarget = -1;
    if (!o.keepReplaysDir.empty() && (r.timedOut || (!r.won && o.keepDefeats))) KeepReplay(r);
    if (!r.won) r.scoreAtTarget = 0;
    r.frames = eng::Time::frameCount() - firstFrame;
    r.gameSeconds = eng::Time::time() - startTime;
    return r;
}
