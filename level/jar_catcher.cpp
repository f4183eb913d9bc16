/*
 * Switches the node's collider off in Start and on again in the first Update that finds a level
 * past READY; armed_ then ends the polling.
 */
#include "level/jar_catcher.h"

#include "engine/core/node.h"
#include "engine/physics/collider2d.h"
#include "level/level_manager.h"

void JarCatcher::Start() {
    if (auto* c = node()->GetComponent<eng::Collider2D>()) c->SetEnabled(false);
}

void JarCatcher::Update() {
    if (armed_) return;
    LevelManager* level = LevelManager::GetInstance();
    if (!level || level->inputState() == LevelInputState::READY) return;
    armed_ = true;
    if (auto* c = node()->GetComponent<eng::Collider2D>()) c->SetEnabled(true);
}
