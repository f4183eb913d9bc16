/*
 * Copies a scene's linkable balls into plain records and translates between record indices and the
 * balls themselves. The constructor fills both lists side by side, so one index means the same
 * ball in each; positions are those of that moment and do not follow rolling balls.
 */
#include "level/board_pieces.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/physics/physics2d.h"
#include "framework/cc_scene.h"
#include "level/ball.h"

bool BallAtRest(const Ball* ball, float speed) {
    auto* body = ball ? ball->body() : nullptr;
    return !body || (body->velocity().Length() <= speed && body->IsTouching());
}

BoardPieces::BoardPieces(CCScene& scene, float restSpeed) {
    auto* table = scene.GetObjsOfType(SceneObjType::BALL);
    if (!table) return;
    for (const auto& [id, obj] : *table) {
        auto ball = std::dynamic_pointer_cast<Ball>(obj);
        eng::Node* n = ball ? ball->GetNode() : nullptr;
        if (!n || !n->activeInHierarchy()) continue;
        auto* c = ball->collider();
        if (!c || !c->enabled()) continue;
        snapshot_.push_back({ball->number, n->position().xy(), BallAtRest(ball.get(), restSpeed)});
        balls_.push_back(std::move(ball));
    }
}

BoardPieces::BallList BoardPieces::Balls(const BoardLink& link) const {
    BallList out;
    out.reserve(link.size());
    for (size_t i : link) out.push_back(balls_[i]);
    return out;
}

BoardLink BoardPieces::Find(const BallList& balls) const {
    BoardLink link;
    link.reserve(balls.size());
    for (const auto& ball : balls) {
        // A null or absent ball becomes balls_.size(), an index IsLink and AtRest both reject, so
        // one lost ball fails the whole link.
        auto it = ball ? std::find(balls_.begin(), balls_.end(), ball) : balls_.end();
        link.push_back(static_cast<size_t>(it - balls_.begin()));
    }
    return link;
}
