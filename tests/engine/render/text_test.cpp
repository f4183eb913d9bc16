// Text placement in its rectangle: alignment, shrinking to fit, outline.
#include "engine/ui/text.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {
// The start values are inverted, so the first matching pixel sets both ends of each range through
// min and max. If nothing matches, count stays 0 and the bounds mean nothing.
struct Ink {
    int count = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

struct TextTest : RenderTest {
    // The extra text lands inside the Text component's object right after "color", so it must be
    // empty or begin with a comma. Callers that pass "size" again count on the later key
    // overriding the 80 given here.
    Text* Label(const char* extra) {
        std::string json = R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
          "children": [ { "name": "L", "rect": { "size": [600, 200] },
            "components": [ { "type": "Text", "text": "WIDE WORDS HERE", "size": 80, "color": [1, 1, 1, 1])" +
                           std::string(extra) + R"( } ] } ] })";
        // Clearing the scenes lets one test call this repeatedly without ink from an earlier label
        // entering the count.
        SceneManager::DestroyAll();
        return InstantiateJson(Json::parse(json), nullptr, "test")->Find("L")->GetComponent<Text>();
    }
    // Renders and captures anew on each call, so two calls with different colours measure the same
    // unchanged scene. The tolerance of 60 also admits edge pixels blended slightly away from c.
    Ink InkOf(Rgba c) {
        Frames();
        Capture();
        Ink ink;
        for (int y = 0; y < shot_->h; ++y)
            for (int x = 0; x < shot_->w; ++x)
                if (Near(Pixel(x, y), c, 60)) {
                    ++ink.count;
                    ink.minX = std::min(ink.minX, x);
                    ink.maxX = std::max(ink.maxX, x);
                    ink.minY = std::min(ink.minY, y);
                    ink.maxY = std::max(ink.maxY, y);
                }
        return ink;
    }
};
}  // namespace

TEST_F(TextTest, AlignmentPlacesTheTextInItsRectangle) {
    // The rectangle is 300 x 100 px around (270, 480): x 120..420, y 430..530.
    struct Case {
        const char* align;
        int left, right, bottom, top;  // expected ink bounds; -1 = not checked
    };
    // A corner case checks just the two edges the text is pushed against, since the opposite edges
    // depend on glyph widths. The centred case compares the midpoints of the ink instead.
    for (Case c : {Case{"UpperLeft", 120, -1, -1, 530}, Case{"LowerRight", -1, 420, 430, -1},
                   Case{"MiddleCenter", -1, -1, -1, -1}}) {
        SCOPED_TRACE(c.align);
        Label((std::string(R"(, "size": 30, "alignment": ")") + c.align + "\"").c_str());
        Ink ink = InkOf(kWhite);
        ASSERT_GT(ink.count, 100);
        if (c.left >= 0) {
            EXPECT_NEAR(ink.minX, c.left, 4);
        }
        if (c.right >= 0) {
            EXPECT_NEAR(ink.maxX, c.right, 4);
        }
        if (c.bottom >= 0) {
            EXPECT_NEAR(ink.minY, c.bottom, 6);
        }
        if (c.top >= 0) {
            EXPECT_NEAR(ink.maxY, c.top, 6);
        }
        if (std::string(c.align) == "MiddleCenter") {
            EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 270, 4);
            EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, 480, 6);
        }
    }
}

TEST_F(TextTest, BestFitShrinksTextIntoTheRectangle) {
    Label("");
    Ink wide = InkOf(kWhite);
    // Shows that the text really overflows at its full size; otherwise the fit below would prove
    // nothing.
    EXPECT_LT(wide.minX, 120);  // 80 units of this text overflow 600 units
    Label(R"(, "bestFit": true, "minSize": 10)");
    Ink fit = InkOf(kWhite);
    // The rectangle spans x 120..420, so this allows 2 px of slack on either side.
    EXPECT_GE(fit.minX, 118);
    EXPECT_LE(fit.maxX, 422);
    EXPECT_GT(fit.maxX - fit.minX, 250);  // but not shrunk more than needed
}

TEST_F(TextTest, OutlineRingsTheGlyphs) {
    Label(R"(, "size": 40, "outline": true, "outlineColor": [1, 0, 0, 1], "outlineWidth": 6)");
    Ink ring = InkOf(kRed);
    Ink fill = InkOf(kWhite);
    ASSERT_GT(ring.count, 100);
    ASSERT_GT(fill.count, 100);
    EXPECT_LT(ring.minX, fill.minX);
    EXPECT_GT(ring.maxX, fill.maxX);
    EXPECT_LT(ring.minY, fill.minY);
    EXPECT_GT(ring.maxY, fill.maxY);
}
