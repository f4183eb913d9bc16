#pragma once
// LevelResult: what follows a release, one helper of the level controller. It merges the link,
// scores and takes balls off the board, queues and runs the board events one pipeline at a time
// (bombs, exploding 2048s, the energy bonus, one every 0.4 s), and decides the level: won (the
// remaining steps turned into 2048s, the record saved), lost (with the second chance), or on with
// a refill. Its routines run on the controller, so they end with it.
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "level/level_helper.h"

namespace eng {
class Node;
}
class Ball;
class ISceneObject;
enum class ResultStep : int;

class LevelResult : public LevelHelper {
  public:
    explicit LevelResult(LevelManager& level) : LevelHelper(level) {}

    ResultStep resultStep() const { return resultStep_; }
    int eventPipeLineCount() const { return eventPipeLineCount_; }
    const BallList& primeBalls() const { return primeBalls_; }
    const BallList& bombBalls() const { return bombBalls_; }
    const BallList& TriggerbombBalls() const { return TriggerbombBalls_; }

    /// The release of a dragged link: a link of two or more merges into its last ball and the
    /// pipeline starts; a lone ball only opens input again.
    void Release();
    /// A new touch: the last merge's survivor is no longer kept from the line triggers.
    void ForgetLastMerge() { lastBallList_.clear(); }
    /// The level left where it stands: it counts as recorded.
    void Abandon();

    int AddScore(Ball* ball, int number);
    void RemoveBall(const BallPtr& ball);
    void RemoveBalls(const BallList& balls);
    void CatchInBeam(const BallPtr& ball);
    void CachPrime(const BallPtr& ball);
    void CachBomb(const BallPtr& ball);
    void GenerateBombs(const ISceneObject* ball, float range);
    void StartEventPipeLine();
    int StartScoreUp();
    int GetScoreUpNumber() const;
    int GetReward(float score, float targetScore) const;
    void PayReward(int coins);
    bool CheckLevelResult() const;
    bool CheckStepOut() const;
    void LevelSuccess();
    void LevelDefeat();
    bool CanContinue() const;
    bool ContinueWithSteps(int steps);

  private:
    eng::Routine EventPipeLine();
    void EventLine();
    void ResultLine();
    void TriggerBombEffect();
    void TriggerPrimeEffect();
    eng::Routine TriggerEnergyEffect();
    eng::Routine TriggerRemainStepEffect();
    void TriggerAddBallEffect();
    void TriggerLevelSuccessEffect();
    void TriggerLevelDefeatEffect();
    void ScoreUp();
    void LevelUp();

    ResultStep resultStep_{};
    int eventPipeLineCount_ = 0;  // pipeline passes still asked for
    BallList primeBalls_, bombBalls_, TriggerbombBalls_;
    std::vector<eng::Handle<eng::Node>> lastBallList_;               // the survivor of the last merge
    std::shared_ptr<int> energyPending_ = std::make_shared<int>(0);  // energy bonuses still flying
    bool pipelineRunning_ = false;  // the event pipeline's routine is running
    bool continued_ = false;        // this attempt has taken its extra steps
    bool stepRunActive_ = false;    // the remaining steps are being turned into 2048s
};
