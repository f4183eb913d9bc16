/*
 * Passes a physics contact between a trigger node and a node tagged "Ball" on to
 * LevelManager::CatchInBeam; other contacts are ignored.
 */
#include "level/trigger.h"

#include <exception>

#include "engine/core/node.h"
#include "engine/physics/collider2d.h"
#include "framework/cc_log.h"
#include "level/ball.h"
#include "level/level_manager.h"

void Trigger::OnTriggerEnter2D(eng::Collider2D* other) {
    // A trigger already taken back by an earlier catch of this step catches nothing more.
    if (!node() || !node()->activeInHierarchy()) return;
    if (!other || !other->node() || other->node()->tag() != "Ball") return;
    try {
        LevelManager* level = LevelManager::GetInstance();
        if (!level) return;
        // The collider's node only refers to its ball through BallRefer; without that component,
        // or once it gives no ball, the contact does nothing.
        auto* refer = other->node()->GetComponent<BallRefer>();
        auto ball = refer ? refer->GetBall() : nullptr;
        if (!ball) return;
        level->CatchInBeam(ball);
    } catch (const std::exception& e) {
        CCLog::W(std::string("Trigger: ") + e.what());
    } catch (...) {
    }
}
