// Which UI element is on top, and which one gets the press and the click.
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {
// Two full-size overlapping panels in nested canvases; the first in the tree is red.
Node* TwoPanels(RenderTest& t, int redOrder, int blueOrder) {
    // Neither panel has an offset, so at half scale both cover the same 300 x 300 px around (270,
    // 480). Each has its own Canvas, Image and Button, which leaves the sorting order and the
    // place in the tree as what separates them.
    std::string json = R"({ "name": "UI", "layer": "UI",
      "components": [ { "type": "Canvas", "mode": "screen" }, { "type": "EventSystem" } ],
      "children": [
        { "name": "Red", "rect": { "size": [600, 600] },
          "components": [ { "type": "Canvas", "overrideSorting": true, "sortingOrder": )" +
                       std::to_string(redOrder) +
                       R"( }, { "type": "Image", "color": [1, 0, 0, 1] }, { "type": "Button" } ] },
        { "name": "Blue", "rect": { "size": [600, 600] },
          "components": [ { "type": "Canvas", "overrideSorting": true, "sortingOrder": )" +
                       std::to_string(blueOrder) +
                       R"( }, { "type": "Image", "color": [0, 0, 1, 1] }, { "type": "Button" } ] }
      ] })";
    (void)t;
    return InstantiateJson(Json::parse(json), nullptr, "test");
}
}  // namespace

// Checks the drawn pixel, the raycast and the click against the same expected panel. If drawing
// and hit testing sorted differently, a press would go to a panel the player can't see.
TEST_F(RenderTest, SortingOrderDecidesDrawingAndClicks) {
    struct Case {
        int red, blue;
        const char* top;
    };
    for (Case c :
         {Case{5, 2, "Red"}, Case{2, 5, "Blue"}, Case{0, 0, "Blue"} /* equal: later in the tree */}) {
        SCOPED_TRACE(std::string("red ") + std::to_string(c.red) + " blue " + std::to_string(c.blue));
        // Panels left from the previous case would overlap the new ones and raise the raycast
        // count above 2.
        SceneManager::DestroyAll();
        Node* ui = TwoPanels(*this, c.red, c.blue);
        int redClicks = 0, blueClicks = 0;
        ui->Find("Red")->GetComponent<Button>()->AddListener([&] { ++redClicks; });
        ui->Find("Blue")->GetComponent<Button>()->AddListener([&] { ++blueClicks; });
        Frames();
        Capture();
        bool redTop = std::string(c.top) == "Red";
        EXPECT_TRUE(Near(Pixel(270, 480), redTop ? kRed : kBlue)) << Pixel(270, 480);
        EXPECT_EQ(RaycastUI({270, 480}), ui->Find(c.top));
        // The covered panel is still in the full hit list, yet only the top one receives the click
        // below.
        EXPECT_EQ(RaycastAllUI({270, 480}).size(), 2u);
        Click({270, 480}, {270, 480});
        EXPECT_EQ(redClicks, redTop ? 1 : 0);
        EXPECT_EQ(blueClicks, redTop ? 0 : 1);
    }
}

// The click counters are never reset, so an expected value that stays the same between two clicks
// means the later one was not counted.
TEST_F(RenderTest, ClickNeedsDownAndUpOnTheSameTargetWithoutDragging) {
    // At half scale A covers x 45..195 and B x 345..495, both y 405..555. Label sits in the middle
    // of A and covers 100 x 50 px.
    Node* ui = Build(
        R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" }, { "type": "EventSystem" } ],
      "children": [
        { "name": "A", "rect": { "anchoredPosition": [-300, 0], "size": [300, 300] },
          "components": [ { "type": "Image" }, { "type": "Button" } ],
          "children": [ { "name": "Label", "rect": { "size": [200, 100] }, "components": [ { "type": "Image", "color": [0, 0, 0, 1] } ] } ] },
        { "name": "B", "rect": { "anchoredPosition": [300, 0], "size": [300, 300] },
          "components": [ { "type": "Image" }, { "type": "Button" } ] },
        { "name": "Ghost", "rect": { "anchoredPosition": [0, 600], "size": [300, 300] },
          "components": [ { "type": "Image", "raycastTarget": false }, { "type": "Button" } ] }
      ] })");
    int a = 0, b = 0, ghost = 0;
    ui->Find("A")->GetComponent<Button>()->AddListener([&] { ++a; });
    ui->Find("B")->GetComponent<Button>()->AddListener([&] { ++b; });
    ui->Find("Ghost")->GetComponent<Button>()->AddListener([&] { ++ghost; });
    Frames();
    // Canvas (±300, 0) at half scale → pixels (120, 480) and (420, 480).
    Vec2 pa{120, 480}, pb{420, 480};

    // This point lies on Label, so the press hits the child image first and reaches A's button
    // through the parent.
    Click(pa, pa);
    EXPECT_EQ(a, 1);
    // The offset (4, 3) is exactly 5 px long, so a move equal to the threshold must still count as
    // a click.
    Click(pa + Vec2{4, 3}, pa);  // within the 5 px threshold
    EXPECT_EQ(a, 2);
    Click(pa, pb);  // released over another button
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    // 20 px up is still inside A, whose half height is 75 px, so the distance alone rules out the
    // click.
    Click(pa, pa + Vec2{0, 20});  // a drag, though it ends on the same button
    EXPECT_EQ(a, 2);
    // Ghost's 600 units up become 300 px, which puts its centre at 480 + 300 = 780.
    Click({270, 780}, {270, 780});  // not a raycast target: nothing there to press
    EXPECT_EQ(ghost, 0);

    // Pressing the child label presses the button above it; not interactable: no click.
    ui->Find("A")->GetComponent<Button>()->interactable = false;
    // The same click counted at the start of the test, so an unchanged 2 shows that the flag
    // blocks it.
    Click(pa, pa);
    EXPECT_EQ(a, 2);
}

// Holds the pointer down over separate frames instead of using Click, so that the pressed look can
// be checked before the release.
TEST_F(RenderTest, ButtonPressFeedbackAndListeners) {
    Node* ui = Build(
        R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" }, { "type": "EventSystem" } ],
      "children": [ { "name": "Play", "rect": { "size": [300, 300] }, "components": [ { "type": "Image" }, { "type": "Button" } ] } ] })");
    Node* play = ui->Find("Play");
    auto* button = play->GetComponent<Button>();
    auto* image = play->GetComponent<Image>();
    int calls = 0;
    // The first listener adds 1 and the second 10, so the total tells which ones ran. The returned
    // id is what RemoveListener takes later.
    int first = button->AddListener([&] { ++calls; });
    button->AddListener([&] { calls += 10; });
    Frames();

    Input::UseScriptedPointer(true);
    Input::SetScriptedPointer(true, {270, 480});
    Frames();
    EXPECT_TRUE(button->isPressed());
    EXPECT_FLOAT_EQ(play->localScale().x, 0.95f);
    EXPECT_EQ(image->tint, button->pressedColor);
    EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
    // Releasing at the same place restores scale and tint and fires the click: 1 + 10 = 11.
    Input::SetScriptedPointer(false, {270, 480});
    Frames();
    EXPECT_FALSE(button->isPressed());
    EXPECT_FLOAT_EQ(play->localScale().x, 1.0f);
    EXPECT_EQ(image->tint, button->normalColor);
    EXPECT_EQ(calls, 11);

    button->RemoveListener(first);
    // Calls the listeners without any pointer input. Only the second is left, so 11 + 10 = 21.
    button->Click();
    EXPECT_EQ(calls, 21);
    button->RemoveAllListeners();
    button->Click();
    EXPECT_EQ(calls, 21);

    // Play covers x 195..345 and y 405..555, so (10, 10) is clear of it.
    Input::SetScriptedPointer(false, {10, 10});
    Frames();
    EXPECT_FALSE(IsPointerOverUI());
}

// The button's rectangle follows the canvas scale, while the ball, which has no canvas above it,
// follows the camera.
TEST_F(RenderTest, ScreenRectOfUiAndWorldNodes) {
    Node* ui = Build(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
      "children": [ { "name": "Btn", "rect": { "anchoredPosition": [200, -400], "size": [300, 100] } } ] })");
    Build(
        R"({ "name": "Cam", "components": [ { "type": "Camera", "orthographicSize": 5, "culling": ["Default"] } ] })");
    Node* ball = Build(R"({ "name": "Ball", "position": [1, 2, 0], "rect": { "size": [0.5, 0.5] } })");
    Frames();
    // At half scale the offset (200, -400) becomes (100, -200) px from the screen centre, and the
    // size 300 x 100 becomes 150 x 50.
    Rect r = ScreenRectOf(ui->Find("Btn"));
    EXPECT_NEAR(r.center().x, 270 + 100, 0.01);
    EXPECT_NEAR(r.center().y, 480 - 200, 0.01);
    EXPECT_NEAR(r.size.x, 150, 0.01);
    EXPECT_NEAR(r.size.y, 50, 0.01);
    // 960 px for 10 world units: 96 px per unit.
    Rect b = ScreenRectOf(ball);
    // The ball at (1, 2) lies 96 px right of the centre and 192 px above it, and its 0.5 units
    // span 48 px.
    EXPECT_NEAR(b.center().x, 270 + 96, 0.01);
    EXPECT_NEAR(b.center().y, 480 + 192, 0.01);
    EXPECT_NEAR(b.size.x, 48, 0.01);
}
