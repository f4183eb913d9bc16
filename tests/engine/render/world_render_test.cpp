// World-space drawing through cameras: placement, culling, rotation, render textures, lines.
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {
// Size 5 on a 960 px tall screen: 96 px per world unit, the origin at the screen's centre.
const char* kCamera = R"({ "name": "Cam", "components": [ { "type": "Camera", "orthographicSize": 5,
    "background": [0, 0, 0, 1], "culling": ["Default", "Ball"] } ] })";
}  // namespace

TEST_F(RenderTest, CameraMapsWorldToScreenAndCullsLayers) {
    Node* cam = Build(kCamera);
    auto* camera = cam->GetComponent<Camera>();
    Build(R"({ "name": "Seen", "layer": "Ball", "position": [1, 1, 0], "rect": { "size": [0.5, 0.5] },
               "components": [ { "type": "Image", "color": [1, 0, 0, 1] } ] })");
    Build(R"({ "name": "Hidden", "layer": "Effect", "position": [-1, -1, 0], "rect": { "size": [0.5, 0.5] },
               "components": [ { "type": "Image", "color": [0, 1, 0, 1] } ] })");
    Frames();
    Capture();
    EXPECT_TRUE(Near(Pixel(270 + 96, 480 + 96), kRed));
    EXPECT_TRUE(Near(Pixel(270 - 96, 480 - 96), kBlack));  // not in the culling mask

    Vec3 s = camera->WorldToScreenPoint({1, 1, 0});
    EXPECT_NEAR(s.x, 366, 1e-3);
    EXPECT_NEAR(s.y, 576, 1e-3);
    Vec3 w = camera->ScreenToWorldPoint({366, 576, 0});
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 1, 1e-4);

    // The camera follows its node.
    cam->SetPosition({1, 1, -10});
    Frames();
    Capture();
    EXPECT_TRUE(Near(Pixel(270, 480), kRed));
    EXPECT_NEAR(camera->ViewRect().center().x, 1, 1e-4);
}

TEST_F(RenderTest, RotatedAndScaledNodesDrawAsTurnedQuads) {
    Build(kCamera);
    // A 4 x 0.5 bar turned a quarter: it now stands upright.
    Build(R"({ "name": "Bar", "rotation": 90, "rect": { "size": [4, 0.5] },
               "components": [ { "type": "Image", "color": [0, 0, 1, 1] } ] })");
    Frames();
    Capture();
    EXPECT_TRUE(Near(Pixel(270, 480 + 170), kBlue));
    EXPECT_TRUE(Near(Pixel(270 + 120, 480), kBlack));
}

TEST_F(RenderTest, RenderTextureCameraFeedsARawImage) {
    // The board camera draws into a 64 x 64 texture; the UI shows that texture full screen.
    Build(
        R"({ "name": "BoardCam", "components": [ { "type": "Camera", "orthographicSize": 1, "culling": ["Default"],
               "background": [1, 0, 0, 1], "target": { "name": "Board", "size": [64, 64] } } ] })");
    Build(
        R"({ "name": "Dot", "rect": { "size": [1, 1] }, "components": [ { "type": "Image", "color": [0, 0, 1, 1] } ] })");
    Build(R"({ "name": "UI", "layer": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
               "children": [ { "name": "Show", "rect": { "stretch": true },
                 "components": [ { "type": "RawImage", "renderTexture": "Board" } ] } ] })");
    Frames();
    Capture();
    auto rt = RenderTexture::Named("Board");
    EXPECT_EQ(rt->width(), 64);
    EXPECT_TRUE(Near(Pixel(270, 480), kBlue, 20)) << Pixel(270, 480);  // the dot, middle half of the texture
    EXPECT_TRUE(Near(Pixel(20, 20), kRed, 20)) << Pixel(20, 20);       // the texture's background
}

TEST_F(RenderTest, RawImageUvOffsetRepeatsThePicture) {
    // Left half red, right half blue; shifting uv by half puts blue on the left.
    WritePng("Texture/strip", 16, 4, kRed, {8, 0, 8, 4}, kBlue);
    Node* ui = Build(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
        "children": [ { "name": "Strip", "rect": { "size": [800, 200] },
          "components": [ { "type": "RawImage", "texture": "Texture/strip", "uvRect": [0.5, 0, 1, 1] } ] } ] })");
    (void)ui;
    Frames();
    Capture();
    // 400 px wide on screen, centred: x 70..470.
    EXPECT_TRUE(Near(Pixel(120, 480), kBlue, 20)) << Pixel(120, 480);
    EXPECT_TRUE(Near(Pixel(240, 480), kBlue, 20)) << Pixel(240, 480);
    EXPECT_TRUE(Near(Pixel(300, 480), kRed, 20)) << Pixel(300, 480);
    EXPECT_TRUE(Near(Pixel(420, 480), kRed, 20)) << Pixel(420, 480);
}

namespace {
struct PostDraw : Component {
    int calls = 0;
    void OnPostRender(Camera*) override {
        ++calls;
        GL::DrawThickLineScreen({0, 100}, {540, 100}, 4, {1, 1, 1, 1});
    }
};
}  // namespace

TEST_F(RenderTest, LineRendererAndImmediateLines) {
    Build(kCamera);
    Node* n = Build(R"({ "name": "Link", "components": [ { "type": "LineRenderer",
        "positions": [[-2, 0, 0], [0, 0, 0], [0, 2, 0]], "startWidth": 0.5, "endWidth": 0.5,
        "startColor": [0, 1, 0, 1], "endColor": [0, 1, 0, 1], "numCornerVertices": 3, "numCapVertices": 2 } ] })");
    auto* post = Build(R"({ "name": "Gizmo" })")->AddComponent<PostDraw>();
    Frames();
    Capture();
    EXPECT_TRUE(Near(Pixel(270 - 96, 480), kGreen));        // along the first segment
    EXPECT_TRUE(Near(Pixel(270 - 96, 480 + 20), kGreen));   // inside the half width (24 px)
    EXPECT_TRUE(Near(Pixel(270 - 96, 480 + 30), kBlack));   // outside it
    EXPECT_TRUE(Near(Pixel(270, 480 + 150), kGreen));       // the second segment, going up
    EXPECT_TRUE(Near(Pixel(270 - 192 - 20, 480), kGreen));  // the round cap past the first point
    EXPECT_TRUE(Near(Pixel(270 + 96, 480 - 96), kBlack));
    EXPECT_TRUE(Near(Pixel(400, 100), kWhite));  // drawn after the camera
    EXPECT_GE(post->calls, 1);

    // Positions set in code, in the node's local space.
    auto* line = n->GetComponent<LineRenderer>();
    line->useWorldSpace = false;
    line->numCapVertices = 0;
    line->SetPositionCount(2);
    line->SetPosition(0, {0, -3, 0});
    line->SetPosition(1, {2, -3, 0});
    n->SetPosition({1, 0, 0});
    Frames();
    Capture();
    EXPECT_TRUE(Near(Pixel(270 + 96 * 2, 480 - 96 * 3), kGreen));
    EXPECT_TRUE(Near(Pixel(270 - 96, 480), kBlack));
}
