#pragma once
// Ball: the numbered candy of the board, a pooled scene object of the level registry. Its node
// is a clone of "Prefab/Ball" (image, dynamic body, circle collider, tag and layer "Ball") under
// the registry's BALL layer root, and carries a BallRefer that leads back to the ball.
//
//   ball->GradeUp(1);            // 512 -> 1024: new sprite, scores 1024 (x multiplier)
//   ball->CombineTo(2048);       // queued to explode at the next board event
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "framework/cc_object.h"
#include "framework/enum_traits.h"

namespace eng {
class CircleCollider2D;
class Rigidbody2D;
}  // namespace eng

/// Every ball is COMMON; the other kinds are declared for level designs that never came.
enum class BallType : int { COMMON = 0, ELASTIC = 1, DEVOUR = 2, BOMBER = 3, PRIME = 4 };

template <>
struct EnumTraits<BallType> {
    using E = BallType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, COMMON), FIZZ_ENUM_ENTRY(E, ELASTIC),
                                               FIZZ_ENUM_ENTRY(E, DEVOUR), FIZZ_ENUM_ENTRY(E, BOMBER),
                                               FIZZ_ENUM_ENTRY(E, PRIME)};
};

class Ball : public CCSceneObject, public std::enable_shared_from_this<Ball> {
  public:
    /// Number 2, COMMON.
    Ball() = default;
    Ball(int number, BallType ballType) : ballType(ballType), number(number) {}

    BallType ballType = BallType::COMMON;
    int number = 2;  ///< a power of two from 2 to 2048

    /// First use: clones "Prefab/Ball" under the BALL layer root (when it has no node yet), adds
    /// the BallRefer and shows the sprite for its number.
    void OnFirstUse() override;
    /// Placed again: sprite for the number, node active, collider enabled.
    void OnReuse() override;
    /// Back in the pool: node hidden.
    void OnRecycle() override;
    /// Dropped for good: node destroyed.
    void OnRelease() override;
    std::shared_ptr<IReuseObject> CreateSibling() const override { return std::make_shared<Ball>(); }
    void SetPlacement(int ballType, int number) override;

    /// Shows the sprite "ball" + NumToString(num); an unknown name keeps the current sprite.
    void SetSprite(int num);
    /// "2" ... "512" below 1000; from 1000 on the thousands and "K" ("1K", "2K").
    static std::string NumToString(int num);

    /// After a merge: new number and sprite; a 2048 is queued to explode.
    void CombineTo(int newNumber);
    /// As CombineTo, and the ball scores its new number.
    void GradeTo(int newNumber);
    /// Doubles the number `count` times (never past 2048), then scores the number it has.
    void GradeUp(int count);
    /// Scores the ball's number (a ball about to explode).
    void Prime();

    eng::CircleCollider2D* collider() const;
    eng::Rigidbody2D* body() const;
};

/// On a ball's node: the ball it belongs to. The link gesture and the line triggers find balls
/// through it.
class BallRefer : public eng::Component {
  public:
    std::weak_ptr<Ball> ball;
    std::shared_ptr<Ball> GetBall() const { return ball.lock(); }
};
