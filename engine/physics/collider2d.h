#pragma once
// Colliders: the shapes of a node in the physics world. A collider belongs to the Rigidbody2D on
// its node, or, when there is none, to a static body made for it. Sizes are in the node's local
// units and follow its world scale: a radius of 57.5 under a parent scaled 0.01 is 0.575 m.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace eng {

class PhysicsWorld;
class Rigidbody2D;

/// Base of the collider shapes. A disabled collider has no fixture: it touches nothing and no
/// query finds it. Changing a property rebuilds the fixture (ending its current contacts).
///
/// Template keys: "isTrigger", "offset" [x, y], "friction", "bounciness", "density".
class Collider2D : public Component {
  public:
    ~Collider2D() override;

    /// A trigger reports OnTriggerEnter2D / OnTriggerExit2D and lets bodies pass through.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool t);
    /// Shape centre in the node's local units.
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 o);
    float friction() const { return friction_; }
    void SetFriction(float f);
    /// Restitution: 0 stops dead, 1 bounces back at full speed.
    float bounciness() const { return bounciness_; }
    void SetBounciness(float b);
    /// kg per square metre; scaled by the Rigidbody2D when it has a fixed mass.
    float density() const { return density_; }
    void SetDensity(float d);

    /// The Rigidbody2D whose body carries this collider, or null (own static body, or not built).
    Rigidbody2D* attachedRigidbody() const { return host_; }
    /// True when the world point lies inside the shape (edges contain nothing).
    bool OverlapPoint(Vec2 worldPoint) const;
    /// The fixtures of this collider (an edge chain has one per segment). Owned by the world.
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
    Handle<Collider2D> colliderHandle() { return Handle<Collider2D>(this, handle().life()); }

    void Load(const Json& props) override;
    void Save(Json& props) const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // --- physics world internals ---
    /// Brings the fixtures up to date: host body, enabled state, scale, layer filter.
    void Sync(PhysicsWorld& world);
    /// The host body's fixtures were destroyed with it; forget them.
    void HostGone();
    /// Forgets fixtures and own body without destroying them (the world is being thrown away).
    void DropFixtures();
    /// Re-applies the layer filter to existing fixtures.
    void Refilter(PhysicsWorld& world);
    /// Destroys fixtures and own body; unregisters from the world.
    void Release();
    size_t worldIndex = static_cast<size_t>(-1);

    /// Maps a point in the node's local units to the body's frame: the node's world scale (and
    /// any flip or shear) without its rotation, which the body carries.
    struct BodyFrame {
        float a, b, c, d;  // linear part; columns are the local axes
        Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
        float ScaleX() const;
        float ScaleY() const;
    };

  protected:
    /// Adds this collider's shapes to `out` (one fixture each). Geometry Box2D cannot take (not
    /// finite, too far out, lost to rounding) is left out; the return value says what, or is empty.
    virtual std::string MakeShapes(const BodyFrame& frame,
                                   std::vector<std::unique_ptr<b2Shape>>& out) const = 0;
    /// Properties of the concrete shape.
    virtual void LoadShape(const Json& props) = 0;
    virtual void SaveShape(Json& props) const = 0;
    /// Rebuilds the fixtures now when the collider is live.
    void Invalidate();

  private:
    void DestroyFixtures();
    void BuildFixtures(PhysicsWorld& world, b2Body* body, const BodyFrame& frame);
    Rigidbody2D* FindHost() const;
    BodyFrame CurrentFrame() const;

    bool isTrigger_ = false;
    Vec2 offset_{};
    float friction_ = 0.4f;
    float bounciness_ = 0;
    float density_ = 1;

    std::vector<b2Fixture*> fixtures_;
    b2Body* ownBody_ = nullptr;  // static body when the node has no Rigidbody2D
    Rigidbody2D* host_ = nullptr;
    bool poseReported_ = false;     // an unusable own-body pose was logged (once until it is fine again)
    unsigned hostStructure_ = ~0u;  // world structure version the host was looked up at
    unsigned long long seenVersion_ = ~0ull;
    BodyFrame builtFrame_{1, 0, 0, 1};
    int builtLayer_ = -1;
    unsigned builtFilter_ = ~0u;
};

/// A circle of `radius` local units around the offset; the radius follows the larger axis scale.
/// Template key: "radius".
class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    void SetRadius(float r);

  protected:
    std::string MakeShapes(const BodyFrame& frame, std::vector<std::unique_ptr<b2Shape>>& out) const override;
    void LoadShape(const Json& props) override;
    void SaveShape(Json& props) const override;

  private:
    float radius_ = 0.5f;
};

/// A box of `size` local units centred on the offset; turns with the node. Template key: "size".
class BoxCollider2D : public Collider2D {
  public:
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s);

  protected:
    std::string MakeShapes(const BodyFrame& frame, std::vector<std::unique_ptr<b2Shape>>& out) const override;
    void LoadShape(const Json& props) override;
    void SaveShape(Json& props) const override;

  private:
    Vec2 size_{1, 1};
};

/// An open polyline (two-sided segments) through `points` (local units, plus the offset); walls
/// and floors, usually on a static body. Template key: "points" [[x, y], ...].
class EdgeCollider2D : public Collider2D {
  public:
    const std::vector<Vec2>& points() const { return points_; }
    void SetPoints(std::vector<Vec2> pts);

  protected:
    std::string MakeShapes(const BodyFrame& frame, std::vector<std::unique_ptr<b2Shape>>& out) const override;
    void LoadShape(const Json& props) override;
    void SaveShape(Json& props) const override;

  private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

}  // namespace eng
