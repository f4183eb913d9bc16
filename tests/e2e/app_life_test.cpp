// The app's life through the real event path: SDL window events (minimised, hidden, focus lost)
// pause a level in play and suspend every sound, and the back action on each screen.
#include <SDL.h>

#include <string>

#include "app/autoplay_control.h"
#include "data/data_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/input.h"
#include "engine/platform/lifecycle.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "game_fixture.h"
#include "level/level_manager.h"

namespace {

class AppLifeTest : public GameFixture {
  protected:
    static int LevelScore() { return LevelManager::GetInstance()->ccScene()->GetTemp("score"); }
    void Wait(const std::string& steps) { EXPECT_EQ(RunScript(eng::Json::parse(steps)), 0) << steps; }
    static void PushWindowEvent(Uint8 event) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = event;
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    }
    /// Menu -> chapter list -> level 1 -> its guide closed: the level in play, the HUD on top.
    void EnterLevel1() {
        Wait(R"([{"waitScreen": "MainUI", "timeout": 10}, {"seconds": 2},
                 {"click": "MainUI/BottomLayer/Buttons/Start"}, {"waitScreen": "ChapterUI", "timeout": 5},
                 {"seconds": 0.5}, {"click": "ChapterUI/ScrollView/Viewport/Content/ChapterItem/Item1"},
                 {"waitScreen": "LevelUI", "timeout": 5}, {"seconds": 0.5}, {"click": "LevelUI/Enter"},
                 {"waitScreen": "SceneUI", "timeout": 30}, {"seconds": 4}])");
        ASSERT_EQ(GuiSystem::activeUi().back(), "SceneUI");
        ASSERT_TRUE(CCGame::IsPlaying());
    }
};

struct AwayCase {
    const char* name;
    Uint8 leave, back;
};

class AwayTest : public AppLifeTest, public ::testing::WithParamInterface<AwayCase> {};

// Going away pauses the level (its pause screen open) and suspends the sound; coming back lets
// the sound go on while the level waits on its pause screen for the player.
TEST_P(AwayTest, GoingAwayPausesALevelInPlayAndSuspendsSound) {
    StartGame();
    EnterLevel1();
    const int score = LevelScore();
    PushWindowEvent(GetParam().leave);
    Wait(R"([{"frames": 1}])");
    EXPECT_TRUE(eng::platform::IsAway());
    EXPECT_TRUE(eng::audio::suspended());
    EXPECT_EQ(CCGame::gameState(), GameState::PAUSE);
    Wait(R"([{"seconds": 3}])");
    EXPECT_EQ(GuiSystem::activeUi().back(), "PauseUI");

    PushWindowEvent(GetParam().back);
    Wait(R"([{"seconds": 3}])");
    EXPECT_FALSE(eng::platform::IsAway());
    EXPECT_FALSE(eng::audio::suspended()) << "the sound goes on once the game is seen again";
    EXPECT_EQ(GuiSystem::activeUi().back(), "PauseUI") << "the level waits for the player's tap";
    EXPECT_EQ(CCGame::gameState(), GameState::PAUSE);
    EXPECT_EQ(LevelScore(), score);

    Wait(R"([{"click": "PauseUI/Close"}, {"seconds": 1}])");
    EXPECT_TRUE(CCGame::IsPlaying());
    EXPECT_FALSE(ScreenOpen("PauseUI"));
}

INSTANTIATE_TEST_SUITE_P(
    Events, AwayTest,
    ::testing::Values(AwayCase{"Minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                      AwayCase{"Hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                      AwayCase{"FocusLost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}),
    [](const ::testing::TestParamInfo<AwayCase>& info) { return std::string(info.param.name); });

TEST_F(AppLifeTest, AwayOutsideALevelOnlySuspendsSoundAndEveryReasonMustClear) {
    StartGame();
    Wait(R"([{"waitScreen": "MainUI", "timeout": 10}, {"seconds": 2}])");
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Wait(R"([{"seconds": 1}])");
    EXPECT_TRUE(eng::audio::suspended());
    EXPECT_EQ(GuiSystem::activeUi(), std::vector<std::string>{"MainUI"}) << "the menu has nothing to pause";
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    Wait(R"([{"frames": 2}])");
    EXPECT_TRUE(eng::audio::suspended()) << "still without the focus";
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Wait(R"([{"frames": 2}])");
    EXPECT_FALSE(eng::audio::suspended());
    // The host's audio switch holds on its own.
    eng::platform::SetHostAudio(false);
    EXPECT_TRUE(eng::audio::suspended());
    eng::platform::SetHostAudio(true);
    EXPECT_FALSE(eng::audio::suspended());
}

// The back action (Escape, Android back, the browser's back) on each screen a player meets.
TEST_F(AppLifeTest, BackClosesTheListResumesFromPausePausesALevelAndLeavesAtTheMenu) {
    StartGame();
    Wait(R"([{"waitScreen": "MainUI", "timeout": 10}, {"seconds": 2},
             {"click": "MainUI/BottomLayer/Buttons/Shop"}, {"waitScreen": "ShopUI", "timeout": 5},
             {"seconds": 1}, {"key": "Escape"}, {"seconds": 1}])");
    EXPECT_FALSE(ScreenOpen("ShopUI")) << "a screen that allows the back action closes";
    EXPECT_EQ(GuiSystem::activeUi().back(), "MainUI");

    Wait(R"([{"click": "MainUI/BottomLayer/Buttons/Start"}, {"waitScreen": "ChapterUI", "timeout": 5},
             {"seconds": 1}, {"key": "Escape"}, {"seconds": 1}])");
    EXPECT_FALSE(ScreenOpen("ChapterUI")) << "the chapter list closes as by its back button";
    EXPECT_EQ(GuiSystem::activeUi(), std::vector<std::string>{"MainUI"});
    EXPECT_FALSE(eng::Engine::quitRequested());

    EnterLevel1();
    Wait(R"([{"key": "Escape"}, {"waitScreen": "PauseUI", "timeout": 2}, {"seconds": 1}])");
    EXPECT_EQ(CCGame::gameState(), GameState::PAUSE) << "back in a level pauses it";
    Wait(R"([{"key": "AC Back"}, {"seconds": 1}])");
    EXPECT_FALSE(ScreenOpen("PauseUI")) << "back on the pause screen resumes play";
    EXPECT_TRUE(CCGame::IsPlaying());
    EXPECT_FALSE(eng::Engine::quitRequested());

    Wait(R"([{"key": "Escape"}, {"waitScreen": "PauseUI", "timeout": 2}, {"seconds": 1},
             {"click": "PauseUI/Quit"}, {"waitScreen": "MainUI", "timeout": 30}, {"seconds": 2}])");
    ASSERT_EQ(GuiSystem::activeUi(), std::vector<std::string>{"MainUI"});
    eng::Input::PressKey("Escape");
    eng::Engine::RunFrame();
    EXPECT_TRUE(eng::Engine::quitRequested()) << "back at the main menu leaves the game";
}

}  // namespace

// A level paused while its pieces still pour in (level 3 has a guide card waiting for the pour):
// the card waits for play to go on instead of opening over the pause screen, and the level's input
// opens once it does, so the level can be played to its end.
TEST_F(AppLifeTest, APauseDuringThePourHoldsTheGuideAndInputOpensAfterIt) {
    StartGame(1);
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10));
    DataSystem::SetRuntimeData("selectLevel", 3);
    CCGame::Start();
    Wait(R"([{"waitScreen": "SceneUI", "timeout": 30}, {"seconds": 0.8},
             {"click": "SceneUI/BottomLayer/Setting"}, {"waitScreen": "PauseUI", "timeout": 5},
             {"seconds": 8}])");
    EXPECT_EQ(GuiSystem::activeUi().back(), "PauseUI") << "nothing opens over the pause screen";
    EXPECT_FALSE(ScreenOpen("GuideUI"));
    Wait(R"([{"click": "PauseUI/Close"}, {"waitScreen": "GuideUI", "timeout": 5}, {"click": "GuideUI/Exit"},
             {"seconds": 1}])");
    SetAutoplay(true);
    EXPECT_TRUE(RunUntil([] { return ScreenOpen("SuccessUI") || ScreenOpen("DefeatUI"); }, 300))
        << "the level's input opened after the pause";
    SetAutoplay(false);
}
