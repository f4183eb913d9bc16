#pragma once
// The board's balls as a snapshot for the board questions (board_questions.h), and the way back
// from the answers to the balls.
//
//   BoardPieces board(*level->ccScene());
//   BoardPieces::BallList link = board.BestLink();
#include <limits>
#include <memory>
#include <vector>

#include "level/board_questions.h"

class Ball;
class CCScene;

/// Ball speed (m/s) under which a piece may count as lying still.
inline constexpr float kRestSpeed = 0.8f;

/// A ball lying still: slower than `speed` and resting on something (a ball just let in at the top
/// is slow too, but still falls). A ball without a body counts as still.
bool BallAtRest(const Ball* ball, float speed = kRestSpeed);

class BoardPieces {
  public:
    using BallList = std::vector<std::shared_ptr<Ball>>;

    /// The balls a link can take, in the registry's order: on the board, shown, their colliders
    /// on (a ball being swallowed by a merge is not). Lying still is judged against `restSpeed`.
    explicit BoardPieces(CCScene& scene, float restSpeed = kRestSpeed);

    const BoardSnapshot& snapshot() const { return snapshot_; }
    const BallList& balls() const { return balls_; }

    BallList BestLink() const { return Balls(board::BestLink(snapshot_)); }
    BallList HintLink(size_t maxBalls = std::numeric_limits<size_t>::max()) const {
        return Balls(board::HintLink(snapshot_, maxBalls));
    }
    bool AnyLink() const { return board::AnyLink(snapshot_); }
    bool AnyPair() const { return board::AnyPair(snapshot_); }
    /// `link` can still be dragged: every ball still linkable on the board, each touching the one
    /// before, one number.
    bool IsLink(const BallList& link) const { return board::IsLink(snapshot_, Find(link)); }
    /// Every ball of `link` is on the board and lies still.
    bool AtRest(const BallList& link) const { return board::AtRest(snapshot_, Find(link)); }

  private:
    BallList Balls(const BoardLink& link) const;
    /// Where `balls` lie in the snapshot; a ball not on it gets an index past its end.
    BoardLink Find(const BallList& balls) const;

    BoardSnapshot snapshot_;
    BallList balls_;  // the ball of each entry of the snapshot
};
