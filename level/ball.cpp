/*
 * Carries a numbered ball through its pooled life and tells the level about merges and upgrades.
 * SetPlacement only stores values, so it has to run before OnFirstUse or OnReuse, which show them
 * on the node. OnRecycle just hides that node, ready for the next OnReuse, while OnRelease
 * destroys it. CombineTo, GradeTo and GradeUp share one order: number, sprite, then LevelManager,
 * if there is one.
 */
#include "level/ball.h"

#include "engine/core/node.h"
#include "engine/physics/physics2d.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "level/level_manager.h"
#include "level/piece_support.h"

void Ball::OnFirstUse() {
    eng::Node* node = GetNode();
    if (!node) {
        node = MakePieceNode("Prefab/Ball");
        SetNode(node);
    }
    if (!node) return;
    if (auto* root = PieceLayerRoot(); root && node->parent() != root) node->SetParent(root);
    node->SetLocalScale({1, 1, 1});
    auto* refer = node->GetOrAddComponent<BallRefer>();
    // A weak reference, so the node does not keep its ball alive; it stays empty unless a
    // shared_ptr already owns the ball.
    refer->ball = weak_from_this();
    SetSprite(number);
}

void Ball::OnReuse() {
    SetSprite(number);
    if (eng::Node* node = GetNode()) {
        node->SetLocalScale({1, 1, 1});  // a ball swallowed by a merge shrank on its way out
        node->SetActive(true);
        if (auto* c = collider()) c->SetEnabled(true);
    }
}

void Ball::OnRecycle() {
    if (eng::Node* node = GetNode()) node->SetActive(false);
}

void Ball::OnRelease() {
    if (eng::Node* node = GetNode()) eng::Node::Destroy(node);
}

void Ball::SetPlacement(int type, int newNumber) {
    ballType = static_cast<BallType>(type);
    number = newNumber;
}

std::string Ball::NumToString(int num) {
    if (num < 1000) return std::to_string(num);
    return std::to_string(num / 1000) + "K";
}

void Ball::SetSprite(int num) {
    ShowLevelSprite(GetNode(), "ball" + NumToString(num));
}

void Ball::CombineTo(int newNumber) {
    number = newNumber;
    SetSprite(number);
    if (auto* level = LevelManager::GetInstance()) level->CachPrime(shared_from_this());
}

void Ball::GradeTo(int newNumber) {
    number = newNumber;
    SetSprite(number);
    if (auto* level = LevelManager::GetInstance()) {
        level->CachPrime(shared_from_this());
        level->AddScore(this, number);
    }
}

void Ball::GradeUp(int count) {
    // From 512 with a count of 3 this gives 1024, then 2048, where the limit ends the loop with
    // one step unused. The score below is added even when nothing was doubled.
    while (count > 0 && number > 0 && number < CCConfig::MaxBallNumber) {
        number *= 2;
        --count;
    }
    SetSprite(number);
    if (auto* level = LevelManager::GetInstance()) {
        level->CachPrime(shared_from_this());
        level->AddScore(this, number);
    }
}

void Ball::Prime() {
    if (auto* level = LevelManager::GetInstance()) level->AddScore(this, number);
}

eng::CircleCollider2D* Ball::collider() const {
    eng::Node* node = GetNode();
    return node ? node->GetComponent<eng::CircleCollider2D>() : nullptr;
}

eng::Rigidbody2D* Ball::body() const {
    eng::Node* node = GetNode();
    return node ? node->GetComponent<eng::Rigidbody2D>() : nullptr;
}
