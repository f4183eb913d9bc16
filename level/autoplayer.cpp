#include "level/autoplayer.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "framework/cc_scene.h"
#include "level/ball.h"
#include "level/board_pieces.h"
#include "level/level_manager.h"
#include "presentation/gui_system.h"

Autoplayer* Autoplayer::Attach() {
    if (eng::Node* existing = eng::SceneManager::FindNode("Autoplayer"))
        if (auto* bot = existing->GetComponent<Autoplayer>()) return bot;
    eng::Node* n = eng::Node::Create("Autoplayer");
    n->DontDestroyOnLoad();
    return n->AddComponent<Autoplayer>();
}

void Autoplayer::OnEnable() {
    // A script may already drive the pointer; hand it back as it was when switched off.
    wasScripted_ = eng::Input::scriptedPointer();
    eng::Input::UseScriptedPointer(true);
}

void Autoplayer::OnDisable() {
    eng::Input::SetScriptedPointer(false, lastPixel_);
    eng::Input::UseScriptedPointer(wasScripted_);
    plan_.clear();
    clickFrames_ = 0;
}

bool Autoplayer::DismissGuide() {
    if (clickFrames_ > 0) {
        // Held for two frames, like a tap, then let go.
        if (--clickFrames_ == 0) eng::Input::SetScriptedPointer(false, lastPixel_);
        return true;
    }
    const auto& open = GuiSystem::activeUi();
    if (std::find(open.begin(), open.end(), "GuideUI") == open.end()) return false;
    eng::Node* button = eng::SceneManager::FindNode("Canvas/GUI/GuideUI/Exit");
    if (!button || !button->activeInHierarchy()) return false;
    const eng::Rect rect = eng::ScreenRectOf(button);
    if (rect.size.x <= 0 || rect.size.y <= 0) return false;
    lastPixel_ = rect.center();
    eng::Input::SetScriptedPointer(true, lastPixel_);
    clickFrames_ = 2;
    return true;
}

bool Autoplayer::ScreenPointOf(const std::shared_ptr<Ball>& ball, eng::Vec2& out) const {
    LevelManager* level = LevelManager::GetInstance();
    eng::Camera* cam = level ? level->sceneCamera() : nullptr;
    eng::Node* n = ball ? ball->GetNode() : nullptr;
    if (!cam || !n) return false;
    out = cam->WorldToScreenPoint(n->position()).xy();
    return true;
}

// The pointer onto a ball's centre: its pixels for the interface, its point for the board, so the
// board sees the same spot at every window size.
bool Autoplayer::PointAt(bool down, const std::shared_ptr<Ball>& ball) {
    eng::Node* n = ball ? ball->GetNode() : nullptr;
    if (!n || !ScreenPointOf(ball, lastPixel_)) return false;
    eng::Input::SetScriptedPointerAt(down, lastPixel_, n->position().xy());
    return true;
}

bool Autoplayer::BoardSettled() const {
    LevelManager* level = LevelManager::GetInstance();
    return level && level->BoardAtRest(settledSpeed);
}

void Autoplayer::Update() {
    if (busy()) {
        StepDrag();
        return;
    }
    if (DismissGuide()) return;
    LevelManager* level = LevelManager::GetInstance();
    const bool idle = level && level->ccScene() && level->inputState() == LevelInputState::START &&
                      level->resultStep() == ResultStep::NONE && level->busyRoutines() == 0;
    if (!idle) {
        idleTime_ = 0;
        return;
    }
    idleTime_ += eng::Time::deltaTime();
    if (idleTime_ < settleTime) return;
    // Like a quick player: the best link is taken as soon as its own balls lie still, while new
    // balls may still be rolling in elsewhere; after maxSettleTime whatever still moves.
    const bool patient = idleTime_ < maxSettleTime;
    const BoardPieces board(*level->ccScene(), settledSpeed);
    BallList link = board.BestLink();
    if (link.empty()) {
        if (patient && !BoardSettled()) return;  // rolling balls may still meet their match
        ++stats_.idleSearches;
        idleTime_ = 0;  // look again after another settle time
        return;
    }
    if (patient && !board.AtRest(link)) return;
    StartDrag(link);
}

void Autoplayer::StartDrag(const BallList& link) {
    eng::Vec2 first;
    if (!ScreenPointOf(link.front(), first)) return;
    // A press on the interface would not reach the board: start from the other end, or wait
    // until whatever covers the link has gone.
    BallList plan = link;
    if (eng::RaycastUI(first)) {
        std::reverse(plan.begin(), plan.end());
        if (!ScreenPointOf(plan.front(), first) || eng::RaycastUI(first)) return;
    }
    plan_ = plan;
    planIndex_ = 0;
    subStep_ = 0;
    PointAt(true, plan_.front());  // the press lands on the first ball
}

void Autoplayer::StepDrag() {
    LevelManager* level = LevelManager::GetInstance();
    auto release = [this] {
        eng::Input::SetScriptedPointer(false, lastPixel_);
        plan_.clear();
        idleTime_ = 0;
    };
    // The press has been seen by now; if it did not start a link, let go.
    if (!level || level->inputState() != LevelInputState::TOUCH) {
        release();
        return;
    }
    if (planIndex_ + 1 >= plan_.size()) {
        ++stats_.moves;
        stats_.ballsLinked += static_cast<int>(plan_.size());
        stats_.longestLink = std::max(stats_.longestLink, static_cast<int>(plan_.size()));
        release();
        return;
    }
    // One frame per ball: onto the centre of the next one, which joins the link.
    if (!plan_[planIndex_] || !plan_[planIndex_]->GetNode() || !PointAt(true, plan_[planIndex_ + 1])) {
        release();
        return;
    }
    ++planIndex_;
}
