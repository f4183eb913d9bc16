/*
 * Starts level 2, opens the pause screen and, 30 frames later, prints the size, state, sprite and
 * colour of its backdrop beside the screen's size; only the level start is asserted.
 */
#include "level_screens_fixture.h"
namespace level_screens {
TEST_F(LevelScreensTest, DebugBackdrop) {
    ASSERT_NE(StartLevel(2), nullptr);
    GuiSystem::Add("PauseUI");
    Frames(30);
    eng::Node* b = At("PauseUI", "Backdrop");
    auto sz = b->rectSize();
    auto* im = b->GetComponent<eng::Image>();
    printf("backdrop size %f %f active %d sprite %p color %f %f %f %f\n", sz.x, sz.y, b->activeInHierarchy(), (void*)im->sprite.get(), im->color.r, im->color.g, im->color.b, im->color.a);
    auto s2 = Screen("PauseUI")->node()->rectSize();
    printf("screen size %f %f\n", s2.x, s2.y);
}
}
