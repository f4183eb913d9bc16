#pragma once
// Autoplayer: plays the level through the real pointer path, for end-to-end tests, the demo and
// the level balancer. When the level's gate is START and no level routine is running, it looks
// for the best link of equal, touching balls (longest first, then the highest number; ties go to
// the registry's order, so a run repeats exactly for a given seed) and, as soon as the balls of
// that link lie still, drags it with the scripted pointer: press on the first ball, move into
// each next ball over two frames, release. Balls rolling elsewhere do not hold it up; with no
// link on the board it waits for the board to settle. A guide picture open over the board is put away with
// its button first, as a player would; it waits while anything else of the interface covers the ball it would
// press.
//
//   Autoplayer* bot = Autoplayer::Attach();   // a node of its own that survives scene loads
//   ...
//   bot->stats().moves;                       // links released so far
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class Ball;

class Autoplayer : public eng::Component {
  public:
    using BallList = std::vector<std::shared_ptr<Ball>>;

    struct Stats {
        int moves = 0;        ///< links dragged and released
        int ballsLinked = 0;  ///< balls in those links
        int longestLink = 0;
        int idleSearches = 0;  ///< searches that found no link
    };

    /// Makes the persistent node "Autoplayer" with this component (or gives the existing one).
    static Autoplayer* Attach();

    /// True while a drag is in progress (the pointer is held by the autoplayer).
    bool busy() const { return !plan_.empty(); }
    const Stats& stats() const { return stats_; }

    /// Seconds the board must stay idle before a link is picked (a look at the board).
    float settleTime = 0.05f;
    /// After this many idle seconds a link is taken even if some of its balls still roll.
    float maxSettleTime = 2.0f;
    /// Ball speed (m/s) under which a piece counts as settled.
    float settledSpeed = 0.8f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    bool BoardSettled() const;
    /// Presses and releases the guide's button; true while that click is under way.
    bool DismissGuide();
    void StartDrag(const BallList& link);
    void StepDrag();
    bool ScreenPointOf(const std::shared_ptr<Ball>& ball, eng::Vec2& out) const;
    bool PointAt(bool down, const std::shared_ptr<Ball>& ball);
    eng::Vec2 Lerp(eng::Vec2 a, eng::Vec2 b, float t) const { return a + (b - a) * t; }

    BallList plan_;
    size_t planIndex_ = 0;  // ball being entered
    int subStep_ = 0;       // frame within that ball
    eng::Vec2 lastPixel_{};
    int clickFrames_ = 0;  // frames left of a click on the guide's button
    float idleTime_ = 0;
    Stats stats_;
    bool wasScripted_ = false;
};
