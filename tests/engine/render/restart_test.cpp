// The drawing state belongs to one run of the engine: a second Init in the same process starts as
// the first did, and nothing drawn for the first run is taken for the second's.
#include "engine/render/draw.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {

TEST_F(RenderTest, ARestartedEngineDrawsFromACleanState) {
    WritePng("Atlas/fx/dot", 40, 40, {200, 60, 20, 255});
    Build(R"({ "name": "Cam", "components": [ { "type": "Camera", "orthographicSize": 5 } ] })");
    Node* ui = Build(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
        "children": [ { "name": "Dot", "rect": { "size": [300, 300] },
          "components": [ { "type": "Image", "sprite": "Atlas/fx/dot", "color": [1, 1, 1, 0.5] } ] },
        { "name": "Shade", "rect": { "stretch": true }, "components": [ { "type": "Image", "color": [0, 0, 0, 0.5] } ] } ] })");
    ASSERT_NE(ui, nullptr);
    // The plain paths: SDL's per-pixel blending is counted, and the switch is left off.
    render::SetFastPaths(false);
    render::RenderFrame();
    render::RenderFrame();
    ASSERT_GT(render::DrawCalls(), 0);
    ASSERT_GT(render::DrawFrame(), 0);
    ASSERT_GT(render::SlowDrawCounts().blendedFills, 0);
    SDL_Surface* px = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    const auto kept = render::WrapTexture(render::MakeTexture(px));
    SDL_FreeSurface(px);
    ASSERT_NE(kept->get(), nullptr);

    Engine::Shutdown();
    Start(540, 960);
    EXPECT_EQ(render::DrawCalls(), 0);
    EXPECT_EQ(render::DrawFrame(), 0);
    EXPECT_EQ(render::SlowDrawCounts().blendedFills, 0);
    EXPECT_EQ(render::SlowDrawCounts().geometry, 0);
    EXPECT_TRUE(render::OwnsRenderTextures());  // the fast paths are on again
    // A texture of the first run's renderer is dead in the second, whose generation differs.
    EXPECT_EQ(kept->get(), nullptr);
}

}  // namespace
