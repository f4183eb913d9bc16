#pragma once
// The questions the level asks of its board, as plain functions of a snapshot of its balls: the
// best link, whether any link or any pair is left, whether a link still holds. The autoplayer,
// the idle hint, the lesson and the stuck-board watch all ask them here, so they agree on what
// the board allows, and they can be tried on a board made by hand.
//
//   BoardSnapshot board = {{.number = 4, .pos = {0, 0}}, {.number = 4, .pos = {1, 0}}};
//   board::BestLink(board);  // {0, 1}
//
// A link is a list of indices into the snapshot, in the order its balls are joined.
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/core/math.h"

/// One ball that a link may take.
struct BoardBall {
    int number = 2;
    eng::Vec2 pos{};      ///< its centre on the board (world units)
    bool atRest = false;  ///< lying still (slow and resting on something)
};

/// The board's linkable balls, in the registry's order (which breaks ties between equal links).
using BoardSnapshot = std::vector<BoardBall>;
using BoardLink = std::vector<size_t>;

namespace board {

/// World units between the centres of two balls that may be linked (less than this).
inline constexpr float kLinkDistance = 1.2f;

/// Whether `a` and `b` may follow each other in a link: one number, closer than kLinkDistance.
bool Linkable(const BoardBall& a, const BoardBall& b);

/// The best link: a path of balls of one number, each linkable to the one before; the longest,
/// then the highest number; between equals the one found first, starting from the earliest
/// ball. Empty when no two balls are linkable, else at least two balls.
BoardLink BestLink(const BoardSnapshot& board);
/// Some two balls are linkable: a link is possible.
bool AnyLink(const BoardSnapshot& board);
/// Some two balls carry one number, touching or not.
bool AnyPair(const BoardSnapshot& board);
/// The link the idle hint shows: the best one, cut to its first `maxBalls` (the lesson shows a
/// short one).
BoardLink HintLink(const BoardSnapshot& board, size_t maxBalls = std::numeric_limits<size_t>::max());
/// `link` can still be dragged: at least two distinct balls of the board, each linkable to the
/// one before.
bool IsLink(const BoardSnapshot& board, const BoardLink& link);
/// Every ball of `link` lies still.
bool AtRest(const BoardSnapshot& board, const BoardLink& link);

}  // namespace board
