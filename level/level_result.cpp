// LevelManager: the release, the event pipeline of board events and the level's result.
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

eng::Vec3 PositionOf(const LevelManager::BallPtr& ball) {
    eng::Node* n = ball ? ball->GetNode() : nullptr;
    return n ? n->position() : eng::Vec3{};
}

}  // namespace

// --- the release ----------------------------------------------------------------------------------

void LevelManager::OnTouchEnd(const Args&) {
    if (inputState_ != LevelInputState::TOUCH) return;
    FadePreviewBeams();
    const CombineReport report = combineManager_ ? combineManager_->Combine(selectBalls_)
                                                 : CombineReport(false, 2, 2, 0, 0, ResultType::COMMON);
    if (report.isSuccess && ccScene_) {
        BallPtr survivor = selectBalls_.back();
        const int count = static_cast<int>(selectBalls_.size());
        ccScene_->AddTemp("energy", report.energy);
        ccScene_->AddTemp("step", 1);
        ccScene_->AddTemp("lostBallCount", count - 1);
        AddScore(survivor.get(), report.score);

        if (eng::Node* n = survivor->GetNode()) lastBallList_.push_back(n->handle());
        selectBalls_.pop_back();
        UpDateScoreText();

        // The others fly into the survivor, shrinking as they are swallowed; it takes the new
        // number when they arrive. A swallowed ball goes back to its pool at its own size.
        const eng::Vec3 target = PositionOf(survivor);
        const int merged = report.number;
        eng::Handle<eng::Component> self = handle();
        for (const BallPtr& other : selectBalls_) {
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
        ClearLine();

        if (count >= 5) {
            SetColliderEnabled(survivor, false);
            TriggerStart(survivor, 0, true);
            TriggerStart(survivor, 90, true);
        } else if (count >= 3) {
            SetColliderEnabled(survivor, false);
            TriggerStart(survivor, 0, true);
        }
        const int ratio = survivor->number > 0 ? report.number / survivor->number : 0;
        AudioSystem::Play("USER", ratio < 3 ? "combine" : "combine_mul", false, 1.0f);
        TintEffect(ShowEffect(effects_.combineEffectPool(), target, 0.6f), BallColor(merged));
        TriggerPopWordsEffect(count - 1);
        ShakeScreen(MergeJolt(count));
        EndLesson(true);  // the first merge: the lesson is learnt
        SetColliderEnabled(survivor, true);
        StartEventPipeLine();
    } else {
        ClearLine();  // a lone ball's line to the finger
        inputState_ = LevelInputState::START;
    }
    selectBalls_.clear();
    UpDateScoreText();
}

// --- scores and removal ---------------------------------------------------------------------------

int LevelManager::AddScore(Ball* ball, int number) {
    const int m = GetScoreUpNumber();
    const int multiplier = 2 * m > 1 ? 2 * m : 1;
    TriggerScorePopEffect(ball);
    if (!ccScene_) return 0;
    return ccScene_->AddTemp("score", number * multiplier);
}

void LevelManager::RemoveBall(const BallPtr& ball) {
    if (!ball) return;
    std::erase(bombBalls_, ball);
    std::erase(primeBalls_, ball);
    std::erase(TriggerbombBalls_, ball);
    if (Contains(selectBalls_, ball)) {
        std::erase(selectBalls_, ball);
        UpDateScoreText();
    }
    if (ccScene_) ccScene_->RemoveObj(static_cast<ISceneObject*>(ball.get()));
}

void LevelManager::RemoveBalls(const BallList& balls) {
    for (const BallPtr& ball : balls) {
        if (!ball) continue;
        int counter = 0;
        if (combineManager_) combineManager_->AddBallCount(ball->number, -1, counter);
        RemoveBall(ball);
    }
}

void LevelManager::CatchInBeam(const BallPtr& ball) {
    if (!ball || Contains(TriggerbombBalls_, ball)) return;
    eng::Node* ballNode = ball->GetNode();
    for (const auto& survivor : lastBallList_)
        if (survivor.get() == ballNode) return;  // the merge's own survivor stays

    AddScore(ball.get(), ball->number);
    PlayFlash("Prefab/BombEffect", ballNode ? ballNode->position() : eng::Vec3{}, 0, 0.6f);
    TriggerbombBalls_.push_back(ball);
    if (ccScene_) ccScene_->AddTemp("lostBallCount", static_cast<int>(TriggerbombBalls_.size()));
    RemoveBalls(BallList(TriggerbombBalls_));  // RemoveBall takes each out of the list
    if (effects_.triggerPool()) effects_.triggerPool()->Clear();
}

void LevelManager::CachPrime(const BallPtr& ball) {
    if (ball && ball->number >= CCConfig::MaxBallNumber && !Contains(primeBalls_, ball))
        primeBalls_.push_back(ball);
}

void LevelManager::CachBomb(const BallPtr& ball) {
    if (ball && !Contains(bombBalls_, ball)) bombBalls_.push_back(ball);
}

void LevelManager::GenerateBombs(const ISceneObject* ball, float range) {
    if (!combineManager_) return;
    for (auto& hit : combineManager_->GetBallsUnderBomb(ball, range)) bombBalls_.push_back(hit);
}

int LevelManager::StartScoreUp() {
    return ccScene_ ? ccScene_->AddTemp("scoreUpNumber", 1) : 0;
}

int LevelManager::GetScoreUpNumber() const {
    return ccScene_ ? ccScene_->GetTemp("scoreUpNumber") : 0;
}

// --- the event pipeline ---------------------------------------------------------------------------

// One pipeline runs at a time: a board event asked for while it runs (or while the remaining
// steps are being turned into 2048s) is a further pass of that pipeline, never a second one. Two
// pipelines would each end in a result, and a won level would count its remaining steps twice.
void LevelManager::StartEventPipeLine() {
    if (!CCGame::IsPlaying()) return;
    ++eventPipeLineCount_;
    if (pipelineRunning_ || stepRunActive_) return;
    pipelineRunning_ = true;
    StartRoutine(EventPipeLine());
}

eng::Routine LevelManager::EventPipeLine() {
    BusyToken busy(busy_);
    DisableInput();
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

void LevelManager::EventLine() {
    if (!bombBalls_.empty()) {
        TriggerBombEffect();
    } else if (!primeBalls_.empty()) {
        TriggerPrimeEffect();
    } else if (ccScene_ && ccScene_->GetTemp("energy") >= CCConfig::MaxEnergy) {
        StartRoutine(TriggerEnergyEffect());
    }
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);
}

void LevelManager::TriggerBombEffect() {
    const BallList hit = bombBalls_;  // grading queues primes, never bombs; a copy keeps it simple
    for (auto it = hit.rbegin(); it != hit.rend(); ++it) {
        (*it)->GradeUp(1);
        ShowEffect(effects_.gradeEffectPool(), PositionOf(*it), 0.6f);
    }
    AudioSystem::Play("USER", "bomb", false, 1.0f);
    bombBalls_.clear();
    StartEventPipeLine();
}

void LevelManager::TriggerPrimeEffect() {
    const BallList primes = primeBalls_;
    for (auto it = primes.rbegin(); it != primes.rend(); ++it) {
        const BallPtr& ball = *it;
        RemoveBall(ball);
        ball->Prime();
        ShowEffect(effects_.bombEffectPool(), PositionOf(ball), 0.6f);
        if (ccScene_) ccScene_->AddTemp("lostBallCount", 1);
        GenerateBombs(ball.get(), CCConfig::BombRange);
    }
    AudioSystem::Play("USER", "bomb", false, 1.0f);
    if (!primes.empty()) ShakeScreen();
    primeBalls_.clear();
    StartEventPipeLine();
}

namespace {

// A pick is graded on arrival only while it is still on the board: a ball knocked out (or taken
// back by its pool) in the meantime must not come back as a ghost that explodes.
bool StillOnBoard(CCScene* scene, const LevelManager::BallPtr& ball) {
    return scene && ball && scene->GetObj(SceneObjType::BALL, ball->EntityId()).get() == ball.get();
}

}  // namespace

eng::Routine LevelManager::TriggerEnergyEffect() {
    BusyToken busy(busy_);
    std::optional<BusyToken> pending(std::in_place, energyPending_);
    ShowEffect(effects_.energyBurstEffectPool(), energyPos_ + eng::Vec3{0, 0, -1}, 0.5f);
    const BallList picks = combineManager_ ? combineManager_->GetBallsUnderCrush(3) : BallList{};
    for (const BallPtr& pick : picks) {
        eng::Node* point = effects_.pointPool()
                               ? effects_.pointPool()->Add(PoolScaleType::RECYCLE, energyPos_.xy())
                               : nullptr;
        Callback arrive(
            [this, pick, pointHandle = point ? point->handle() : eng::Handle<eng::Node>()](const Args&) {
                if (effects_.pointPool()) effects_.pointPool()->PutNode(pointHandle.get());
                if (!StillOnBoard(ccScene_.get(), pick)) return;
                pick->GradeUp(1);
                ShowEffect(effects_.gradeEffectPool(), PositionOf(pick), 0.6f);
            });
        if (point)
            StartRoutine(AnimLib::Move(point, 0.9f, point->localPosition(), PositionOf(pick), arrive, {}));
        else
            arrive({});
    }
    if (ccScene_) ccScene_->AddTemp("energy", -CCConfig::MaxEnergy);
    AudioSystem::Play("USER", "gradeUp", false, 1.0f);
    co_await eng::WaitForSeconds(3 * CCConfig::TriggerDelayTime);
    pending.reset();  // the pass asked for now is the one the pipeline waits for
    StartEventPipeLine();
}

// --- the result -----------------------------------------------------------------------------------

void LevelManager::ResultLine() {
    if (resultStep_ == ResultStep::STEP) {
        eventPipeLineCount_ = 0;
        stepRunActive_ = true;
        StartRoutine(TriggerRemainStepEffect());
    } else if (resultStep_ == ResultStep::NONE) {
        if (CheckLevelResult()) {
            TriggerLevelSuccessEffect();
        } else if (CheckStepOut()) {
            TriggerLevelDefeatEffect();
        } else {
            TriggerAddBallEffect();
            inputState_ = LevelInputState::START;
        }
    }
}

bool LevelManager::CheckLevelResult() const {
    if (!ccScene_) return false;
    const CCScene& s = *ccScene_;
    if (s.GetTemp("targetType") == 0) return s.GetTemp("score") >= s.GetInfo("score");
    return s.GetTemp("task2get") == s.GetInfo("task2") && s.GetTemp("task3get") == s.GetInfo("task3") &&
           s.GetTemp("task4get") == s.GetInfo("task4");
}

bool LevelManager::CheckStepOut() const {
    return ccScene_ && ccScene_->GetTemp("step") >= ccScene_->GetInfo("step");
}

void LevelManager::TriggerAddBallEffect() {
    if (!ccScene_) return;
    const int lost = ccScene_->GetTemp("lostBallCount");
    if (lost <= 0) return;
    ccScene_->SetTemp("lostBallCount", 0);
    StartRoutine(AddBalls(lost, true));
}

void LevelManager::TriggerLevelSuccessEffect() {
    resultStep_ = ResultStep::STEP;
    stepRunActive_ = true;  // from the banner on, the remaining steps have one run
    TriggerBannerWords("Complete All Tasks!",
                       Callback([this](const Args&) { StartRoutine(TriggerRemainStepEffect()); }));
}

void LevelManager::TriggerLevelDefeatEffect() {
    resultStep_ = ResultStep::DEFEAT;
    TriggerBannerWords("Out Of Moves!", Callback([this](const Args&) { LevelDefeat(); }));
}

eng::Routine LevelManager::TriggerRemainStepEffect() {
    BusyToken busy(busy_);
    stepRunActive_ = true;
    if (CheckStepOut() && resultStep_ == ResultStep::STEP) {
        resultStep_ = ResultStep::SUCCESS;
        LevelSuccess();
        co_return;
    }
    if (ccScene_) ccScene_->AddTemp("step", 1);
    const BallList picks = combineManager_ ? combineManager_->GetBallsUnderCrush(1) : BallList{};
    if (picks.empty() && resultStep_ == ResultStep::STEP) {
        resultStep_ = ResultStep::SUCCESS;
        LevelSuccess();
        co_return;
    }
    for (const BallPtr& pick : picks) {
        eng::Node* point = effects_.moveEffectPool()
                               ? effects_.moveEffectPool()->Add(PoolScaleType::RECYCLE, stepPos_.xy())
                               : nullptr;
        Callback arrive(
            [this, pick, pointHandle = point ? point->handle() : eng::Handle<eng::Node>()](const Args&) {
                if (effects_.moveEffectPool()) effects_.moveEffectPool()->PutNode(pointHandle.get());
                if (!StillOnBoard(ccScene_.get(), pick)) return;
                pick->GradeTo(CCConfig::MaxBallNumber);
                AudioSystem::Play("USER", "gradeUp", false, 1.0f);
                ShowEffect(effects_.gradeEffectPool(), PositionOf(pick), 0.6f);
            });
        if (point)
            StartRoutine(AnimLib::Move(point, 0.9f, point->localPosition(), PositionOf(pick), arrive, {}));
        else
            arrive({});
    }
    co_await eng::WaitForSeconds(3 * CCConfig::TriggerDelayTime);
    stepRunActive_ = false;
    if (resultStep_ != ResultStep::STEP) co_return;
    StartEventPipeLine();
}

void LevelManager::LevelSuccess() {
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

void LevelManager::ScoreUp() {
    if (!ccScene_ || !user_) return;
    const int s = ccScene_->GetTemp("score");
    const std::string levelKey = "level" + std::to_string(curLevel_) + "score";
    if (user_->GetInfo(levelKey) < s) user_->SetInfo(levelKey, s);
    if (user_->GetInfo("score") < s) user_->SetInfo("score", s);
}

void LevelManager::LevelUp() {
    if (!user_) return;
    if (user_->GetInfo("hasPlayedLevel") < curLevel_) user_->SetInfo("hasPlayedLevel", curLevel_);
    if (curLevel_ >= CCConfig::LimitLevel) return;
    DataSystem::SetRuntimeData("selectLevel", curLevel_ + 1);
    if (SdkBridger* sdk = SdkBridger::GetInstance())
        sdk->PostDesignEvent(CCConfig::EventType::LEVEL, CCConfig::EventName::LEVEL_COMPLETE,
                             std::to_string(curLevel_));
}

void LevelManager::LevelDefeat() {
    if (resultStep_ == ResultStep::END) return;
    resultStep_ = ResultStep::END;
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);  // the HUD ends where the level did
    CCGame::Defeat();
    GuiSystem::Add("DefeatUI");
}

bool LevelManager::CanContinue() const {
    return ContinueOffered() && !continued_ && ccScene_ && resultStep_ == ResultStep::END &&
           CCGame::gameState() == GameState::DEFEAT && CheckStepOut();
}

bool LevelManager::ContinueWithSteps(int steps) {
    if (!CanContinue() || steps <= 0) return false;
    continued_ = true;
    ccScene_->AddInfo("step", steps);
    resultStep_ = ResultStep::NONE;
    CCLog::I("Continue: +" + std::to_string(steps) + " steps on level " + std::to_string(curLevel_));
    GuiSystem::Remove("DefeatUI");
    CCGame::Resume();
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);  // the HUD shows the new steps
    // What the last merge took is poured in again, and play opens as after any merge.
    TriggerAddBallEffect();
    inputState_ = LevelInputState::START;
    return true;
}

int LevelManager::GetReward(float score, float targetScore) const {
    const float reward = ccScene_ ? static_cast<float>(ccScene_->GetInfo("reward")) : 0.0f;
    // A target of 0 would divide by zero; such a level pays only the score part and the base.
    const float times = targetScore > 0 ? std::floor(score / targetScore) : 0.0f;
    return static_cast<int>(std::floor(score / 100.0f + reward * (times + 1.0f)));
}

// The coin reward of a won level must not wait for some later save: a player who closes the
// game on the success screen would lose it. Pay and save in one go.
void LevelManager::PayReward(int coins) {
    CCUser& record = user_ ? *user_ : DataSystem::GetUser();
    if (coins > 0) record.Cost(CostType::coin, -coins);
    DataSystem::SaveUser();
}
