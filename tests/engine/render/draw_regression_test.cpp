// Faults found by fuzzing templates (fuzz/fuzz_template) in drawing.
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {

// An untextured RawImage laid out inside a rect too tall for a float (2e39 reads as infinity) sent
// SDL's software renderer a fill with non-finite coordinates inside a RectMask2D's clip: a SEGV
// inside SDL, called from eng::render::CopyRectQuad (engine/render/draw.cpp:96). Rectangles that
// are not finite must not reach SDL; the frame must draw.
TEST_F(RenderTest, MaskedImageInAnOverTallRectDraws) {
    EXPECT_EXIT(
        {
            InstantiateJson(Json::parse(R"({"name": "Cam", "scale": 0.01, "components": [{"type": "Camera"}],
              "children": [{"name": "Mask", "rect": {}, "components": [{"type": "RectMask2D"}],
                "children": [{"name": "Tall", "rect": {"size": [0, 2e39]},
                  "children": [{"name": "Fill", "rect": {}, "components": [{"type": "RawImage"}]}]}]}]})"),
                            nullptr, "test");
            Frames();
            Capture();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
