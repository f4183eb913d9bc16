/*
 * Turns a fruit's touch on a "Trigger" collider into a counted catch and a flight. FruitRefer, on
 * the node, receives the contact, updates the scene's counters and calls Bomb. Bomb takes the
 * fruit out of physics and starts the tweens; the end of the move removes the piece from the
 * scene. Between them, OnRecycle and OnReuse undo what the flight changed.
 */
#include "level/fruit.h"

#include "engine/core/node.h"
#include "engine/physics/physics2d.h"
#include "engine/tween/tween.h"
#include "framework/cc_config.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "level/level_manager.h"
#include "level/piece_support.h"
#include "presentation/audio_system.h"

void Fruit::OnFirstUse() {
    eng::Node* node = GetNode();
    if (!node) {
        node = MakePieceNode("Prefab/Fruit");
        SetNode(node);
    }
    if (!node) return;
    if (auto* root = PieceLayerRoot(); root && node->parent() != root) node->SetParent(root);
    node->SetLocalScale({1, 1, 1});
    node->GetOrAddComponent<FruitRefer>()->fruit = weak_from_this();
    SetSprite(number);
}

void Fruit::OnReuse() {
    // SetPlacement only stores the kind, so the picture is brought up to date here.
    SetSprite(number);
    if (eng::Node* node = GetNode()) {
        node->SetLocalScale({1, 1, 1});  // the catch shrinks it
        node->SetActive(true);
        // Bomb turns both off; left so, a reused fruit would neither touch anything nor fall.
        if (auto* c = collider()) c->SetEnabled(true);
        if (auto* body = node->GetComponent<eng::Rigidbody2D>()) body->SetEnabled(true);
    }
}

void Fruit::OnRecycle() {
    if (eng::Node* node = GetNode()) {
        // A tween still running would go on moving or shrinking the node after its next placement.
        eng::Tween::KillAll(node);
        node->SetActive(false);
    }
}

void Fruit::OnRelease() {
    if (eng::Node* node = GetNode()) eng::Node::Destroy(node);
}

void Fruit::SetPlacement(int /*ballType*/, int newNumber) {
    number = newNumber;
}

void Fruit::SetSprite(int setNumber) {
    const char* name = setNumber == 4 ? "ballradish4" : setNumber == 3 ? "ballradish3" : "ballradish2";
    ShowLevelSprite(GetNode(), name);
}

eng::CircleCollider2D* Fruit::collider() const {
    eng::Node* node = GetNode();
    return node ? node->GetComponent<eng::CircleCollider2D>() : nullptr;
}

void Fruit::Bomb() {
    eng::Node* node = GetNode();
    if (!node) return;
    LevelManager* level = LevelManager::GetInstance();
    AudioSystem::Play("USER", "bomb", false, 1.0f);
    if (level) level->ShowEffect(level->bombEffectPool(), node->position(), 0.6f);

    // The target is looked up under the fruit's parent; without one the fruit tweens to where it
    // already is.
    eng::Node* target = node->parent() ? node->parent()->Find("TargetPos") : nullptr;
    targetPos = target ? target->handle() : eng::Handle<eng::Node>();
    if (auto* c = collider()) c->SetEnabled(false);
    // While it flies the body must not pull it back down.
    if (auto* body = node->GetComponent<eng::Rigidbody2D>()) body->SetEnabled(false);

    const eng::Vec3 to = target ? target->position() : node->position();
    // The fruit or the level may be gone before the flight ends, so the callback owns neither and
    // checks both again.
    std::weak_ptr<Fruit> self = weak_from_this();
    eng::Tween::MoveTo(node, to, 0.6f).OnComplete([self] {
        auto fruit = self.lock();
        LevelManager* lm = LevelManager::GetInstance();
        if (!fruit || !lm || !lm->ccScene()) return;
        lm->ccScene()->RemoveObj(static_cast<ISceneObject*>(fruit.get()));
    });
    eng::Tween::ScaleTo(node, 0.5f, 0.5f);
}

void FruitRefer::OnTriggerEnter2D(eng::Collider2D* other) {
    if (isTriggered || !other || !other->node() || other->node()->tag() != "Trigger") return;
    auto piece = fruit.lock();
    LevelManager* level = LevelManager::GetInstance();
    if (!piece || !level || !level->ccScene()) return;
    CCScene& scene = *level->ccScene();
    scene.AddTemp("lostBallCount", 1);
    scene.AddTemp("fruitInGame", -1);
    // AddTaskScore: count the catch by kind and let the HUD refresh.
    if (piece->number == 4)
        scene.AddTemp("task4get", 1);
    else if (piece->number == 3)
        scene.AddTemp("task3get", 1);
    else if (piece->number == 2)
        scene.AddTemp("task2get", 1);
    // Sent after the counters change, so a listener reading them sees this catch: kind 3 has
    // already added 1 to task3get.
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);
    piece->Bomb();
    level->StartEventPipeLine();
    isTriggered = true;
}
