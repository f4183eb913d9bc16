// LinkGesture: how the link feels in the hand. Each ball joined plays the next note of a scale
// (and a short vibration where the browser allows one), a ball the link cannot take wobbles with
// a soft "no", and the line thickens as the link grows.
#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/platform/device_feel.h"
#include "engine/ui/image.h"
#include "framework/cc_scene.h"
#include "level/level_manager.h"
#include "presentation/audio_system.h"

namespace {

constexpr int kLinkNotes = 8;         // link1 ... link8: an octave, then from the bottom again
constexpr int kVibrateMs = 12;        // one ball's tick in the hand
constexpr float kWobbleTime = 0.32f;  // seconds a refused ball wobbles
constexpr float kWobbleDegrees = 14;  // its first swing
constexpr float kBallSide = 116;      // a ball's side in the FORE layer's units

}  // namespace

void LinkGesture::SingLink(bool grew) {
    if (selectBalls_.empty()) return;
    linkNote_ = static_cast<int>((selectBalls_.size() - 1) % kLinkNotes) + 1;
    AudioSystem::Play("SCENE", "link" + std::to_string(linkNote_), false, 0.8f);
    // The vibration goes with the sounds: the sound switch turns both off.
    if (grew && !AudioSystem::GetAudioState(AudioType::SOUND)) eng::platform::Vibrate(kVibrateMs);
}

void LinkGesture::RefuseBall(const BallPtr& ball) {
    if (!ball || refusedBall_.lock() == ball) return;  // once for each try at a ball
    refusedBall_ = ball;
    ++refusals_;
    AudioSystem::Play("NPC", "refuse", false, 0.7f);
    eng::Node* at = ball->GetNode();
    eng::Node* fore = level_.ccScene() ? level_.ccScene()->GetRootByLayerName(LayerName::FORE) : nullptr;
    auto* image = at ? at->GetComponent<eng::Image>() : nullptr;
    if (!fore || !image || !image->enabled()) return;  // already wobbling
    // The ball's own node must not turn (its body would follow): a copy of its picture wobbles
    // in its place while the ball itself is not drawn.
    eng::Node* copy = eng::Node::Create("Wobble", fore);
    copy->rect();
    copy->SetSize({kBallSide, kBallSide});
    copy->SetPosition(at->position());
    auto* picture = copy->AddComponent<eng::Image>();
    picture->SetSprite(image->sprite);
    picture->raycastTarget = false;
    image->SetEnabled(false);
    wobbles_.push_back({copy->handle(), image->handle(), at->handle(), 0});
}

bool LinkGesture::Wobbling(const BallPtr& ball) const {
    eng::Node* n = ball ? ball->GetNode() : nullptr;
    return n &&
           std::any_of(wobbles_.begin(), wobbles_.end(), [n](const Wobble& w) { return w.ball.get() == n; });
}

void LinkGesture::UpdateWobbles() {
    const float dt = eng::Time::deltaTime();
    const float length = kWobbleTime * LevelManager::MotionScale();
    for (Wobble& w : wobbles_) {
        w.time += dt;
        eng::Node* copy = w.copy.get();
        eng::Node* ball = w.ball.get();
        if (!copy || !ball || w.time >= length) {
            if (auto* image = static_cast<eng::Image*>(w.image.get())) image->SetEnabled(true);
            if (copy) eng::Node::Destroy(copy);
            w.time = -1;
            continue;
        }
        const float fade = 1.0f - w.time / length;
        const float swing =
            kWobbleDegrees * LevelManager::MotionScale() * fade * std::sin(w.time * 2 * 3.14159265f * 7.0f);
        copy->SetPosition(ball->position());
        copy->SetRotation(swing);
        const float squash = 1.0f - 0.06f * fade;
        copy->SetLocalScale({squash, 2.0f - squash, 1});
    }
    std::erase_if(wobbles_, [](const Wobble& w) { return w.time < 0; });
}

float LevelManager::LinkLineWidth(size_t balls) {
    return std::min(0.1f + 0.015f * static_cast<float>(balls > 1 ? balls - 1 : 0), 0.22f);
}
