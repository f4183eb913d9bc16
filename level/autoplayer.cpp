#include "level/autoplayer.h"

#include <algorithm>
#include <functional>

#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "framework/cc_scene.h"
#include "level/ball.h"
#include "level/level_manager.h"
#include "presentation/gui_system.h"

namespace {

// A cap on the depth-first search per start ball: boards hold thirty-odd pieces, so a cluster of
// one number is small, but a pathological one must not stall a frame.
constexpr int kSearchBudget = 20000;

struct Candidate {
    std::shared_ptr<Ball> ball;
    eng::Vec3 pos;
};

}  // namespace

Autoplayer* Autoplayer::Attach() {
    if (eng::Node* existing = eng::SceneManager::FindNode("Autoplayer"))
        if (auto* bot = existing->GetComponent<Autoplayer>()) return bot;
    eng::Node* n = eng::Node::Create("Autoplayer");
    n->DontDestroyOnLoad();
    return n->AddComponent<Autoplayer>();
}

namespace {

// The balls a link can take: on the board, shown, their colliders on (a swallowed ball is not).
std::vector<Candidate> LinkableBalls(CCScene& scene) {
    std::vector<Candidate> balls;
    if (auto* table = scene.GetObjsOfType(SceneObjType::BALL)) {
        for (const auto& [id, obj] : *table) {
            auto ball = std::dynamic_pointer_cast<Ball>(obj);
            eng::Node* n = ball ? ball->GetNode() : nullptr;
            if (!n || !n->activeInHierarchy()) continue;
            auto* c = ball->collider();
            if (!c || !c->enabled()) continue;
            balls.push_back({ball, n->position()});
        }
    }
    return balls;
}

}  // namespace

bool Autoplayer::HasLink(CCScene& scene) {
    const float linkDistance = LevelManager::LinkDistance;
    const std::vector<Candidate> balls = LinkableBalls(scene);
    for (size_t i = 0; i < balls.size(); ++i)
        for (size_t j = i + 1; j < balls.size(); ++j)
            if (balls[i].ball->number == balls[j].ball->number &&
                eng::Distance(balls[i].pos, balls[j].pos) < linkDistance)
                return true;
    return false;
}

bool Autoplayer::HasPair(CCScene& scene) {
    const std::vector<Candidate> balls = LinkableBalls(scene);
    for (size_t i = 0; i < balls.size(); ++i)
        for (size_t j = i + 1; j < balls.size(); ++j)
            if (balls[i].ball->number == balls[j].ball->number) return true;
    return false;
}

Autoplayer::BallList Autoplayer::FindBestLink(CCScene& scene) {
    const float linkDistance = LevelManager::LinkDistance;
    const std::vector<Candidate> balls = LinkableBalls(scene);
    const size_t count = balls.size();
    std::vector<std::vector<size_t>> next(count);
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < count; ++j)
            if (i != j && balls[i].ball->number == balls[j].ball->number &&
                eng::Distance(balls[i].pos, balls[j].pos) < linkDistance)
                next[i].push_back(j);

    std::vector<size_t> best, path;
    int bestNumber = 0;
    std::vector<char> used(count, 0);
    int budget = 0;
    std::function<void(size_t)> walk = [&](size_t at) {
        if (--budget < 0) return;
        const int number = balls[at].ball->number;
        if (path.size() > best.size() || (path.size() == best.size() && number > bestNumber)) {
            best = path;
            bestNumber = number;
        }
        for (size_t to : next[at]) {
            if (used[to]) continue;
            used[to] = 1;
            path.push_back(to);
            walk(to);
            path.pop_back();
            used[to] = 0;
        }
    };
    for (size_t start = 0; start < count; ++start) {
        if (next[start].empty()) continue;
        budget = kSearchBudget;
        used[start] = 1;
        path = {start};
        walk(start);
        used[start] = 0;
    }
    BallList link;
    if (best.size() < 2) return link;
    for (size_t i : best) link.push_back(balls[i].ball);
    return link;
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
    eng::Camera* cam = level ? level->sceneCamera.get() : nullptr;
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

bool Autoplayer::AtRest(const BallList& balls) const {
    return std::all_of(balls.begin(), balls.end(),
                       [this](const auto& b) { return LevelManager::BallAtRest(b.get(), settledSpeed); });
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
    const bool idle = level && level->ccScene && level->levelInputState == LevelInputState::START &&
                      level->resultStep == ResultStep::NONE && level->busyRoutines() == 0;
    if (!idle) {
        idleTime_ = 0;
        return;
    }
    idleTime_ += eng::Time::deltaTime();
    if (idleTime_ < settleTime) return;
    // Like a quick player: the best link is taken as soon as its own balls lie still, while new
    // balls may still be rolling in elsewhere; after maxSettleTime whatever still moves.
    const bool patient = idleTime_ < maxSettleTime;
    BallList link = FindBestLink(*level->ccScene);
    if (link.empty()) {
        if (patient && !BoardSettled()) return;  // rolling balls may still meet their match
        ++stats_.idleSearches;
        idleTime_ = 0;  // look again after another settle time
        return;
    }
    if (patient && !AtRest(link)) return;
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
    if (!level || level->levelInputState != LevelInputState::TOUCH) {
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
