// Headless frames of screen-space UI: what lands where, scaled from the reference resolution.
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {
// Sizes and positions are in reference units measured from the centre of the canvas, with y
// pointing up. On the 540 px wide screen they are halved.
const char* kHud = R"({
  "name": "UI", "layer": "UI",
  "components": [ { "type": "Canvas", "mode": "screen" } ],
  "children": [
    { "name": "Panel", "rect": { "size": [400, 400] },
      "components": [ { "type": "Image", "color": [0, 1, 0, 1] } ] },
    { "name": "Icon", "rect": { "anchoredPosition": [-300, 600], "size": [200, 200] },
      "components": [ { "type": "Image", "sprite": "Atlas/ui/blue" } ] },
    { "name": "Label", "rect": { "anchoredPosition": [0, -600], "size": [1000, 200] },
      "components": [ { "type": "Text", "text": "HELLO", "size": 120, "color": [1, 1, 1, 1] } ] }
  ] })";

// Both ranges exclude their upper bound, so (150, 150, 390, 210) covers 240 by 60 pixels. The
// pixel source is passed in because this free function has no access to the fixture's Pixel.
int CountNear(const std::function<Rgba(int, int)>& px, int x0, int y0, int x1, int y1, Rgba c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Near(px(x, y), c, 40);
    return n;
}
}  // namespace

TEST_F(RenderTest, TemplateRendersHeadlessToPng) {
    // Written before the template is built, so that the file exists when the icon's sprite is
    // looked up.
    WritePng("Atlas/ui/blue", 8, 8, kBlue);
    Build(kHud);
    Frames();
    Capture();
    // The pixel positions below hold for this size alone, so a different one ends the test here.
    ASSERT_EQ(shot_->w, 540);
    ASSERT_EQ(shot_->h, 960);

    // 540 px wide screen: half the reference, so the 400-unit panel is 200 px around the centre.
    EXPECT_TRUE(Near(Pixel(270, 480), kGreen)) << Pixel(270, 480);
    // The panel reaches 100 px from the centre. Probes at 95 inside and 106 outside pin its edge
    // without depending on the exact border pixels.
    EXPECT_TRUE(Near(Pixel(270 + 95, 480 - 95), kGreen)) << Pixel(365, 385);
    EXPECT_TRUE(Near(Pixel(270 + 106, 480), kBlack)) << Pixel(376, 480);
    // The sprite image: canvas (-300, 600) → pixels (120, 780), 100 px square.
    EXPECT_TRUE(Near(Pixel(120, 780), kBlue)) << Pixel(120, 780);
    // The icon's half size is 50 px, so 45 is inside and 56 outside.
    EXPECT_TRUE(Near(Pixel(120 + 45, 780 + 45), kBlue));
    EXPECT_TRUE(Near(Pixel(120 + 56, 780), kBlack));

    // The text is centred at (270, 180), 60 px tall: white glyph pixels there and nowhere above.
    auto px = [this](int x, int y) { return Pixel(x, y); };
    // The label's rect is 500 by 100 px and covers y 130 to 230. The second band starts right at
    // its top edge, so text that is placed too high shows up there.
    EXPECT_GT(CountNear(px, 150, 150, 390, 210, kWhite), 200);
    EXPECT_EQ(CountNear(px, 0, 230, 540, 330, kWhite), 0);
    // Counting the two halves around x = 270 separately makes text that has slipped to one side
    // fail.
    int left = CountNear(px, 150, 150, 270, 210, kWhite), right = CountNear(px, 270, 150, 390, 210, kWhite);
    EXPECT_GT(left, 50);
    EXPECT_GT(right, 50);
}

TEST_F(RenderTest, CameraClearsAndUiCameraDrawsOnTop) {
    Build(R"({ "name": "BoardCam", "components": [ { "type": "Camera", "depth": 0, "clear": "solid",
                 "background": [1, 0, 0, 1], "culling": ["Default"] } ] })");
    // This camera has the higher depth and draws after the first. It clears depth but not colour,
    // so the red background has to survive, which the corner pixel checks.
    Build(R"({ "name": "UICam", "components": [ { "type": "Camera", "depth": 1, "clear": "depth",
                 "culling": ["UI"] } ] })");
    Build(kHud);
    Frames();
    Capture();
    EXPECT_TRUE(Near(Pixel(10, 10), kRed)) << Pixel(10, 10);  // the board camera's background
    EXPECT_TRUE(Near(Pixel(270, 480), kGreen));               // the UI over it
}

// The parameters are screen width, screen height, the width-or-height match, and the scale factor
// expected from them.
class MatchRule : public RenderTest,
                  public ::testing::WithParamInterface<std::tuple<int, int, float, float>> {
    // Replaces the fixture's normal start, so that the engine comes up with the screen size of the
    // current case.
    void SetUp() override { Start(std::get<0>(GetParam()), std::get<1>(GetParam())); }
};

TEST_P(MatchRule, ScaleSizeAndCentre) {
    auto [w, h, match, scale] = GetParam();
    Node* ui = Build(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ] })");
    auto* canvas = ui->GetComponent<Canvas>();
    // Set before the first frame, so the layout that the checks read is computed with it.
    canvas->matchWidthOrHeight = match;
    Frames();
    EXPECT_NEAR(canvas->scaleFactor(), scale, 1e-4);
    // The rect is measured in canvas units, so it grows as the scale shrinks: 540 px at 0.625 is
    // 864 units, and 1200 px is 1920.
    EXPECT_NEAR(ui->rectSize().x, w / scale, 0.01);
    EXPECT_NEAR(ui->rectSize().y, h / scale, 0.01);
    Vec2 c = canvas->ScreenToCanvas({w / 2.0f, h / 2.0f});
    EXPECT_NEAR(c.x, 0, 1e-3);
    EXPECT_NEAR(c.y, 0, 1e-3);
    // The top left corner of the canvas must land on screen x = 0, y = h, so screen y counts up
    // from the bottom.
    Vec2 corner = canvas->CanvasToScreen({-w / scale / 2, h / scale / 2});
    EXPECT_NEAR(corner.x, 0, 1e-3);
    EXPECT_NEAR(corner.y, h, 1e-3);
}

// In the square case the width ratio is 1080/1080 = 1 and the height ratio 1080/1920 = 0.5625.
// Blending half and half in log space gives sqrt(0.5625) = 0.75, where a plain average would give
// 0.78125.
INSTANTIATE_TEST_SUITE_P(Screens, MatchRule,
                         ::testing::Values(std::make_tuple(1080, 1920, 0.0f, 1.0f),  // the reference itself
                                           std::make_tuple(540, 960, 0.0f, 0.5f),
                                           std::make_tuple(540, 1200, 0.0f, 0.5f),  // tall phone, width rules
                                           std::make_tuple(540, 1200, 1.0f, 0.625f),    // height rules
                                           std::make_tuple(1080, 1080, 0.5f, 0.75f)));  // log-space blend

TEST_F(RenderTest, ScreenshotEveryNFrames) {
    // The fixture has already started an engine, which must go before Init can run with other
    // options.
    Engine::Shutdown();
    // Restart with periodic screenshots into a folder.
    eng::EngineOptions o;
    o.headless = true;
    o.audio = false;
    o.firstScene = "";
    o.resourcesDir = dir_ / "res";
    o.dataDir = dir_ / "data";
    o.screenshotDir = (dir_ / "shots").string();
    o.screenshotEvery = 2;
    ASSERT_TRUE(Engine::Init(o));
    Build(kHud);
    // With a shot on every second frame, five frames give numbers 2 and 4. Frame 3 is skipped and
    // frame 6 is not reached.
    Frames(5);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "shots" / "frame_00002.png"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "shots" / "frame_00004.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "shots" / "frame_00003.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "shots" / "frame_00006.png"));
}
