#pragma once
// 2D physics for game code: gravity, the layer collision matrix and queries. Include this one
// header for the whole module (components included).
//
//   auto* ball = Node::Create("Ball", container);
//   ball->AddComponent<CircleCollider2D>()->SetRadius(57.5f);   // 0.575 m under a 0.01 parent
//   ball->AddComponent<Rigidbody2D>()->AddForce({0, 800});
//   if (auto hit = Physics2D::Raycast(origin, {0, -1}, 10, Layers::Mask({"Ball"}))) Pick(hit.collider);
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

class b2World;

namespace eng {

/// Result of a ray cast; false when nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{};        ///< world point where the ray meets the shape (the origin when inside)
    Vec2 normal{};       ///< surface normal there (against the ray when the origin is inside)
    float distance = 0;  ///< from the origin, metres
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
  public:
    /// Every layer (bit i = layer index i, as Layers::Mask builds).
    static constexpr unsigned AllLayers = ~0u;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static void SetGravity(Vec2 g);
    static Vec2 gravity();
    /// Time of impact against static bodies (PhysicsWorld::SetContinuous).
    static void SetContinuous(bool on);

    /// Whether layers collide (indices or names from Layers). All pairs collide by default.
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static void SetLayerCollision(std::string_view layerA, std::string_view layerB, bool collide);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static void IgnoreLayerCollision(std::string_view layerA, std::string_view layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    /// The first collider along the ray within `distance` (rays longer than 10 km are cut there),
    /// among enabled colliders (triggers too) whose node's layer is in `layerMask`. A collider
    /// whose shape contains the origin is hit at distance 0. A zero direction only tests the origin.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = Infinity,
                                unsigned layerMask = AllLayers);
    /// Every collider whose shape overlaps the circle, each once, in no particular order.
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                                     unsigned layerMask = AllLayers);
    /// One collider overlapping the circle, or null.
    static Collider2D* OverlapCircle(Vec2 center, float radius, unsigned layerMask = AllLayers);
    /// One collider containing the point, or null.
    static Collider2D* OverlapPoint(Vec2 point, unsigned layerMask = AllLayers);

    /// The Box2D world (benchmarks, debugging). See PhysicsWorld::world.
    static b2World& world();
};

}  // namespace eng
