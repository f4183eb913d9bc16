/*
 * Finds the UI graphics under a screen point and turns the state of mouse button 0 into press,
 * drag and click calls. A raycast collects drawables from the scene roots and walks them
 * backwards, while NodeToPixels supplies the matrix behind the rectangle and point conversions.
 * The current EventSystem runs Press, Move and Release in that order and holds the pressed objects
 * as handles, since a handler call may destroy them. Callers see y up but the matrices work in
 * y-down pixels, so y is flipped between the two.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/props.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace eng {

namespace {
struct UiState {
    EventSystem* current = nullptr;
    render::DrawList raycastList;  // reused: no allocation once warm
    std::vector<Node*> raycastRoots;
};
UiState& U() {
    return RunState<UiState>();
}

Vec2 ScreenSize() {
    return {(float)Screen::width(), (float)Screen::height()};
}

Canvas* TopCanvas(Node* n) {
    Canvas* top = nullptr;
    // The walk goes on past the first match, so the outermost enabled canvas wins and nested ones
    // do not count.
    for (; n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->enabled()) top = c;
    return top;
}

// The node's local space → screen pixels in SDL's convention (y down).
bool NodeToPixels(Node* n, Affine& m) {
    if (!n) return false;
    Canvas* top = TopCanvas(n);
    if (top && top->renderMode == CanvasMode::ScreenSpaceCamera) {
        top->SyncScreenRect();
        float s = top->scaleFactor();
        Vec2 size = ScreenSize();
        // Canvas units lie around the screen centre with y up. At 1920x1080 and scale 2, canvas
        // point (10, 20) lands on pixel (980, 500).
        Affine c2p{s, 0, 0, -s, size.x * 0.5f, size.y * 0.5f};
        m = c2p * top->node()->WorldMatrix().Inverse() * n->WorldMatrix();
        return true;
    }
    int layer = top ? top->node()->layer() : n->layer();
    Camera* best = nullptr;
    // Cameras drawing into a texture are skipped; on equal depth the later one in the list wins
    // through >=.
    for (Camera* c : Camera::allCameras())
        if (!c->targetTexture && c->SeesLayer(layer) && (!best || c->depth >= best->depth)) best = c;
    if (!best) return false;
    m = best->WorldToPixels() * n->WorldMatrix();
    return true;
}

// Returns the component beside the interface because the handler interfaces do not derive from
// Component, and handles and identity checks need one.
template <class I>
std::pair<Component*, I*> FindHandler(Node* n) {
    for (; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* h = dynamic_cast<I*>(c.get()); h && c->enabled()) return {c.get(), h};
    return {nullptr, nullptr};
}
}  // namespace

// ---------------------------------------------------------------- raycasts and geometry

std::vector<Graphic*> RaycastAllUI(Vec2 screenPx) {
    render::DrawList& list = U().raycastList;
    std::vector<Node*>& roots = U().raycastRoots;
    roots = SceneManager::Roots();
    Vec2 size = ScreenSize();
    list.Build(roots, render::CollectMode::Raycast, nullptr, size);
    Vec2 p{screenPx.x, size.y - screenPx.y};
    std::vector<Graphic*> out;
    const auto& items = list.items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (const SDL_Rect* clip = list.clip(it->clip)) {
            if (p.x < clip->x || p.y < clip->y || p.x > clip->x + clip->w || p.y > clip->y + clip->h)
                continue;
        }
        // The cast is unchecked and relies on Raycast mode collecting Graphic objects only.
        auto* g = static_cast<Graphic*>(it->drawable);
        if (g->HitTest(it->ctx.toPixels.Inverse().Apply(p))) out.push_back(g);
    }
    roots.clear();
    return out;
}

Node* RaycastUI(Vec2 screenPx) {
    auto hits = RaycastAllUI(screenPx);
    return hits.empty() ? nullptr : hits.front()->node();
}

bool IsPointerOverUI() {
    return RaycastUI(Input::mousePosition().xy()) != nullptr;
}

Rect ScreenRectOf(Node* n) {
    Affine m;
    if (!NodeToPixels(n, m)) return {};
    Rect local = n->localRect();
    if (!n->hasRect())
        if (auto* img = n->GetComponent<Image>()) local = img->DrawRect();
    SDL_FRect b = render::PixelBounds(m, local);
    // The box's bottom edge becomes the y-up origin: on a 1080 pixel high screen, a box with top
    // 200 and height 50 gets y 830.
    return {{b.x, ScreenSize().y - (b.y + b.h)}, {b.w, b.h}};
}

bool ScreenToLocal(Node* n, Vec2 screenPx, Vec2& local) {
    Affine m;
    if (!NodeToPixels(n, m)) return false;
    local = m.Inverse().Apply({screenPx.x, ScreenSize().y - screenPx.y});
    return true;
}

bool LocalToScreen(Node* n, Vec2 local, Vec2& screenPx) {
    Affine m;
    if (!NodeToPixels(n, m)) return false;
    Vec2 p = m.Apply(local);
    screenPx = {p.x, ScreenSize().y - p.y};
    return true;
}

// ---------------------------------------------------------------- the event system

EventSystem* EventSystem::current() {
    return U().current;
}

void EventSystem::OnEnable() {
    EventSystem*& current = U().current;
    if (current && current != this) Log::Info("ui: a second EventSystem took over");
    current = this;
}

void EventSystem::OnDisable() {
    // A system disabled after another one took over must leave the newer one in place.
    if (U().current == this) U().current = nullptr;
    pressing_ = dragging_ = false;
}

bool EventSystem::IsPointerOverGameObject() const {
    return IsPointerOverUI();
}

PointerHandler* EventSystem::ClickHandler() const {
    Component* c = press_.handler.get();
    return c ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

DragHandler* EventSystem::Dragger() const {
    Component* c = press_.dragger.get();
    return c ? dynamic_cast<DragHandler*>(c) : nullptr;
}

PointerEvent EventSystem::Event(Vec2 p) const {
    PointerEvent e;
    e.position = p;
    e.pressPosition = pressPos_;
    e.delta = p - lastPos_;
    e.target = press_.target.get();
    return e;
}

void EventSystem::Press(Vec2 p) {
    pressing_ = true;
    dragging_ = false;
    eligibleForClick_ = true;
    pressPos_ = lastPos_ = p;
    Node* hit = RaycastUI(p);
    press_.target = hit ? hit->handle() : Handle<Node>();
    // The two searches are independent, so a button inside a scroll view takes the press while the
    // scroll view stands ready for a drag.
    auto [hc, h] = FindHandler<PointerHandler>(hit);
    auto [dc, d] = FindHandler<DragHandler>(hit);
    press_.handler = hc ? hc->handle() : Handle<Component>();
    press_.dragger = dc ? dc->handle() : Handle<Component>();
    PointerEvent e = Event(p);
    if (h) h->OnPointerDown(e);
    // Looked up again through the handle instead of using d, because OnPointerDown may have
    // destroyed the component.
    if (DragHandler* dd = Dragger()) dd->OnInitializePotentialDrag(e);
}

void EventSystem::Move(Vec2 p) {
    // The comparison is strict: with a threshold of 5, moving 5 pixels right is still a click and
    // 6 starts a drag. Coming back to the press point does not end the drag.
    if (!dragging_ && Distance(p, pressPos_) > dragThreshold) {
        dragging_ = true;
        eligibleForClick_ = false;
        PointerEvent e = Event(p);
        if (PointerHandler* h = ClickHandler()) h->OnPointerCancel(e);
        if (DragHandler* d = Dragger()) d->OnBeginDrag(e);
    }
    // lastPos_ still holds the previous position here, so the frame that begins a drag also sends
    // OnDrag with that frame's movement.
    if (dragging_ && p != lastPos_)
        if (DragHandler* d = Dragger()) d->OnDrag(Event(p));
    lastPos_ = p;
}

void EventSystem::Release(Vec2 p) {
    PointerEvent e = Event(p);
    Handle<Component> handler = press_.handler;
    if (PointerHandler* h = ClickHandler()) {
        h->OnPointerUp(e);
        if (eligibleForClick_ && handler) {
            // A new raycast decides the click by handler, not by graphic: pressing a button's
            // label and releasing on its icon still counts. After a drag only OnPointerUp arrives,
            // as eligibleForClick_ is false.
            auto [upc, uph] = FindHandler<PointerHandler>(RaycastUI(p));
            if (upc && upc == handler.get()) uph->OnPointerClick(e);
        }
    }
    if (dragging_)
        if (DragHandler* d = Dragger()) d->OnEndDrag(e);
    pressing_ = dragging_ = eligibleForClick_ = false;
    press_ = {};
}

void EventSystem::Update() {
    if (U().current != this) return;  // only the current one reads the pointer
    Vec2 p = Input::mousePosition().xy();
    bool held = Input::GetMouseButton(0);
    if (Input::GetMouseButtonDown(0)) Press(p);
    if (pressing_ && held) Move(p);
    // pressing_ is tested again because a handler called from Move may have disabled this system.
    // The extra Move lets a jump made in the release frame count as a drag before Release judges
    // the click.
    if (pressing_ && (Input::GetMouseButtonUp(0) || !held)) {
        Move(p);
        Release(p);
    }
}

void EventSystem::Load(const Json& p) {
    props::Read(p, "dragThreshold", dragThreshold);
}
void EventSystem::Save(Json& p) const {
    p["dragThreshold"] = dragThreshold;
}

}  // namespace eng
