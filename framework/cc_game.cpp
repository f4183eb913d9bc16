/*
 * Keeps the current game state and carries out each change of it by storing the state, dispatching
 * its name, then moving the timers and calling the service steps. One GameStateData from the
 * engine's RunState holds everything, and the functions that need it go through Game(), which does
 * the set-up on first use. Call SetServices before Init or Launch, because a step that is still
 * empty is passed over without a message. Transitions are not checked against the present state,
 * so calling them in a sensible order is up to the caller.
 */
#include "framework/cc_game.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"
#include "framework/timer_system.h"

namespace {

struct GameStateData {
    GameState gameState = GameState::OFFLINE;
    CCGame::Services services;
    bool ready = false;
};

GameStateData& Data() {
    return eng::RunState<GameStateData>();
}

// First use: frame rate, screen sleep, then the OFFLINE announcement.
GameStateData& Game() {
    GameStateData& d = Data();
    if (!d.ready) {
        // Set before the dispatch below, so a listener that calls back into CCGame finds the
        // set-up done and does not start it again.
        d.ready = true;
        eng::Application::SetTargetFrameRate(CCConfig::FPS);
        eng::Screen::SetSleepTimeout(CCConfig::SLEEP_DELAY_TIME);
        d.gameState = GameState::OFFLINE;
        // GetStateName has no case for OFFLINE, so the message sent here is "Undefined".
        MsgSystem::Dispatch(CCGame::GetStateName(GameState::OFFLINE));
    }
    return d;
}

// Invoking an empty std::function throws std::bad_function_call, hence the test.
void Call(const std::function<void()>& step) {
    if (step) step();
}

}  // namespace

// Replaces the whole set: a step left empty in the new one is lost even if it was filled before.
// To change a single step, assign through services().
void CCGame::SetServices(Services services) {
    Game().services = std::move(services);
}
CCGame::Services& CCGame::services() {
    return Game().services;
}

std::string CCGame::GetStateName(GameState state) {
    switch (state) {
        case GameState::LAUNCH:
            return "GameLaunch";
        case GameState::READY:
            return "GameReady";
        case GameState::BEGIN:
            return "GameBegin";
        case GameState::START:
            return "LevelStart";
        case GameState::PAUSE:
            return "LevelPause";
        case GameState::RESUME:
            return "LevelResume";
        case GameState::DEFEAT:
            return "LevelDefeat";
        case GameState::SUCCESS:
            return "LevelSuccess";
        case GameState::STOP:
            return "LevelStop";
        case GameState::RESTART:
            return "LevelRestart";
        case GameState::EXIT:
            return "LevelExit";
        default:
            return "Undefined";
    }
}

// The state is stored before the dispatch, so a listener that asks gameState() or IsPlaying() gets
// the new state.
void CCGame::SwitchState(GameState state) {
    Game().gameState = state;
    MsgSystem::Dispatch(GetStateName(state));
}

GameState CCGame::gameState() {
    return Game().gameState;
}
// Stays true after Stop, Defeat or Exit, since none of them goes back to OFFLINE.
bool CCGame::IsRunning() {
    return Game().gameState != GameState::OFFLINE;
}
bool CCGame::IsPlaying() {
    return Game().gameState == GameState::START;
}

// Changes no state beyond the first-use set-up and chains to nothing; Launch has to be called
// separately.
void CCGame::Init() {
    Call(Game().services.init);
}

void CCGame::Launch() {
    // Runs the first-use set-up ahead of the log line; otherwise SwitchState would trigger it
    // after that line.
    Game();
    CCLog::I("GAME LAUNCH...");
    SwitchState(GameState::LAUNCH);
    TimerSystem::Init();
    Call(Game().services.launchServices);
    // Ready and Begin run inside this call, so launchServices has returned before beginServices
    // starts.
    Ready();
}

void CCGame::Ready() {
    Game();
    CCLog::I("GAME READY...");
    SwitchState(GameState::READY);
    Begin();
}

void CCGame::Begin() {
    Game();
    CCLog::I("GAME BEGIN...");
    SwitchState(GameState::BEGIN);
    TimerSystem::RunMainTimer();
    Call(Game().services.beginServices);
}

void CCGame::Start() {
    Game();
    CCLog::I("GAME START...");
    SwitchState(GameState::START);
    TimerSystem::RunGameTimer();
    SwitchSceneWithMask("Game", false);
}

void CCGame::Next() {
    Game();
    CCLog::I("GAME START...");
    SwitchState(GameState::START);
    TimerSystem::RunGameTimer();
    // With the reload flag set, LoadOrReloadScene ignores the name and loads the active scene
    // again, so this relies on "Game" being the active one.
    SwitchSceneWithMask("Game", true);
}

void CCGame::Pause() {
    Game();
    CCLog::I("GAME PAUSE...");
    SwitchState(GameState::PAUSE);
    TimerSystem::PauseRuntimeTimer();
}

void CCGame::Resume() {
    Game();
    CCLog::I("GAME RESUME...");
    // Sends "LevelStart" just as Start and Next do, so a listener cannot tell a resume from a new
    // level by the message alone.
    SwitchState(GameState::START);
    TimerSystem::RunGameTimer();
}

void CCGame::Defeat() {
    Game();
    CCLog::I("GAME DEFEAT...");
    SwitchState(GameState::DEFEAT);
    TimerSystem::StopGameTimer();
}

void CCGame::Success() {
    Game();
    CCLog::I("GAME SUCCESS...");
    SwitchState(GameState::SUCCESS);
    TimerSystem::StopGameTimer();
}

void CCGame::Stop() {
    Game();
    CCLog::I("GAME STOP...");
    SwitchState(GameState::STOP);
    TimerSystem::StopGameTimer();
}

void CCGame::Restart() {
    Game();
    CCLog::I("GAME RESTART...");
    SwitchState(GameState::RESTART);
    TimerSystem::StopGameTimer();
    // Start switches the state again, so RESTART is brief: listeners get "LevelRestart", then
    // "LevelStart", and the state is START on return.
    Start();
}

void CCGame::Exit() {
    Game();
    CCLog::I("GAME Exit...");
    SwitchState(GameState::EXIT);
    TimerSystem::StopGameTimer();
    SwitchSceneWithMask("Main", false);
}

void CCGame::SwitchSceneWithMask(const std::string& sceneName, bool needReload) {
    auto& step = Game().services.switchSceneWithMask;
    if (step) step(sceneName, needReload);
}

void CCGame::SwitchScene(const std::string& sceneName, bool needReload) {
    Call(Game().services.clearBeforeSceneSwitch);
    // The order matters: LoadOrReloadScene reads the name at index 0 and the flag at index 1.
    LoadOrReloadScene({sceneName, needReload});
}

void CCGame::LoadOrReloadScene(const Args& args) {
    if (ArgBool(args, 1)) {
        eng::SceneManager::LoadScene(eng::SceneManager::activeSceneIndex());
    } else {
        eng::SceneManager::LoadScene(ArgString(args, 0));
    }
}

void CCGame::LoadScene(int buildIndex) {
    eng::SceneManager::LoadScene(buildIndex);
}

// The arguments are taken by value, so they outlive the wait. The load is direct and runs no
// clearing step first.
eng::Routine CCGame::LoadSceneLater(int buildIndex, float timer) {
    co_await eng::WaitForSeconds(timer);
    eng::SceneManager::LoadScene(buildIndex);
}

int CCGame::AddListenerOnSceneLoaded(std::function<void(const std::string&, int)> action) {
    return eng::SceneManager::AddSceneLoaded(std::move(action));
}

// The node is ignored; the answer is for the active scene.
int CCGame::GetLoadedSceneId(eng::Node*) {
    return eng::SceneManager::activeSceneIndex();
}
int CCGame::GetSceneCount(eng::Node*) {
    return eng::SceneManager::sceneCount();
}
