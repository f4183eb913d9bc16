#pragma once
// Fruit: a collectable of kind 2, 3 or 4 for collect-target levels. Caught when it touches a
// collider tagged "Trigger" (a link's line trigger, or the jar's bottom sensor): the catch is
// counted, a puff shows, and the fruit flies to "TargetPos" and shrinks before it goes back to
// its pool.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "framework/cc_object.h"

namespace eng {
class CircleCollider2D;
}

class Fruit : public CCSceneObject, public std::enable_shared_from_this<Fruit> {
  public:
    Fruit() = default;

    int number = 2;                    ///< the kind: 2, 3 or 4
    eng::Handle<eng::Node> targetPos;  ///< where the fruit flies when caught

    void OnFirstUse() override;
    /// Placed again: sprite, node active at full size, collider enabled.
    void OnReuse() override;
    void OnRecycle() override;
    void OnRelease() override;
    std::shared_ptr<IReuseObject> CreateSibling() const override { return std::make_shared<Fruit>(); }
    void SetPlacement(int ballType, int number) override;

    /// "ballradish4" for 4, "ballradish3" for 3, "ballradish2" for anything else.
    void SetSprite(int setNumber);
    /// The catch: sound, puff, flight to "TargetPos" and back to the pool.
    void Bomb();

    eng::CircleCollider2D* collider() const;
};

/// On a fruit's node: the fruit, and whether it has been caught since it was placed.
class FruitRefer : public eng::Component {
  public:
    std::weak_ptr<Fruit> fruit;
    bool isTriggered = false;

    void OnEnable() override { isTriggered = false; }
    void OnTriggerEnter2D(eng::Collider2D* other) override;
};
