/*
 * Scrolls a content node behind a viewport by dragging, then lets it coast, spring back or stop at
 * the edge. OnBeginDrag records where the pointer and content started and OnDrag places the
 * content from those. LateUpdate estimates velocity during a drag and applies it, or the spring,
 * afterwards. Limits are found in the viewport's space by GetBounds and CalculateOffset, but
 * positions belong to the content's parent space, so offsets pass through ViewToContentParent
 * before use. Position changes go through SetContentPosition, which holds any axis whose flag is
 * off.
 */
#include "engine/ui/scroll_view.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/props.h"

namespace eng {

namespace {
// Gives the overshoot to show for a raw overshoot: it grows ever more slowly, stays below viewSize
// and keeps the sign of over. An overshoot of 100 in a view of 200 gives about 43.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the classic smooth-damp).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    // The floor keeps the division below finite when the smooth time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime, x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or passed the target from either side; snapping there makes the
    // speed zero and prevents oscillation. The division needs a dt above zero, which LateUpdate
    // checks first.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = (out - target) / dt;
    }
    return out;
}

float Axis(Vec2 v, int a) {
    return a == 0 ? v.x : v.y;
}
void SetAxis(Vec2& v, int a, float f) {
    (a == 0 ? v.x : v.y) = f;
}
}  // namespace

// Resolves contentPath on first use and keeps the handle; a failed search is repeated on the next
// call.
Node* ScrollView::content() {
    if (!content_ && node() && !contentPath.empty())
        if (Node* n = node()->Find(contentPath)) content_ = n->handle();
    return content_.get();
}

Node* ScrollView::viewport() {
    if (!viewport_ && node()) {
        Node* n = viewportPath.empty() ? node() : node()->Find(viewportPath);
        if (n) viewport_ = n->handle();
    }
    // Falls back to this node when the viewport path finds nothing.
    return viewport_ ? viewport_.get() : node();
}

namespace {
// "A/B" from `from` down to `n`; empty when n is not below from.
std::string RelativePath(Node* from, Node* n) {
    std::string path;
    for (Node* p = n; p; p = p->parent()) {
        if (p == from) return path;
        path = path.empty() ? p->name() : p->name() + "/" + path;
    }
    return "";
}
}  // namespace

void ScrollView::SetContent(Node* n) {
    content_ = n ? n->handle() : Handle<Node>();
    // The handle serves lookups now, while the path is what Save writes.
    contentPath = n ? RelativePath(node(), n) : "";
}

void ScrollView::SetViewport(Node* n) {
    viewport_ = n ? n->handle() : Handle<Node>();
    // Choosing this node itself gives an empty path, which viewport() reads back as this node.
    viewportPath = n ? RelativePath(node(), n) : "";
}

bool ScrollView::GetBounds(Bounds& b) {
    Node* c = content();
    Node* v = viewport();
    if (!c || !v) return false;
    b.view = v->localRect();
    Affine toView = v->WorldMatrix().Inverse() * c->WorldMatrix();
    Rect r = c->localRect();
    Vec2 p0 = toView.Apply(r.min), p1 = toView.Apply(r.max());
    // Sorts the corners again because a negative scale can swap them.
    Vec2 mn{std::min(p0.x, p1.x), std::min(p0.y, p1.y)}, mx{std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    b.content = {mn, mx - mn};
    // Content smaller than the view counts as the view's size, grown away from its pivot, so a
    // short list rests at its pivot edge (the top for a pivot at the top).
    Vec2 pivot = c->rectOrNull() ? c->rectOrNull()->pivot : Vec2{0.5f, 0.5f};
    for (int a = 0; a < 2; ++a) {
        float diff = Axis(b.view.size, a) - Axis(b.content.size, a);
        // With a view height of 300, a content height of 100 and pivot y 1, the minimum drops by
        // 200: the top edge stays put and the box is as tall as the view.
        if (diff > 0) {
            float pv = Axis(pivot, a);
            SetAxis(b.content.min, a, Axis(b.content.min, a) - diff * pv);
            SetAxis(b.content.size, a, Axis(b.view.size, a));
        }
    }
    return true;
}

// Returns the shift, in view space, that would bring the content back to its limits after moving
// by delta; zero means it is within them.
Vec2 ScrollView::CalculateOffset(const Bounds& b, Vec2 delta) const {
    Vec2 offset;
    if (movementType == ScrollMovement::Unrestricted) return offset;
    Vec2 mn = b.content.min + delta, mx = b.content.max() + delta;
    if (horizontal) {
        // With a view from 0 to 100 and content from 0 to 300, a delta of 20 leaves a gap on the
        // left and gives an offset of -20. GetBounds makes the content at least as large as the
        // view, so both edges cannot show a gap at once.
        float minOffset = b.view.min.x - mn.x, maxOffset = b.view.max().x - mx.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        float maxOffset = b.view.max().y - mx.y, minOffset = b.view.min.y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

Vec2 ScrollView::ContentPosition() {
    Node* c = content();
    if (!c) return {};
    return c->hasRect() ? c->anchoredPosition() : c->localPosition().xy();
}

void ScrollView::SetContentPosition(Vec2 p) {
    Node* c = content();
    if (!c) return;
    Vec2 cur = ContentPosition();
    // A locked axis keeps its current value, whatever the caller passed.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p == cur) return;
    if (c->hasRect())
        c->SetAnchoredPosition(p);
    else
        c->SetLocalPosition({p.x, p.y, c->localPosition().z});
}

Vec2 ScrollView::ContentParentToView(Vec2 v) {
    Node* c = content();
    Node* vp = viewport();
    if (!c || !vp) return v;
    // ApplyVector suits differences between positions, where the nodes' own translations must not
    // count.
    Vec2 world = c->parent() ? c->parent()->WorldMatrix().ApplyVector(v) : v;
    return vp->WorldMatrix().Inverse().ApplyVector(world);
}

Vec2 ScrollView::ViewToContentParent(Vec2 v) {
    Node* c = content();
    Node* vp = viewport();
    if (!c || !vp) return v;
    Vec2 world = vp->WorldMatrix().ApplyVector(v);
    return c->parent() ? c->parent()->WorldMatrix().Inverse().ApplyVector(world) : world;
}

float ScrollView::Normalized(int a) {
    Bounds b;
    if (!GetBounds(b)) return 0;
    float cs = Axis(b.content.size, a), vs = Axis(b.view.size, a);
    float viewMin = Axis(b.view.min, a), contentMin = Axis(b.content.min, a);
    // With nothing hidden the division below would be by about zero, so the answer is just one end
    // or the other.
    if (cs <= vs + 1e-4f) return viewMin > contentMin + 1e-4f ? 1.0f : 0.0f;
    // 0 means the minimum edges meet and 1 the maximum edges. View 100, content 300 and a content
    // minimum 50 below the view's give 50 / 200 = 0.25.
    return (viewMin - contentMin) / (cs - vs);
}

void ScrollView::SetNormalized(int a, float value) {
    Bounds b;
    if (!GetBounds(b)) return;
    float hidden = Axis(b.content.size, a) - Axis(b.view.size, a);
    // With 200 hidden and the view starting at 0, a value of 1 asks for a minimum of -200, which
    // lines up the maximum edges.
    float wantMin = Axis(b.view.min, a) - value * hidden;
    Vec2 d;
    SetAxis(d, a, wantMin - Axis(b.content.min, a));
    if (std::abs(Axis(d, a)) < 1e-4f) return;
    // The flags are swapped for one call so that SetContentPosition moves this axis even if the
    // user cannot scroll it, and holds the other. They must be restored before returning.
    bool h = horizontal, v = vertical;
    horizontal = a == 0;
    vertical = a == 1;
    SetContentPosition(ContentPosition() + ViewToContentParent(d));
    horizontal = h;
    vertical = v;
}

float ScrollView::verticalNormalizedPosition() {
    return Normalized(1);
}
void ScrollView::SetVerticalNormalizedPosition(float v) {
    SetNormalized(1, v);
}
float ScrollView::horizontalNormalizedPosition() {
    return Normalized(0);
}
void ScrollView::SetHorizontalNormalizedPosition(float v) {
    SetNormalized(0, v);
}

void ScrollView::OnInitializePotentialDrag(const PointerEvent&) {
    // Pressing on moving content stops it at once, before any drag begins.
    velocity = {};
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
    Node* vp = viewport();
    if (!vp || !content()) return;
    // Starts from the press position, so the travel spent reaching the drag threshold is included
    // in the first move.
    if (!ScreenToLocal(vp, e.pressPosition, pointerStart_)) return;
    contentStart_ = ContentPosition();
    dragging_ = true;
}

void ScrollView::OnDrag(const PointerEvent& e) {
    if (!dragging_) return;
    Vec2 local;
    if (!ScreenToLocal(viewport(), e.position, local)) return;
    // Works from the start of the drag instead of adding up deltas, so errors do not build up and
    // the content meets the pointer again after an overshoot.
    Vec2 pos = contentStart_ + ViewToContentParent(local - pointerStart_);
    Bounds b;
    if (GetBounds(b)) {
        // How far outside the view the content would be after the move, back in content units.
        Vec2 moveView = ContentParentToView(pos - ContentPosition());
        Vec2 offset = ViewToContentParent(CalculateOffset(b, moveView));
        // Puts the content exactly at its limit. Clamped movement stays there; elastic movement
        // then gives back a reduced part of the overshoot by subtracting RubberDelta, whose sign
        // matches the offset.
        pos = pos + offset;
        if (movementType == ScrollMovement::Elastic) {
            if (offset.x != 0) pos.x -= RubberDelta(offset.x, b.view.size.x);
            if (offset.y != 0) pos.y -= RubberDelta(offset.y, b.view.size.y);
        }
    }
    SetContentPosition(pos);
}

void ScrollView::OnEndDrag(const PointerEvent&) {
    dragging_ = false;
}

void ScrollView::OnDisable() {
    dragging_ = false;
}

void ScrollView::LateUpdate() {
    if (!content()) return;
    float dt = Time::deltaTime();
    Bounds b;
    if (!GetBounds(b)) return;
    Vec2 offset = ViewToContentParent(CalculateOffset(b, {}));
    // A drag sets the position itself, so coasting and springing wait until it ends.
    if (!dragging_ && dt > 0 && (offset != Vec2{} || velocity != Vec2{})) {
        Vec2 pos = ContentPosition();
        for (int a = 0; a < 2; ++a) {
            if ((a == 0 && !horizontal) || (a == 1 && !vertical)) {
                SetAxis(velocity, a, 0);
                continue;
            }
            float o = Axis(offset, a), vel = Axis(velocity, a), p = Axis(pos, a);
            if (movementType == ScrollMovement::Elastic && o != 0) {
                // The target p + o is the limit position, and vel is updated by reference.
                p = SmoothDamp(p, p + o, vel, elasticity, dt);
                // Cuts off the slow tail so the content comes to rest.
                if (std::abs(vel) < 1) vel = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the loss per second independent of frame rate: a
                // rate of 0.25 over half a second halves the speed.
                vel *= std::pow(decelerationRate, dt);
                if (std::abs(vel) < 1) vel = 0;
                p += vel * dt;
            } else {
                vel = 0;
            }
            SetAxis(velocity, a, vel);
            SetAxis(pos, a, p);
        }
        if (movementType == ScrollMovement::Clamped) {
            // The new position must be written first, because GetBounds measures the content where
            // it is; the remaining offset then pulls it back to the edge.
            SetContentPosition(pos);
            if (GetBounds(b)) pos = ContentPosition() + ViewToContentParent(CalculateOffset(b, {}));
        }
        SetContentPosition(pos);
    }
    if (dragging_ && inertia && dt > 0) {
        Vec2 now = ContentPosition();
        Vec2 v = (now - prevPosition_) / dt;
        // Blends towards the latest reading to smooth out jitter. A dt of 0.02 takes a fifth of
        // the difference, and from 0.1 upwards the new value replaces the old.
        velocity = velocity + (v - velocity) * std::min(1.0f, dt * 10);
    }
    // Recorded outside drags too, so the first frame of a drag does not measure from an outdated
    // position.
    prevPosition_ = ContentPosition();
}

void ScrollView::Load(const Json& p) {
    // Only the paths are read here; content() and viewport() look the nodes up when first needed.
    props::Read(p, "content", contentPath);
    props::Read(p, "viewport", viewportPath);
    props::Read(p, "vertical", vertical);
    props::Read(p, "horizontal", horizontal);
    if (auto it = p.find("movementType"); it != p.end()) {
        // Unrecognised text selects Elastic, while a missing key keeps the current mode.
        if (props::Is(*it, "unrestricted"))
            movementType = ScrollMovement::Unrestricted;
        else if (props::Is(*it, "clamped"))
            movementType = ScrollMovement::Clamped;
        else
            movementType = ScrollMovement::Elastic;
    }
    props::Read(p, "elasticity", elasticity);
    props::Read(p, "inertia", inertia);
    props::Read(p, "decelerationRate", decelerationRate);
}

void ScrollView::Save(Json& p) const {
    p["content"] = contentPath;
    p["viewport"] = viewportPath;
    p["vertical"] = vertical;
    p["horizontal"] = horizontal;
    p["movementType"] = movementType == ScrollMovement::Unrestricted ? "unrestricted"
                        : movementType == ScrollMovement::Clamped    ? "clamped"
                                                                     : "elastic";
    p["elasticity"] = elasticity;
    p["inertia"] = inertia;
    p["decelerationRate"] = decelerationRate;
}

}  // namespace eng
