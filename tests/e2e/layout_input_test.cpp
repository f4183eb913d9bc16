// Input and layout on every window shape: instant taps, and every button of the screens a player
// goes through lying inside the window where its dumped rectangle says (the back key per screen:
// app_life_test.cpp).
#include <string>

#include "app/state_dump.h"
#include "engine/core/node.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "framework/cc_game.h"
#include "game_fixture.h"

namespace {

// The tests play the game through JSON step lists and read the screens back through the state
// dump, so a press is aimed at the rectangle the dump reports and not at a node. DumpedScreen
// feeds both ButtonCentre and ExpectButtonsUsable, and Tap turns a centre into a scripted press
// that must open a given screen. These checks see only what is open when they are called, so each
// test starts the game, waits for the main menu and lets some time pass first.
eng::Json Steps(const std::string& text) {
    return eng::Json::parse(text);
}

class LayoutInputTest : public GameFixture {
  protected:
    /// The dumped entry of an open screen (null json when it is not open).
    static eng::OrderedJson DumpedScreen(const std::string& name) {
        const eng::OrderedJson state = CollectGameState();
        for (auto& s : state["screens"])
            if (s["name"] == name) return s;
        return {};
    }
    /// The window-pixel centre of a button's dumped rectangle.
    static bool ButtonCentre(const std::string& screen, const std::string& path, eng::Vec2& at) {
        const eng::OrderedJson dumped = DumpedScreen(screen);
        for (auto& b : dumped["buttons"])
            if (b["path"] == screen + "/" + path) {
                auto r = b["rect"];
                at = {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
                return true;
            }
        return false;
    }
    /// Taps a button by its dumped rectangle, then waits for `screen` to open.
    void Tap(const std::string& screen, const std::string& path, const std::string& opens) {
        eng::Vec2 at;
        ASSERT_TRUE(ButtonCentre(screen, path, at)) << screen << "/" << path << " is not in the dump";
        EXPECT_EQ(RunScript(Steps("[{\"tap\": [" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                                  "]}, {\"waitScreen\": \"" + opens + "\", \"timeout\": 30}]")),
                  0)
            << "tapping " << path << " opened no " << opens;
    }
    void Wait(const std::string& steps) { EXPECT_EQ(RunScript(Steps(steps)), 0) << steps; }
    /// Every button of the screen lies inside the window; on the top screen each is the first thing
    /// a press at the centre of its rectangle reaches.
    void ExpectButtonsUsable(const std::string& screen) {
        SCOPED_TRACE(screen);
        const eng::OrderedJson s = DumpedScreen(screen);
        ASSERT_FALSE(s.is_null()) << "not open";
        ASSERT_FALSE(s["buttons"].empty());
        const float w = float(eng::Screen::windowWidth()), h = float(eng::Screen::windowHeight());
        const bool top = GuiSystem::activeUi().back() == screen;
        for (auto& b : s["buttons"]) {
            const std::string path = b["path"];
            auto r = b["rect"];
            const float x = r[0], y = r[1], bw = r[2], bh = r[3];
            EXPECT_TRUE(x >= -0.5f && y >= -0.5f && x + bw <= w + 0.5f && y + bh <= h + 0.5f)
                << path << " at " << r.dump() << " leaves the " << w << "x" << h << " window";
            EXPECT_FALSE(b["cut"].get<bool>()) << path << " is cut by the view's edges";
            if (!top) continue;
            // By path: the chapter list repeats its item names in every chapter.
            const std::string want = "Canvas/GUI/" + path;
            eng::Node* hit = eng::RaycastUI(eng::Screen::WindowToView({x + bw / 2, y + bh / 2}));
            const std::string got = hit ? hit->Path() : std::string();
            const bool inside = got == want || got.rfind(want + "/", 0) == 0;
            EXPECT_TRUE(inside) << path << " " << r.dump() << ": a press at its centre reaches "
                                << (hit ? got : std::string("nothing"));
        }
    }
};

TEST_F(LayoutInputTest, AnInstantTapOnPlayOpensTheChapterList) {
    StartGame();
    Wait(R"([{"waitScreen": "MainUI", "timeout": 10}, {"seconds": 2}])");
    Tap("MainUI", "BottomLayer/Buttons/Start", "ChapterUI");
}

TEST_F(LayoutInputTest, AWindowResizedWhileOpenKeepsTheMenuUsable) {
    StartGame();
    Wait(R"([{"waitScreen": "MainUI", "timeout": 10}, {"seconds": 2}])");
    struct Size {
        int width, height;
        float match;  // the canvas's rule inside the view
    };
    // 540x960 has a width to height ratio of 0.5625. 360x800, at 0.45, is narrower and expects 1;
    // 1600x900, at 1.78, expects 0. Ending on 540x960 also checks that the value returns to 0
    // after the narrow window.
    for (Size size : {Size{1600, 900, 0}, Size{360, 800, 1}, Size{540, 960, 0}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ASSERT_TRUE(eng::render::SetHeadlessSize(size.width, size.height));
        // Lets frames run at the new size before the canvas and the dump are read.
        Wait(R"([{"frames": 2}])");
        EXPECT_EQ(GuiSystem::GetGuiCanvas()->matchWidthOrHeight, size.match);
        ExpectButtonsUsable("MainUI");
    }
    // The menu must also take a real press after the resizes, not just report good rectangles.
    Tap("MainUI", "BottomLayer/Buttons/Start", "ChapterUI");
}

struct WindowShape {
    int width, height;
};

class EveryWindowShapeTest : public LayoutInputTest, public ::testing::WithParamInterface<WindowShape> {};

TEST_P(EveryWindowShapeTest, EveryButtonOnTheWayThroughTwoLevelsIsInsideAndPressable) {
    StartGame(7, GetParam().width, GetParam().height);
    Wait(R"([{"waitScreen": "MainUI", "timeout": 10}, {"seconds": 2}])");
    // Level 2 with a single step and an unreachable target: the autoplayer loses it.
    testsupport::OverrideLevelRecord(2, {{"step", 1}, {"score", 9999999}});
    // The menu's own screens, each closed again by the back action.
    for (const char* button : {"BottomLayer/Buttons/Shop", "BottomLayer/SignIn"}) {
        const std::string opens = std::string(button) == "BottomLayer/SignIn" ? "SignInUI" : "ShopUI";
        Tap("MainUI", button, opens);
        Wait(R"([{"seconds": 1.5}])");
        ExpectButtonsUsable(opens);
        Wait(R"([{"key": "Escape"}, {"seconds": 1}])");
        ASSERT_EQ(GuiSystem::activeUi().back(), "MainUI");
    }
    struct Stop {
        const char* screen;
        const char* button;  // pressed to go on
        const char* opens;
    };
    for (const Stop& stop :
         {Stop{"MainUI", "BottomLayer/Buttons/Start", "ChapterUI"},
          Stop{"ChapterUI", "ScrollView/Viewport/Content/ChapterItem/Item1", "LevelUI"},
          Stop{"LevelUI", "Enter", "SceneUI"}, Stop{"SceneUI", "BottomLayer/Setting", "PauseUI"}}) {
        Wait(R"([{"seconds": 1.5}])");
        ExpectButtonsUsable(stop.screen);
        Tap(stop.screen, stop.button, stop.opens);
    }
    Wait(R"([{"seconds": 1}])");
    ExpectButtonsUsable("PauseUI");
    eng::Vec2 close;
    ASSERT_TRUE(ButtonCentre("PauseUI", "Close", close));
    Wait("[{\"tap\": [" + std::to_string(close.x) + ", " + std::to_string(close.y) +
         "]}, {\"seconds\": 1}, {\"autoplay\": true}, {\"waitScreen\": \"SuccessUI\", \"timeout\": 300}, "
         "{\"autoplay\": false}, {\"seconds\": 2}]");
    ExpectButtonsUsable("SuccessUI");
    Tap("SuccessUI", "Next", "SceneUI");
    Wait(R"([{"autoplay": true}, {"waitScreen": "DefeatUI", "timeout": 300}, {"autoplay": false},
             {"seconds": 2}])");
    ExpectButtonsUsable("DefeatUI");
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryWindowShapeTest,
                         ::testing::Values(WindowShape{540, 960}, WindowShape{800, 600},
                                           WindowShape{700, 700}, WindowShape{1920, 1080},
                                           WindowShape{360, 800}, WindowShape{360, 1280},  // 9:32
                                           WindowShape{360, 840},                          // 9:21
                                           WindowShape{600, 800},                          // 3:4
                                           WindowShape{3200, 900}),                        // 32:9
                         [](const ::testing::TestParamInfo<WindowShape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
