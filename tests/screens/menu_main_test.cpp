// The main menu: music, the logo's entrance, and its five buttons.
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/sprite.h"
#include "menu_fixture.h"
#include "presentation/audio_system.h"
#include "screens/main_ui.h"

namespace menu_test {
namespace {

class MainMenuTest : public MenuTest {
  protected:
    // Null when the node or its component is missing, so a test asserts on it once before reading
    // the animation.
    eng::SkeletonAnimation* Logo() {
        eng::Node* logo = At("MainUI", "TopLayer/Logo");
        return logo ? logo->GetComponent<eng::SkeletonAnimation>() : nullptr;
    }
};

TEST_F(MainMenuTest, PlaysMenuMusicAndTheLogoEntranceThenIdle) {
    Open("MainUI");
    eng::AudioSource* back = AudioSystem::GetAudioSource("BACK");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->clip, nullptr);
    EXPECT_EQ(back->clip->name, "main");
    EXPECT_TRUE(back->loop);

    ASSERT_NE(Logo(), nullptr);
    EXPECT_EQ(Logo()->CurrentAnimation(0), "animation");
    // 114 frames in, the entrance still plays; 12 more reach 2.1 seconds, by when idle has taken
    // over.
    Seconds(1.9f);
    EXPECT_EQ(Logo()->CurrentAnimation(0), "animation");
    Seconds(0.2f);
    EXPECT_EQ(Logo()->CurrentAnimation(0), "idle");

    // Coming back to the menu replays the entrance.
    GuiSystem::Add("MainUI");
    // Read without running a frame, so showing the open menu again must restart the entrance at
    // once.
    EXPECT_EQ(Logo()->CurrentAnimation(0), "animation");
}

TEST_F(MainMenuTest, ButtonsOpenTheirScreens) {
    struct Case {
        const char* path;
        const char* screen;
    };
    Open("MainUI");
    // Clear() empties the GUI between cases, so each screen found open was opened by its own
    // button; the menu has to be opened again for the next click.
    for (Case c : {Case{"BottomLayer/Buttons/Start", "ChapterUI"}, Case{"BottomLayer/SignIn", "SignInUI"},
                   Case{"BottomLayer/Buttons/Shop", "ShopUI"}}) {
        Click("MainUI", c.path);
        EXPECT_TRUE(IsOpen(c.screen)) << c.path;
        GuiSystem::Clear();
        Open("MainUI");
    }
}

TEST_F(MainMenuTest, ShareAndRate) {
    Open("MainUI");
    Click("MainUI", "BottomLayer/Buttons/Share");
    Seconds(1.2f);  // the screenshot, then a second's wait
    auto shares = JavaCalls("share");
    ASSERT_EQ(shares.size(), 1u);
    // rfind() from position 0 can only match at the start, so this tests the prefix and leaves the
    // last argument free.
    EXPECT_EQ(shares[0].rfind(std::string("Fizzlebrook|Drag link and merge!|") + FIZZ_STORE_URL + "|", 0), 0u)
        << shares[0];

    Click("MainUI", "BottomLayer/Buttons/Rate");
    EXPECT_TRUE(Logged(std::string("open url ") + FIZZ_STORE_URL));
}

}  // namespace
}  // namespace menu_test
