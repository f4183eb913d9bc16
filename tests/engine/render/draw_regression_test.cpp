// Faults found by fuzzing templates (fuzz/fuzz_template) in drawing.
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {

// A clipping rectangle (RectMask2D) holding a rect too tall for an int of pixels was converted
// with plain float-to-int casts (engine/render/draw_list.cpp:50, PushClip), and SDL's software
// renderer then filled an untextured RawImage through that garbage clip: a SEGV inside SDL under
// eng::render::CopyRectQuad (engine/render/draw.cpp:96). The frame must draw.
TEST_F(RenderTest, MaskedImageInAnOverTallRectDraws) {
    EXPECT_EXIT(
        {
            InstantiateJson(Json::parse(R"({"name": "Cam", "scale": 0.01, "components": [{"type": "Camera"}],
              "children": [{"name": "Mask", "components": [{"type": "RectMask2D"}],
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
