/*
 * Keeps each collider's Box2D fixtures in step with its node. Sync is the centre: it picks the
 * body (the node's Rigidbody2D or an own static one), asks the concrete shape for its geometry
 * through MakeShapes, and records the scale, layer and versions it built with, so later calls redo
 * only what changed. Setters and Load go through Invalidate, which tears the fixtures down and
 * calls Sync again. A collider counts as built while it has a host or an own body, even if no
 * shape was usable. Sync, Invalidate and OnDisable leave everything alone while the world is
 * locked, because Box2D allows no such changes during a step.
 */
#include "engine/physics/collider2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/props.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {
namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Must equal the default of worldIndex in the header; it marks a collider that is not in the
// world's list.
constexpr size_t kUnregistered = static_cast<size_t>(-1);

// Smallest extent Box2D handles well; smaller shapes are grown to it.
constexpr float kMinExtent = b2_linearSlop;

using physics_props::kMaxCoordinate;
using physics_props::Sane;

// NaN fails the first comparison, so it is refused without a test of its own.
bool SaneExtent(float v) {
    return v > 0 && v <= kMaxCoordinate;
}
}  // namespace

// The length of the first column, which is where the local x axis lands. It is never negative, so
// a flip does not show here.
float Collider2D::BodyFrame::ScaleX() const {
    return std::sqrt(a * a + b * b);
}
float Collider2D::BodyFrame::ScaleY() const {
    return std::sqrt(c * c + d * d);
}

// Covers a collider deleted without OnDestroy. After an OnDestroy there are no fixtures or bodies
// left to destroy.
Collider2D::~Collider2D() {
    Release();
}

void Collider2D::OnDestroy() {
    Release();
}

void Collider2D::OnEnable() {
    PhysicsWorld& w = PhysicsWorld::Get();
    // Registers once; a collider that is enabled again keeps its place in the world's list.
    if (worldIndex == kUnregistered) w.Register(this);
    Sync(w);
}

void Collider2D::OnDisable() {
    PhysicsWorld* w = PhysicsWorld::instance();
    // Nothing is lost by returning on a locked world: Sync tests the same states and acts on them
    // when it next runs.
    if (!w || w->world().IsLocked()) return;
    if (!enabled() || destroyPending) {
        DestroyFixtures();  // the collider itself is off: no fixture at all
    } else if (ownBody_) {
        ownBody_->SetEnabled(false);  // the node went inactive; a Rigidbody2D handles its own body
    }
}

Rigidbody2D* Collider2D::FindHost() const {
    Node* n = node();
    if (!n) return nullptr;
    for (auto& c : n->components())
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && !rb->destroyPending) return rb;
    return nullptr;
}

Collider2D::BodyFrame Collider2D::CurrentFrame() const {
    // The node's world linear map with its rotation taken out: the body carries the rotation.
    // With an even scale on every node up the chain that is just the product of the scales
    // (asked every step of every moving body, so it is worth the shortcut).
    float even = 1;
    for (const Node* p = node(); p; p = p->parent()) {
        const Vec3 s = p->localScale();
        if (s.x != s.y) {
            even = 0;
            break;
        }
        // A node scaled 2 under a parent scaled 0.01 gives 0.02, and the frame {0.02, 0, 0, 0.02}.
        even *= s.x;
    }
    // Zero marks an uneven scale, but a true scale of zero also lands here and simply takes the
    // general path.
    if (even != 0) return {even, 0, 0, even};
    Affine m = node()->WorldMatrix();
    float phi = -node()->rotation() * kDegToRad;
    float cs = std::cos(phi), sn = std::sin(phi);
    // Turns both columns of the world matrix back by the node's rotation. For a node turned 90
    // degrees with scale (2, 1) the columns (0, 2) and (-1, 0) become (2, 0) and (0, 1).
    return {cs * m.a - sn * m.b, sn * m.a + cs * m.b, cs * m.c - sn * m.d, sn * m.c + cs * m.d};
}

namespace {
bool SameFrame(const Collider2D::BodyFrame& x, const Collider2D::BodyFrame& y);
}

// Safe to repeat: when the versions match, it ends after a few comparisons. The steps depend on
// their order, since a new host or a new scale clears `built` and the block below then builds
// afresh.
void Collider2D::Sync(PhysicsWorld& w) {
    Node* n = node();
    if (!n || w.world().IsLocked()) return;
    bool built = host_ || ownBody_;
    if (!enabled() || destroyPending) {
        if (built) DestroyFixtures();
        return;
    }
    // Which body: the node's Rigidbody2D, or a static body of our own.
    Rigidbody2D* want = host_;
    // Searching the component list is worth doing only before the first build or after the world's
    // structure version has changed.
    if (!built || hostStructure_ != w.structureVersion()) {
        want = FindHost();
        hostStructure_ = w.structureVersion();
        if (built && want != host_) {
            DestroyFixtures();
            built = false;
        }
    }
    // Scale (or flip, or shear) changed since the fixtures were made: rebuild them.
    unsigned long long version = TransformVersionChain(n);
    // The version moves with any transform change up the chain, including plain movement.
    // Comparing the frames as well avoids a rebuild, and the loss of contacts, when only position
    // or rotation changed.
    if (built && version != seenVersion_) {
        seenVersion_ = version;
        if (!SameFrame(CurrentFrame(), builtFrame_)) {
            DestroyFixtures();
            built = false;
        }
    }
    if (!built) {
        b2Body* body = nullptr;
        if (want) {
            // Without a body the collider stays unbuilt, so the next Sync tries again.
            if (!want->EnsureBody(w)) return;
            if (host_ || ownBody_) return;  // EnsureBody already pulled this collider onto the body
            host_ = want;
            // Attach comes before the fixtures are made, while ApplyMass waits until they exist.
            host_->Attach(this);
            body = host_->body();
        } else {
            Affine m = n->WorldMatrix();
            // A bad pose is refused before Box2D sees it. poseReported_ keeps the message from
            // repeating on each Sync and is cleared once the pose is good.
            if (!physics_props::SanePose({m.tx, m.ty}, n->rotation() * kDegToRad)) {
                if (!poseReported_)
                    Log::Error("physics: " + typeName() + " on \"" + n->Path() +
                               "\" has no body: its position or rotation is not finite or too far out");
                poseReported_ = true;
                return;
            }
            poseReported_ = false;
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(m.tx, m.ty);
            def.angle = n->rotation() * kDegToRad;
            def.enabled = n->activeInHierarchy() && !n->IsDestroyed();
            ownBody_ = w.CreateBody(def);
            if (!ownBody_) return;
            body = ownBody_;
        }
        BuildFixtures(w, body, CurrentFrame());
        if (host_) host_->ApplyMass();
    }
    if (ownBody_) {
        bool en = n->activeInHierarchy() && !n->IsDestroyed();
        // Enabling comes before the move below, so a body that was off while its node moved is put
        // in place in the same call.
        if (ownBody_->IsEnabled() != en) ownBody_->SetEnabled(en);
        if (en) {
            Affine m = n->WorldMatrix();
            float angle = n->rotation() * kDegToRad;
            b2Vec2 p = ownBody_->GetPosition();
            // The angle tolerance grows with the angle because float steps do: at 20 rad it is
            // 2e-4 instead of 1e-5. Small differences leave the body untouched.
            bool moved = std::abs(p.x - m.tx) > 1e-5f || std::abs(p.y - m.ty) > 1e-5f ||
                         std::abs(ownBody_->GetAngle() - angle) > 1e-5f * std::max(1.0f, std::abs(angle));
            if (moved && physics_props::SanePose({m.tx, m.ty}, angle))
                ownBody_->SetTransform({m.tx, m.ty}, angle);
        }
    }
    // A layer or filter change needs only new filter bits, so the fixtures stay.
    if (builtLayer_ != n->layer() || builtFilter_ != w.filterVersion()) Refilter(w);
}

void Collider2D::BuildFixtures(PhysicsWorld& w, b2Body* body, const BodyFrame& frame) {
    std::vector<std::unique_ptr<b2Shape>> shapes;
    // A problem does not stop the build: shapes that did pass still get fixtures. As the collider
    // then counts as built, the message returns only with the next rebuild.
    if (std::string problem = MakeShapes(frame, shapes); !problem.empty())
        Log::Error("physics: " + typeName() + " on \"" + node()->Path() + "\": " + problem);
    int layer = node()->layer();
    b2FixtureDef fd;
    fd.friction = friction_;
    fd.restitution = bounciness_;
    // Box2D's fixtures carry no density: Rigidbody2D::ApplyMass sums the mass itself and hands
    // it over whole, so no fixture change can make Box2D recompute an inertia rounded to nothing.
    fd.density = 0;
    fd.isSensor = isTrigger_;
    fd.filter.categoryBits = w.CategoryBits(layer);
    fd.filter.maskBits = w.MaskBits(layer);
    // Lets code that receives a fixture from Box2D find its collider again.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    for (auto& s : shapes) {
        fd.shape = s.get();
        // CreateFixture copies the shape, so the local shapes may be freed when this method ends.
        fixtures_.push_back(body->CreateFixture(&fd));
    }
    // These records are what Sync compares against; leaving one out would cause needless rebuilds
    // or hide a change.
    builtFrame_ = frame;
    builtLayer_ = layer;
    builtFilter_ = w.filterVersion();
    seenVersion_ = TransformVersionChain(node());
}

void Collider2D::Refilter(PhysicsWorld& w) {
    int layer = node()->layer();
    b2Filter f;
    f.categoryBits = w.CategoryBits(layer);
    f.maskBits = w.MaskBits(layer);
    for (b2Fixture* fx : fixtures_) fx->SetFilterData(f);
    builtLayer_ = layer;
    builtFilter_ = w.filterVersion();
}

void Collider2D::DestroyFixtures() {
    PhysicsWorld* w = PhysicsWorld::instance();
    if (host_) {
        Rigidbody2D* h = host_;
        // host_ is cleared before Detach and ApplyMass, so anything they ask of this collider
        // already sees it unattached.
        host_ = nullptr;
        if (b2Body* b = h->body())
            for (b2Fixture* f : fixtures_) b->DestroyFixture(f);
        h->Detach(this);
        // The mass is summed again now that this collider no longer takes part.
        h->ApplyMass();
    } else if (ownBody_ && w) {
        // Destroying the body also destroys its fixtures, so they need no loop here. If the world
        // is already gone, the pointers are only forgotten.
        w->DestroyBody(ownBody_);
    }
    ownBody_ = nullptr;
    fixtures_.clear();
}

void Collider2D::HostGone() {
    host_ = nullptr;
    fixtures_.clear();
    // Resets the lookup version too, so no old host search is taken as current.
    hostStructure_ = ~0u;
}

void Collider2D::DropFixtures() {
    host_ = nullptr;
    ownBody_ = nullptr;
    fixtures_.clear();
    hostStructure_ = ~0u;
}

void Collider2D::Release() {
    DestroyFixtures();
    if (PhysicsWorld* w = PhysicsWorld::instance(); w && worldIndex != kUnregistered) w->Unregister(this);
}

void Collider2D::Invalidate() {
    // An unbuilt collider needs no work, as its first build reads the current fields. This is also
    // the way out for Load on a component that is not yet registered.
    if (worldIndex == kUnregistered || !(host_ || ownBody_)) return;
    PhysicsWorld* w = PhysicsWorld::instance();
    if (!w || w->world().IsLocked()) return;
    DestroyFixtures();
    Sync(*w);
}

bool Collider2D::OverlapPoint(Vec2 p) const {
    for (b2Fixture* f : fixtures_)
        if (f->GetBody()->IsEnabled() && f->TestPoint({p.x, p.y})) return true;
    return false;
}

void Collider2D::SetIsTrigger(bool t) {
    // Setting the same value again must not rebuild, since that would end current contacts.
    if (t == isTrigger_) return;
    isTrigger_ = t;
    Invalidate();
}
void Collider2D::SetOffset(Vec2 o) {
    offset_ = o;
    Invalidate();
}
void Collider2D::SetFriction(float f) {
    // Negative values become 0, and so does NaN, because std::max returns its first argument when
    // the comparison fails. Swapping the arguments would let NaN through.
    friction_ = std::max(0.0f, f);
    Invalidate();
}
void Collider2D::SetBounciness(float b) {
    bounciness_ = std::max(0.0f, b);
    Invalidate();
}
void Collider2D::SetDensity(float d) {
    density_ = std::max(0.0f, d);
    // The fixtures hold no density, but the rebuild ends in ApplyMass, which is how the new value
    // reaches a Rigidbody2D.
    Invalidate();
}

void Collider2D::Load(const Json& p) {
    using physics_props::Read;
    const std::string& type = typeName().empty() ? std::string("Collider2D") : typeName();
    Read(p, "isTrigger", isTrigger_, type);
    Read(p, "offset", offset_, type);
    Read(p, "friction", friction_, type);
    Read(p, "bounciness", bounciness_, type);
    Read(p, "density", density_, type);
    // Read writes straight into the fields, past the setters, so their limits are applied again
    // here.
    friction_ = std::max(0.0f, friction_);
    bounciness_ = std::max(0.0f, bounciness_);
    density_ = std::max(0.0f, density_);
    LoadShape(p);
    // Comes after LoadShape, so one rebuild covers the common and the shape's own properties.
    Invalidate();
}

void Collider2D::Save(Json& p) const {
    p["isTrigger"] = isTrigger_;
    p["offset"] = physics_props::ToJson(offset_);
    p["friction"] = friction_;
    p["bounciness"] = bounciness_;
    p["density"] = density_;
    SaveShape(p);
}

namespace {
bool SameFrame(const Collider2D::BodyFrame& x, const Collider2D::BodyFrame& y) {
    float size = std::max({std::abs(y.a), std::abs(y.b), std::abs(y.c), std::abs(y.d)});
    // The tolerance is relative to the built frame `y`, so small scales are still told apart:
    // built at 0.01 it is 1e-6, and a change to 0.0101 rebuilds. NaN compares as different.
    float tol = 1e-4f * size;
    return std::abs(x.a - y.a) <= tol && std::abs(x.b - y.b) <= tol && std::abs(x.c - y.c) <= tol &&
           std::abs(x.d - y.d) <= tol;
}
}  // namespace

// --- circle ---

void CircleCollider2D::SetRadius(float r) {
    radius_ = std::max(0.0f, r);
    Invalidate();
}

std::string CircleCollider2D::MakeShapes(const BodyFrame& frame,
                                         std::vector<std::unique_ptr<b2Shape>>& out) const {
    Vec2 c = frame.Apply(offset());
    // A circle cannot become an ellipse, so radius 0.5 under scale (2, 1) becomes 1.
    float r = std::max(kMinExtent, radius_ * std::max(frame.ScaleX(), frame.ScaleY()));
    if (!Sane(c) || !SaneExtent(r)) return "circle left out: its centre or radius is not finite or too large";
    auto s = std::make_unique<b2CircleShape>();
    s->m_p.Set(c.x, c.y);
    s->m_radius = r;
    out.push_back(std::move(s));
    return {};
}

void CircleCollider2D::LoadShape(const Json& p) {
    physics_props::Read(p, "radius", radius_, "CircleCollider2D");
    radius_ = std::max(0.0f, radius_);
}

void CircleCollider2D::SaveShape(Json& p) const {
    p["radius"] = radius_;
}

// --- box ---

void BoxCollider2D::SetSize(Vec2 s) {
    size_ = {std::max(0.0f, s.x), std::max(0.0f, s.y)};
    Invalidate();
}

std::string BoxCollider2D::MakeShapes(const BodyFrame& frame,
                                      std::vector<std::unique_ptr<b2Shape>>& out) const {
    Vec2 c = frame.Apply(offset());
    float hx = std::max(kMinExtent, 0.5f * size_.x * frame.ScaleX());
    float hy = std::max(kMinExtent, 0.5f * size_.y * frame.ScaleY());
    // A flipped or sheared node turns the box's x axis; a plain scale leaves it at 0.
    float angle = std::atan2(frame.b, frame.a);
    if (!Sane(c) || !SaneExtent(hx) || !SaneExtent(hy) || !std::isfinite(angle))
        return "box left out: its centre or size is not finite or too large";
    auto s = std::make_unique<b2PolygonShape>();
    s->SetAsBox(hx, hy, {c.x, c.y}, angle);
    // Far from the body a small box's corners round together: keep it only if its area survives.
    double area = 0;
    const b2Vec2* v = s->m_vertices;
    // Sums a fan of triangles around corner 0, in double so that the check adds little rounding
    // itself.
    for (int i = 1; i + 1 < s->m_count; ++i) {
        double e1x = double(v[i].x) - v[0].x, e1y = double(v[i].y) - v[0].y;
        double e2x = double(v[i + 1].x) - v[0].x, e2y = double(v[i + 1].y) - v[0].y;
        area += 0.5 * (e1x * e2y - e1y * e2x);
    }
    // The full area is 4 * hx * hy, and more than half must remain: with half sizes 0.5 and 0.25
    // that is over 0.25 of 0.5. Written as a negation so a NaN area is refused too.
    if (!(area > 0.5 * 4.0 * double(hx) * hy))
        return "box left out: it is too small for its distance from the body";
    out.push_back(std::move(s));
    return {};
}

void BoxCollider2D::LoadShape(const Json& p) {
    physics_props::Read(p, "size", size_, "BoxCollider2D");
    size_ = {std::max(0.0f, size_.x), std::max(0.0f, size_.y)};
}

void BoxCollider2D::SaveShape(Json& p) const {
    p["size"] = physics_props::ToJson(size_);
}

// --- edge ---

void EdgeCollider2D::SetPoints(std::vector<Vec2> pts) {
    points_ = std::move(pts);
    Invalidate();
}

std::string EdgeCollider2D::MakeShapes(const BodyFrame& frame,
                                       std::vector<std::unique_ptr<b2Shape>>& out) const {
    // Separate two-sided segments: Box2D's chains collide from one side only.
    size_t dropped = 0;
    // Writing i + 1 < size keeps an empty list from wrapping around; fewer than two points give no
    // segments.
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        // The offset is added in local units before the frame is applied, so it scales with the
        // points.
        Vec2 a = frame.Apply(points_[i] + offset());
        Vec2 b = frame.Apply(points_[i + 1] + offset());
        if (!Sane(a) || !Sane(b)) {
            ++dropped;
            continue;
        }
        if (Distance(a, b) < kMinExtent) continue;  // a repeated point: nothing to collide with
        auto s = std::make_unique<b2EdgeShape>();
        s->SetTwoSided({a.x, a.y}, {b.x, b.y});
        out.push_back(std::move(s));
    }
    if (dropped == 0) return {};
    // One bad point spoils both segments that touch it: with four points and the third bad, two
    // are reported and the first segment is kept.
    return std::to_string(dropped) + " segment(s) left out: a point is not finite or too far out";
}

void EdgeCollider2D::LoadShape(const Json& p) {
    physics_props::Read(p, "points", points_, "EdgeCollider2D");
}

void EdgeCollider2D::SaveShape(Json& p) const {
    Json pts = Json::array();
    // Points are saved as stored, without offset or scale, so loading them gives the same shape
    // again.
    for (Vec2 v : points_) pts.push_back(physics_props::ToJson(v));
    p["points"] = std::move(pts);
}

}  // namespace eng
