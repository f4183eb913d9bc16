// Faults found by fuzzing templates (fuzz/fuzz_template) in text drawing.
#include "engine/ui/text.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {

// A wrapping text in a box wider than any int of pixels converted the wrap width with a plain
// float-to-int cast, which is undefined (UBSan: "outside the range of representable values of type
// 'int'", engine/ui/text.cpp:70); on x86 it gave INT_MIN and the text vanished. Such a box must
// clamp its wrap width, and the text still draws in the middle.
TEST_F(RenderTest, WrappingTextInAnOverwideBoxStillDraws) {
    for (const char* width : {"1.8e20", "3e9"}) {
        SCOPED_TRACE(width);
        SceneManager::DestroyAll();
        std::string json = R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
          "children": [ { "name": "L", "rect": { "size": [)" +
                           std::string(width) + R"(, 200] },
            "components": [ { "type": "Text", "text": "WIDE WORDS", "size": 60, "wrap": true,
                              "alignment": "MiddleCenter", "color": [1, 1, 1, 1] } ] } ] })";
        ASSERT_NE(InstantiateJson(Json::parse(json), nullptr, "test"), nullptr);
        Frames();
        Capture();
        int ink = 0;
        for (int y = 430; y < 530; ++y)
            for (int x = 0; x < shot_->w; ++x) ink += Near(Pixel(x, y), kWhite, 60);
        EXPECT_GT(ink, 100) << "the text is drawn across the middle";
    }
}

}  // namespace
