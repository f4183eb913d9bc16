// The board's view on phones of every shape: the jar always shows whole, the link line's picture
// lies exactly over the board, and the HUD points the effects fly to sit on their labels.
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/ui/event_system.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

struct ScreenShape {
    int width, height;
};

class BoardViewTest : public LevelTest, public ::testing::WithParamInterface<ScreenShape> {
  protected:
    void SetUp() override {
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
        LevelTest::SetUp();
        StartEmptyLevel(2);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->ccScene(), nullptr);
        Frames(2);  // the HUD lays itself out; the level reads its points again
    }
    eng::Node* Grapher() const {
        return level->ccScene()->GetRootByLayerName(LayerName::FORE)->Find("GrapherRawImage");
    }
    static void ExpectCoversScreen(eng::Rect r, float tolerance) {
        EXPECT_LE(r.min.x, tolerance);
        EXPECT_LE(r.min.y, tolerance);
        EXPECT_GE(r.max().x, eng::Screen::width() - tolerance);
        EXPECT_GE(r.max().y, eng::Screen::height() - tolerance);
    }
};

TEST_P(BoardViewTest, TheJarShowsWholeAndTheLineLiesOverTheBoard) {
    eng::Camera* board = level->sceneCamera();
    eng::Camera* line = level->lineHandler().renderCamera.get();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(line, nullptr);
    const float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());

    // The container is 7.2 x 12.8: its whole width is in view, and it sits in the view's middle.
    const eng::Rect view = board->ViewRect();
    EXPECT_LE(view.min.x, -3.6f + 1e-3f);
    EXPECT_GE(view.max().x, 3.6f - 1e-3f);
    EXPECT_NEAR(view.center().y, 0.0f, 1e-3f);
    EXPECT_GE(view.size.y, 12.8f - 1e-3f);
    if (w / h <= 9.0f / 16.0f) {
        EXPECT_NEAR(view.size.x, 7.2f, 1e-3f);
    }

    // The line camera sees the same, into a texture of the screen's size...
    const eng::Rect lineView = line->ViewRect();
    EXPECT_NEAR(lineView.min.x, view.min.x, 1e-4f);
    EXPECT_NEAR(lineView.min.y, view.min.y, 1e-4f);
    EXPECT_NEAR(lineView.size.x, view.size.x, 1e-4f);
    EXPECT_NEAR(lineView.size.y, view.size.y, 1e-4f);
    ASSERT_NE(line->targetTexture, nullptr);
    EXPECT_EQ(line->targetTexture->width(), eng::Screen::width());
    EXPECT_EQ(line->targetTexture->height(), eng::Screen::height());

    // ...and its picture covers the screen exactly, so a point of the line lands on the pixel of
    // the board below it: by the jar's walls, at its floor, under the HUD.
    const eng::Rect picture = eng::ScreenRectOf(Grapher());
    EXPECT_NEAR(picture.min.x, 0, 0.5f);
    EXPECT_NEAR(picture.min.y, 0, 0.5f);
    EXPECT_NEAR(picture.size.x, w, 0.5f);
    EXPECT_NEAR(picture.size.y, h, 0.5f);
    for (eng::Vec2 world : {eng::Vec2{-3.0f, -4.2f}, eng::Vec2{3.0f, 0}, eng::Vec2{0.5f, 3.5f}}) {
        const eng::Vec2 onBoard = board->WorldToScreenPoint({world.x, world.y, 0}).xy();
        const eng::Vec2 inTexture = line->WorldToScreenPoint({world.x, world.y, 0}).xy();
        const eng::Vec2 onScreen{picture.min.x + inTexture.x / w * picture.size.x,
                                 picture.min.y + inTexture.y / h * picture.size.y};
        EXPECT_NEAR(onScreen.x, onBoard.x, 0.5f);
        EXPECT_NEAR(onScreen.y, onBoard.y, 0.5f);
        EXPECT_GE(onBoard.x, 0);
        EXPECT_LE(onBoard.x, w);
    }
    ExpectCoversScreen(eng::ScreenRectOf(level->node()->Find("Container/BACK/Background")), 0.5f);

    // A ball by the wall is on screen and can be pressed.
    BallPtr byWall = PlaceBall(8, {2.9f, -3.5f});
    EXPECT_EQ(level->FindBallAtScreen(ScreenOf(byWall)), byWall);
}

TEST_P(BoardViewTest, EffectsFlyToTheLabelsOfTheHud) {
    struct Point {
        const char* label;
        eng::Vec3 world;
    };
    for (const Point& p : {Point{"TopLayer/ScoreInfo/Score", level->scorePos()},
                           Point{"TopLayer/RightBack/TargetStep", level->stepPos()},
                           Point{"TopLayer/EnergyProgressBar/Label", level->energyPos()}}) {
        SCOPED_TRACE(p.label);
        eng::Node* label = eng::SceneManager::FindNode(std::string("Canvas/GUI/SceneUI/") + p.label);
        ASSERT_NE(label, nullptr);
        const eng::Vec2 want = eng::ScreenRectOf(label).center();
        const eng::Vec2 got = level->sceneCamera()->WorldToScreenPoint(p.world).xy();
        EXPECT_NEAR(got.x, want.x, 1.0f);
        EXPECT_NEAR(got.y, want.y, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, BoardViewTest,
                         ::testing::Values(ScreenShape{540, 960}, ScreenShape{720, 1280},
                                           ScreenShape{540, 1170}, ScreenShape{1080, 2400},
                                           ScreenShape{720, 960}),
                         [](const ::testing::TestParamInfo<ScreenShape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// A window made taller while the level runs: the view follows at the next frame.
class BoardResizeTest : public LevelTest {};

TEST_F(BoardResizeTest, TheViewFollowsTheWindow) {
    StartEmptyLevel(2);
    ASSERT_NE(level, nullptr);
    Frames(1);
    EXPECT_NEAR(level->sceneCamera()->ViewRect().size.x, 7.2f, 1e-3f);
    eng::Screen::SetSize(540, 1170);
    Frames(1);
    const eng::Rect view = level->sceneCamera()->ViewRect();
    EXPECT_NEAR(view.size.x, 7.2f, 1e-3f);
    EXPECT_NEAR(view.center().y, 0.0f, 1e-3f);
    EXPECT_NEAR(level->lineHandler().renderCamera->orthographicSize, level->sceneCamera()->orthographicSize,
                1e-5f);
    EXPECT_EQ(level->lineHandler().renderCamera->targetTexture->height(), 1170);
}

}  // namespace
}  // namespace leveltest
