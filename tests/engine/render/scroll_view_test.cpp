// The scroll view: normalized position ↔ content position, dragging, springing back, clipping.
#include "engine/ui/scroll_view.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {
// An 800-unit-tall viewport over 2000 units of content anchored at its top.
const char* kList =
    R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" }, { "type": "EventSystem" } ],
  "children": [ { "name": "Scroll", "rect": { "size": [600, 800] },
    "components": [ { "type": "Image", "color": [0.2, 0.2, 0.2, 1] }, { "type": "ScrollView", "inertia": false } ],
    "children": [ { "name": "Viewport", "rect": { "stretch": true },
      "children": [ { "name": "Content",
        "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 2000] },
        "components": [ { "type": "Image", "color": [0, 1, 0, 1] } ] } ] } ] } ] })";

struct ScrollTest : RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        ui = Build(kList);
        view = ui->Find("Scroll")->GetComponent<ScrollView>();
        content = ui->Find("Scroll/Viewport/Content");
        Frames();
    }
    float Y() const { return content->anchoredPosition().y; }
    // Holds the pointer down at `from` and moves it by `by` pixels in small steps.
    void Drag(Vec2 from, Vec2 by, bool release = true) {
        Input::UseScriptedPointer(true);
        Input::SetScriptedPointer(true, from);
        Frames();
        for (int i = 1; i <= 10; ++i) {
            Input::SetScriptedPointer(true, from + by * (i / 10.0f));
            Frames();
        }
        if (release) {
            Input::SetScriptedPointer(false, from + by);
            Frames();
        }
    }
    Node* ui = nullptr;
    Node* content = nullptr;
    ScrollView* view = nullptr;
};
}  // namespace

TEST_F(ScrollTest, NormalizedPositionMapsToContentPosition) {
    ASSERT_EQ(view->content(), content);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 1, 1e-4);  // starts at the top
    for (auto [n, y] : {std::pair{1.0f, 0.0f}, {0.0f, 1200.0f}, {0.25f, 900.0f}, {0.5f, 600.0f}}) {
        view->SetVerticalNormalizedPosition(n);
        EXPECT_NEAR(Y(), y, 1e-2) << "normalized " << n;
        EXPECT_NEAR(view->verticalNormalizedPosition(), n, 1e-4);
    }
}

TEST_F(ScrollTest, DraggingMovesTheContentWithThePointer) {
    view->SetVerticalNormalizedPosition(0.5f);
    // 100 px up on a half-scale screen is 200 canvas units.
    Drag({270, 480}, {0, 100});
    EXPECT_NEAR(Y(), 800, 1);
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollTest, ElasticOvershootSpringsBack) {
    Drag({270, 480}, {0, -100}, false);  // pull down past the top
    EXPECT_LT(Y(), -1);
    EXPECT_GT(Y(), -200);  // resisted: less than the pointer moved
    Input::SetScriptedPointer(false, {270, 380});
    Frames(90);
    EXPECT_NEAR(Y(), 0, 0.5);
}

TEST_F(ScrollTest, UnrestrictedAndClampedMovement) {
    view->movementType = ScrollMovement::Unrestricted;
    Drag({270, 480}, {0, -100});
    Frames(30);
    EXPECT_NEAR(Y(), -200, 1);

    view->movementType = ScrollMovement::Clamped;
    Frames();
    EXPECT_NEAR(Y(), 0, 0.5);
    Drag({270, 480}, {0, -100});
    EXPECT_NEAR(Y(), 0, 0.5);
}

TEST_F(ScrollTest, ViewportClipsContentAndItsHits) {
    Capture();
    // The viewport's bottom edge is canvas -400 → pixel 280; the content goes on below it.
    EXPECT_TRUE(Near(Pixel(270, 300), kGreen));
    EXPECT_TRUE(Near(Pixel(270, 260), kBlack));
    EXPECT_EQ(RaycastUI({270, 300}), content);
    EXPECT_EQ(RaycastUI({270, 260}), nullptr);
}

TEST_F(ScrollTest, InertiaGlidesOnAfterRelease) {
    view->inertia = true;
    view->SetVerticalNormalizedPosition(0.5f);
    Drag({270, 480}, {0, 100});
    float released = Y();
    Frames(10);
    EXPECT_GT(Y(), released + 10);
    Frames(300);
    float rest = Y();
    Frames(10);
    EXPECT_NEAR(Y(), rest, 0.01);
    EXPECT_LE(rest, 1200.5f);
}
