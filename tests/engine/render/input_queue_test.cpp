// The input queue and the layout rule, through the real loop: SDL events pushed into a headless
// engine come out as one press or release per frame, in the game view's pixels.
#include <SDL.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "render_fixture.h"

namespace {
using fizz_test::RenderTest;

struct FrameState {
    bool held, down, up, back;
    eng::Vec2 pos;
};

class InputQueueTest : public RenderTest {
  protected:
    void Configure(eng::EngineOptions& o) override { o.maxViewAspect = 9.0f / 16.0f; }
    FrameState Frame() {
        eng::Engine::RunFrame();
        return {eng::Input::GetMouseButton(0), eng::Input::GetMouseButtonDown(0),
                eng::Input::GetMouseButtonUp(0), eng::Input::GetBackDown(), eng::Input::mousePosition().xy()};
    }
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = 0;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void Key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
};

TEST(ScreenLayout, WiderThanTheLimitShowsACentredViewOfTheFullHeight) {
    struct Case {
        int w, h;
        eng::Rect view;
    };
    const float portrait = 9.0f / 16.0f;
    const Case cases[] = {
        {540, 960, {{0, 0}, {540, 960}}},       // the design shape itself
        {360, 800, {{0, 0}, {360, 800}}},       // a tall phone: the whole window
        {800, 600, {{231, 0}, {338, 600}}},     // 600 * 9 / 16 = 337.5, rounded
        {700, 700, {{153, 0}, {394, 700}}},     // square
        {1920, 1080, {{656, 0}, {608, 1080}}},  // landscape
        {360, 840, {{0, 0}, {360, 840}}},       // 9:21, the tallest view: the whole window
        {360, 1280, {{0, 220}, {360, 840}}},    // 9:32: a 9:21 view, bands above and below
        {3200, 900, {{1347, 0}, {506, 900}}}    // 32:9
    };
    const float tallest = 9.0f / 21.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const eng::Rect v = eng::Screen::ViewRectFor(c.w, c.h, portrait, tallest);
        EXPECT_EQ(v.min.x, c.view.min.x);
        EXPECT_EQ(v.min.y, c.view.min.y);
        EXPECT_EQ(v.size.x, c.view.size.x);
        EXPECT_EQ(v.size.y, c.view.size.y);
    }
    const eng::Rect free = eng::Screen::ViewRectFor(1920, 1080, 0);
    EXPECT_EQ(free.size.x, 1920);
}

TEST_F(InputQueueTest, AnInstantClickStillGivesAHeldFrameThenTheRelease) {
    Frame();
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    Mouse(SDL_MOUSEBUTTONUP, 100, 200);
    FrameState press = Frame();
    EXPECT_TRUE(press.held && press.down);
    EXPECT_EQ(press.pos.x, 100);
    EXPECT_EQ(press.pos.y, 960 - 200);  // y up
    FrameState release = Frame();
    EXPECT_TRUE(!release.held && release.up);
    EXPECT_EQ(eng::Input::pending(), 0u);
}

TEST_F(InputQueueTest, MovesHeldBeforeAReleaseAreSeenHeld) {
    Frame();
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    Mouse(SDL_MOUSEMOTION, 20, 10);
    Mouse(SDL_MOUSEMOTION, 30, 10);
    Mouse(SDL_MOUSEBUTTONUP, 30, 10);
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 10);  // a second quick click in the same frame
    Mouse(SDL_MOUSEBUTTONUP, 50, 10);
    std::vector<FrameState> f;
    for (int i = 0; i < 6; ++i) f.push_back(Frame());
    EXPECT_TRUE(f[0].down);
    EXPECT_EQ(f[0].pos.x, 10);
    EXPECT_TRUE(f[1].held && !f[1].down);
    EXPECT_EQ(f[1].pos.x, 30);
    EXPECT_TRUE(f[2].up);
    EXPECT_TRUE(f[3].down);
    EXPECT_EQ(f[3].pos.x, 50);
    EXPECT_TRUE(f[4].up);
    EXPECT_FALSE(f[5].held || f[5].down || f[5].up);
}

TEST_F(InputQueueTest, OnlyTheFirstFingerDrivesThePointer) {
    Frame();
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f);  // a second finger neither presses nor moves
    Finger(SDL_FINGERMOTION, 2, 0.2f, 0.2f);
    Finger(SDL_FINGERUP, 2, 0.2f, 0.2f);
    FrameState a = Frame();
    EXPECT_TRUE(a.down);
    EXPECT_NEAR(a.pos.x, 270, 0.5f);
    FrameState b = Frame();
    EXPECT_TRUE(b.held && !b.up);
    EXPECT_NEAR(b.pos.x, 270, 0.5f);
    Finger(SDL_FINGERUP, 1, 0.5f, 0.5f);
    EXPECT_TRUE(Frame().up);
}

TEST_F(InputQueueTest, BackKeysGiveOneBackActionPerFrame) {
    Frame();
    Key(SDLK_ESCAPE);
    Key(SDLK_AC_BACK);
    Key(SDLK_a);  // not a back key
    EXPECT_TRUE(Frame().back);
    EXPECT_TRUE(Frame().back);
    EXPECT_FALSE(Frame().back);
    eng::Input::PressKey("Escape");  // a script's key
    EXPECT_TRUE(Frame().back);
}

TEST_F(InputQueueTest, AWideWindowMapsThePointerThroughTheCentredView) {
    ASSERT_TRUE(eng::render::SetHeadlessSize(1920, 1080));
    EXPECT_EQ(eng::Screen::width(), 608);
    EXPECT_EQ(eng::Screen::height(), 1080);
    Frame();
    Mouse(SDL_MOUSEBUTTONDOWN, 656 + 8, 1080 - 20);  // near the view's bottom left corner
    FrameState f = Frame();
    EXPECT_TRUE(f.down);
    EXPECT_EQ(f.pos.x, 8);
    EXPECT_EQ(f.pos.y, 20);
    Mouse(SDL_MOUSEBUTTONUP, 656 + 8, 1080 - 20);
    EXPECT_TRUE(Frame().up);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 500);  // beside the view: no press, and no release after it
    Mouse(SDL_MOUSEBUTTONUP, 100, 500);
    for (int i = 0; i < 2; ++i) {
        FrameState beside = Frame();
        EXPECT_FALSE(beside.down || beside.up || beside.held);
    }
    const eng::Rect r = eng::Screen::ViewToWindow({{8, 20}, {10, 5}});
    EXPECT_EQ(r.min.x, 664);
    EXPECT_EQ(r.min.y, 1080 - 25);
}

// The cameras draw into the centred view; the backdrop fills the bands beside it, and the capture
// holds the whole window.
class WideWindowTest : public RenderTest {
  protected:
    void Configure(eng::EngineOptions& o) override {
        o.maxViewAspect = 9.0f / 16.0f;
        o.width = 1920;
        o.height = 1080;
        o.backdrop = "Atlas/back";
    }
};

TEST_F(WideWindowTest, TheViewIsDrawnInTheMiddleAndTheBackdropBesideIt) {
    WritePng("Atlas/back", 16, 16, {0, 200, 0, 255});
    Build(R"({"name": "Cam", "components": [{"type": "Camera", "clear": "solid",
              "background": [1, 0, 0, 1]}]})");
    Frames(1);
    Capture();
    EXPECT_EQ(shot_->w, 1920);
    EXPECT_TRUE(fizz_test::Near(Pixel(960, 540), {255, 0, 0, 255}));
    EXPECT_TRUE(fizz_test::Near(Pixel(660, 10), {255, 0, 0, 255}));  // the view's left edge
    EXPECT_TRUE(fizz_test::Near(Pixel(100, 540), {0, 130, 0, 255}, 20)) << "the dimmed backdrop";
    EXPECT_TRUE(fizz_test::Near(Pixel(1800, 540), {0, 130, 0, 255}, 20));
}

TEST_F(InputQueueTest, ScriptedTapsGoThroughTheSameQueue) {
    eng::Input::UseScriptedPointer(true);
    Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);  // the OS pointer is ignored while a script drives
    eng::Input::TapScripted({40, 50});
    FrameState a = Frame();
    EXPECT_TRUE(a.down);
    EXPECT_EQ(a.pos.x, 40);
    EXPECT_TRUE(Frame().up);
    // Held by the script when it lets go: the pointer is released, not left held.
    eng::Input::SetScriptedPointer(true, {5, 5});
    EXPECT_TRUE(Frame().held);
    eng::Input::UseScriptedPointer(false);
    EXPECT_TRUE(Frame().up);
}

}  // namespace
