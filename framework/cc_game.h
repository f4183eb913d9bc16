#pragma once
// CCGame: the game's top-level state machine (a static service). Every state change is announced
// on the message bus under its state name ("GameLaunch", "LevelStart", ...) with no arguments.
//
// Each operation logs its line, switches state (announcing it), runs its timer step and its
// service steps, then chains: Launch -> Ready -> Begin, and Restart -> Start.
//
// The service steps that belong to higher layers (GUI, data, SDK, asset preload, masked scene
// switches) are reached through CCGame::Services, which the app fills in at start-up; a service
// left empty is skipped.
#include <functional>
#include <string>

#include "engine/core/routine.h"
#include "framework/callback.h"
#include "framework/enum_traits.h"

namespace eng {
class Node;
}

enum class GameState : int {
    OFFLINE = 0,
    LAUNCH = 1,
    READY = 2,
    BEGIN = 3,
    START = 4,
    PAUSE = 5,
    RESUME = 6,
    DEFEAT = 7,
    SUCCESS = 8,
    STOP = 9,
    RESTART = 10,
    EXIT = 11,
};

template <>
struct EnumTraits<GameState> {
    using E = GameState;
    static constexpr EnumEntry<E> entries[] = {
        FIZZ_ENUM_ENTRY(E, OFFLINE), FIZZ_ENUM_ENTRY(E, LAUNCH),  FIZZ_ENUM_ENTRY(E, READY),
        FIZZ_ENUM_ENTRY(E, BEGIN),   FIZZ_ENUM_ENTRY(E, START),   FIZZ_ENUM_ENTRY(E, PAUSE),
        FIZZ_ENUM_ENTRY(E, RESUME),  FIZZ_ENUM_ENTRY(E, DEFEAT),  FIZZ_ENUM_ENTRY(E, SUCCESS),
        FIZZ_ENUM_ENTRY(E, STOP),    FIZZ_ENUM_ENTRY(E, RESTART), FIZZ_ENUM_ENTRY(E, EXIT)};
};

class CCGame {
  public:
    /// Steps of other services, filled in by the app layer at start-up.
    struct Services {
        /// The body of Init: SdkBridger.Init, then AssetLib.Init.
        std::function<void()> init;
        /// Launch, after the tick has started: GuiSystem.Init, DataSystem.Init.
        std::function<void()> launchServices;
        /// Begin, after the main timer group is selected: open "MainUI".
        std::function<void()> beginServices;
        /// The masked switch used by Start, Next and Exit: clear the cache pools and every open
        /// screen, close the mask, then CCGame::LoadOrReloadScene({name, reload}).
        std::function<void(const std::string& sceneName, bool needReload)> switchSceneWithMask;
        /// Before an unmasked switch (SwitchScene): clear the cache pools and every open screen.
        std::function<void()> clearBeforeSceneSwitch;
    };
    static void SetServices(Services services);
    static Services& services();

    // --- operations (see the class comment for their order) ---
    static void Init();
    static void Launch();
    static void Ready();
    static void Begin();
    static void Start();
    static void Next();
    static void Pause();
    static void Resume();  ///< back to START (not RESUME), so IsPlaying holds again
    static void Defeat();
    static void Success();
    static void Stop();
    static void Restart();
    static void Exit();

    // --- queries ---
    static GameState gameState();
    static bool IsRunning();  ///< anything but OFFLINE
    static bool IsPlaying();  ///< exactly START
    /// The announced name of a state; any value outside 1..11 gives "Undefined".
    static std::string GetStateName(GameState state);

    // --- scenes ---
    /// Through Services::switchSceneWithMask (nothing when it is not set).
    static void SwitchSceneWithMask(const std::string& sceneName, bool needReload);
    /// Services::clearBeforeSceneSwitch, then the load (performed at the end of the frame).
    static void SwitchScene(const std::string& sceneName, bool needReload);
    /// args = [scene name, reload (bool)]: reloads the active scene by index, or loads by name.
    static void LoadOrReloadScene(const Args& args);
    static void LoadScene(int buildIndex);
    /// A routine: waits `timer` seconds, then loads the scene with that index.
    static eng::Routine LoadSceneLater(int buildIndex, float timer);
    /// Subscribes to the engine's scene-loaded notice (scene name, load mode). Returns its id.
    static int AddListenerOnSceneLoaded(std::function<void(const std::string&, int)> action);
    static int GetLoadedSceneId(eng::Node* node = nullptr);
    static int GetSceneCount(eng::Node* node = nullptr);

  private:
    static void SwitchState(GameState state);
};
