/*
 * Checks the start-up path in two ways. The first group runs in the headless test engine and
 * follows the progress bar, the launch screen that closes once its delay and the asset preload are
 * both done, and the launcher, which starts the services once and raises GameBegin again when a
 * later launcher appears. The second group starts the engine with its renderer, saves a screenshot
 * of the launch screen and compares sampled pixels with the source art.
 */
#include "presentation/launch.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "framework/cc_game.h"
#include "framework/msg_system.h"
#include "pres_support.h"
#include "presentation/asset_lib.h"
#include "presentation/gui_system.h"
#include "presentation/services.h"

namespace {

using namespace pres_test;

eng::Node* Build(const char* json) {
    return eng::InstantiateJson(eng::Json::parse(json), nullptr, "test");
}

class LaunchTest : public PresentationTest {};

TEST_F(LaunchTest, ProgressBarScalesItsBarAndWritesItsLabel) {
    eng::Node* root =
        Build(R"({"name": "Bar", "components": [{"type": "CCProgressBar", "bar": "Fill", "label": "Label"}],
        "children": [{"name": "Fill"}, {"name": "Label", "components": [{"type": "Text"}]}]})");
    auto* bar = root->GetComponent<CCProgressBar>();
    eng::Node* fill = root->Find("Fill");
    auto* label = root->Find("Label")->GetComponent<eng::Text>();

    bar->Init(0, 18, ProgressStyle::PERCENT);
    EXPECT_EQ(fill->localScale().x, 0);
    // SetProgress takes a fraction of the range given to Init: 0.25 of 0 to 18 makes the current
    // value 4.5. A fraction above 1 is held at the upper end, so 1.5 gives 18 and a full bar.
    bar->SetProgress(0.25f);
    EXPECT_FLOAT_EQ(bar->ccProgress.cur, 4.5f);
    EXPECT_EQ(fill->localScale(), (eng::Vec3{0.25f, 1, 1}));
    EXPECT_EQ(label->text(), "25%");
    bar->SetProgress(1.5f);
    EXPECT_EQ(bar->ccProgress.cur, 18);
    EXPECT_EQ(fill->localScale().x, 1);
    EXPECT_EQ(label->text(), "100%");
    // An empty range counts as complete: progress is 1 rather than the result of 0 / 0.
    bar->Init(0, 0, ProgressStyle::FILENUM);
    EXPECT_EQ(bar->progress(), 1);
    EXPECT_EQ(label->text(), "0/0");
}

TEST_F(LaunchTest, TheLaunchScreenWaitsForItsDelayAndForTheAssets) {
    // Percent 1 (nothing to load) but 2.5 frames of delay: it goes in the third frame.
    eng::Node* screen = eng::Instantiate(eng::Resources::LoadTemplate("Prefab/LaunchScreen"), nullptr);
    ASSERT_NE(screen, nullptr);
    auto* ls = screen->GetComponent<CCLaunchScreen>();
    ASSERT_NE(ls, nullptr);
    ASSERT_NE(ls->ccProgressBar(), nullptr);
    ls->delayTime = 2.5f / 60;
    eng::Handle<eng::Node> h = screen->handle();
    Frames(2);
    EXPECT_TRUE(h);
    Frames(1);
    EXPECT_FALSE(h);
}

TEST_F(LaunchTest, TheLaunchScreenClosesInTheFrameTheLastAssetArrives) {
    testsupport::TempDir res;
    // The screen's template has to be read before the resources root moves to the empty folder,
    // where it could not be found.
    eng::Node* screen = eng::Instantiate(eng::Resources::LoadTemplate("Prefab/LaunchScreen"), nullptr);
    auto* ls = screen->GetComponent<CCLaunchScreen>();
    eng::Node* fill = screen->Find("ProgressBar/Fill");
    eng::Handle<eng::Node> h = screen->handle();
    eng::Resources::SetRoot(res.path());  // nothing to find: every preload counts as missing
    AssetLib::Init();
    // Without a delay, the preload alone keeps the screen open.
    ls->delayTime = 0;
    float shown = 0;
    int frames = 0;
    while (h && frames < 100) {
        Frames(1);
        ++frames;
        // The bar's fill is a child of the screen, so it may be read only while the handle still
        // holds. Percent staying below 1 in each of these frames shows that the screen does not
        // outlive the preload by a frame.
        if (h) {
            EXPECT_LT(AssetLib::GetPercent(), 1.0f) << frames;
            shown = fill->localScale().x;
        }
    }
    EXPECT_FALSE(h);
    EXPECT_EQ(AssetLib::GetPercent(), 1.0f);
    EXPECT_GT(shown, 0.9f);  // the bar followed the preload
}

TEST_F(LaunchTest, TheFirstLauncherStartsUpAndLaterOnesBringTheMenuBack) {
    int inits = 0, begins = 0;
    CCGame::Services s;
    s.init = [&] { ++inits; };
    // The services must be in place before the launcher is built, because building it already
    // calls init. The frame rate is set to 30 first, so that the 60 found later must come from the
    // launcher.
    CCGame::SetServices(s);
    MsgSystem::Add("GameBegin", Callback([&](const Args&) { ++begins; }));
    eng::Application::SetTargetFrameRate(30);

    eng::Node* first = Build(R"({"name": "Launcher", "components": [{"type": "CCLauncher",
        "loadScreenRes": "Prefab/LaunchScreen", "launchDelayTime": 1.5}]})");
    auto* launcher = first->GetComponent<CCLauncher>();
    EXPECT_EQ(CCLauncher::GetInstance(), launcher);
    EXPECT_TRUE(first->persistent());
    EXPECT_EQ(eng::Application::targetFrameRate(), 60);
    EXPECT_EQ(inits, 1);
    ASSERT_NE(launcher->loadScreen(), nullptr);
    EXPECT_EQ(launcher->loadScreen()->delayTime, 1.5f);
    EXPECT_EQ(begins, 0);

    CCGame::Launch();
    EXPECT_EQ(begins, 1);
    // The second launcher raises GameBegin once more but leaves the rest alone: no second init, no
    // change of instance, and no launch screen although it names one.
    eng::Node* second = Build(R"({"name": "Launcher", "components": [{"type": "CCLauncher",
        "loadScreenRes": "Prefab/LaunchScreen"}]})");
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(inits, 1);
    EXPECT_FALSE(second->persistent());
    EXPECT_EQ(CCLauncher::GetInstance(), launcher);
    EXPECT_EQ(second->GetComponent<CCLauncher>()->loadScreen(), nullptr);
}

TEST_F(LaunchTest, TheGamesServicesOpenTheMainMenuAtBegin) {
    RegisterScreen("MainUI");
    CCGame::Services s;
    InstallPresentationServices(s);
    // Replaced after the install, so that this empty init is the one in effect when the game
    // launches.
    s.init = [] {};
    CCGame::SetServices(s);
    CCGame::Launch();
    EXPECT_EQ(GuiSystem::activeUi(), std::vector<std::string>{"MainUI"});
}

// ---------------------------------------------------------------- rendered

struct Rgba {
    int r, g, b;
};

/// The real renderer, headless, over the game's resources.
class LaunchRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::EngineOptions o;
        o.headless = true;
        o.width = 540;
        o.height = 960;
        o.audio = false;
        o.firstScene = "";
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        o.dataDir = dir.path();
        ASSERT_TRUE(eng::Engine::Init(o));
        RegisterPresentationComponents();
    }
    void TearDown() override {
        // The surfaces are members, not locals, because a failed ASSERT leaves the test body
        // early; here they are freed in that case too.
        for (SDL_Surface* s : {shot, art})
            if (s) SDL_FreeSurface(s);
        eng::Engine::Shutdown();
    }
    static SDL_Surface* LoadRgba(const std::filesystem::path& file) {
        SDL_Surface* raw = IMG_Load(file.string().c_str());
        if (!raw) return nullptr;
        // In RGBA32 the bytes lie in memory as red, green, blue, alpha on any platform, which At
        // relies on. The conversion makes a new surface, so the raw one is freed here and the
        // caller owns the result.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        return s;
    }
    /// Pixel (x, y) from the top left.
    static Rgba At(SDL_Surface* s, int x, int y) {
        // The pitch is the length of a row in bytes and may exceed 4 x width. There is no bounds
        // check, so x and y must lie inside the surface.
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    static bool Near(Rgba a, Rgba b, int tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    testsupport::TempDir dir;
    SDL_Surface* shot = nullptr;
    SDL_Surface* art = nullptr;
};

TEST_F(LaunchRenderTest, TheLaunchScreenShowsItsBackgroundAndAFullBar) {
    eng::Node* screen = eng::Instantiate(eng::Resources::LoadTemplate("Prefab/LaunchScreen"), nullptr);
    ASSERT_NE(screen, nullptr);
    // The delay is in seconds, so two frames come nowhere near its end.
    screen->GetComponent<CCLaunchScreen>()->delayTime = 100;  // stays; nothing is loading: the bar is full
    eng::Engine::RunFrame();
    eng::Engine::RunFrame();
    auto file = dir.path() / "launch.png";
    ASSERT_TRUE(eng::Engine::CaptureScreenshot(file));
    shot = LoadRgba(file);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, 540);

    // The background art, stretched over the 540 x 960 screen (whatever size it is shipped at).
    art = LoadRgba(std::filesystem::path(FIZZ_RESOURCES_DIR) / "Atlas/ui/main/launch_back.png");
    ASSERT_NE(art, nullptr);
    // Scales screen pixels to art pixels: for art 1080 wide, kx is 2 and x = 500 reads column
    // 1000. The tolerance of 24 per channel leaves room for the blending that stretching causes.
    const float kx = art->w / 540.0f, ky = art->h / 960.0f;
    for (auto [x, y] : {std::pair{20, 20}, std::pair{500, 60}, std::pair{40, 900}})
        EXPECT_TRUE(Near(At(shot, x, y), At(art, int(kx * x), int(ky * y)), 24)) << x << "," << y;

    // The bar's fill (800 x 60 canvas units, its centre 420 units above the bottom edge).
    SDL_FreeSurface(art);
    art = LoadRgba(std::filesystem::path(FIZZ_RESOURCES_DIR) / "Atlas/ui/main/progress_fill.png");
    ASSERT_NE(art, nullptr);
    // At 0.5 pixels per unit the fill is 400 x 30 pixels, starts at x = (540 - 400) / 2 = 70 and
    // has its centre at y = 960 - 210 = 750. Screen x = 200 is therefore art column (200 - 70) * 2
    // = 260, and row 30 is the middle of 60.
    for (int x : {200, 270, 340}) EXPECT_TRUE(Near(At(shot, x, 750), At(art, (x - 70) * 2, 30), 30)) << x;
}

}  // namespace
