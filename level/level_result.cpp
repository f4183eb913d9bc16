#include "level/level_result.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/cc_user.h"
#include "data/data_system.h"
#include "engine/core/node.h"
#include "engine/physics/physics2d.h"
#include "engine/tween/tween.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "level/level_manager.h"
#include "presentation/anim_lib.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "sdk/sdk_bridger.h"

namespace {

bool Contains(const LevelManager::BallList& list, const LevelManager::BallPtr& ball) {
    return std::find(list.begin(), list.end(), ball) != list.end();
}

void SetColliderEnabled(const LevelManager::BallPtr& ball, bool enabled) {
    if (auto* c = ball ? ball->collider() : nullptr) c->SetEnabled(enabled);
}

// A null ball or one without a node yields the world origin, so callers can place an effect
// without checking first.
eng::Vec3 PositionOf(const LevelManager::BallPtr& ball) {
    eng::Node* n = ball ? ball->GetNode() : nullptr;
    return n ? n->position() : eng::Vec3{};
}

}  // namespace

// --- the release ----------------------------------------------------------------------------------

void LevelResult::Release() {
    level_.gesture().FadePreviewBeams();
    const CombineReport report = level_.combineManager()
                                     ? level_.combineManager()->Combine(level_.selectBalls())
                                     : CombineReport(false, 2, 2, 0, 0, ResultType::COMMON);
    if (report.isSuccess && level_.ccScene()) {
        BallPtr survivor = level_.selectBalls().back();
        const int count = static_cast<int>(level_.selectBalls().size());
        level_.ccScene()->AddTemp("energy", report.energy);
        level_.ccScene()->AddTemp("step", 1);
        level_.ccScene()->AddTemp("lostBallCount", count - 1);
        AddScore(survivor.get(), report.score);

        if (eng::Node* n = survivor->GetNode()) lastBallList_.push_back(n->handle());
        level_.gesture().PopLast();

        // The others fly into the survivor, shrinking as they are swallowed; it takes the new
        // number when they arrive. A swallowed ball goes back to its pool at its own size.
        const eng::Vec3 target = PositionOf(survivor);
        const int merged = report.number;
        eng::Handle<eng::Component> self = level_.handle();
        for (const BallPtr& other : level_.selectBalls()) {
            eng::Node* n = other ? other->GetNode() : nullptr;
            if (!n) continue;
            SetColliderEnabled(other, false);
            const eng::Handle<eng::Node> flying = n->handle();
            eng::Tween::MoveTo(n, target, 0.3f)
                .SetEase(eng::Ease::InQuad)
                .OnUpdate([flying](float t) {
                    const float s = 1.0f - 0.45f * t;
                    if (eng::Node* f = flying.get()) f->SetLocalScale({s, s, 1});
                })
                .OnComplete([self, other, survivor, merged, flying] {
                    if (eng::Node* f = flying.get()) f->SetLocalScale({1, 1, 1});
                    auto* level = static_cast<LevelManager*>(self.get());
                    if (!level) return;
                    level->RemoveBall(other);
                    survivor->CombineTo(merged);
                });
        }
        level_.gesture().ClearLine();

        if (count >= 5) {
            SetColliderEnabled(survivor, false);
            level_.gesture().TriggerStart(survivor, 0, true);
            level_.gesture().TriggerStart(survivor, 90, true);
        } else if (count >= 3) {
            SetColliderEnabled(survivor, false);
            level_.gesture().TriggerStart(survivor, 0, true);
        }
        const int ratio = survivor->number > 0 ? report.number / survivor->number : 0;
        AudioSystem::Play("USER", ratio < 3 ? "combine" : "combine_mul", false, 1.0f);
        LevelManager::TintEffect(level_.ShowEffect(level_.effects().combineEffectPool(), target, 0.6f),
                                 LevelManager::BallColor(merged));
        level_.TriggerPopWordsEffect(count - 1);
        level_.ShakeScreen(LevelManager::MergeJolt(count));
        level_.EndLesson(true);  // the first merge: the lesson is learnt
        SetColliderEnabled(survivor, true);
        StartEventPipeLine();
    } else {
        level_.gesture().ClearLine();  // a lone ball's line to the finger
        level_.ReceiveInput();
    }
    level_.gesture().Clear();
}

// --- scores and removal ---------------------------------------------------------------------------

int LevelResult::AddScore(Ball* ball, int number) {
    const int m = GetScoreUpNumber();
    const int multiplier = 2 * m > 1 ? 2 * m : 1;
    level_.TriggerScorePopEffect(ball);
    if (!level_.ccScene()) return 0;
    return level_.ccScene()->AddTemp("score", number * multiplier);
}

void LevelResult::RemoveBall(const BallPtr& ball) {
    if (!ball) return;
    std::erase(bombBalls_, ball);
    std::erase(primeBalls_, ball);
    std::erase(TriggerbombBalls_, ball);
    level_.gesture().Forget(ball);
    if (level_.ccScene()) level_.ccScene()->RemoveObj(static_cast<ISceneObject*>(ball.get()));
}

void LevelResult::RemoveBalls(const BallList& balls) {
    for (const BallPtr& ball : balls) {
        if (!ball) continue;
        int counter = 0;
        if (level_.combineManager()) level_.combineManager()->AddBallCount(ball->number, -1, counter);
        RemoveBall(ball);
    }
}

void LevelResult::CatchInBeam(const BallPtr& ball) {
    if (!ball || Contains(TriggerbombBalls_, ball)) return;
    eng::Node* ballNode = ball->GetNode();
    for (const auto& survivor : lastBallList_)
        if (survivor.get() == ballNode) return;  // the merge's own survivor stays

    AddScore(ball.get(), ball->number);
    level_.PlayFlash("Prefab/BombEffect", ballNode ? ballNode->position() : eng::Vec3{}, 0, 0.6f);
    TriggerbombBalls_.push_back(ball);
    if (level_.ccScene())
        level_.ccScene()->AddTemp("lostBallCount", static_cast<int>(TriggerbombBalls_.size()));
    RemoveBalls(BallList(TriggerbombBalls_));  // RemoveBall takes each out of the list
    if (level_.effects().triggerPool()) level_.effects().triggerPool()->Clear();
}

void LevelResult::CachPrime(const BallPtr& ball) {
    if (ball && ball->number >= CCConfig::MaxBallNumber && !Contains(primeBalls_, ball))
        primeBalls_.push_back(ball);
}

void LevelResult::CachBomb(const BallPtr& ball) {
    if (ball && !Contains(bombBalls_, ball)) bombBalls_.push_back(ball);
}

void LevelResult::GenerateBombs(const ISceneObject* ball, float range) {
    if (!level_.combineManager()) return;
    for (auto& hit : level_.combineManager()->GetBallsUnderBomb(ball, range)) bombBalls_.push_back(hit);
}

int LevelResult::StartScoreUp() {
    return level_.ccScene() ? level_.ccScene()->AddTemp("scoreUpNumber", 1) : 0;
}

int LevelResult::GetScoreUpNumber() const {
    return level_.ccScene() ? level_.ccScene()->GetTemp("scoreUpNumber") : 0;
}

// --- the event pipeline ---------------------------------------------------------------------------

// One pipeline runs at a time: a board event asked for while it runs (or while the remaining
// steps are being turned into 2048s) is a further pass of that pipeline, never a second one. Two
// pipelines would each end in a result, and a won level would count its remaining steps twice.
void LevelResult::StartEventPipeLine() {
    if (!CCGame::IsPlaying()) return;
    ++eventPipeLineCount_;
    if (pipelineRunning_ || stepRunActive_) return;
    pipelineRunning_ = true;
    level_.StartRoutine(EventPipeLine());
}

eng::Routine LevelResult::EventPipeLine() {
    BusyToken busy(level_.busy_);
    level_.DisableInput();
    for (;;) {
        if (eventPipeLineCount_ < 1) {
            // The energy bonus asks for its pass when its points have landed: wait for it, so
            // the result is taken once, on the board it leaves.
            if (*energyPending_ > 0) {
                co_await eng::WaitForNextFrame();
                continue;
            }
            pipelineRunning_ = false;
            ResultLine();
            co_return;
        }
        EventLine();
        --eventPipeLineCount_;
        co_await eng::WaitForSeconds(2 * CCConfig::TriggerDelayTime);
    }
}

void LevelResult::EventLine() {
    if (!bombBalls_.empty()) {
        TriggerBombEffect();
    } else if (!primeBalls_.empty()) {
        TriggerPrimeEffect();
    } else if (level_.ccScene() && level_.ccScene()->GetTemp("energy") >= CCConfig::MaxEnergy) {
        level_.StartRoutine(TriggerEnergyEffect());
    }
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);
}

void LevelResult::TriggerBombEffect() {
    const BallList hit = bombBalls_;  // grading queues primes, never bombs; a copy keeps it simple
    for (auto it = hit.rbegin(); it != hit.rend(); ++it) {
        (*it)->GradeUp(1);
        level_.ShowEffect(level_.effects().gradeEffectPool(), PositionOf(*it), 0.6f);
    }
    AudioSystem::Play("USER", "bomb", false, 1.0f);
    bombBalls_.clear();
    StartEventPipeLine();
}

void LevelResult::TriggerPrimeEffect() {
    const BallList primes = primeBalls_;
    for (auto it = primes.rbegin(); it != primes.rend(); ++it) {
        const BallPtr& ball = *it;
        RemoveBall(ball);
        ball->Prime();
        level_.ShowEffect(level_.effects().bombEffectPool(), PositionOf(ball), 0.6f);
        if (level_.ccScene()) level_.ccScene()->AddTemp("lostBallCount", 1);
        GenerateBombs(ball.get(), CCConfig::BombRange);
    }
    AudioSystem::Play("USER", "bomb", false, 1.0f);
    if (!primes.empty()) level_.ShakeScreen();
    primeBalls_.clear();
    StartEventPipeLine();
}

namespace {

// A pick is graded on arrival only while it is still on the board: a ball knocked out (or taken
// back by its pool) in the meantime must not come back as a ghost that explodes.
bool StillOnBoard(CCScene* scene, const LevelManager::BallPtr& ball) {
    // Finding the id is not enough; the pointer must match too, so another object registered under
    // that id does not pass for the pick.
    return scene && ball && scene->GetObj(SceneObjType::BALL, ball->EntityId()).get() == ball.get();
}

}  // namespace

eng::Routine LevelResult::TriggerEnergyEffect() {
    BusyToken busy(level_.busy_);
    std::optional<BusyToken> pending(std::in_place, energyPending_);
    level_.ShowEffect(level_.effects().energyBurstEffectPool(), level_.energyPos() + eng::Vec3{0, 0, -1},
                      0.5f);
    const BallList picks =
        level_.combineManager() ? level_.combineManager()->GetBallsUnderCrush(3) : BallList{};
    for (const BallPtr& pick : picks) {
        eng::Node* point = level_.effects().pointPool() ? level_.effects().pointPool()->Add(
                                                              PoolScaleType::RECYCLE, level_.energyPos().xy())
                                                        : nullptr;
        Callback arrive(
            [this, pick, pointHandle = point ? point->handle() : eng::Handle<eng::Node>()](const Args&) {
                if (level_.effects().pointPool()) level_.effects().pointPool()->PutNode(pointHandle.get());
                if (!StillOnBoard(level_.ccScene().get(), pick)) return;
                pick->GradeUp(1);
                level_.ShowEffect(level_.effects().gradeEffectPool(), PositionOf(pick), 0.6f);
            });
        if (point)
            level_.StartRoutine(
                AnimLib::Move(point, 0.9f, point->localPosition(), PositionOf(pick), arrive, {}));
        else
            arrive({});
    }
    if (level_.ccScene()) level_.ccScene()->AddTemp("energy", -CCConfig::MaxEnergy);
    AudioSystem::Play("USER", "gradeUp", false, 1.0f);
    co_await eng::WaitForSeconds(3 * CCConfig::TriggerDelayTime);
    pending.reset();  // the pass asked for now is the one the pipeline waits for
    StartEventPipeLine();
}

// --- the result -----------------------------------------------------------------------------------

void LevelResult::ResultLine() {
    if (resultStep_ == ResultStep::STEP) {
        eventPipeLineCount_ = 0;
        stepRunActive_ = true;
        level_.StartRoutine(TriggerRemainStepEffect());
    } else if (resultStep_ == ResultStep::NONE) {
        if (CheckLevelResult()) {
            TriggerLevelSuccessEffect();
        } else if (CheckStepOut()) {
            TriggerLevelDefeatEffect();
        } else {
            TriggerAddBallEffect();
            level_.ReceiveInput();
        }
    }
}

bool LevelResult::CheckLevelResult() const {
    if (!level_.ccScene()) return false;
    const CCScene& s = *level_.ccScene();
    if (s.GetTemp("targetType") == 0) return s.GetTemp("score") >= s.GetInfo("score");
    return s.GetTemp("task2get") == s.GetInfo("task2") && s.GetTemp("task3get") == s.GetInfo("task3") &&
           s.GetTemp("task4get") == s.GetInfo("task4");
}

bool LevelResult::CheckStepOut() const {
    return level_.ccScene() && level_.ccScene()->GetTemp("step") >= level_.ccScene()->GetInfo("step");
}

void LevelResult::TriggerAddBallEffect() {
    if (!level_.ccScene()) return;
    const int lost = level_.ccScene()->GetTemp("lostBallCount");
    if (lost <= 0) return;
    level_.ccScene()->SetTemp("lostBallCount", 0);
    level_.StartRoutine(level_.AddBalls(lost, true));
}

void LevelResult::TriggerLevelSuccessEffect() {
    resultStep_ = ResultStep::STEP;
    stepRunActive_ = true;  // from the banner on, the remaining steps have one run
    level_.TriggerBannerWords("Complete All Tasks!", Callback([this](const Args&) {
                                  level_.StartRoutine(TriggerRemainStepEffect());
                              }));
}

void LevelResult::TriggerLevelDefeatEffect() {
    resultStep_ = ResultStep::DEFEAT;
    level_.TriggerBannerWords("Out Of Moves!", Callback([this](const Args&) { LevelDefeat(); }));
}

eng::Routine LevelResult::TriggerRemainStepEffect() {
    BusyToken busy(level_.busy_);
    stepRunActive_ = true;
    if (CheckStepOut() && resultStep_ == ResultStep::STEP) {
        resultStep_ = ResultStep::SUCCESS;
        LevelSuccess();
        co_return;
    }
    if (level_.ccScene()) level_.ccScene()->AddTemp("step", 1);
    const BallList picks =
        level_.combineManager() ? level_.combineManager()->GetBallsUnderCrush(1) : BallList{};
    if (picks.empty() && resultStep_ == ResultStep::STEP) {
        resultStep_ = ResultStep::SUCCESS;
        LevelSuccess();
        co_return;
    }
    for (const BallPtr& pick : picks) {
        eng::Node* point =
            level_.effects().moveEffectPool()
                ? level_.effects().moveEffectPool()->Add(PoolScaleType::RECYCLE, level_.stepPos().xy())
                : nullptr;
        Callback arrive(
            [this, pick, pointHandle = point ? point->handle() : eng::Handle<eng::Node>()](const Args&) {
                if (level_.effects().moveEffectPool())
                    level_.effects().moveEffectPool()->PutNode(pointHandle.get());
                if (!StillOnBoard(level_.ccScene().get(), pick)) return;
                pick->GradeTo(CCConfig::MaxBallNumber);
                AudioSystem::Play("USER", "gradeUp", false, 1.0f);
                level_.ShowEffect(level_.effects().gradeEffectPool(), PositionOf(pick), 0.6f);
            });
        if (point)
            level_.StartRoutine(
                AnimLib::Move(point, 0.9f, point->localPosition(), PositionOf(pick), arrive, {}));
        else
            arrive({});
    }
    co_await eng::WaitForSeconds(3 * CCConfig::TriggerDelayTime);
    stepRunActive_ = false;
    if (resultStep_ != ResultStep::STEP) co_return;
    StartEventPipeLine();
}

void LevelResult::LevelSuccess() {
    if (resultStep_ == ResultStep::END) return;
    resultStep_ = ResultStep::END;
    // The HUD shows what the level ends with: the conversion's last step, and score added since
    // the pipeline's last refresh.
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);
    ScoreUp();
    LevelUp();
    CCGame::Success();
    GuiSystem::Add("SuccessUI");
    // The success screen pays its coins through PayReward, which saves at once; this save keeps
    // the scores and the unlocked level whatever the screen does.
    DataSystem::SaveUser();
}

void LevelResult::ScoreUp() {
    if (!level_.ccScene() || !level_.user_) return;
    const int s = level_.ccScene()->GetTemp("score");
    const std::string levelKey = "level" + std::to_string(level_.curLevel_) + "score";
    if (level_.user_->GetInfo(levelKey) < s) level_.user_->SetInfo(levelKey, s);
    if (level_.user_->GetInfo("score") < s) level_.user_->SetInfo("score", s);
}

void LevelResult::LevelUp() {
    if (!level_.user_) return;
    if (level_.user_->GetInfo("hasPlayedLevel") < level_.curLevel_)
        level_.user_->SetInfo("hasPlayedLevel", level_.curLevel_);
    if (level_.curLevel_ >= CCConfig::LimitLevel) return;
    DataSystem::SetRuntimeData("selectLevel", level_.curLevel_ + 1);
    if (SdkBridger* sdk = SdkBridger::GetInstance())
        sdk->PostDesignEvent(CCConfig::EventType::LEVEL, CCConfig::EventName::LEVEL_COMPLETE,
                             std::to_string(level_.curLevel_));
}

void LevelResult::LevelDefeat() {
    if (resultStep_ == ResultStep::END) return;
    resultStep_ = ResultStep::END;
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);  // the HUD ends where the level did
    CCGame::Defeat();
    GuiSystem::Add("DefeatUI");
}

bool LevelResult::CanContinue() const {
    return LevelManager::ContinueOffered() && !continued_ && level_.ccScene() &&
           resultStep_ == ResultStep::END && CCGame::gameState() == GameState::DEFEAT && CheckStepOut();
}

bool LevelResult::ContinueWithSteps(int steps) {
    if (!CanContinue() || steps <= 0) return false;
    continued_ = true;
    level_.ccScene()->AddInfo("step", steps);
    resultStep_ = ResultStep::NONE;
    CCLog::I("Continue: +" + std::to_string(steps) + " steps on level " + std::to_string(level_.curLevel_));
    GuiSystem::Remove("DefeatUI");
    CCGame::Resume();
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);  // the HUD shows the new steps
    // What the last merge took is poured in again, and play opens as after any merge.
    TriggerAddBallEffect();
    level_.ReceiveInput();
    return true;
}

int LevelResult::GetReward(float score, float targetScore) const {
    const float reward = level_.ccScene() ? static_cast<float>(level_.ccScene()->GetInfo("reward")) : 0.0f;
    // A target of 0 would divide by zero; such a level pays only the score part and the base.
    const float times = targetScore > 0 ? std::floor(score / targetScore) : 0.0f;
    return static_cast<int>(std::floor(score / 100.0f + reward * (times + 1.0f)));
}

// The coin reward of a won level must not wait for some later save: a player who closes the
// game on the success screen would lose it. Pay and save in one go.
void LevelResult::PayReward(int coins) {
    CCUser& record = level_.user_ ? *level_.user_ : DataSystem::GetUser();
    if (coins > 0) record.Cost(CostType::coin, -coins);
    DataSystem::SaveUser();
}

void LevelResult::Abandon() {
    resultStep_ = ResultStep::END;
}
