#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {
namespace {
constexpr size_t kUnregistered = static_cast<size_t>(-1);
constexpr int kMaxLayers = 32;
constexpr int kMaxBits = 16;
// The run's world, made by the first Get() (see RunState).
struct WorldSlot {
    std::unique_ptr<PhysicsWorld> world;
};

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}
bool ValidLayer(int l) {
    return l >= 0 && l < kMaxLayers;
}

enum class ContactKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay };

struct ContactEvent {
    ContactKind kind;
    Handle<Collider2D> a, b;
};

// Calls the hook on every live component of self's node, telling it about `other`. Everything is
// re-checked before each call: an earlier handler may have destroyed or switched off anything.
// Components are only taken out of a node's list at the end of the frame (or with the whole
// node), so walking the list by index is safe; ones added by a handler wait for the next step.
void DeliverTo(ContactKind kind, const Handle<Collider2D>& self, const Handle<Collider2D>& other) {
    Collider2D* s = self.get();
    if (!s || !other.get() || !s->node()) return;
    Node* const start = s->node();
    const Handle<Node> node = start->handle();
    const size_t count = start->components().size();
    for (size_t i = 0; i < count; ++i) {
        Node* n = node.get();
        Collider2D* o = other.get();
        if (!n || !o || n->IsDestroyed() || i >= n->components().size()) return;
        Component* c = n->components()[i].get();
        if (c->destroyPending || !c->isActiveAndEnabled()) continue;
        if (kind == ContactKind::CollisionStay && c->ignoresCollisionStay) continue;
        switch (kind) {
            case ContactKind::TriggerEnter:
                c->OnTriggerEnter2D(o);
                break;
            case ContactKind::TriggerExit:
                c->OnTriggerExit2D(o);
                break;
            case ContactKind::CollisionEnter:
                c->OnCollisionEnter2D(o);
                break;
            case ContactKind::CollisionStay:
                c->OnCollisionStay2D(o);
                break;
        }
    }
}
// True when some component of the collider's node may act on touching every step.
bool HearsCollisionStay(const Collider2D* collider) {
    const Node* n = collider->node();
    if (!n) return false;
    for (auto& c : n->components())
        if (!c->ignoresCollisionStay && !c->destroyPending) return true;
    return false;
}
}  // namespace

// Records begin/end events during the step; Box2D forbids changing the world inside callbacks.
class PhysicsWorld::ContactRecorder : public b2ContactListener {
  public:
    void BeginContact(b2Contact* c) override { Record(c, true); }
    void EndContact(b2Contact* c) override { Record(c, false); }

    std::vector<ContactEvent> events;
    std::vector<ContactEvent> spare;  // the list being delivered
    bool delivering = false;

  private:
    void Record(b2Contact* contact, bool begin) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b) return;
        bool sensor = fa->IsSensor() || fb->IsSensor();
        if (!sensor && !begin) return;  // solid contacts report their start and every touching step
        ContactKind kind = sensor ? (begin ? ContactKind::TriggerEnter : ContactKind::TriggerExit)
                                  : ContactKind::CollisionEnter;
        events.push_back({kind, a->colliderHandle(), b->colliderHandle()});
    }
};

PhysicsWorld& PhysicsWorld::Get() {
    auto& slot = RunState<WorldSlot>().world;
    if (!slot) {
        slot.reset(new PhysicsWorld());
        Engine::AddSystem(slot.get());
    }
    return *slot;
}

PhysicsWorld* PhysicsWorld::instance() {
    return RunState<WorldSlot>().world.get();
}

PhysicsWorld::PhysicsWorld() : recorder_(std::make_unique<ContactRecorder>()) {
    DefaultSettings();
    world_ = std::make_unique<b2World>(b2Vec2(gravity_.x, gravity_.y));
    world_->SetContactListener(recorder_.get());
    world_->SetContinuousPhysics(continuous_);
}

void PhysicsWorld::DefaultSettings() {
    gravity_ = {0, -9.81f};
    continuous_ = true;
    std::fill(std::begin(layerBit_), std::end(layerBit_), int8_t(-1));
    std::fill(std::begin(collide_), std::end(collide_), ~0u);
    nextBit_ = 0;
    layerBit_[0] = int8_t(nextBit_++);  // Default always has a bit; layers past 16 share it
    ++filterVersion_;
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec2 g) {
    gravity_ = g;
    world_->SetGravity({g.x, g.y});
    // Sleeping bodies would not notice the change.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void PhysicsWorld::SetContinuous(bool on) {
    continuous_ = on;
    world_->SetContinuousPhysics(on);
}

// --- stepping ---

void PhysicsWorld::OnFixedStep(float dt) {
    Step(dt);
}

void PhysicsWorld::Step(float dt) {
    if (world_->IsLocked()) return;
    SyncFromNodes();
    world_->Step(dt, 8, 3);
    WriteBack();
    DeliverContacts();
}

void PhysicsWorld::SyncFromNodes() {
    if (world_->IsLocked()) return;
    // Index loops: syncing may register more components (a collider making its Rigidbody2D's body).
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody2D* rb = bodies_[i];
        if (rb->EnsureBody(*this)) rb->SyncFromNode();
    }
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->Sync(*this);
}

void PhysicsWorld::WriteBack() {
    Rigidbody2D::ParentPose parent;
    for (Rigidbody2D* rb : bodies_) rb->WriteToNode(&parent);
    // Recorded after all writes, so a body under another moving body does not count its parent's
    // write as a move by code.
    for (Rigidbody2D* rb : bodies_)
        if (rb->body() && rb->bodyType() == RigidbodyType2D::Dynamic) rb->RecordNodeVersion();
}

void PhysicsWorld::DeliverContacts() {
    // The recorder's list and its spare swap roles every step, so neither allocates once grown
    // (a step run from inside a handler delivers from a list of its own).
    std::vector<ContactEvent> local;
    const bool nested = recorder_->delivering;
    std::vector<ContactEvent>& events = nested ? local : recorder_->spare;
    events.clear();
    std::swap(events, recorder_->events);
    recorder_->delivering = true;
    // Snapshot the touching solid contacts before any handler can change the world.
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        if (a && b && (HearsCollisionStay(a) || HearsCollisionStay(b)))
            events.push_back({ContactKind::CollisionStay, a->colliderHandle(), b->colliderHandle()});
    }
    for (const ContactEvent& e : events) {
        DeliverTo(e.kind, e.a, e.b);
        DeliverTo(e.kind, e.b, e.a);
    }
    events.clear();  // let go of the handles
    recorder_->delivering = nested;
}

void PhysicsWorld::Reset() {
    for (Rigidbody2D* rb : bodies_) rb->DropBody();
    for (Collider2D* c : colliders_) c->DropFixtures();
    recorder_->events.clear();
    world_ = std::make_unique<b2World>(b2Vec2(gravity_.x, gravity_.y));
    world_->SetContactListener(recorder_.get());
    world_->SetContinuousPhysics(continuous_);
    ++structureVersion_;
}

void PhysicsWorld::OnSceneUnload() {
    Reset();
}

// --- registry ---

void PhysicsWorld::Register(Rigidbody2D* rb) {
    if (rb->worldIndex != kUnregistered) return;
    rb->worldIndex = bodies_.size();
    bodies_.push_back(rb);
    ++structureVersion_;
}

void PhysicsWorld::Unregister(Rigidbody2D* rb) {
    size_t i = rb->worldIndex;
    if (i >= bodies_.size() || bodies_[i] != rb) return;
    bodies_[i] = bodies_.back();
    bodies_[i]->worldIndex = i;
    bodies_.pop_back();
    rb->worldIndex = kUnregistered;
    ++structureVersion_;
}

void PhysicsWorld::Register(Collider2D* c) {
    if (c->worldIndex != kUnregistered) return;
    c->worldIndex = colliders_.size();
    colliders_.push_back(c);
}

void PhysicsWorld::Unregister(Collider2D* c) {
    size_t i = c->worldIndex;
    if (i >= colliders_.size() || colliders_[i] != c) return;
    colliders_[i] = colliders_.back();
    colliders_[i]->worldIndex = i;
    colliders_.pop_back();
    c->worldIndex = kUnregistered;
}

b2Body* PhysicsWorld::CreateBody(const b2BodyDef& def) {
    if (world_->IsLocked()) {
        Log::Error("physics: a body cannot be made while the world steps");
        return nullptr;
    }
    return world_->CreateBody(&def);
}

void PhysicsWorld::DestroyBody(b2Body* body) {
    if (world_->IsLocked()) {
        Log::Error("physics: a body cannot be destroyed while the world steps");
        return;
    }
    world_->DestroyBody(body);
}

// --- layers ---

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("physics: layer collision for invalid layers " + std::to_string(a) + ", " +
                   std::to_string(b));
        return;
    }
    uint32_t before = collide_[a];
    if (collide) {
        collide_[a] |= 1u << b;
        collide_[b] |= 1u << a;
    } else {
        collide_[a] &= ~(1u << b);
        collide_[b] &= ~(1u << a);
    }
    if (collide_[a] != before) ++filterVersion_;
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return (collide_[a] >> b) & 1u;
}

uint16_t PhysicsWorld::CategoryBits(int layer) {
    if (!ValidLayer(layer)) layer = 0;
    if (layerBit_[layer] < 0) {
        if (nextBit_ >= kMaxBits) {
            Log::Error("physics: more than 16 layers have colliders; layer \"" + Layers::IndexToName(layer) +
                       "\" collides like the Default layer");
            layerBit_[layer] = layerBit_[0];
        } else {
            layerBit_[layer] = int8_t(nextBit_++);
        }
        // Layers that ignore this one must drop its new bit from their masks.
        for (int i = 0; i < kMaxLayers; ++i)
            if (!((collide_[i] >> layer) & 1u)) {
                ++filterVersion_;
                break;
            }
    }
    return uint16_t(1u << layerBit_[layer]);
}

uint16_t PhysicsWorld::MaskBits(int layer) {
    if (!ValidLayer(layer)) layer = 0;
    uint16_t mask = 0xFFFF;  // bits not yet given to a layer stay set: new layers collide by default
    for (int j = 0; j < kMaxLayers; ++j)
        if (layerBit_[j] >= 0 && !((collide_[layer] >> j) & 1u)) mask &= uint16_t(~(1u << layerBit_[j]));
    return mask;
}

}  // namespace eng
