/*
 * Keeps a Box2D body and its node in step, in both directions. EnsureBody makes the body at the
 * node's world pose, SyncFromNode pushes node changes into it before a step, and WriteToNode turns
 * the resulting world pose into the node's local one. For a dynamic body the recorded version sum
 * and parent decide whether code moved the node, so they must be recorded again after a
 * write-back, or the next sync takes it for such a move. Values set while there is no body wait in
 * the pending fields. Mass is computed here from the attached fixtures, not by Box2D.
 */
#include "engine/physics/rigidbody2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/props.h"

namespace eng {
namespace {
// The public interface and the nodes use degrees, Box2D uses radians; values are converted where
// they cross.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

b2BodyType ToBox2D(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

const char* TypeName(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return "Kinematic";
        case RigidbodyType2D::Static:
            return "Static";
        default:
            return "Dynamic";
    }
}
}  // namespace

// One number stands for the whole chain: versions 3, 5 and 2 sum to 10, and a change to any of the
// three alters it. Two different parents can give equal sums, so callers compare the parent as
// well. A null node gives 0.
unsigned long long TransformVersionChain(const Node* n) {
    unsigned long long sum = 0;
    for (; n; n = n->parent()) sum += n->transformVersion();
    return sum;
}

Rigidbody2D::~Rigidbody2D() {
    Release();
}

void Rigidbody2D::OnDestroy() {
    Release();
}

void Rigidbody2D::OnEnable() {
    PhysicsWorld& w = PhysicsWorld::Get();
    // A body kept from an earlier enable is switched on again by the sync; without a usable pose
    // there is no body and nothing to sync.
    if (EnsureBody(w)) SyncFromNode();
}

void Rigidbody2D::OnDisable() {
    // Box2D does not allow this change while the world is locked, as in a contact callback. A
    // skipped disable is made up by the next SyncFromNode, which compares the body with
    // ShouldBeEnabled.
    if (body_ && !body_->GetWorld()->IsLocked()) body_->SetEnabled(false);
}

bool Rigidbody2D::ShouldBeEnabled() const {
    Node* n = node();
    return enabled() && !destroyPending && n && !n->IsDestroyed() && n->activeInHierarchy();
}

bool Rigidbody2D::EnsureBody(PhysicsWorld& world) {
    if (body_) return true;
    Node* n = node();
    if (!n || destroyPending) return false;
    // Registration comes before the pose check, so a component whose pose is refused is still
    // known to the world.
    if (worldIndex == static_cast<size_t>(-1)) world.Register(this);
    Affine m = n->WorldMatrix();
    if (!physics_props::SanePose({m.tx, m.ty}, n->rotation() * kDegToRad)) {
        if (!poseReported_)
            Log::Error("physics: Rigidbody2D on \"" + n->Path() +
                       "\" has no body: its position or rotation is not finite or too far out");
        poseReported_ = true;
        return false;
    }
    // A usable pose rearms the error, so a later bad one is logged again.
    poseReported_ = false;
    b2BodyDef def;
    def.type = ToBox2D(bodyType_);
    def.position.Set(m.tx, m.ty);
    def.angle = n->rotation() * kDegToRad;
    def.linearVelocity.Set(pendingVelocity_.x, pendingVelocity_.y);
    def.angularVelocity = pendingAngularVelocity_ * kDegToRad;
    def.linearDamping = linearDamping_;
    def.angularDamping = angularDamping_;
    def.gravityScale = gravityScale_;
    def.fixedRotation = fixedRotation_;
    def.bullet = bullet_;
    def.enabled = ShouldBeEnabled();
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world.CreateBody(def);
    // The pending values are cleared only after this check, so a failed creation keeps them for
    // the next try.
    if (!body_) return false;
    pendingVelocity_ = {};
    pendingAngularVelocity_ = 0;
    // The body was just placed from the node, so this pose must not count as a move at the next
    // sync.
    RecordNodeVersion();
    // Colliders already on the node move onto the new body.
    std::vector<Handle<Component>> comps;
    // Handles are gathered first, so that the Sync calls below neither run inside a walk of the
    // live component list nor rely on a pointer to a component that has gone.
    for (auto& c : n->components())
        if (dynamic_cast<Collider2D*>(c.get())) comps.push_back(c->handle());
    for (auto& h : comps)
        if (auto* c = static_cast<Collider2D*>(h.get()); c && c->worldIndex != static_cast<size_t>(-1))
            c->Sync(world);
    // The order matters: mass needs the fixtures made above, and the impulse below needs the mass.
    // A stored 10 N s on a 2 kg body gives 5 m/s.
    ApplyMass();
    if (pendingImpulse_.x != 0 || pendingImpulse_.y != 0) {
        if (bodyType_ == RigidbodyType2D::Dynamic)
            body_->ApplyLinearImpulseToCenter({pendingImpulse_.x, pendingImpulse_.y}, true);
        // Dropped for kinematic and static bodies too, so it cannot fire later if the type changes
        // to dynamic.
        pendingImpulse_ = {};
    }
    return true;
}

void Rigidbody2D::SyncFromNode() {
    if (!body_) return;
    bool en = ShouldBeEnabled();
    if (body_->IsEnabled() != en) body_->SetEnabled(en);
    // Returning before the version is recorded means that a dynamic body whose node moved while
    // disabled still sees that move once it is enabled.
    if (!en) return;
    Node* n = node();
    if (bodyType_ == RigidbodyType2D::Dynamic) {
        // Only a move made by code since the last step teleports a dynamic body.
        if (TransformVersionChain(n) == seenVersion_ && n->parent() == seenParent_) return;
        Affine m = n->WorldMatrix();
        if (physics_props::SanePose({m.tx, m.ty}, n->rotation() * kDegToRad)) {
            body_->SetTransform({m.tx, m.ty}, n->rotation() * kDegToRad);
            // SetTransform alone does not wake a sleeping body, which would then hang at its new
            // place.
            body_->SetAwake(true);
        }
        // Recorded even when the pose was refused: the body keeps its own pose and the node is
        // ignored until it changes again.
        RecordNodeVersion();
        return;
    }
    // Kinematic and static bodies follow their node whenever it is elsewhere.
    Affine m = n->WorldMatrix();
    float angle = n->rotation() * kDegToRad;
    b2Vec2 p = body_->GetPosition();
    float a = body_->GetAngle();
    // The angle tolerance grows with the angle because float spacing does. Near 1000 rad
    // neighbouring floats are about 6e-5 apart, so a fixed 1e-5 could report a move at every step;
    // here the limit is 0.01.
    bool moved = std::abs(p.x - m.tx) > 1e-5f || std::abs(p.y - m.ty) > 1e-5f ||
                 std::abs(a - angle) > 1e-5f * std::max(1.0f, std::abs(angle));
    if (moved && physics_props::SanePose({m.tx, m.ty}, angle)) body_->SetTransform({m.tx, m.ty}, angle);
}

void Rigidbody2D::WriteToNode(ParentPose* shared) {
    // A sleeping body has not moved, so its node is left untouched and its version does not
    // change.
    if (!body_ || bodyType_ == RigidbodyType2D::Static || !body_->IsEnabled() || !body_->IsAwake()) return;
    Node* n = node();
    if (!n) return;
    b2Vec2 p = body_->GetPosition();
    float degrees = body_->GetAngle() * kRadToDeg;
    Vec2 local{p.x, p.y};
    float parentRotation = 0;
    if (Node* parent = n->parent()) {
        ParentPose own;
        ParentPose& pose = shared ? *shared : own;
        const unsigned long long version = TransformVersionChain(parent);
        // The version is part of the key, so a parent that moved gets a fresh inverse, while
        // siblings under an unmoved parent share one matrix inversion.
        if (pose.node != parent || pose.version != version)
            pose = {parent, version, parent->WorldMatrix().Inverse(), parent->rotation()};
        local = pose.inverse.Apply(local);
        parentRotation = pose.rotation;
    }
    // Box2D knows nothing of z, so the node's own is kept. With an unrotated, unscaled parent at
    // (3, 0), a body at (5, 2) gives local (2, 2).
    n->SetLocalPosition({local.x, local.y, n->localPosition().z});
    // A body at 90 degrees under a parent at 30 gets a local 60. With fixed rotation the node's
    // angle stays as code set it.
    if (!fixedRotation_) n->SetLocalRotation(degrees - parentRotation);
}

void Rigidbody2D::RecordNodeVersion() {
    Node* n = node();
    if (!n) return;
    seenVersion_ = TransformVersionChain(n);
    seenParent_ = n->parent();
}

namespace {
// Mass, centroid and inertia about the centroid of one shape at unit density, in double.
struct ShapeMass {
    double mass = 0, x = 0, y = 0, inertia = 0;
};

// The centroid is in body space. Edges and polygons without area return all zeros, which ApplyMass
// skips.
ShapeMass MassOf(const b2Shape& shape) {
    ShapeMass out;
    if (shape.GetType() == b2Shape::e_circle) {
        const auto& c = static_cast<const b2CircleShape&>(shape);
        double r2 = double(c.m_radius) * c.m_radius;
        out.mass = 3.14159265358979 * r2;
        out.x = c.m_p.x;
        out.y = c.m_p.y;
        out.inertia = out.mass * 0.5 * r2;
    } else if (shape.GetType() == b2Shape::e_polygon) {
        // Triangles fanned from the first vertex, measured from it so that far boxes keep precision.
        const auto& p = static_cast<const b2PolygonShape&>(shape);
        const b2Vec2& s = p.m_vertices[0];
        double area = 0, cx = 0, cy = 0, inertia = 0;
        // d is twice the triangle's signed area, positive for Box2D's counter-clockwise vertices.
        // A 2 by 1 box with its first vertex at the origin gives two triangles with d = 2, so area
        // 2, centroid (1, 0.5) and inertia 10/3 about that vertex.
        for (int i = 1; i + 1 < p.m_count; ++i) {
            double e1x = double(p.m_vertices[i].x) - s.x, e1y = double(p.m_vertices[i].y) - s.y;
            double e2x = double(p.m_vertices[i + 1].x) - s.x, e2y = double(p.m_vertices[i + 1].y) - s.y;
            double d = e1x * e2y - e1y * e2x;
            area += 0.5 * d;
            cx += 0.5 * d * (e1x + e2x) / 3;
            cy += 0.5 * d * (e1y + e2y) / 3;
            double ix = e1x * e1x + e2x * e1x + e2x * e2x;
            double iy = e1y * e1y + e2y * e1y + e2y * e2y;
            inertia += (0.25 / 3.0) * d * (ix + iy);
        }
        if (area <= 0) return {};
        cx /= area;
        cy /= area;
        out.mass = area;
        out.x = s.x + cx;
        out.y = s.y + cy;
        // Moves the inertia from the first vertex to the centroid by the parallel axis rule. For
        // the 2 by 1 box: 10/3 - 2 * (1 + 0.25) = 5/6.
        out.inertia = inertia - area * (cx * cx + cy * cy);
    }
    return out;  // edges have no area
}
}  // namespace

void Rigidbody2D::ApplyMass() {
    if (!body_ || bodyType_ != RigidbodyType2D::Dynamic) return;
    // The fixtures themselves carry no density (Collider2D::BuildFixtures), so Box2D's own reset
    // finds no mass; the body's mass is summed here from the colliders' densities and set whole.
    body_->ResetMassData();
    double total = 0, mx = 0, my = 0;
    // Kept for a second pass, since the inertia needs the common centre, known only after all
    // fixtures are summed.
    std::vector<std::pair<ShapeMass, double>> parts;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
        double density = c ? c->density() : 0;
        ShapeMass sm = MassOf(*f->GetShape());
        if (density <= 0 || sm.mass <= 0) continue;
        parts.push_back({sm, density});
        total += sm.mass * density;
        mx += sm.mass * density * sm.x;
        my += sm.mass * density * sm.y;
    }
    if (total <= 0 || !std::isfinite(total)) {
        // With mass_ 0 there is nothing to set, and the result of ResetMassData stands.
        if (mass_ > 0) {
            // No area to spread the mass over (edges only, or zero densities).
            b2MassData md;
            md.mass = mass_;
            md.center = body_->GetLocalCenter();
            // With zero inertia Box2D gives the body no angular response to contacts or torques.
            md.I = 0;
            body_->SetMassData(&md);
        }
        return;
    }
    double cx = mx / total, cy = my / total, inertia = 0;
    // Each part's inertia is moved to the common centre. Two parts of mass 1 and inertia 0.1 at x
    // = 0 and x = 2, density 1, have their centre at 1 and sum to 2.2. A mass_ of 4 makes k = 2,
    // hence 4.4 about the centre and 8.4 about the body origin.
    for (auto& [sm, density] : parts) {
        double dx = sm.x - cx, dy = sm.y - cy;
        inertia += density * (sm.inertia + sm.mass * (dx * dx + dy * dy));
    }
    // With a fixed mass the densities are scaled to give it.
    double k = mass_ > 0 ? mass_ / total : 1.0;
    b2MassData md;
    md.mass = static_cast<float>(total * k);
    md.center.Set(static_cast<float>(cx), static_cast<float>(cy));
    // Box2D takes the inertia about the body origin and takes the centre's share back off in
    // float. Where that would round the inertia to nothing (a small shape far from its body) the
    // body does not turn rather than getting a non-positive inertia.
    md.I = static_cast<float>(inertia * k + total * k * (cx * cx + cy * cy));
    // Repeats Box2D's own subtraction to see what survives. Mass 1 at distance 1000 with inertia
    // 0.1 leaves about 0.1 of 1000000, far below the limit of 10, so rotation is turned off. The
    // negated comparison also catches NaN.
    float left = md.I - md.mass * b2Dot(md.center, md.center);
    if (!std::isfinite(md.I) || !(left > 1e-5f * md.I)) md.I = 0;
    body_->SetMassData(&md);
}

void Rigidbody2D::Attach(Collider2D* c) {
    // Kept free of duplicates, so Release tells each collider once.
    if (std::find(attached_.begin(), attached_.end(), c) == attached_.end()) attached_.push_back(c);
}

void Rigidbody2D::Detach(Collider2D* c) {
    attached_.erase(std::remove(attached_.begin(), attached_.end(), c), attached_.end());
}

// Must run while the body is still valid, since its velocities are read for the next EnsureBody.
// The pose is not kept, as a new body starts from the node, and the colliders are not notified.
void Rigidbody2D::DropBody() {
    if (body_) {
        b2Vec2 v = body_->GetLinearVelocity();
        pendingVelocity_ = {v.x, v.y};
        pendingAngularVelocity_ = body_->GetAngularVelocity() * kRadToDeg;
    }
    body_ = nullptr;
    attached_.clear();
}

// Reached from both OnDestroy and the destructor; a second run finds no body and no colliders.
// Without a world only the pointers are dropped.
void Rigidbody2D::Release() {
    PhysicsWorld* w = PhysicsWorld::instance();
    // Moved out first, so a Detach made during HostGone cannot change the list being walked.
    auto attached = std::move(attached_);
    attached_.clear();
    if (body_ && w) w->DestroyBody(body_);  // takes the colliders' fixtures with it
    body_ = nullptr;
    for (Collider2D* c : attached) c->HostGone();
    if (w && worldIndex != static_cast<size_t>(-1)) w->Unregister(this);
}

// --- settings ---

void Rigidbody2D::ApplySettings() {
    if (!body_) return;
    if (body_->GetType() != ToBox2D(bodyType_)) body_->SetType(ToBox2D(bodyType_));
    body_->SetGravityScale(gravityScale_);
    body_->SetLinearDamping(linearDamping_);
    body_->SetAngularDamping(angularDamping_);
    if (body_->IsFixedRotation() != fixedRotation_) body_->SetFixedRotation(fixedRotation_);
    body_->SetBullet(bullet_);
    // Must come last: SetType and SetFixedRotation make Box2D recompute the mass from the
    // fixtures, which discards the values set by an earlier ApplyMass.
    ApplyMass();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
    bodyType_ = t;
    ApplySettings();
}
void Rigidbody2D::SetMass(float kg) {
    // A negative mass becomes 0, which hands the mass over to the colliders' densities. With 0 as
    // the first argument, std::max turns NaN into 0 too.
    mass_ = std::max(0.0f, kg);
    ApplySettings();
}
void Rigidbody2D::SetGravityScale(float s) {
    gravityScale_ = s;
    ApplySettings();
}
void Rigidbody2D::SetLinearDamping(float d) {
    linearDamping_ = std::max(0.0f, d);
    ApplySettings();
}
void Rigidbody2D::SetAngularDamping(float d) {
    angularDamping_ = std::max(0.0f, d);
    ApplySettings();
}
void Rigidbody2D::SetFixedRotation(bool f) {
    fixedRotation_ = f;
    ApplySettings();
}
void Rigidbody2D::SetBullet(bool b) {
    bullet_ = b;
    ApplySettings();
}

// --- motion ---

Vec2 Rigidbody2D::velocity() const {
    if (!body_) return pendingVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (body_)
        body_->SetLinearVelocity({v.x, v.y});
    else
        pendingVelocity_ = v;
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : pendingAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (body_)
        body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
    else
        pendingAngularVelocity_ = degreesPerSecond;
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    // Forces become impulses at once, so calls made before the body exists can be summed whatever
    // their mode. With a 0.02 s step, 100 N adds 2 N s.
    Vec2 impulse = mode == ForceMode2D::Force ? force * Time::fixedDeltaTime : force;
    if (!body_) {
        pendingImpulse_ = pendingImpulse_ + impulse;
        return;
    }
    if (bodyType_ == RigidbodyType2D::Dynamic)
        body_->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
}

Vec2 Rigidbody2D::position() const {
    // This is the body's origin, not its centre of mass. A node moved by code shows here only
    // after the next sync.
    if (body_) return {body_->GetPosition().x, body_->GetPosition().y};
    return node() ? node()->position().xy() : Vec2{};
}

float Rigidbody2D::rotation() const {
    if (body_) return body_->GetAngle() * kRadToDeg;
    return node() ? node()->rotation() : 0.0f;
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

bool Rigidbody2D::IsTouching() const {
    if (!body_) return false;
    // Box2D lists a contact as soon as bounding boxes overlap, so the contact's own touching flag
    // is needed. Disabled contacts and those with a sensor on either side do not count.
    for (const b2ContactEdge* e = body_->GetContactList(); e; e = e->next) {
        const b2Contact* c = e->contact;
        if (c->IsTouching() && c->IsEnabled() && !c->GetFixtureA()->IsSensor() &&
            !c->GetFixtureB()->IsSensor())
            return true;
    }
    return false;
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

// --- templates ---

void Rigidbody2D::Load(const Json& p) {
    using physics_props::Read;
    // The numbers 0, 1 and 2 are accepted as well, in the enum's order. An unknown value is logged
    // and the current type stays.
    if (p.is_object() && p.contains("bodyType")) {
        const Json& t = p["bodyType"];
        if (t == "Dynamic" || t == 0)
            bodyType_ = RigidbodyType2D::Dynamic;
        else if (t == "Kinematic" || t == 1)
            bodyType_ = RigidbodyType2D::Kinematic;
        else if (t == "Static" || t == 2)
            bodyType_ = RigidbodyType2D::Static;
        else
            Log::Error(
                "physics: Rigidbody2D \"bodyType\" must be \"Dynamic\", \"Kinematic\" or \"Static\", got " +
                t.dump());
    }
    Read(p, "mass", mass_, "Rigidbody2D");
    Read(p, "gravityScale", gravityScale_, "Rigidbody2D");
    Read(p, "linearDamping", linearDamping_, "Rigidbody2D");
    Read(p, "angularDamping", angularDamping_, "Rigidbody2D");
    Read(p, "fixedRotation", fixedRotation_, "Rigidbody2D");
    Read(p, "bullet", bullet_, "Rigidbody2D");
    // Read writes the fields directly, past the setters, so their clamping is repeated here.
    mass_ = std::max(0.0f, mass_);
    linearDamping_ = std::max(0.0f, linearDamping_);
    angularDamping_ = std::max(0.0f, angularDamping_);
    // Updates a body that already exists; otherwise EnsureBody picks the fields up later.
    ApplySettings();
}

// Writes settings only; velocity and pending impulses are not stored. The type is saved by name,
// in a form Load accepts.
void Rigidbody2D::Save(Json& p) const {
    p["bodyType"] = TypeName(bodyType_);
    p["mass"] = mass_;
    p["gravityScale"] = gravityScale_;
    p["linearDamping"] = linearDamping_;
    p["angularDamping"] = angularDamping_;
    p["fixedRotation"] = fixedRotation_;
    p["bullet"] = bullet_;
}

}  // namespace eng
