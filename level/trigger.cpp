/*
 * Turns a ball's contact with a trigger into a catch: the ball is scored, flashed, counted and
 * removed, then the trigger pool is cleared. The level's TriggerbombBalls and lastBallList decide
 * which balls are skipped.
 */
#include "level/trigger.h"

#include <algorithm>
#include <exception>

#include "engine/core/node.h"
#include "engine/physics/collider2d.h"
#include "framework/cc_log.h"
#include "framework/cc_scene.h"
#include "level/ball.h"
#include "level/level_manager.h"

void Trigger::OnTriggerEnter2D(eng::Collider2D* other) {
    // A trigger already taken back by an earlier catch of this step catches nothing more.
    if (!node() || !node()->activeInHierarchy()) return;
    if (!other || !other->node() || other->node()->tag() != "Ball") return;
    // An exception stops here instead of reaching the physics caller; steps already done, such as
    // the score, are not undone.
    try {
        LevelManager* level = LevelManager::GetInstance();
        if (!level) return;
        auto* refer = other->node()->GetComponent<BallRefer>();
        auto ball = refer ? refer->GetBall() : nullptr;
        if (!ball) return;
        auto& caught = level->TriggerbombBalls;
        if (std::find(caught.begin(), caught.end(), ball) != caught.end()) return;
        eng::Node* ballNode = ball->GetNode();
        for (const auto& survivor : level->lastBallList)
            if (survivor.get() == ballNode) return;  // the merge's own survivor stays

        level->AddScore(ball.get(), ball->number);
        level->PlayFlash("Prefab/BombEffect", ballNode ? ballNode->position() : eng::Vec3{}, 0, 0.6f);
        caught.push_back(ball);
        // Counted after the push and before the removal: with an empty list, the first catch
        // passes 1.
        if (level->ccScene) level->ccScene->AddTemp("lostBallCount", static_cast<int>(caught.size()));
        // A copy is passed, so the loop's list stays whole while the original shrinks.
        level->RemoveBalls(LevelManager::BallList(caught));  // RemoveBall takes each out of the list
        if (level->triggerPool) level->triggerPool->Clear();
    } catch (const std::exception& e) {
        CCLog::W(std::string("Trigger: ") + e.what());
    } catch (...) {
    }
}
