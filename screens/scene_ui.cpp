/*
 * Keeps the in-level HUD in step with the level's CCScene and turns item presses into level
 * actions. OnFirstUse stores handles to the nodes it will rewrite and subscribes to messages; from
 * then on the refresh methods copy the scene's limits (GetInfo), its running values (GetTemp) and
 * the user's item counts into labels, bars and stars. The scene is held weakly and the nodes by
 * handle, so a refresh that comes after one of them is gone skips that part. The bomb takes two
 * steps: ClickBombBreak arms it and OnBombBallSelected spends it. The message callbacks are bound
 * to this object, so UnregisterMessages has to run before it goes.
 */
#include "screens/scene_ui.h"

#include <algorithm>
#include <cmath>

#include "data/cc_user.h"
#include "data/data_system.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/particles.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_pool.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "level/ball.h"
#include "level/level_manager.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "screens/shop_in_game_ui.h"

namespace {

void SetText(eng::Node* node, const std::string& text) {
    if (!node) return;
    if (auto* t = node->GetComponent<eng::Text>()) t->SetText(text);
}

void SetFill(eng::Node* node, float amount) {
    if (!node) return;
    if (auto* image = node->GetComponent<eng::Image>()) image->fillAmount = amount;
}

// An inactive effect node is switched on before Play, so a scene can keep its effects disabled
// until they are needed.
void PlayEffect(eng::Node* node) {
    if (!node) return;
    if (!node->activeSelf()) node->SetActive(true);
    if (auto* fx = node->GetComponent<eng::ParticleEffect>()) fx->Play();
}

// A scene node by path from any root, else the first node of the path's first name anywhere in
// the scene, followed down the rest of the path.
eng::Node* FindInScene(const std::string& path) {
    // For "wind/Smoke" the exact path is tried first; failing that, head is "wind" and rest is
    // "Smoke". A root whose match for the head lacks the rest is passed over, and the search goes
    // on with the next root.
    if (eng::Node* n = eng::SceneManager::FindNode(path)) return n;
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (eng::Node* root : eng::SceneManager::Roots()) {
        eng::Node* top = root->FindDeep(head);
        if (!top) continue;
        if (rest.empty()) return top;
        if (eng::Node* n = top->Find(rest)) return n;
    }
    return nullptr;
}

// A null node becomes an empty handle, so OnFirstUse can store each lookup unchecked and the null
// test is left to the place of use.
eng::Handle<eng::Node> HandleOf(eng::Node* node) {
    return node ? node->handle() : eng::Handle<eng::Node>();
}

}  // namespace

// --- opening and closing ---------------------------------------------------------------------------

void SceneUI::OnFirstUse() {
    // The user record and the scene come first because the rest of the set-up reads them. Without
    // a level the scene pointer stays empty, and the refresh methods that need it return early.
    user_ = &DataSystem::GetUser();
    LevelManager* level = LevelManager::GetInstance();
    ccScene_ = level ? level->ccScene() : nullptr;

    AudioSystem::Play("BACK", "game", true, 1.0f);

    scoreLabel_ = HandleOf(Find("TopLayer/ScoreInfo/Score"));
    targetScoreLabel_ = HandleOf(Find("TopLayer/RightBack/TargetForScore/TargetScore"));
    targetScoreObj_ = HandleOf(Find("TopLayer/RightBack/TargetForScore"));
    targetCollectObj_ = HandleOf(Find("TopLayer/RightBack/TargetForCollect"));
    targetStepLabel_ = HandleOf(Find("TopLayer/RightBack/TargetStep"));
    energyProgressLabel_ = HandleOf(Find("TopLayer/EnergyProgressBar/Label"));
    energyProgress_ = HandleOf(Find("TopLayer/EnergyProgressBar/Bar"));
    levelProgress_ = HandleOf(Find("TopLayer/ScoreProgressBar/Bar"));
    scoreUpImage_ = HandleOf(Find("TopLayer/ScoreUp"));
    levelLabel_ = HandleOf(Find("TopLayer/Level/Text"));
    stars_ = HandleOf(Find("TopLayer/Stars"));
    closeBtn_ = HandleOf(Find("BottomLayer/Setting"));
    items_ = HandleOf(Find("BottomLayer/Items"));
    topLayer_ = HandleOf(Find("TopLayer"));
    bottomLayer_ = HandleOf(Find("BottomLayer"));
    FindWindEffects();

    SetText(levelLabel_.get(), std::to_string(level ? level->curLevel() : LevelManager::GetCurLevel()));
    if (eng::Node* image = scoreUpImage_.get()) image->SetActive(false);

    RegisterMessages();
    if (eng::Node* pause = closeBtn_.get())
        AddClickEvent(pause, Callback::Of<&SceneUI::ClickPauseGame>(this));

    // The target score is written here once; UpdateScore rewrites only the running score, so a
    // target that changed during the level would need its own refresh.
    if (auto scene = Scene()) SetText(targetScoreLabel_.get(), std::to_string(scene->GetInfo("score")));
}

// Listening ends before the base class closes the screen, so no message refreshes a HUD that is on
// its way out.
void SceneUI::OnClose(const Args& args) {
    UnregisterMessages();
    CCGui::OnClose(args);
}

// Covers a HUD destroyed without OnClose. After a normal close both flags are already false and
// this second call does nothing.
void SceneUI::OnDestroy() {
    UnregisterMessages();
}

// The flag makes repeated calls harmless: each callback is added once, and a single Remove in
// UnregisterMessages is its match. A message added here must be removed there too.
void SceneUI::RegisterMessages() {
    if (listening_) return;
    listening_ = true;
    MsgSystem::Add(CCConfig::MsgKey::UPDATE_LEVEL_SCORE, Callback::Of<&SceneUI::UpdateData>(this));
    MsgSystem::Add(CCConfig::MsgKey::UPDATE_ITEM_COUNT, Callback::Of<&SceneUI::UpdateItemNode>(this));
    MsgSystem::Add(CCConfig::MsgKey::UPDATE_TARGET_TYPE, Callback::Of<&SceneUI::UpdateTargetType>(this));
    MsgSystem::Add(AwayMessage, Callback::Of<&SceneUI::PauseWhenAway>(this));
}

void SceneUI::UnregisterMessages() {
    if (listening_) {
        listening_ = false;
        MsgSystem::Remove(CCConfig::MsgKey::UPDATE_LEVEL_SCORE, Callback::Of<&SceneUI::UpdateData>(this));
        MsgSystem::Remove(CCConfig::MsgKey::UPDATE_ITEM_COUNT, Callback::Of<&SceneUI::UpdateItemNode>(this));
        MsgSystem::Remove(CCConfig::MsgKey::UPDATE_TARGET_TYPE,
                          Callback::Of<&SceneUI::UpdateTargetType>(this));
        MsgSystem::Remove(AwayMessage, Callback::Of<&SceneUI::PauseWhenAway>(this));
    }
    // A bomb still waiting for its ball goes with the HUD.
    if (selectingBomb_) {
        selectingBomb_ = false;
        MsgSystem::Remove(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB,
                          Callback::Of<&SceneUI::OnBombBallSelected>(this));
    }
}

eng::Node* SceneUI::Find(const char* path) const {
    return node() ? node()->Find(path) : nullptr;
}

// A handle that still points to a live node is kept, so the scene search is repeated only for an
// effect that has not been found or has since been destroyed.
void SceneUI::FindWindEffects() {
    if (!smoke_) smoke_ = HandleOf(FindInScene("wind/Smoke"));
    if (!sparkles_) sparkles_ = HandleOf(FindInScene("wind/Sparkles"));
}

// --- refreshing ------------------------------------------------------------------------------------

void SceneUI::LateUpdate() {
    // Checked on each frame, so a canvas that changes width is followed without waiting for a
    // score message.
    FitToWidth();
}

// A canvas 864 wide gives 864 / 1080 = 0.8 for both layers; 1080 or more gives 1, so the bars
// never grow past their layout size. A width of 0 also gives 1, which keeps the layers from being
// scaled to nothing.
void SceneUI::FitToWidth() {
    if (!node()) return;
    const float width = node()->rectSize().x;
    const float s = width > 0 && width < LayoutWidth ? width / LayoutWidth : 1.0f;
    // The scale is written only when it differs, since this runs on each frame.
    for (eng::Node* layer : {topLayer_.get(), bottomLayer_.get()})
        if (layer && layer->localScale().x != s) layer->SetLocalScale({s, s, 1});
}

void SceneUI::UpdateData(const Args& /*args*/) {
    FitToWidth();
    if (eng::Node* items = items_.get()) {
        // The child index, ItemKeys and the handler cases must keep the same order: child 1 shows
        // the "wind" count and calls ClickShakeBottle. With ItemCount at 3, the default case is
        // index 2, the score-up.
        for (int i = 0; i < ItemCount; ++i) {
            eng::Node* button = items->GetChild(i);
            if (!button) continue;
            WriteItemCount(i, ItemKeys[i]);
            Callback handler;
            switch (i) {
                case 0:
                    handler = Callback::Of<&SceneUI::ClickBombBreak>(this);
                    break;
                case 1:
                    handler = Callback::Of<&SceneUI::ClickShakeBottle>(this);
                    break;
                default:
                    handler = Callback::Of<&SceneUI::ClickScoreUp>(this);
                    break;
            }
            AddClickEvent(button, handler);
        }
    }
    UpdateScore();
    UpdateSteps();
    UpdateEnergy();
    UpdateProgress();
}

void SceneUI::UpdateScore() {
    auto scene = Scene();
    if (!scene) return;
    SetText(scoreLabel_.get(), std::to_string(scene->GetTemp("score")));
    // A pulse still running is stopped before the new one starts. The new one carries on from the
    // scale the label has at that moment.
    if (scoreLabel_) {
        if (pulse_) StopRoutine(pulse_);
        pulse_ = StartRoutine(ScoreScaleAnim());
    }
    // Only target type 1 has counters to fill in.
    if (scene->GetTemp("targetType") != 1) return;
    eng::Node* collect = targetCollectObj_.get();
    if (!collect) return;
    // Child 0 stands for task2, child 1 for task3 and child 2 for task4. With "task2get" at 3 and
    // "task2" at 10, the first label reads "3/10".
    for (int i = 0; i < 3; ++i) {
        eng::Node* kind = collect->GetChild(i);
        if (!kind) continue;
        const std::string task = "task" + std::to_string(i + 2);
        SetText(kind->GetChild(0),
                std::to_string(scene->GetTemp(task + "get")) + "/" + std::to_string(scene->GetInfo(task)));
    }
}

// Shows the steps left, not the steps used: a limit of 20 with 8 used reads 12. The lower bound of
// 0 keeps a level that ran over its limit from showing a negative number.
void SceneUI::UpdateSteps() {
    auto scene = Scene();
    if (!scene) return;
    SetText(targetStepLabel_.get(),
            std::to_string(std::max(0, scene->GetInfo("step") - scene->GetTemp("step"))));
}

// The percentage multiplies before it divides. If MaxEnergy were 100, an energy of 29 gives 2900 /
// 100 = 29 exactly, while 0.29 * 100 in floating point lands just under 29 and would be floored to
// 28.
void SceneUI::UpdateEnergy() {
    auto scene = Scene();
    if (!scene) return;
    const int energy = scene->GetTemp("energy");
    SetFill(energyProgress_.get(), static_cast<float>(energy) / static_cast<float>(CCConfig::MaxEnergy));
    // Whole percent, rounded down (computed exactly, not through the float fill).
    const int percent = static_cast<int>(std::floor(energy * 100.0 / CCConfig::MaxEnergy));
    SetText(energyProgressLabel_.get(), std::to_string(percent) + "%");
}

// The bar is scaled to the third star's threshold, not to the target itself, so it fills up at the
// score that lights the last star.
void SceneUI::UpdateProgress() {
    auto scene = Scene();
    if (!scene) return;
    const float score = static_cast<float>(scene->GetTemp("score"));
    const float target = static_cast<float>(scene->GetInfo("score"));
    // A level without a target score would divide by zero: its bar simply stays full.
    SetFill(levelProgress_.get(), target > 0 ? score / target / CCConfig::TargetPercents[2] : 1.0f);
    // Each star is set on or off from the current score, so nothing depends on its earlier state.
    // With a target of 0 all three thresholds are 0, and a score of 0 lights them all.
    if (eng::Node* stars = stars_.get()) {
        for (int i = 0; i < 3; ++i)
            if (eng::Node* star = stars->GetChild(i))
                star->SetActive(score >= CCConfig::TargetPercents[i] * target);
    }
}

// With no scene the score target is shown. UpdateScore runs last so that the counters just made
// visible hold current numbers.
void SceneUI::UpdateTargetType(const Args& /*args*/) {
    auto scene = Scene();
    const bool collect = scene && scene->GetTemp("targetType") != 0;
    if (eng::Node* n = targetScoreObj_.get()) n->SetActive(!collect);
    if (eng::Node* n = targetCollectObj_.get()) n->SetActive(collect);
    UpdateScore();
}

// An absent index is read as -1, which WriteItemCount ignores.
void SceneUI::UpdateItemNode(const Args& args) {
    WriteItemCount(ArgInt(args, 0, -1), ArgString(args, 1));
}

// The count is read back from the user record, so callers must change the record first and call
// this afterwards.
void SceneUI::WriteItemCount(int index, const std::string& key) {
    eng::Node* items = items_.get();
    if (!items || !user_ || index < 0 || key.empty()) return;
    if (eng::Node* button = items->GetChild(index))
        SetText(button->Find("Label"), std::to_string(user_->GetInfo(key)));
}

// From 0.3 the label takes about five frames up and five down in steps of 0.02, so the length
// depends on the frame rate. The handle is tested again after each wait because the label may be
// destroyed in between.
eng::Routine SceneUI::ScoreScaleAnim() {
    eng::Handle<eng::Node> label = scoreLabel_;
    constexpr float step = 0.02f;
    while (label && label->localScale().x < 0.4f) {
        const eng::Vec3 s = label->localScale();
        label->SetLocalScale({s.x + step, s.y + step, s.z});
        co_await eng::WaitForEndOfFrame();
    }
    while (label && label->localScale().x > 0.3f) {
        const eng::Vec3 s = label->localScale();
        label->SetLocalScale({s.x - step, s.y - step, s.z});
        co_await eng::WaitForEndOfFrame();
    }
    // Ends on exactly 0.3, removing the rounding error the repeated steps leave behind.
    if (label) label->SetLocalScale({0.3f, 0.3f, 0.3f});
}

// --- buttons ---------------------------------------------------------------------------------------

void SceneUI::ClickPauseGame(const Args& args) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    PauseWhenAway(args);
}

void SceneUI::PauseWhenAway(const Args& /*args*/) {
    // Outside play nothing happens: the game is not paused and no pause screen is added.
    if (!CCGame::IsPlaying()) return;
    CCGame::Pause();
    GuiSystem::Add("PauseUI");
}

// The click sounds even when the press is then refused. Callers use user_ without a check of their
// own because a true result already means it is set.
bool SceneUI::ItemClickAllowed() {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    return CCGame::IsPlaying() && user_;
}

// The page is the button's item index, and SetData must follow Add to select the kind on sale. If
// Add yields no ShopInGameUI, the cast gives null and the selection is skipped.
void SceneUI::OpenShop(int page) {
    CCGui* shop = GuiSystem::Add("ShopInGameUI");
    if (auto* ui = dynamic_cast<ShopInGameUI*>(shop)) ui->SetData(page);
}

void SceneUI::ClickShakeBottle(const Args& /*args*/) {
    if (!ItemClickAllowed()) return;
    if (user_->GetInfo("wind") <= 0) {
        OpenShop(1);
        return;
    }
    AudioSystem::Play("GUI", "wind", false, 1.0f);
    // Looked up again because the effects may not have been in the scene when the HUD opened.
    FindWindEffects();
    PlayEffect(smoke_.get());
    PlayEffect(sparkles_.get());
    user_->AddInfo("wind", -1);
    if (LevelManager* level = LevelManager::GetInstance()) StartRoutine(level->Shake());
    WriteItemCount(1, "wind");
    DataSystem::SaveUser();
}

void SceneUI::ClickScoreUp(const Args& /*args*/) {
    if (!ItemClickAllowed()) return;
    if (user_->GetInfo("scoreUp") <= 0) {
        OpenShop(2);
        return;
    }
    LevelManager* level = LevelManager::GetInstance();
    if (!level) return;
    // The limit is tested before the item is taken, so a refused press costs nothing. With
    // MaxScoreUps at 4, counts 0 to 3 pass and 4 is refused.
    if (level->GetScoreUpNumber() > MaxScoreUps - 1) {
        GuiSystem::AddTips("Maxmum ScoreUp");
        return;
    }
    user_->AddInfo("scoreUp", -1);
    WriteItemCount(2, "scoreUp");
    // The count returned by the level sets the badge: 3 gives "x6". That text is both the
    // animation name and the end of the sprite path, so the two assets must share it.
    const int count = level->StartScoreUp();
    const std::string badge = "x" + std::to_string(2 * count);
    // A missing pool, pop-up or animation only drops the visual; the score-up has already started
    // and the item is spent.
    if (CCNodePool* pool = LevelManager::scoreUpPool()) {
        if (eng::Node* pop = pool->Add(PoolScaleType::RECYCLE, {0, -2.5f}, 3.0f)) {
            if (auto* anim = pop->GetComponentInChildren<eng::SkeletonAnimation>())
                anim->SetAnimation(0, badge, false);
        }
    }
    if (eng::Node* image = scoreUpImage_.get()) {
        if (auto* picture = image->GetComponent<eng::Image>()) picture->SetSprite("Atlas/ui/game/" + badge);
        image->SetActive(true);
    }
    DataSystem::SaveUser();
}

// No bomb is taken here, only the wait for a ball begins. Cancelling therefore has nothing to give
// back.
void SceneUI::ClickBombBreak(const Args& /*args*/) {
    if (!ItemClickAllowed()) return;
    if (user_->GetInfo("bomb") <= 0) {
        OpenShop(0);
        return;
    }
    LevelManager* level = LevelManager::GetInstance();
    if (!level) return;
    // A second press while the bomb already waits must not listen twice: one touch would then
    // spend two bombs on the same ball.
    if (!selectingBomb_) {
        selectingBomb_ = true;
        MsgSystem::Add(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB,
                       Callback::Of<&SceneUI::OnBombBallSelected>(this));
    }
    GuiSystem::Add("SelectBallUI");
    level->AwaitBombTarget();
}

void SceneUI::OnBombBallSelected(const Args& args) {
    // The subscription ends first, so one press of the bomb button leads to one selection at most.
    // Normal input is then restored for a hit and a cancel alike.
    if (selectingBomb_) {
        selectingBomb_ = false;
        MsgSystem::Remove(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB,
                          Callback::Of<&SceneUI::OnBombBallSelected>(this));
    }
    LevelManager* level = LevelManager::GetInstance();
    if (level) level->ReceiveInput();

    Ball* picked = ArgBool(args, 0) ? ArgPtr<Ball>(args, 1) : nullptr;
    if (picked && level && user_) {
        // This shared pointer keeps the ball alive through RemoveBall, because GenerateBombs still
        // uses the raw pointer afterwards.
        std::shared_ptr<Ball> ball = picked->weak_from_this().lock();
        user_->AddInfo("bomb", -1);
        picked->Prime();
        // The blast position is read while the ball is still in the level, before RemoveBall.
        if (eng::Node* ballNode = picked->GetNode())
            level->ShowEffect(level->bombEffectPool(), ballNode->position(), 0);
        level->ShakeScreen();
        if (ball) level->RemoveBall(ball);
        level->GenerateBombs(picked, CCConfig::BombRange);
        // Counts the picked ball itself as lost, before the event pipeline is started.
        if (level->ccScene()) level->ccScene()->AddTemp("lostBallCount", 1);
        level->StartEventPipeLine();
        WriteItemCount(0, "bomb");
        DataSystem::SaveUser();
    }
    // The prompt closes whether a ball was hit or the choice was cancelled.
    GuiSystem::Remove("SelectBallUI");
}
