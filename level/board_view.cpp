// LevelManager: fitting the board's view to the screen.
//
// The board is laid out for 9:16: the "Container" (720 x 1280 units at 0.01, so 7.2 x 12.8 m)
// fills the view of a camera of size 6.4. A narrower screen (a phone taller than 9:16) would cut
// the jar at the sides, so the view grows until the container's width fits, and the board sits
// in the middle of the taller view: the HUD keeps the top of the screen and the item buttons its
// bottom, and the jar takes the height between them, with the sky above and below it rather than
// an empty band under the jar. (A window wider than 9:16 shows a 9:16 view, Screen; without that
// limit a wider screen keeps the height and shows more at the sides.) Whatever the view, the
// background and the link line's picture cover it, so the line still runs through the ball
// centres, and the effect camera over the HUD looks at the board the same way.
#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/ui/image.h"
#include "framework/cc_scene.h"
#include "level/level_manager.h"

namespace {

// Offsets that make a node stretched over `parentSize` (anchors 0..1) cover the rectangle
// `rect` of its parent's space (origin at the parent's centre).
void CoverRect(eng::Node* n, eng::Vec2 parentSize, eng::Rect rect) {
    if (!n) return;
    const eng::Vec2 half = parentSize * 0.5f;
    n->SetAnchors({0, 0}, {1, 1});
    n->SetOffsets(rect.min + half, rect.max() - half);
}

}  // namespace

void LevelManager::FitBoardView() {
    const int w = eng::Screen::width(), h = eng::Screen::height();
    fittedScreen_ = {static_cast<float>(w), static_cast<float>(h)};
    hudReads_ = 2;
    effects_.MoveViews({});  // a jolt under way starts again from the fitted view
    eng::Camera* cam = sceneCamera_.get();
    eng::Node* container = node()->Find("Container");
    if (!cam || !container || w <= 0 || h <= 0) return;

    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    const float unit = container->localScale().y;  // world units per container unit
    const eng::Vec2 boardSize = container->rectSize();
    const eng::Vec2 boardHalf = boardSize * (0.5f * unit);
    const eng::Vec3 boardCentre = container->position();

    const float size = std::max(boardHalf.y, boardHalf.x / aspect);
    eng::Vec3 camPos = cam->node()->position();
    camPos.y = boardCentre.y;
    cam->orthographicSize = size;
    cam->node()->SetPosition(camPos);

    if (eng::Camera* fx = effectCamera_.get()) {
        fx->orthographicSize = size;
        eng::Vec3 p = fx->node()->position();
        fx->node()->SetPosition({camPos.x, camPos.y, p.z});
    }
    if (eng::Camera* line = gesture_.lineHandler().renderCamera.get()) {
        line->orthographicSize = size;
        eng::Vec3 p = line->node()->position();
        line->node()->SetPosition({camPos.x, camPos.y, p.z});
        if (line->targetTexture && (line->targetTexture->width() != w || line->targetTexture->height() != h))
            line->targetTexture->Resize(w, h);
    }

    // The view in the container's units, centred where the camera looks.
    const eng::Vec2 viewHalf{size * aspect / unit, size / unit};
    const eng::Vec2 viewCentre{(camPos.x - boardCentre.x) / unit, (camPos.y - boardCentre.y) / unit};
    const eng::Rect view{viewCentre - viewHalf, viewHalf * 2.0f};
    CoverRect(gesture_.grapher(), boardSize, view);

    // The background keeps its proportions and covers the view; what is left over is cut off.
    if (eng::Node* back = node()->Find("Container/BACK/Background")) {
        const float k = std::max(view.size.x / boardSize.x, view.size.y / boardSize.y);
        const eng::Vec2 cover = boardSize * k;
        CoverRect(back, boardSize, {view.center() - cover * 0.5f, cover});
        // A window wider than the view shows the same sky beside it.
        if (auto* image = back->GetComponent<eng::Image>(); image && image->sprite)
            eng::render::SetBackdrop(image->sprite->path);
    }
}
