// The link's score tip: candidate spots around the link's bounding shape, the first clear one
// that hides the fewest other balls.
#include "level/link_tip.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGap = 0.12f;           // air between the tip and what it keeps clear of
constexpr float kSide = 2.0f;           // the tip's centre stays this close to the middle
constexpr float kHighest = 3.2f;        // ... under the HUD, for spots beside the link
constexpr float kLowest = -4.6f;        // ... and above the item buttons
constexpr float kFingerRadius = 0.55f;  // the fingertip
constexpr float kHandLength = 1.4f;     // the finger's hand reaches down from the tip
constexpr float kLineRadius = 0.12f;    // half the line's width, with room to spare
constexpr float kBandCost = 2.5f;       // the HUD band hides HUD labels: only when it must

float Clamp(float v, float lo, float hi) {
    return std::max(lo, std::min(v, hi));
}

float SegmentRectDistance(eng::Vec2 centre, eng::Vec2 a, eng::Vec2 b) {
    // The distance from a segment to an axis-aligned box: sample the segment finely enough for
    // the sizes met here (at most a few metres long), then take the closest point exactly.
    auto boxDistance = [&](eng::Vec2 p) {
        const float dx = std::max(std::abs(p.x - centre.x) - kLinkTipHalfW, 0.0f);
        const float dy = std::max(std::abs(p.y - centre.y) - kLinkTipHalfH, 0.0f);
        return std::sqrt(dx * dx + dy * dy);
    };
    const int steps = 32;
    float best = boxDistance(a);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        best = std::min(best, boxDistance({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}));
    }
    return best;
}

}  // namespace

bool LinkTipMeetsCircle(eng::Vec2 centre, eng::Vec2 c, float r) {
    const float dx = std::max(std::abs(c.x - centre.x) - kLinkTipHalfW, 0.0f);
    const float dy = std::max(std::abs(c.y - centre.y) - kLinkTipHalfH, 0.0f);
    return dx * dx + dy * dy < r * r;
}

bool LinkTipMeetsSegment(eng::Vec2 centre, eng::Vec2 a, eng::Vec2 b, float r) {
    return SegmentRectDistance(centre, a, b) < r;
}

LinkTipPlace PlaceLinkTip(const LinkTipQuery& q) {
    if (q.link.empty()) return {};
    const eng::Vec2 last = q.link.back();
    float minX = last.x, maxX = last.x, minY = last.y, maxY = last.y;
    for (eng::Vec2 p : q.link) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (q.finger) {
        minX = std::min(minX, q.finger->x);
        maxX = std::max(maxX, q.finger->x);
        maxY = std::max(maxY, q.finger->y);
    }
    const float r = kLinkTipBallRadius + kGap;
    const float midX = 0.5f * (minX + maxX), midY = 0.5f * (minY + maxY);
    const float aboveAll = maxY + r + kLinkTipHalfH;
    const float rightOf = maxX + r + kLinkTipHalfW, leftOf = minX - r - kLinkTipHalfW;

    // In order of preference: just above the end (closest to the eye), above the whole link,
    // beside it, the corners of the end, below it, and last the band under the HUD.
    struct Spot {
        float x, y, top;
    };
    const Spot spots[] = {
        {last.x, last.y + 1.45f, kHighest},
        {last.x, aboveAll, kLinkTipBandY},
        {midX, aboveAll, kLinkTipBandY},
        {rightOf, last.y, kHighest},
        {leftOf, last.y, kHighest},
        {rightOf, midY, kHighest},
        {leftOf, midY, kHighest},
        {last.x + 1.9f, last.y + 1.3f, kHighest},
        {last.x - 1.9f, last.y + 1.3f, kHighest},
        {midX, minY - r - kLinkTipHalfH, kHighest},
        {last.x, kLinkTipBandY, kLinkTipBandY},
    };
    constexpr int kBand = static_cast<int>(std::size(spots)) - 1;

    auto at = [&](int i) {
        return eng::Vec2{Clamp(spots[i].x, -kSide, kSide), Clamp(spots[i].y, kLowest, spots[i].top)};
    };
    auto clear = [&](eng::Vec2 c) {
        for (size_t i = 0; i < q.link.size(); ++i) {
            if (LinkTipMeetsCircle(c, q.link[i], r)) return false;
            if (i > 0 && LinkTipMeetsSegment(c, q.link[i - 1], q.link[i], kLineRadius + kGap)) return false;
        }
        if (q.finger) {
            if (LinkTipMeetsSegment(c, last, *q.finger, kLineRadius + kGap)) return false;
            const eng::Vec2 hand{q.finger->x, q.finger->y - kHandLength};
            if (LinkTipMeetsSegment(c, *q.finger, hand, kFingerRadius + kGap)) return false;
        }
        return true;
    };
    auto cost = [&](int i) {
        const eng::Vec2 c = at(i);
        float sum = 0.05f * static_cast<float>(i) + (i == kBand ? kBandCost : 0.0f);
        for (const auto& o : q.others)
            if (LinkTipMeetsCircle(c, o.pos, 0.45f)) sum += o.weight;
        return sum;
    };

    int best = -1;
    float bestCost = 0;
    for (int i = 0; i <= kBand; ++i) {
        if (!clear(at(i))) continue;
        const float c = cost(i) - (i == q.current ? 1.0f : 0.0f);
        if (best < 0 || c < bestCost) {
            best = i;
            bestCost = c;
        }
    }
    if (best < 0) best = kBand;  // a link reaching into the band itself: the band is least bad
    return {at(best), best};
}
