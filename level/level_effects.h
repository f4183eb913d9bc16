#pragma once
// LevelEffects: the level's feedback, one helper of the level controller. It owns the effect pools
// (made at set-up, the tip layer's released with the level), the praise words and the banner,
// the score pops, the wind (the item's and the free one of a stuck board, with "No moves!"), and
// the jolt of the board's view. Its routines run on the controller, so they end with it.
//
//   level->effects().ShowEffect(level->effects().bombEffectPool(), at, 0.6f);
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "framework/callback.h"
#include "framework/cc_pool.h"
#include "level/level_helper.h"

namespace eng {
class Node;
}
class Ball;

class LevelEffects : public LevelHelper {
  public:
    explicit LevelEffects(LevelManager& level) : LevelHelper(level) {}

    /// Builds the pools: the board's under a root "PoolRoot", the words, the banner and the
    /// score-up badges on the GUI's tip layer.
    void MakePools();
    /// Takes back the tip layer's pools' nodes: that layer outlives the scene.
    void ReleaseTipPools();

    CCNodePool* windBallPool() const { return windBallPool_.get(); }
    CCNodePool* pointPool() const { return pointPool_.get(); }
    CCNodePool* popWordPool() const { return popWordPool_.get(); }
    CCNodePool* scorePopPool() const { return scorePopPool_.get(); }
    CCNodePool* funncyPannelPool() const { return funncyPannelPool_.get(); }
    CCNodePool* triggerPool() const { return triggerPool_.get(); }
    CCNodePool* combineEffectPool() const { return combineEffectPool_.get(); }
    CCNodePool* gradeEffectPool() const { return gradeEffectPool_.get(); }
    CCNodePool* bombEffectPool() const { return bombEffectPool_.get(); }
    CCNodePool* moveEffectPool() const { return moveEffectPool_.get(); }
    CCNodePool* energyBurstEffectPool() const { return energyBurstEffectPool_.get(); }

    /// Shows an effect of `pool` at a world position, returned after `returnAfter` seconds of
    /// level time (0: only when the pool needs it back).
    eng::Node* ShowEffect(CCNodePool* pool, eng::Vec3 worldPos, float returnAfter);
    /// A one-off flourish outside the pools: a fresh copy of the template at a world position and
    /// turn, gone after `life` seconds.
    eng::Node* PlayFlash(const std::string& templatePath, eng::Vec3 worldPos, float rotation, float life);
    /// The praise word of a merge that swallowed `count` balls (none for one).
    void TriggerPopWordsEffect(int count);
    /// The banner across the middle; `callback` runs once it has passed (at once without one).
    void TriggerBannerWords(const std::string& detail, Callback callback);
    /// A score point flying from `ball` to the HUD's score.
    void TriggerScorePopEffect(Ball* ball);
    /// The wind: twenty wind balls from below stir the board for about 2 s.
    eng::Routine Shake();
    /// A board left without a link: the banner (when `announce`), then the wind; a later one also
    /// tosses every piece up.
    eng::Routine NoMoves(bool announce);

    /// A short jolt of the board's view (`pixels` at its start, fading over 0.25 s); shorter and
    /// smaller where less motion is asked for. A stronger jolt running is not cut short.
    void ShakeScreen(float pixels);
    /// Moves the board's cameras along the jolt; each frame.
    void UpdateScreenShake();
    /// The board's cameras `offset` from their fitted place (none: back in place).
    void MoveViews(eng::Vec3 offset);

  private:
    eng::Routine BannerWords(eng::Handle<eng::Node> banner, eng::Vec3 pos, Callback callback);

    std::unique_ptr<CCNodePool> windBallPool_, pointPool_, popWordPool_, scorePopPool_, funncyPannelPool_,
        triggerPool_, combineEffectPool_, gradeEffectPool_, bombEffectPool_, moveEffectPool_,
        energyBurstEffectPool_;
    eng::Handle<eng::Node> poolRoot_;
    double popWordGoneAt_ = 0;   // game time when the praise word showing has faded out
    float shakeTime_ = 0;        // seconds left of the view's jolt
    float shakeLength_ = 0.25f;  // ... of how long
    float shakeDepth_ = 0;       // ... and its pixels at the start
    eng::Vec3 shakeOffset_{};    // the jolt's offset now applied to the cameras
};
