#pragma once
// Where the link's score tip goes: clear of the link itself (its balls, the line between them and
// on to the finger, the finger), hiding as few other balls as it can. Board world units.
//
//   LinkTipQuery q;
//   q.link = {{0, -2}, {1.1f, -2}};  q.finger = {{1.5f, -2.2f}};
//   LinkTipPlace p = PlaceLinkTip(q);   // p.centre, p.spot (pass it back as q.current next time)
#include <optional>
#include <vector>

#include "engine/core/math.h"

struct LinkTipQuery {
    /// The linked balls' centres, in the order joined (the last is where the finger left off).
    std::vector<eng::Vec2> link;
    /// The finger on the board while dragging; the line runs on to it.
    std::optional<eng::Vec2> finger;
    /// Other pieces near the link with how much hiding each would cost.
    struct Other {
        eng::Vec2 pos;
        float weight;
    };
    std::vector<Other> others;
    /// The spot the tip holds now (-1: none); it stays there until another is better by a ball.
    int current = -1;
};

struct LinkTipPlace {
    eng::Vec2 centre{};
    int spot = -1;  ///< which kind of spot (see kLinkTip* in the .cpp); -1 for an empty link
};

/// The tip's half size (300 x 100 canvas units at the board's 0.01).
constexpr float kLinkTipHalfW = 1.5f, kLinkTipHalfH = 0.5f;
/// A ball's radius on the board, as the tip keeps clear of it.
constexpr float kLinkTipBallRadius = 0.6f;
/// The band between the jar and the HUD: the tip goes there when nothing below fits.
constexpr float kLinkTipBandY = 4.35f;

LinkTipPlace PlaceLinkTip(const LinkTipQuery& query);

/// True when the tip's rectangle at `centre` meets a circle.
bool LinkTipMeetsCircle(eng::Vec2 centre, eng::Vec2 c, float r);
/// True when the tip's rectangle at `centre` meets the segment a-b thickened by `r`.
bool LinkTipMeetsSegment(eng::Vec2 centre, eng::Vec2 a, eng::Vec2 b, float r);
