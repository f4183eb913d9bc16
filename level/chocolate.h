#pragma once
// Chocolate: a piece that explodes when it rests against another chocolate once play has begun,
// grading up every ball within the blast radius.
#include <memory>

#include "engine/core/component.h"
#include "framework/cc_object.h"

class Chocolate : public CCSceneObject, public std::enable_shared_from_this<Chocolate> {
  public:
    Chocolate() = default;

    int number = 128;  ///< replaced when placed; nothing reads it

    void OnFirstUse() override;
    void OnReuse() override;
    void OnRecycle() override;
    void OnRelease() override;
    std::shared_ptr<IReuseObject> CreateSibling() const override { return std::make_shared<Chocolate>(); }
    void SetPlacement(int ballType, int number) override;

    /// The explosion: sound, puff, back to the pool.
    void Bomb();
};

/// On a chocolate's node: the chocolate, and whether it has exploded since it was placed.
class ObjRefer : public eng::Component {
  public:
    std::weak_ptr<Chocolate> obj;
    bool isTriggered = false;

    void OnEnable() override { isTriggered = false; }
    void OnCollisionStay2D(eng::Collider2D* other) override;
};
