/*
 * Works out how a canvas maps to the screen, which sorting values it uses and which camera draws
 * it. Scaling and sorting depend on the canvas's place in the node tree, found afresh by walking
 * up the parents and counting only enabled canvases, so disabling or reparenting one changes the
 * next result. On enable and in LateUpdate a root screen canvas sizes its rect from the screen
 * size and scaleFactor, which the pixel conversions share.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/props.h"

namespace eng {

float CanvasScaleFor(Vec2 screen, Vec2 reference, float match) {
    // Sizes of zero or less fall back to 1, which keeps the divisions and logarithms below defined
    // and the result above zero.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    float m = Clamp01(match);
    if (m <= 0) return screen.x / reference.x;
    if (m >= 1) return screen.y / reference.y;
    // Blend in log space so that halfway between a 2x and a 0.5x fit lands on 1x.
    float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
    // For a 2160 x 1920 screen, a 1080 x 1920 reference and match 0.5, lw is 1 and lh is 0, giving
    // 2^0.5, about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

Canvas* FindCanvas(Node* n) {
    for (; n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

// Keeps the last enabled canvas met on the way up, so a screen-space canvas nested under a
// world-space one yields null.
Canvas* FindRootScreenCanvas(Node* n) {
    Canvas* top = nullptr;
    for (; n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->enabled()) top = c;
    return top && top->renderMode == CanvasMode::ScreenSpaceCamera ? top : nullptr;
}

namespace {
// The search starts at the parent node, so a canvas never finds itself and the climbing loops and
// recursion end at the top.
Canvas* ParentCanvas(const Canvas* c) {
    Node* n = c->node();
    return n && n->parent() ? FindCanvas(n->parent()) : nullptr;
}
Vec2 ScreenSize() {
    return {(float)Screen::width(), (float)Screen::height()};
}
}  // namespace

bool Canvas::isRootScreenCanvas() const {
    return renderMode == CanvasMode::ScreenSpaceCamera && !ParentCanvas(this);
}

Canvas* Canvas::rootCanvas() {
    Canvas* c = this;
    while (Canvas* p = ParentCanvas(c)) c = p;
    return c;
}

float Canvas::scaleFactor() const {
    if (!isRootScreenCanvas()) return 1.0f;
    return CanvasScaleFor(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

// Recursion stops at the first canvas that overrides sorting or has no parent canvas, so overrides
// above that one have no effect.
int Canvas::EffectiveSortingOrder() const {
    Canvas* p = ParentCanvas(this);
    if (!p || overrideSorting) return sortingOrder;
    return p->EffectiveSortingOrder();
}

int Canvas::EffectiveSortingLayer() const {
    Canvas* p = ParentCanvas(this);
    if (!p || overrideSorting) return sortingLayerID;
    return p->EffectiveSortingLayer();
}

// On a 2160 x 3840 screen at scale 2, pixel (2160, 3840) becomes (2160 - 1080, 3840 - 1920) / 2 =
// (540, 960).
Vec2 Canvas::ScreenToCanvas(Vec2 px) const {
    float s = scaleFactor();
    return (px - ScreenSize() * 0.5f) / s;
}

Vec2 Canvas::CanvasToScreen(Vec2 c) const {
    return c * scaleFactor() + ScreenSize() * 0.5f;
}

Camera* Canvas::ResolveCamera() {
    // Drop a camera that is no longer live before using it; the path can then find its
    // replacement.
    if (worldCamera && !Camera::IsLive(worldCamera)) worldCamera = nullptr;
    if (!worldCamera && !worldCameraPath.empty()) {
        if (Node* n = SceneManager::FindNode(worldCameraPath)) {
            Camera* c = n->GetComponent<Camera>();
            if (Camera::IsLive(c)) worldCamera = c;
        }
    }
    if (worldCamera) return worldCamera;
    // This fallback is not stored in worldCamera, so each call chooses again as cameras come and
    // go. At equal depth the later one in the list wins.
    Camera* best = nullptr;
    int layer = node() ? node()->layer() : 0;
    for (Camera* c : Camera::allCameras())
        if (!c->targetTexture && c->SeesLayer(layer) && (!best || c->depth >= best->depth)) best = c;
    return best;
}

void Canvas::SyncScreenRect() {
    if (!node() || !isRootScreenCanvas()) return;
    // With a 1080 x 1920 reference and match 0, a 1080 x 2400 screen has scale 1 and gives a 1080
    // x 2400 rect: the width holds and the height follows the screen.
    Vec2 size = ScreenSize() / scaleFactor();
    RectTransform& r = node()->rect();
    if (r.pivot.x != 0.5f || r.pivot.y != 0.5f) node()->SetPivot({0.5f, 0.5f});
    Vec2 cur = node()->rectSize();
    // The tolerance avoids setting the size again every frame over rounding differences.
    if (std::abs(cur.x - size.x) > 1e-3f || std::abs(cur.y - size.y) > 1e-3f) node()->SetSize(size);
}

void Canvas::OnEnable() {
    SyncScreenRect();
}
void Canvas::OnDisable() {}
void Canvas::LateUpdate() {
    SyncScreenRect();
}

void Canvas::Load(const Json& p) {
    // A missing mode keeps the current value; any value other than "screen" selects world space.
    if (auto it = p.find("mode"); it != p.end())
        renderMode = props::Is(*it, "screen") ? CanvasMode::ScreenSpaceCamera : CanvasMode::WorldSpace;
    props::Read(p, "overrideSorting", overrideSorting);
    props::Read(p, "sortingOrder", sortingOrder);
    props::Read(p, "sortingLayerID", sortingLayerID);
    props::Read(p, "planeDistance", planeDistance);
    props::Read(p, "pixelPerfect", pixelPerfect);
    props::Read(p, "camera", worldCameraPath);
    referenceResolution = props::ReadVec2(p, "referenceResolution", referenceResolution);
    props::Read(p, "match", matchWidthOrHeight);
}

void Canvas::Save(Json& p) const {
    p["mode"] = renderMode == CanvasMode::ScreenSpaceCamera ? "screen" : "world";
    p["overrideSorting"] = overrideSorting;
    p["sortingOrder"] = sortingOrder;
    p["sortingLayerID"] = sortingLayerID;
    p["planeDistance"] = planeDistance;
    p["pixelPerfect"] = pixelPerfect;
    std::string cam = worldCameraPath;
    // A live camera's current path takes precedence over the loaded one, so a renamed or moved
    // camera node is saved correctly.
    if (worldCamera && Camera::IsLive(worldCamera) && worldCamera->node()) cam = worldCamera->node()->Path();
    if (!cam.empty()) p["camera"] = cam;
    p["referenceResolution"] = props::WriteVec2(referenceResolution);
    p["match"] = matchWidthOrHeight;
}

}  // namespace eng
