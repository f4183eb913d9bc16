// LevelManager: the first lesson, on the real board. A hand traces a real link of the board the
// player sees, again and again, while the other balls are dimmed; once the player has merged a
// link the lesson is over and remembered ("lessonSeen"). The pause screen can show it again.
#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "level/board_pieces.h"
#include "level/level_manager.h"

namespace {

constexpr const char* kLessonPref = "lessonSeen";
constexpr size_t kLessonBalls = 3;   // a short link is the clearest first lesson
constexpr float kPress = 0.45f;      // the hand rests on the first ball, pressed
constexpr float kSegment = 0.45f;    // ... glides to the next ball in this long
constexpr float kHold = 0.5f;        // ... stays on the last one
constexpr float kAway = 0.6f;        // ... and is lifted away before the next pass
constexpr float kHandScale = 0.85f;  // of the 140 x 180 sprite, in FORE units

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

bool LevelManager::LessonSeen() {
    return eng::Prefs::GetInt(kLessonPref, 0) != 0;
}

void LevelManager::StartLesson() {
    if (!ccScene_) return;
    lessonActive_ = true;
    lessonClock_ = 0;
    lessonBalls_.clear();
    eng::Node* fore = ccScene_->GetRootByLayerName(LayerName::FORE);
    if (!fore || lessonDim_) return;
    // The dim lies over the board's pieces but under the rings (made first, so that they stay
    // over it), the line and the tip.
    LinkMark(0);
    eng::Node* dim = eng::Node::Create("LessonDim", fore);
    dim->SetSiblingIndex(0);
    dim->rect();
    dim->SetAnchors({0, 0}, {1, 1});
    dim->SetOffsets({-400, -400}, {400, 400});
    auto* shade = dim->AddComponent<eng::Image>();
    shade->color = {0.04f, 0.02f, 0.12f, 0.7f};
    shade->raycastTarget = false;
    lessonDim_ = dim->handle();

    eng::Node* hand = eng::Node::Create("LessonHand", fore);
    hand->rect();
    hand->SetSize({140 * kHandScale, 180 * kHandScale});
    auto* picture = hand->AddComponent<eng::Image>();
    picture->SetSprite("Atlas/guide/hand");
    picture->raycastTarget = false;
    lessonHand_ = hand->handle();

    eng::Node* words = eng::Node::Create("LessonText", fore);
    words->rect();
    words->SetSize({680, 120});
    words->SetPosition({0, 3.55f, 0});
    auto* text = words->AddComponent<eng::Text>();
    text->SetText("Drag across touching balls with the same number!");
    text->fontSize = 44;
    text->wrap = true;
    text->bestFit = true;
    text->minSize = 24;
    text->outline = true;
    text->outlineColor = {0.16f, 0.06f, 0.3f, 1};
    text->outlineWidth = 5;
    lessonText_ = words->handle();
}

void LevelManager::EndLesson(bool learnt) {
    if (!lessonActive_) return;
    lessonActive_ = false;
    lessonBalls_.clear();
    hintBalls_.clear();
    for (eng::Handle<eng::Node>* h : {&lessonDim_, &lessonHand_, &lessonText_}) {
        if (eng::Node* n = h->get()) eng::Node::Destroy(n);
        *h = {};
    }
    if (learnt) {
        eng::Prefs::SetInt(kLessonPref, 1);
        eng::Prefs::Save();
    }
}

// Runs each frame while the lesson shows: keeps a real link to show (another once it breaks),
// moves the hand along it, and lets the rings show which balls the hand has reached.
void LevelManager::WatchLesson() {
    if (!lessonActive_ || !ccScene_) return;
    const bool dragging = inputState_ == LevelInputState::TOUCH;
    const bool covered = BoardCovered();
    eng::Node* hand = lessonHand_.get();
    eng::Node* words = lessonText_.get();
    if (words) words->SetActive(!covered);
    if (eng::Node* dim = lessonDim_.get()) dim->SetActive(!covered);
    idleTime_ = 0;  // the lesson is the hint for now
    if (const BoardPieces board(*ccScene_); !board.IsLink(lessonBalls_)) {
        BallList best = board.HintLink(kLessonBalls);
        if (best != lessonBalls_) lessonClock_ = 0;
        lessonBalls_ = std::move(best);
    }
    const bool show =
        !dragging && !covered && inputState_ == LevelInputState::START && lessonBalls_.size() >= 2;
    if (hand) hand->SetActive(show);
    if (!show) {
        lessonClock_ = 0;
        if (!dragging) hintBalls_.clear();
        return;
    }
    lessonClock_ += eng::Time::deltaTime();
    const size_t n = lessonBalls_.size();
    const float trace = kSegment * static_cast<float>(n - 1);
    const float cycle = kPress + trace + kHold + kAway;
    const float t = std::fmod(lessonClock_, cycle);
    // Where along the link the fingertip is: 0 on the first ball, n - 1 on the last.
    const float along = t < kPress ? 0.0f : std::min(static_cast<float>(n - 1), (t - kPress) / kSegment);
    const size_t from = std::min(static_cast<size_t>(along), n - 1);
    const size_t to = std::min(from + 1, n - 1);
    const float k = Smooth(along - static_cast<float>(from));
    const eng::Vec3 a = lessonBalls_[from]->GetNode()->position(),
                    b = lessonBalls_[to]->GetNode()->position();
    const eng::Vec3 tip = a + (b - a) * k;
    const bool lifted = t > kPress + trace + kHold;
    const float lift = lifted ? Smooth((t - kPress - trace - kHold) / kAway) : 0.0f;
    const bool pressed = t < kPress || t <= kPress + trace + kHold;
    const float s = pressed ? 0.92f : 1.0f;
    hand->SetLocalScale({s, s, 1});
    // The sprite's fingertip is its top centre: the node's centre sits half its height below.
    hand->SetPosition({tip.x + 0.12f + 0.5f * lift, tip.y - 0.72f * s - 0.6f * lift, tip.z});
    if (auto* image = hand->GetComponent<eng::Image>()) image->color.a = 1.0f - lift;
    // The link's balls stand out of the dim, their rings pulsing as the hint's do.
    hintBalls_ = lessonBalls_;
    hintClock_ += eng::Time::deltaTime();
}
