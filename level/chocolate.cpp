/*
 * Gives each chocolate a node and sets off two that touch. OnFirstUse links the node's ObjRefer
 * back to its piece, and contacts arrive there. The handler marks both pieces, lets each remove
 * itself through Bomb, then has the level make the blast and start its event pipeline.
 */
#include "level/chocolate.h"

#include "engine/core/node.h"
#include "engine/physics/physics2d.h"
#include "framework/cc_config.h"
#include "framework/cc_scene.h"
#include "level/level_manager.h"
#include "level/piece_support.h"
#include "presentation/audio_system.h"

void Chocolate::OnFirstUse() {
    eng::Node* node = GetNode();
    if (!node) {
        node = MakePieceNode("Prefab/Chocolate");
        SetNode(node);
    }
    if (!node) return;
    if (auto* root = PieceLayerRoot(); root && node->parent() != root) node->SetParent(root);
    node->SetLocalScale({1, 1, 1});
    // Held weakly, so the node does not keep its piece alive; the handler locks it before use.
    node->GetOrAddComponent<ObjRefer>()->obj = weak_from_this();
}

void Chocolate::OnReuse() {
    if (eng::Node* node = GetNode()) node->SetActive(true);
}

void Chocolate::OnRecycle() {
    if (eng::Node* node = GetNode()) node->SetActive(false);
}

void Chocolate::OnRelease() {
    if (eng::Node* node = GetNode()) eng::Node::Destroy(node);
}

void Chocolate::SetPlacement(int /*ballType*/, int newNumber) {
    number = newNumber;
}

void Chocolate::Bomb() {
    LevelManager* level = LevelManager::GetInstance();
    AudioSystem::Play("USER", "bomb", false, 1.0f);
    if (!level) return;
    if (eng::Node* node = GetNode()) level->ShowEffect(level->bombEffectPool(), node->position(), 0.6f);
    if (level->ccScene()) level->ccScene()->RemoveObj(static_cast<ISceneObject*>(this));
}

void ObjRefer::OnCollisionStay2D(eng::Collider2D* other) {
    LevelManager* level = LevelManager::GetInstance();
    // Contacts repeat while pieces touch, so a pair already resting together in READY still goes
    // off afterwards.
    if (!level || level->inputState() == LevelInputState::READY || isTriggered) return;
    if (!other || !other->node()) return;
    auto* otherRefer = other->node()->GetComponent<ObjRefer>();
    auto mine = obj.lock();
    auto theirs = otherRefer ? otherRefer->obj.lock() : nullptr;
    if (!mine || !theirs || otherRefer == this || theirs->GetSceneObjType() != mine->GetSceneObjType())
        return;
    if (otherRefer->isTriggered) return;  // that one has already gone off

    // Both flags go up before either explodes, so the partner's own contact callback stops at the
    // checks above and the pair is counted once: 2 lost, 2 fewer chocolates.
    isTriggered = true;
    otherRefer->isTriggered = true;
    theirs->Bomb();
    mine->Bomb();
    level->GenerateBombs(mine.get(), CCConfig::BombRange);
    if (level->ccScene()) {
        level->ccScene()->AddTemp("lostBallCount", 2);
        level->ccScene()->AddTemp("chocolate", -2);
    }
    level->StartEventPipeLine();
}
