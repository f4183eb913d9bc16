/*
 * Answers point, circle and ray queries against the Box2D world and passes gravity, continuous
 * collision and layer settings on to PhysicsWorld. Each query first brings bodies and fixtures up
 * to date with their nodes, then hands Box2D a callback object. The callbacks share one filter for
 * fixtures, and their return value tells Box2D whether to stop, go on or shorten the ray. Results
 * are plain pointers that do not keep a collider alive.
 */
#include "engine/physics/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace eng {
namespace {
// Rays are cut at this length: Box2D's ray-AABB tests lose precision on longer ones.
constexpr float kMaxRayLength = 1e4f;

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// A fixture a query may report: an enabled collider on a live node whose layer is in the mask.
Collider2D* Accept(b2Fixture* f, unsigned mask) {
    Collider2D* c = ColliderOf(f);
    if (!c || !f->GetBody()->IsEnabled()) return nullptr;
    Node* n = c->node();
    if (!n || n->IsDestroyed() || !c->enabled()) return nullptr;
    int layer = n->layer();
    // The range test comes first because shifting a 32-bit value by a negative amount, or by 32 or
    // more, is undefined. A mask of 5 (binary 101) passes layers 0 and 2.
    if (layer < 0 || layer >= 32 || !((mask >> layer) & 1u)) return nullptr;
    return c;
}

b2AABB Box(Vec2 c, float r) {
    b2AABB box;
    box.lowerBound.Set(c.x - r, c.y - r);
    box.upperBound.Set(c.x + r, c.y + r);
    return box;
}

class PointQuery : public b2QueryCallback {
  public:
    PointQuery(Vec2 p, unsigned mask) : p_(p.x, p.y), mask_(mask) {}
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = Accept(f, mask_);
        // Box2D has only compared bounding boxes so far, so the exact shape test decides.
        if (c && f->TestPoint(p_)) {
            found = c;
            return false;
        }
        return true;
    }
    Collider2D* found = nullptr;

  private:
    b2Vec2 p_;
    unsigned mask_;
};

class CircleQuery : public b2QueryCallback {
  public:
    CircleQuery(Vec2 center, float radius, unsigned mask, bool firstOnly)
        : mask_(mask), firstOnly_(firstOnly) {
        circle_.m_p.Set(center.x, center.y);
        circle_.m_radius = std::max(0.0f, radius);
        identity_.SetIdentity();
    }
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = Accept(f, mask_);
        // A shape with several children can be reported once per child, so a collider already
        // found is skipped.
        if (!c || std::find(found.begin(), found.end(), c) != found.end()) return true;
        const b2Shape* shape = f->GetShape();
        for (int32 i = 0; i < shape->GetChildCount(); ++i)
            if (b2TestOverlap(&circle_, 0, shape, i, identity_, f->GetBody()->GetTransform())) {
                found.push_back(c);
                return !firstOnly_;
            }
        return true;
    }
    std::vector<Collider2D*> found;

  private:
    b2CircleShape circle_;
    b2Transform identity_;
    unsigned mask_;
    bool firstOnly_;
};

class RayQuery : public b2RayCastCallback {
  public:
    explicit RayQuery(unsigned mask) : mask_(mask) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider2D* c = Accept(f, mask_);
        if (!c) return -1;  // ignore and go on
        hit = c;
        point_ = {point.x, point.y};
        normal_ = {normal.x, normal.y};
        // Fixtures do not arrive in order of distance. After a hit at fraction 0.6 the ray ends
        // there, so a later report at 0.3 replaces it and the last one stored is the nearest.
        return fraction;  // look only for something nearer
    }
    Collider2D* hit = nullptr;
    Vec2 point_, normal_;

  private:
    unsigned mask_;
};

// While the world is locked the sync returns at once, and a query then sees the bodies as they
// stand.
PhysicsWorld& SyncedWorld() {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncFromNodes();
    return w;
}

Collider2D* FindAtPoint(PhysicsWorld& w, Vec2 p, unsigned mask) {
    PointQuery q(p, mask);
    w.world().QueryAABB(&q, Box(p, 0));
    return q.found;
}
}  // namespace

void Physics2D::SetGravity(Vec2 g) {
    PhysicsWorld::Get().SetGravity(g);
}
Vec2 Physics2D::gravity() {
    return PhysicsWorld::Get().gravity();
}
void Physics2D::SetContinuous(bool on) {
    PhysicsWorld::Get().SetContinuous(on);
}

void Physics2D::SetLayerCollision(int a, int b, bool collide) {
    PhysicsWorld::Get().SetLayerCollision(a, b, collide);
}
void Physics2D::SetLayerCollision(std::string_view a, std::string_view b, bool collide) {
    SetLayerCollision(Layers::NameToIndex(a), Layers::NameToIndex(b), collide);
}
void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    SetLayerCollision(a, b, !ignore);
}
void Physics2D::IgnoreLayerCollision(std::string_view a, std::string_view b, bool ignore) {
    SetLayerCollision(a, b, !ignore);
}
bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    return !PhysicsWorld::Get().GetLayerCollision(a, b);
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, unsigned layerMask) {
    PhysicsWorld& w = SyncedWorld();
    float len = direction.Length();
    // Box2D's ray casts skip a shape that contains the start point; test for that first.
    if (Collider2D* inside = FindAtPoint(w, origin, layerMask)) {
        RaycastHit2D hit;
        hit.collider = inside;
        hit.point = origin;
        // The unit vector against the ray: direction (0, -2) has length 2, so scaling by -0.5
        // gives (0, 1). A zero direction gets a zero normal instead of a division by zero.
        hit.normal = len > 0 ? direction * (-1.0f / len) : Vec2{};
        return hit;
    }
    // The negated comparisons reject NaN along with zero and negative values; Box2D needs a ray of
    // non-zero length.
    if (!(len > 0) || !(distance > 0)) return {};
    Vec2 dir = direction / len;
    // Distance is infinite by default, and a zero component of dir times infinity would make the
    // end point NaN.
    float reach = std::min(distance, kMaxRayLength);
    Vec2 end = origin + dir * reach;
    RayQuery q(layerMask);
    w.world().RayCast(&q, {origin.x, origin.y}, {end.x, end.y});
    if (!q.hit) return {};
    RaycastHit2D hit;
    hit.collider = q.hit;
    hit.point = q.point_;
    hit.normal = q.normal_;
    hit.distance = Distance(origin, q.point_);
    return hit;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, unsigned layerMask) {
    PhysicsWorld& w = SyncedWorld();
    CircleQuery q(center, radius, layerMask, false);
    // Clamped as in CircleQuery, since a negative radius would turn the box inside out.
    w.world().QueryAABB(&q, Box(center, std::max(0.0f, radius)));
    // A member of a local is not moved out implicitly, so without this the list would be copied.
    return std::move(q.found);
}

Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, unsigned layerMask) {
    PhysicsWorld& w = SyncedWorld();
    CircleQuery q(center, radius, layerMask, true);
    w.world().QueryAABB(&q, Box(center, std::max(0.0f, radius)));
    return q.found.empty() ? nullptr : q.found.front();
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, unsigned layerMask) {
    return FindAtPoint(SyncedWorld(), point, layerMask);
}

// Does not sync, unlike the queries, so recent node changes may not show in it yet.
b2World& Physics2D::world() {
    return PhysicsWorld::Get().world();
}

}  // namespace eng
