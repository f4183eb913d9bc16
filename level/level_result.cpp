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
    if (levelInputState != LevelInputState::TOUCH) return;
    FadePreviewBeams();
    const CombineReport report = combineManager ? combineManager->Combine(selectBalls)
                                                : CombineReport(false, 2, 2, 0, 0, ResultType::COMMON);
    if (report.isSuccess && ccScene) {
        BallPtr survivor = selectBalls.back();
        const int count = static_cast<int>(selectBalls.size());
        ccScene->AddTemp("energy", report.energy);
        ccScene->AddTemp("step", 1);
        ccScene->AddTemp("lostBallCount", count - 1);
        AddScore(survivor.get(), report.score);

        if (eng::Node* n = survivor->GetNode()) lastBallList.push_back(n->handle());
        selectBalls.pop_back();
        UpDateScoreText();

        // The others fly into the survivor, shrinking as they are swallowed; it takes the new
        // number when they arrive. A swallowed ball goes back to its pool at its own size.
        const eng::Vec3 target = PositionOf(survivor);
        const int merged = report.number;
        eng::Handle<eng::Component> self = handle();
        for (const BallPtr& other : selectBalls) {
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
        TintEffect(ShowEffect(combineEffectPool.get(), target, 0.6f), BallColor(merged));
        TriggerPopWordsEffect(count - 1);
        ShakeScreen(MergeJolt(count));
        EndLesson(true);  // the first merge: the lesson is learnt
        SetColliderEnabled(survivor, true);
        StartEventPipeLine();
    } else {
        ClearLine();  // a lone ball's line to the finger
        levelInputState = LevelInputState::START;
    }
    selectBalls.clear();
    UpDateScoreText();
}

// --- scores and removal ---------------------------------------------------------------------------

int LevelManager::AddScore(Ball* ball, int number) {
    const int m = GetScoreUpNumber();
    const int multiplier = 2 * m > 1 ? 2 * m : 1;
    TriggerScorePopEffect(ball);
    if (!ccScene) return 0;
    return ccScene->AddTemp("score", number * multiplier);
}

void LevelManager::RemoveBall(const BallPtr& ball) {
    if (!ball) return;
    std::erase(bombBalls, ball);
    std::erase(primeBalls, ball);
    std::erase(TriggerbombBalls, ball);
    if (Contains(selectBalls, ball)) {
        std::erase(selectBalls, ball);
        UpDateScoreText();
    }
    if (ccScene) ccScene->RemoveObj(static_cast<ISceneObject*>(ball.get()));
}

void LevelManager::RemoveBalls(const BallList& balls) {
    for (const BallPtr& ball : balls) {
        if (!ball) continue;
        int counter = 0;
        if (combineManager) combineManager->AddBallCount(ball->number, -1, counter);
        RemoveBall(ball);
    }
}

void LevelManager::CachPrime(const BallPtr& ball) {
    if (ball && ball->number >= CCConfig::MaxBallNumber && !Contains(primeBalls, ball))
        primeBalls.push_back(ball);
}

void LevelManager::CachBomb(const BallPtr& ball) {
    if (ball && !Contains(bombBalls, ball)) bombBalls.push_back(ball);
}

void LevelManager::GenerateBombs(const ISceneObject* ball, float range) {
    if (!combineManager) return;
    for (auto& hit : combineManager->GetBallsUnderBomb(ball, range)) bombBalls.push_back(hit);
}

int LevelManager::StartScoreUp() {
    return ccScene ? ccScene->AddTemp("scoreUpNumber", 1) : 0;
}

int LevelManager::GetScoreUpNumber() const {
    return ccScene ? ccScene->GetTemp("scoreUpNumber") : 0;
}

// --- the event pipeline ---------------------------------------------------------------------------

// One pipeline runs at a time: a board event asked for while it runs (or while the remaining
// steps are being turned into 2048s) is a further pass of that pipeline, never a second one. Two
// pipelines would each end in a result, and a won level would count its remaining steps twice.
void LevelManager::StartEventPipeLine() {
    if (!CCGame::IsPlaying()) return;
    ++eventPipeLineCount;
    if (pipelineRunning_ || stepRunActive_) return;
    pipelineRunning_ = true;
    StartRoutine(EventPipeLine());
}

eng::Routine LevelManager::EventPipeLine() {
    BusyToken busy(busy_);
    DisableInput();
    for (;;) {
        if (eventPipeLineCount < 1) {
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
        --eventPipeLineCount;
        co_await eng::WaitForSeconds(2 * CCConfig::TriggerDelayTime);
    }
}

void LevelManager::EventLine() {
    if (!bombBalls.empty()) {
        TriggerBombEffect();
    } else if (!primeBalls.empty()) {
        TriggerPrimeEffect();
    } else if (ccScene && ccScene->GetTemp("energy") >= CCConfig::MaxEnergy) {
        StartRoutine(TriggerEnergyEffect());
    }
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);
}

void LevelManager::TriggerBombEffect() {
    const BallList hit = bombBalls;  // grading queues primes, never bombs; a copy keeps it simple
    for (auto it = hit.rbegin(); it != hit.rend(); ++it) {
        (*it)->GradeUp(1);
        ShowEffect(gradeEffectPool.get(), PositionOf(*it), 0.6f);
    }
    AudioSystem::Play("USER", "bomb", false, 1.0f);
    bombBalls.clear();
    StartEventPipeLine();
}

void LevelManager::TriggerPrimeEffect() {
    const BallList primes = primeBalls;
    for (auto it = primes.rbegin(); it != primes.rend(); ++it) {
        const BallPtr& ball = *it;
        RemoveBall(ball);
        ball->Prime();
        ShowEffect(bombEffectPool.get(), PositionOf(ball), 0.6f);
        if (ccScene) ccScene->AddTemp("lostBallCount", 1);
        GenerateBombs(ball.get(), CCConfig::BombRange);
    }
    AudioSystem::Play("USER", "bomb", false, 1.0f);
    if (!primes.empty()) ShakeScreen();
    primeBalls.clear();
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
    ShowEffect(energyBurstEffectPool.get(), energyPos + eng::Vec3{0, 0, -1}, 0.5f);
    const BallList picks = combineManager ? combineManager->GetBallsUnderCrush(3) : BallList{};
    for (const BallPtr& pick : picks) {
        eng::Node* point = pointPool ? pointPool->Add(PoolScaleType::RECYCLE, energyPos.xy()) : nullptr;
        Callback arrive(
            [this, pick, pointHandle = point ? point->handle() : eng::Handle<eng::Node>()](const Args&) {
                if (pointPool) pointPool->PutNode(pointHandle.get());
                if (!StillOnBoard(ccScene.get(), pick)) return;
                pick->GradeUp(1);
                ShowEffect(gradeEffectPool.get(), PositionOf(pick), 0.6f);
            });
        if (point)
            StartRoutine(AnimLib::Move(point, 0.9f, point->localPosition(), PositionOf(pick), arrive, {}));
        else
            arrive({});
    }
    if (ccScene) ccScene->AddTemp("energy", -CCConfig::MaxEnergy);
    AudioSystem::Play("USER", "gradeUp", false, 1.0f);
    co_await eng::WaitForSeconds(3 * CCConfig::TriggerDelayTime);
    pending.reset();  // the pass asked for now is the one the pipeline waits for
    StartEventPipeLine();
}

// --- the result -----------------------------------------------------------------------------------

void LevelManager::ResultLine() {
    if (resultStep == ResultStep::STEP) {
        eventPipeLineCount = 0;
        stepRunActive_ = true;
        StartRoutine(TriggerRemainStepEffect());
    } else if (resultStep == ResultStep::NONE) {
        if (CheckLevelResult()) {
            TriggerLevelSuccessEffect();
        } else if (CheckStepOut()) {
            TriggerLevelDefeatEffect();
        } else {
            TriggerAddBallEffect();
            levelInputState = LevelInputState::START;
        }
    }
}

bool LevelManager::CheckLevelResult() const {
    if (!ccScene) return false;
    const CCScene& s = *ccScene;
    if (s.GetTemp("targetType") == 0) return s.GetTemp("score") >= s.GetInfo("score");
    return s.GetTemp("task2get") == s.GetInfo("task2") && s.GetTemp("task3get") == s.GetInfo("task3") &&
           s.GetTemp("task4get") == s.GetInfo("task4");
}

bool LevelManager::CheckStepOut() const {
    return ccScene && ccScene->GetTemp("step") >= ccScene->GetInfo("step");
}

void LevelManager::TriggerAddBallEffect() {
    if (!ccScene) return;
    const int lost = ccScene->GetTemp("lostBallCount");
    if (lost <= 0) return;
    ccScene->SetTemp("lostBallCount", 0);
    StartRoutine(AddBalls(lost, true));
}

void LevelManager::TriggerLevelSuccessEffect() {
    resultStep = ResultStep::STEP;
    stepRunActive_ = true;  // from the banner on, the remaining steps have one run
    TriggerBannerWords("Complete All Tasks!",
                       Callback([this](const Args&) { StartRoutine(TriggerRemainStepEffect()); }));
}

void LevelManager::TriggerLevelDefeatEffect() {
    resultStep = ResultStep::DEFEAT;
    TriggerBannerWords("Out Of Moves!", Callback([this](const Args&) { LevelDefeat(); }));
}

eng::Routine LevelManager::TriggerRemainStepEffect() {
    BusyToken busy(busy_);
    stepRunActive_ = true;
    if (CheckStepOut() && resultStep == ResultStep::STEP) {
        resultStep = ResultStep::SUCCESS;
        LevelSuccess();
        co_return;
    }
    if (ccScene) ccScene->AddTemp("step", 1);
    const BallList picks = combineManager ? combineManager->GetBallsUnderCrush(1) : BallList{};
    if (picks.empty() && resultStep == ResultStep::STEP) {
        resultStep = ResultStep::SUCCESS;
        LevelSuccess();
        co_return;
    }
    for (const BallPtr& pick : picks) {
        eng::Node* point =
            moveEffectPool ? moveEffectPool->Add(PoolScaleType::RECYCLE, stepPos.xy()) : nullptr;
        Callback arrive(
            [this, pick, pointHandle = point ? point->handle() : eng::Handle<eng::Node>()](const Args&) {
                if (moveEffectPool) moveEffectPool->PutNode(pointHandle.get());
                if (!StillOnBoard(ccScene.get(), pick)) return;
                pick->GradeTo(CCConfig::MaxBallNumber);
                AudioSystem::Play("USER", "gradeUp", false, 1.0f);
                ShowEffect(gradeEffectPool.get(), PositionOf(pick), 0.6f);
            });
        if (point)
            StartRoutine(AnimLib::Move(point, 0.9f, point->localPosition(), PositionOf(pick), arrive, {}));
        else
            arrive({});
    }
    co_await eng::WaitForSeconds(3 * CCConfig::TriggerDelayTime);
    stepRunActive_ = false;
    if (resultStep != ResultStep::STEP) co_return;
    StartEventPipeLine();
}

void LevelManager::LevelSuccess() {
    if (resultStep == ResultStep::END) return;
    resultStep = ResultStep::END;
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
    if (!ccScene || !user) return;
    const int s = ccScene->GetTemp("score");
    const std::string levelKey = "level" + std::to_string(curLevel) + "score";
    if (user->GetInfo(levelKey) < s) user->SetInfo(levelKey, s);
    if (user->GetInfo("score") < s) user->SetInfo("score", s);
}

void LevelManager::LevelUp() {
    if (!user) return;
    if (user->GetInfo("hasPlayedLevel") < curLevel) user->SetInfo("hasPlayedLevel", curLevel);
    if (curLevel >= CCConfig::LimitLevel) return;
    DataSystem::SetRuntimeData("selectLevel", curLevel + 1);
    if (SdkBridger* sdk = SdkBridger::GetInstance())
        sdk->PostDesignEvent(CCConfig::EventType::LEVEL, CCConfig::EventName::LEVEL_COMPLETE,
                             std::to_string(curLevel));
}

void LevelManager::LevelDefeat() {
    if (resultStep == ResultStep::END) return;
    resultStep = ResultStep::END;
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);  // the HUD ends where the level did
    CCGame::Defeat();
    GuiSystem::Add("DefeatUI");
}

bool LevelManager::CanContinue() const {
    return ContinueOffered() && !continued_ && ccScene && resultStep == ResultStep::END &&
           CCGame::gameState() == GameState::DEFEAT && CheckStepOut();
}

bool LevelManager::ContinueWithSteps(int steps) {
    if (!CanContinue() || steps <= 0) return false;
    continued_ = true;
    ccScene->AddInfo("step", steps);
    resultStep = ResultStep::NONE;
    CCLog::I("Continue: +" + std::to_string(steps) + " steps on level " + std::to_string(curLevel));
    GuiSystem::Remove("DefeatUI");
    CCGame::Resume();
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_LEVEL_SCORE);  // the HUD shows the new steps
    // What the last merge took is poured in again, and play opens as after any merge.
    TriggerAddBallEffect();
    levelInputState = LevelInputState::START;
    return true;
}

int LevelManager::GetReward(float score, float targetScore) const {
    const float reward = ccScene ? static_cast<float>(ccScene->GetInfo("reward")) : 0.0f;
    // A target of 0 would divide by zero; such a level pays only the score part and the base.
    const float times = targetScore > 0 ? std::floor(score / targetScore) : 0.0f;
    return static_cast<int>(std::floor(score / 100.0f + reward * (times + 1.0f)));
}

// The coin reward of a won level must not wait for some later save: a player who closes the
// game on the success screen would lose it. Pay and save in one go.
void LevelManager::PayReward(int coins) {
    CCUser& record = user ? *user : DataSystem::GetUser();
    if (coins > 0) record.Cost(CostType::coin, -coins);
    DataSystem::SaveUser();
}
