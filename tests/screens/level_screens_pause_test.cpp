// The pause screen: its switches, its interstitial and its three ways out.
#include <functional>

#include "framework/unix_utility.h"
#include "level_screens_fixture.h"
#include "presentation/audio_system.h"
#include "screens/pause_ui.h"

namespace level_screens {
namespace {

// Pauses through the HUD's own button, so each test takes the player's path into the screen, then
// checks the sprites, the stored values, the recorded platform calls and the resulting game state.
class PauseTest : public LevelScreensTest {
  protected:
    /// Level 2, paused from the HUD's pause button.
    void SetUp() override {
        LevelScreensTest::SetUp();
        ASSERT_NE(StartLevel(2), nullptr);
        GuiSystem::Remove("TaskUI");
        Frames(1);
    }
    // Works only while the game is playing, since the HUD ignores the button otherwise; a test
    // that pauses twice must resume in between.
    void Pause() {
        Click("SceneUI", "BottomLayer/Setting");
        ASSERT_TRUE(IsOpen("PauseUI"));
        Seconds(0.4f);
    }
    static int Stored(const char* key) {
        // Starts at -1, which can't be mistaken for a stored 0 or 1.
        int v = -1;
        DataSystem::Load(key, v);
        return v;
    }
};

TEST_F(PauseTest, SwitchesShowAndStoreTheirState) {
    // For audio, true means switched off, both in the returned state and in the stored 1. The hint
    // is the other way round: a stored 0 means off.
    ASSERT_TRUE(AudioSystem::SwitchAudioState(AudioType::MUSIC));  // music off before pausing
    Pause();
    EXPECT_EQ(SpriteOf("PauseUI", "Music"), PauseUI::MusicOffSprite);
    EXPECT_EQ(SpriteOf("PauseUI", "Sound"), PauseUI::SoundSprite);

    Click("PauseUI", "Music");
    EXPECT_EQ(SpriteOf("PauseUI", "Music"), PauseUI::MusicSprite);
    EXPECT_FALSE(AudioSystem::GetAudioState(AudioType::MUSIC));
    EXPECT_EQ(Stored("music"), 0);

    Click("PauseUI", "Sound");
    EXPECT_EQ(SpriteOf("PauseUI", "Sound"), PauseUI::SoundOffSprite);
    EXPECT_TRUE(AudioSystem::GetAudioState(AudioType::SOUND));
    EXPECT_EQ(Stored("sound"), 1);

    EXPECT_EQ(SpriteOf("PauseUI", "Hint"), PauseUI::HintSprite);  // the hint is on by default
    Click("PauseUI", "Hint");
    EXPECT_EQ(SpriteOf("PauseUI", "Hint"), PauseUI::HintOffSprite);
    EXPECT_FALSE(LevelManager::HintEnabled());
    EXPECT_EQ(Stored("hint"), 0);
}

// "Less motion" is off unless asked for (natively the system never asks), shows a tick while on,
// and is kept on the device like the other switches.
TEST_F(PauseTest, TheLessMotionSwitchShowsAndStoresItsState) {
    EXPECT_FALSE(LevelManager::ReducedMotion());
    EXPECT_EQ(LevelManager::MotionScale(), 1.0f);
    Pause();
    EXPECT_FALSE(Active("PauseUI", "Motion/Tick"));
    Click("PauseUI", "Motion");
    EXPECT_TRUE(Active("PauseUI", "Motion/Tick"));
    EXPECT_TRUE(LevelManager::ReducedMotion());
    EXPECT_LT(LevelManager::MotionScale(), 0.5f);
    EXPECT_EQ(Stored("reducedMotion"), 1);
    Click("PauseUI", "Motion");
    EXPECT_FALSE(LevelManager::ReducedMotion());
    EXPECT_EQ(Stored("reducedMotion"), 0);
}

TEST_F(PauseTest, EveryNewPauseScreenAsksForAnInterstitialUnpaced) {
    const int justNow = UnixUtility::GetCurrentStamp();
    // The time in the record is set to this very second, so any pacing based on it would hold the
    // interstitial back. It is still asked for, and the time is left unchanged.
    User().SetInfo("interInternalTime", justNow);
    Pause();
    EXPECT_EQ(JavaCalls("showInter"), std::vector<std::string>{"GAME_PAUSE"});
    EXPECT_TRUE(Reported("GUI|OPEN_GUI|PauseUI"));
    EXPECT_EQ(User().GetInfo("interInternalTime"), justNow);

    // Closing resumes the game, without which the second Pause would open nothing.
    Click("PauseUI", "Close");
    Seconds(0.5f);
    Pause();
    // The calls weren't cleared in between, so this counts both pauses.
    EXPECT_EQ(JavaCalls("showInter").size(), 2u);
}

TEST_F(PauseTest, ResumeRestartAndQuitReachTheGameStates) {
    struct Case {
        const char* button;
        GameState state;
        std::vector<std::pair<std::string, bool>> switches;
        bool stillOpen;
    };
    // Restart ends in START just like Close; the recorded scene switch and the RESTART message
    // tell them apart.
    const Case cases[] = {
        {"Close", GameState::START, {}, false},
        {"Restart", GameState::START, {{"Game", false}}, true},
        {"Quit", GameState::EXIT, {{"Main", false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Pause();
        java.ClearCalls();
        switches.clear();
        std::vector<std::string> states;
        Callback watch([&states](const Args&) { states.push_back("restart"); });
        MsgSystem::Add(CCGame::GetStateName(GameState::RESTART), watch);

        Click("PauseUI", c.button);
        Seconds(0.5f);
        // The callback holds a reference to this round's `states`, so it has to go before the
        // vector does.
        MsgSystem::Remove(CCGame::GetStateName(GameState::RESTART), watch);

        EXPECT_EQ(CCGame::gameState(), c.state);
        EXPECT_EQ(switches, c.switches);
        EXPECT_EQ(states.size(), std::string(c.button) == "Restart" ? 1u : 0u);
        EXPECT_TRUE(Reported("GUI|CLOSE_GUI|PauseUI"));
        // the scene switch closes what stays open; resuming closes the screen itself
        EXPECT_EQ(IsOpen("PauseUI"), c.stillOpen);
        // Scene switches are only recorded here, so after Restart and Quit the screen is still
        // open and must be removed by hand.
        GuiSystem::Remove("PauseUI");
        Seconds(0.5f);
        // The next round needs a playing game for its pause click.
        CCGame::Resume();
    }
}

}  // namespace
}  // namespace level_screens
