#pragma once
// Rigidbody2D: puts its node under the control of the physics world. The node's colliders become
// the body's shapes; after each fixed step the body's pose is written back to the node.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;

namespace eng {

class Collider2D;
class PhysicsWorld;

/// How a body moves: by forces and contacts, by its velocity only, or not at all.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

/// How AddForce reads its argument.
enum class ForceMode2D {
    /// A force in newtons acting for one fixed step: the body gets an impulse of
    /// force * Time::fixedDeltaTime. 500 gives a 1 kg body 10 m/s.
    Force,
    /// An impulse in newton-seconds, applied as given.
    Impulse,
};

/// A Box2D body for its node. The body is made when the component is first enabled (or at the
/// next fixed step); until then setters only store their values. A disabled component, or a node
/// that is not active in the hierarchy, disables the body (it keeps its velocity for later).
///
/// Template keys: "bodyType" ("Dynamic" | "Kinematic" | "Static"), "mass", "gravityScale",
/// "linearDamping", "angularDamping", "fixedRotation", "bullet".
class Rigidbody2D : public Component {
  public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D t);
    /// Mass in kg. When > 0 the colliders' densities are scaled so that the body weighs exactly
    /// this; 0 leaves the mass to the colliders' densities and areas.
    float mass() const { return mass_; }
    void SetMass(float kg);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float s);
    float linearDamping() const { return linearDamping_; }
    void SetLinearDamping(float d);
    float angularDamping() const { return angularDamping_; }
    void SetAngularDamping(float d);
    bool fixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool f);
    /// Continuous collision against other dynamic bodies (fast, small bodies).
    bool bullet() const { return bullet_; }
    void SetBullet(bool b);

    /// World velocity in m/s. Before the body exists the value is kept and applied at creation.
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    /// Pushes the body through its centre of mass and wakes it. See ForceMode2D for the units;
    /// with the default a few hundred to a few thousand moves a 1 kg ball noticeably.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// The body's world position (metres) and rotation (degrees); the node's values before the
    /// body exists.
    Vec2 position() const;
    float rotation() const;
    bool IsAwake() const;
    void WakeUp();
    /// True while one of its fixtures touches a solid (not a trigger) fixture of another body.
    bool IsTouching() const;

    /// The Box2D body, or null before it is made. Owned by the physics world; do not destroy it.
    b2Body* body() const { return body_; }

    void Load(const Json& props) override;
    void Save(Json& props) const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // --- physics world internals ---
    /// Creates the body when missing (placed at the node's world pose); true when it exists.
    bool EnsureBody(PhysicsWorld& world);
    /// Enabled state and pose from the node; called before each step.
    void SyncFromNode();
    /// A parent's inverse world matrix and world rotation, shared by the bodies under it during
    /// one write-back (nothing but those bodies moves meanwhile).
    struct ParentPose {
        const Node* node = nullptr;
        unsigned long long version = 0;
        Affine inverse;
        float rotation = 0;
    };
    /// Pose to the node after a step; `shared` (optional) keeps the parent's pose between calls.
    void WriteToNode(ParentPose* shared = nullptr);
    /// Remembers the node's transform versions as the ones the physics world has seen.
    void RecordNodeVersion();
    /// Re-derives the mass after the set of fixtures changed.
    void ApplyMass();
    void Attach(Collider2D* c);
    void Detach(Collider2D* c);
    /// Forgets the body without destroying it (the world is being thrown away).
    void DropBody();
    /// Destroys the body and detaches the colliders; unregisters from the world.
    void Release();
    size_t worldIndex = static_cast<size_t>(-1);

  private:
    void ApplySettings();
    bool ShouldBeEnabled() const;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1;
    float gravityScale_ = 1;
    float linearDamping_ = 0;
    float angularDamping_ = 0.05f;
    bool fixedRotation_ = false;
    bool bullet_ = false;
    bool poseReported_ = false;  // an unusable pose was logged (once until it is fine again)

    b2Body* body_ = nullptr;
    std::vector<Collider2D*> attached_;
    // Kept while there is no body and applied when it is made.
    Vec2 pendingVelocity_{};
    float pendingAngularVelocity_ = 0;
    Vec2 pendingImpulse_{};
    unsigned long long seenVersion_ = 0;
    const void* seenParent_ = nullptr;
};

/// Sum of the transform versions of a node and its ancestors: changes whenever code moves, turns
/// or scales the node or any parent.
unsigned long long TransformVersionChain(const Node* n);

}  // namespace eng
