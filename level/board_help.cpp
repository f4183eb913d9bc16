// LevelManager: help on a stuck or idle board, and what makes the link stand out.
//
// A board that has settled with no two touching balls of one number, while the player holds no
// bomb or wind and has steps left, could never move again: the level says "No moves!" and gives
// a free wind shake, and shakes again (without the banner) until a link is possible. After
// kHintDelay seconds of open input without a touch, the best link pulses with golden rings until
// the next touch. While a link is dragged, its balls wear bright rings and the line runs on to
// the finger.
#include <algorithm>
#include <cmath>

#include "data/cc_user.h"
#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/device_feel.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "level/board_pieces.h"
#include "level/level_manager.h"
#include "presentation/gui_system.h"

namespace {

constexpr const char* kHintPref = "hint";
constexpr const char* kReducedMotionPref = "reducedMotion";
constexpr float kStuckLook = 0.5f;    // a board without a link this long, lying still, is stuck
constexpr float kStuckMoving = 3.0f;  // ... and this long whatever still rolls
constexpr float kStuckStep = 0.1f;    // seconds between two looks
constexpr float kMarkSize = 150;      // a ring's side, in the FORE layer's units (ball: 116)
constexpr float kBallSide = 116;      // a ball's side in the same units
constexpr float kSwell = 1.08f;       // how much larger a linked ball looks
constexpr float kLightSize = 170;     // the hint's running light, in FORE units
constexpr float kLightStep = 0.25f;   // seconds from ball to ball
constexpr float kLightRest = 0.6f;    // seconds on the last ball before it starts again

}  // namespace

bool LevelManager::BoardCovered() const {
    for (const std::string& name : GuiSystem::activeUi())
        if (name != "SceneUI" && name != "TaskUI" && name != "SelectBallUI") return true;
    return false;
}

bool LevelManager::BoardAtRest(float speed) const {
    if (!ccScene_) return false;
    auto* table = ccScene_->GetObjsOfType(SceneObjType::BALL);
    if (!table) return true;
    for (const auto& [id, obj] : *table)
        if (!BallAtRest(dynamic_cast<const Ball*>(obj.get()), speed)) return false;
    return true;
}

bool LevelManager::HasBoardItem() const {
    return user_ && (user_->GetInfo("bomb") > 0 || user_->GetInfo("wind") > 0);
}

bool LevelManager::HintEnabled() {
    return eng::Prefs::GetInt(kHintPref, 1) != 0;
}

void LevelManager::SetHintEnabled(bool on) {
    eng::Prefs::SetInt(kHintPref, on ? 1 : 0);
    eng::Prefs::Save();
}

bool LevelManager::ReducedMotion() {
    return eng::Prefs::GetInt(kReducedMotionPref, 0) != 0 || eng::platform::PrefersReducedMotion();
}

void LevelManager::SetReducedMotion(bool on) {
    eng::Prefs::SetInt(kReducedMotionPref, on ? 1 : 0);
    eng::Prefs::Save();
}

float LevelManager::MotionScale() {
    return ReducedMotion() ? 0.3f : 1.0f;
}

// Runs each frame once the level is set up: the stuck board, the hint, the link's rings, the jolt.
void LevelManager::WatchBoard() {
    const bool open = ccScene_ && inputState_ == LevelInputState::START &&
                      result_.resultStep() == ResultStep::NONE && busyRoutines() == 0 &&
                      CCGame::IsPlaying() && !BoardCovered();
    WatchDeadEnd(open);
    WatchHint(open && !lessonActive_);
    WatchLesson();
    if (inputState_ == LevelInputState::TOUCH) {  // the balls and the finger move
        gesture_.DrawLinkLine();
        gesture_.FollowLinkWithScore(false);
    }
    ShowLinkMarks();
    gesture_.UpdateWobbles();
    effects_.UpdateScreenShake();
}

void LevelManager::WatchDeadEnd(bool open) {
    if (!open) {
        stuckTime_ = stuckLook_ = 0;
        return;
    }
    // The board is looked at a few times a second, not every frame.
    stuckLook_ += eng::Time::deltaTime();
    if (stuckLook_ < kStuckStep) return;
    const float looked = stuckLook_;
    stuckLook_ = 0;
    // Steps out ends the level on its own; an item in stock is the player's way out; a board with
    // no two balls of one number anywhere could not be helped by a shake (the refills see to it
    // that a played board always has some).
    const BoardPieces board(*ccScene_);
    const bool linkable = board.AnyLink();
    if (linkable) stuckSpell_ = false;
    if (linkable || CheckStepOut() || HasBoardItem() || !board.AnyPair()) {
        stuckTime_ = 0;
        return;
    }
    stuckTime_ += looked;
    if (stuckTime_ < kStuckLook || (stuckTime_ < kStuckMoving && !BoardAtRest())) return;
    stuckTime_ = 0;
    ++noMoveShakes_;
    ClearHint();
    // The banner comes once; should the shake leave the board stuck, the next follows at once.
    StartRoutine(effects_.NoMoves(!stuckSpell_));
    stuckSpell_ = true;
}

void LevelManager::WatchHint(bool open) {
    if (!open || !HintEnabled()) {
        idleTime_ = 0;
        ClearHint();
        return;
    }
    const float dt = eng::Time::deltaTime();
    idleTime_ += dt;
    if (idleTime_ < kHintDelay) return;
    hintClock_ += dt;
    hintLook_ -= dt;
    // The same link pulses while it holds; once it breaks (a ball rolled away), the next best.
    if (hintLook_ <= 0) {
        const BoardPieces board(*ccScene_);
        if (board.IsLink(hintBalls_)) return;
        hintLook_ = 0.25f;
        BallList best = board.HintLink();
        if (best != hintBalls_) hintClock_ = 0;
        hintBalls_ = std::move(best);
    }
}

void LevelManager::ClearHint() {
    hintBalls_.clear();
    hintClock_ = 0;
    hintLook_ = 0;
}

eng::Node* LevelManager::LinkMark(size_t index) {
    eng::Node* root = marks_.get();
    if (!root) {
        eng::Node* fore = ccScene_ ? ccScene_->GetRootByLayerName(LayerName::FORE) : nullptr;
        if (!fore) return nullptr;
        root = eng::Node::Create("LinkMarks", fore);
        root->SetSiblingIndex(0);  // under the line and the link's score tip
        marks_ = root->handle();
    }
    while (root->childCount() <= index) {
        eng::Node* mark = eng::Node::Create("Mark", root);
        mark->rect();
        mark->SetSize({kMarkSize, kMarkSize});
        auto* glow = eng::Node::Create("Glow", mark);
        glow->rect();
        glow->SetSize({kMarkSize * 0.8f, kMarkSize * 0.8f});
        auto* glowImage = glow->AddComponent<eng::Image>();
        glowImage->SetSprite("Atlas/fx/glow");
        glowImage->raycastTarget = false;
        auto* ring = mark->AddComponent<eng::Image>();
        ring->SetSprite("Atlas/fx/ring");
        ring->raycastTarget = false;
        // A linked ball swells a little: its picture, drawn again a size larger over it.
        auto* swell = eng::Node::Create("Swell", mark);
        swell->rect();
        swell->SetSize({kBallSide * kSwell, kBallSide * kSwell});
        swell->AddComponent<eng::Image>()->raycastTarget = false;
        swell->SetActive(false);
        mark->SetActive(false);
    }
    return root->GetChild(index);
}

// The balls of the link being dragged wear a steady bright ring and glow a little; those of the
// hint, a golden ring that pulses gently, a little faster than once a second.
void LevelManager::ShowLinkMarks() {
    const bool dragging = inputState_ == LevelInputState::TOUCH && !gesture_.selectBalls().empty();
    const BallList& balls = dragging ? gesture_.selectBalls() : hintBalls_;
    size_t shown = 0;
    const float pulse = 0.5f + 0.5f * std::sin(hintClock_ * 2.0f * 3.14159265f * 1.2f - 1.5708f);
    for (const BallPtr& ball : balls) {
        eng::Node* at = ball ? ball->GetNode() : nullptr;
        if (!at || !at->activeInHierarchy()) continue;
        eng::Node* mark = LinkMark(shown);
        if (!mark) return;
        ++shown;
        mark->SetActive(true);
        mark->SetPosition(at->position());
        auto* ring = mark->GetComponent<eng::Image>();
        eng::Node* glowNode = mark->GetChild(0);
        auto* glow = glowNode ? glowNode->GetComponent<eng::Image>() : nullptr;
        eng::Node* swell = mark->GetChild(1);
        auto* own = at->GetComponent<eng::Image>();
        if (swell) {
            swell->SetActive((dragging || lessonActive_) && own && own->sprite);
            if (auto* picture = swell->GetComponent<eng::Image>(); picture && own)
                picture->sprite = own->sprite;
        }
        if (dragging) {
            mark->SetLocalScale({1.04f, 1.04f, 1});
            if (ring) ring->color = {1, 1, 1, 0.95f};
            if (glow) glow->color = {1, 1, 1, 0.28f};
        } else {
            const float s = 1.0f + 0.1f * pulse;
            mark->SetLocalScale({s, s, 1});
            if (ring) ring->color = {1.0f, 0.86f, 0.3f, 0.55f + 0.45f * pulse};
            if (glow) glow->color = {1.0f, 0.95f, 0.7f, 0.35f * pulse};
        }
    }
    if (eng::Node* root = marks_.get())
        for (size_t i = shown; i < root->childCount(); ++i)
            if (eng::Node* mark = root->GetChild(i); mark->activeSelf()) mark->SetActive(false);
    ShowHintLight(!dragging && !lessonActive_ ? hintBalls_ : BallList{});
}

// The hint also shows the gesture: a light runs along the hinted balls in the order they are to
// be linked (a quarter second from ball to ball), rests on the last, and starts again.
void LevelManager::ShowHintLight(const BallList& balls) {
    eng::Node* light = hintLight_.get();
    if (balls.size() < 2) {
        if (light) light->SetActive(false);
        return;
    }
    if (!light) {
        eng::Node* fore = ccScene_ ? ccScene_->GetRootByLayerName(LayerName::FORE) : nullptr;
        if (!fore) return;
        light = eng::Node::Create("HintLight", fore);
        light->rect();
        light->SetSize({kLightSize, kLightSize});
        auto* glow = light->AddComponent<eng::Image>();
        glow->SetSprite("Atlas/fx/glow");
        glow->color = {1.0f, 0.93f, 0.6f, 0.95f};
        glow->raycastTarget = false;
        eng::Node* core = eng::Node::Create("Core", light);
        core->rect();
        core->SetSize({kLightSize * 0.45f, kLightSize * 0.45f});
        auto* spark = core->AddComponent<eng::Image>();
        spark->SetSprite("Atlas/fx/spark");
        spark->raycastTarget = false;
        hintLight_ = light->handle();
    }
    const size_t n = balls.size();
    const float run = kLightStep * static_cast<float>(n - 1);
    const float t = std::fmod(hintClock_, run + kLightRest);
    const float along = std::min(t / kLightStep, static_cast<float>(n - 1));
    const size_t from = std::min(static_cast<size_t>(along), n - 1), to = std::min(from + 1, n - 1);
    eng::Node* a = balls[from] ? balls[from]->GetNode() : nullptr;
    eng::Node* b = balls[to] ? balls[to]->GetNode() : nullptr;
    if (!a || !b) {
        light->SetActive(false);
        return;
    }
    light->SetActive(true);
    const float k = along - static_cast<float>(from);
    light->SetPosition(a->position() + (b->position() - a->position()) * k);
    // It fades in at the first ball and out on the last.
    const float alpha = std::min({1.0f, t / 0.12f, std::max(0.0f, run + kLightRest - t) / 0.3f});
    if (auto* glow = light->GetComponent<eng::Image>()) glow->color.a = 0.95f * alpha;
    if (eng::Node* core = light->GetChild(0))
        if (auto* spark = core->GetComponent<eng::Image>()) spark->color.a = alpha;
}
