#include "data/data_system.h"
#include "engine/core/prefs.h"
#include "framework/cc_game.h"
#include "game_fixture.h"

using LaunchTest = GameFixture;

TEST_F(LaunchTest, LaunchAnnouncesTheChainAndOpensTheMainMenu) {
    StartGame();
    Listen({"GameLaunch", "GameReady", "GameBegin"});
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10)) << "the main menu opens after the preload";
    EXPECT_EQ(heard, (std::vector<std::string>{"GameLaunch", "GameReady", "GameBegin"}));
    EXPECT_EQ(CCGame::gameState(), GameState::BEGIN);
    EXPECT_TRUE(Logged("GAME LAUNCH..."));
    EXPECT_FALSE(Logged("加载资源失败")) << "every preloaded screen template exists";
}

TEST_F(LaunchTest, FirstLaunchWritesTheSignInResetToTheStore) {
    StartGame();
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10));
    eng::Prefs::Reload();
    std::string saved = eng::Prefs::GetString("curUser");
    EXPECT_NE(saved.find("\"signDate0\":0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("refreshDateOfSign"), std::string::npos) << saved;
}

// Shut down and started again in one process (as tools and tests do), the game launches as it
// did the first time: the launch chain runs once more and the main menu opens.
TEST_F(LaunchTest, ASecondStartInTheSameProcessLaunchesAsTheFirst) {
    StartGame();
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10));
    eng::Engine::Shutdown();

    StartGame();
    Listen({"GameLaunch", "GameReady", "GameBegin"});
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10)) << "the preload launches the game again";
    EXPECT_EQ(heard, (std::vector<std::string>{"GameLaunch", "GameReady", "GameBegin"}));
    EXPECT_EQ(CCGame::gameState(), GameState::BEGIN);
}
