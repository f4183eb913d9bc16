#pragma once
// The physics world: one Box2D world, stepped by the engine at each fixed step. Game code talks
// to Physics2D (physics2d.h) and the components; this is the engine side.
//
// A fixed step, in order:
//   1. bodies follow their nodes: enabled state, teleports made by code, scale and layer changes;
//   2. Box2D steps (0.02 s, 8 velocity and 3 position iterations);
//   3. moving bodies write their pose back to their nodes (not counted as a move by code);
//   4. contacts recorded during the step are delivered: OnTriggerEnter2D / OnTriggerExit2D,
//      OnCollisionEnter2D, then OnCollisionStay2D for every touching solid contact.
// Handlers may disable colliders, deactivate or destroy nodes and add or remove bodies.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

class b2World;
class b2Body;
struct b2BodyDef;

namespace eng {

class Collider2D;
class Rigidbody2D;

class PhysicsWorld : public EngineSystem {
  public:
    /// The world, created and registered with the engine on first use.
    static PhysicsWorld& Get();
    /// The world if it has been created, else null (never creates it).
    static PhysicsWorld* instance();

    /// The Box2D world. Locked while it steps; do not keep bodies across Reset().
    b2World& world() { return *world_; }
    /// Metres per second squared, (0, -9.81) by default. Wakes sleeping bodies.
    void SetGravity(Vec2 g);
    Vec2 gravity() const { return gravity_; }
    /// Box2D's time-of-impact pass for moving bodies against static ones, on by default. Off, a
    /// body that moves further than its own size in one step may pass a thin wall; on, the pass
    /// costs about a tenth of every step. Kept across Reset, back on with the engine's shutdown.
    void SetContinuous(bool on);
    bool continuous() const { return continuous_; }

    /// One full fixed step of `dt` seconds (what the engine calls; tests may call it directly).
    void Step(float dt);
    /// Stage 1 alone: brings bodies and fixtures up to date with nodes and components. Queries
    /// call it so that what code just built or moved is found.
    void SyncFromNodes();
    /// Throws away every body and contact and starts an empty Box2D world. Components that live
    /// on (nodes kept across a scene load) rebuild their bodies at the next sync, keeping their
    /// velocities. Gravity and the layer matrix are kept.
    void Reset();

    // --- layers and the collision matrix ---
    /// Whether nodes on these layers (indices from Layers) collide. All pairs do by default.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;
    /// Box2D category bit of a layer, assigned on first use (16 at most; past that an error is
    /// logged and the layer shares the Default layer's bit).
    uint16_t CategoryBits(int layer);
    /// The categories a fixture on this layer collides with.
    uint16_t MaskBits(int layer);
    /// Bumped when the matrix or the bit table changes, so fixtures refilter.
    unsigned filterVersion() const { return filterVersion_; }

    // --- EngineSystem ---
    /// Step(dt).
    void OnFixedStep(float dt) override;
    /// Reset(): the roots' components are about to go.
    void OnSceneUnload() override;

    // --- component internals ---
    void Register(Rigidbody2D* rb);
    void Unregister(Rigidbody2D* rb);
    void Register(Collider2D* c);
    void Unregister(Collider2D* c);
    /// Bumped when a Rigidbody2D comes or goes, so colliders look for their host again.
    unsigned structureVersion() const { return structureVersion_; }
    b2Body* CreateBody(const b2BodyDef& def);
    void DestroyBody(b2Body* body);

    ~PhysicsWorld() override;

    class ContactRecorder;

  private:
    PhysicsWorld();
    void DefaultSettings();
    void WriteBack();
    void DeliverContacts();

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactRecorder> recorder_;
    Vec2 gravity_{0, -9.81f};
    bool continuous_ = true;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    unsigned structureVersion_ = 0;
    unsigned filterVersion_ = 0;
    int8_t layerBit_[32];
    int nextBit_ = 0;
    uint32_t collide_[32];  // bit j of collide_[i]: layers i and j collide
};

}  // namespace eng
