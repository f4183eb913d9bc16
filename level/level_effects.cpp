#include "level/level_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/cc_scene.h"
#include "level/auto_destroy.h"
#include "level/level_manager.h"
#include "presentation/anim_lib.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"

namespace {

// Plays an effect from its start: every particle burst and every keyframe animation of its parts.
void Replay(eng::Node* fx) {
    std::vector<eng::ParticleEffect*> particles;
    fx->GetComponentsInChildren(particles);
    for (auto* p : particles) {
        p->Clear();
        p->Play();
    }
    std::vector<eng::SkeletonAnimation*> anims;
    fx->GetComponentsInChildren(anims);
    for (auto* a : anims)
        if (!a->startAnimation.empty()) a->SetAnimation(0, a->startAnimation, a->startLoop);
}

}  // namespace

namespace {

eng::Node* MakePoolModel(const std::string& templatePath, eng::Node* parent) {
    auto tpl = eng::Resources::LoadTemplate(templatePath);
    if (!tpl) {
        CCLog::E("Missing effect template " + templatePath);
        return nullptr;
    }
    return eng::Instantiate(tpl, parent);
}

}  // namespace

void LevelEffects::MakePools() {
    // Each effect template is a canvas of its own, in the order of the level's EFFECT layer so
    // that it shows over the pieces; its layer says which camera draws it (the board's, or the
    // effect camera over the HUD for what flies to and from the HUD).
    eng::Node* root = eng::Node::Create("PoolRoot");
    poolRoot_ = root->handle();
    eng::Node* tips = GuiSystem::TipHelper();

    auto make = [&](const char* path, eng::Node* parent, int size) -> std::unique_ptr<CCNodePool> {
        eng::Node* model = MakePoolModel(path, parent);
        return model ? std::make_unique<CCNodePool>(model, size) : nullptr;
    };
    windBallPool_ = make("Prefab/WindBall", root, 10);
    pointPool_ = make("Prefab/EnergyEffect", root, 3);
    if (eng::Node* model = MakePoolModel("Prefab/PopWords", tips)) {
        model->SetLocalScale({100, 100, 100});
        popWordPool_ = std::make_unique<CCNodePool>(model, 3);
    }
    scorePopPool_ = make("Prefab/ScorePop", root, 10);
    funncyPannelPool_ = make("Prefab/FunncyPanel", tips, 1);
    triggerPool_ = make("Prefab/Trigger", nullptr, 2);
    combineEffectPool_ = make("Prefab/CombineEffect", root, 1);
    gradeEffectPool_ = make("Prefab/GradeEffect", root, 10);
    bombEffectPool_ = make("Prefab/BombEffect", root, 3);
    moveEffectPool_ = make("Prefab/MoveEffect", root, 6);
    energyBurstEffectPool_ = make("Prefab/StarBurst", root, 3);
    std::unique_ptr<CCNodePool>& badges = LevelManager::ScoreUpPoolSlot();
    if (badges) badges->Release();  // a previous level's badges
    badges = make("Prefab/double", tips, 2);
}

void LevelEffects::ReleaseTipPools() {
    for (auto* pool : {popWordPool_.get(), funncyPannelPool_.get()})
        if (pool) pool->Release();
}

eng::Node* LevelEffects::ShowEffect(CCNodePool* pool, eng::Vec3 worldPos, float returnAfter) {
    if (!pool) return nullptr;
    eng::Node* fx = pool->Add(PoolScaleType::RECYCLE, worldPos.xy(), returnAfter);
    if (!fx) return nullptr;
    fx->SetPosition(worldPos);
    Replay(fx);  // a pooled effect plays again from its start each time it is shown
    return fx;
}

eng::Node* LevelEffects::PlayFlash(const std::string& templatePath, eng::Vec3 worldPos, float rotation,
                                   float life) {
    auto tpl = eng::Resources::LoadTemplate(templatePath);
    eng::Node* fx = tpl ? eng::Instantiate(tpl, nullptr) : nullptr;
    if (!fx) return nullptr;
    fx->SetPosition(worldPos);
    fx->SetRotation(rotation);
    Replay(fx);
    fx->AddComponent<AutoDestroy>()->delayTime = life;
    return fx;
}

namespace {

// The tip layer's words and banners are laid out for a canvas 1080 units wide; a narrower one
// (a phone taller than 2:1) shrinks them to its width.
float TipFit() {
    const float width = GuiSystem::GetScreenSize().x;
    return width > 0 && width < 1080.0f ? width / 1080.0f : 1.0f;
}

}  // namespace

// How long a praise word shows before it has faded out (its longest animation, "wonderful").
constexpr double PopWordShowTime = 1.45;

const char* LevelManager::PraiseWord(int linked) {
    return linked <= 2 ? "" : linked <= 4 ? "nice" : linked <= 6 ? "great" : "wonderful";
}

void LevelEffects::TriggerPopWordsEffect(int count) {
    if (count <= 1 || !popWordPool_) return;
    eng::Node* word = popWordPool_->Add(PoolScaleType::RECYCLE, {0, 0}, 2.0f);
    if (!word) return;
    const float fit = 100.0f * TipFit();
    word->SetLocalScale({fit, fit, fit});
    // The word grows with the link: 3 or 4 balls are nice, 5 or 6 great, 7 and more wonderful.
    const char* name = LevelManager::PraiseWord(count + 1);
    const float grow = std::min(1.0f + 0.05f * static_cast<float>(count - 2), 1.3f);
    word->SetLocalScale({fit * grow, fit * grow, fit});
    popWordGoneAt_ = eng::Time::time() + PopWordShowTime;
    if (auto* anim = word->GetComponent<eng::SkeletonAnimation>()) anim->SetAnimation(0, name, false);
}

void LevelEffects::TriggerBannerWords(const std::string& detail, Callback callback) {
    const eng::Vec3 pos{0, GuiSystem::GetScreenSize().y * 0.5f + 200, 0};
    eng::Node* banner =
        funncyPannelPool_ ? funncyPannelPool_->Add(PoolScaleType::RECYCLE, pos.xy()) : nullptr;
    if (!banner) {
        callback({});  // no banner to show; the level still has to go on
        return;
    }
    if (eng::Node* label = banner->Find("Label"))
        if (auto* text = label->GetComponent<eng::Text>()) text->SetText(detail);
    banner->SetLocalPosition(pos);
    const float fit = TipFit();
    banner->SetLocalScale({fit, fit, 1});
    level_.StartRoutine(BannerWords(banner->handle(), pos, std::move(callback)));
}

eng::Routine LevelEffects::BannerWords(eng::Handle<eng::Node> banner, eng::Vec3 pos, Callback callback) {
    BusyToken busy(level_.busy_);
    if (!banner) co_return;
    // Both play in the middle of the screen: a praise word still showing goes first.
    if (const double wait = popWordGoneAt_ - eng::Time::time(); wait > 0)
        co_await eng::WaitForSeconds(static_cast<float>(wait));
    if (!banner) co_return;
    co_await AnimLib::Move(banner.get(), 0.8f, pos, {0, 0, 0}, {}, {});
    co_await AnimLib::DelayTime(0.4f, {}, {});
    if (!banner) co_return;
    co_await AnimLib::Move(banner.get(), 0.8f, banner->localPosition(), -pos, {}, {});
    callback({banner});
}

void LevelEffects::TriggerScorePopEffect(Ball* ball) {
    eng::Node* ballNode = ball ? ball->GetNode() : nullptr;
    if (!scorePopPool_ || !ballNode) return;
    const eng::Vec3 from = ballNode->position();
    eng::Node* pop = scorePopPool_->Add(PoolScaleType::RECYCLE, from.xy());
    if (!pop) return;
    eng::Handle<eng::Node> popHandle = pop->handle();
    Callback arrive([this, popHandle](const Args&) {
        if (scorePopPool_) scorePopPool_->PutNode(popHandle.get());
    });
    level_.StartRoutine(AnimLib::Move(pop, 0.95f, pop->localPosition(), level_.scorePos(), arrive, {}));
}

namespace {

// The jar's floor in the container's units (the jar sits 66.5 below the centre, its floor 408.5
// below the jar's own centre).
constexpr float JarFloorY = -475.0f;

// Where the wind's balls show: from the jar's floor up. They enter from under the floor, and
// below it they would show over the pause and item buttons.
eng::Node* WindArea(eng::Node* middle) {
    if (eng::Node* area = middle->Find("WindArea")) return area;
    eng::Node* area = eng::Node::Create("WindArea", middle);
    area->SetLayer(middle->layer());
    area->SetAnchors({0, 0}, {1, 1});
    area->SetOffsets({0, JarFloorY + middle->rectSize().y * 0.5f}, {0, 0});
    area->AddComponent<eng::RectMask2D>()->SetTypeName("RectMask2D");
    return area;
}

}  // namespace

eng::Routine LevelEffects::Shake() {
    BusyToken busy(level_.busy_);
    level_.DisableInput();
    const eng::Vec3 entries[3] = {{-200, -600, 0}, {0, -600, 0}, {200, -600, 0}};
    eng::Node* middle = level_.ccScene() ? level_.ccScene()->GetRootByLayerName(LayerName::MIDDLE) : nullptr;
    eng::Node* area = middle ? WindArea(middle) : nullptr;
    for (int i = 0; i < 20; ++i) {
        eng::Node* wind = windBallPool_ ? windBallPool_->Add(PoolScaleType::RECYCLE, {0, 0}) : nullptr;
        if (wind) {
            const eng::Vec3 entry = entries[eng::Random::Range(0, 3)];
            if (area) {
                wind->SetParent(area);
                const eng::Vec2 at = area->InverseTransformPoint(middle->TransformPoint(entry.xy()));
                wind->SetLocalPosition({at.x, at.y, entry.z});
            } else {
                wind->SetLocalPosition(entry);
            }
            wind->SetLocalScale({1, 1, 1});
            if (auto* body = wind->GetComponent<eng::Rigidbody2D>()) {
                body->SetVelocity({0, 0});
                body->AddForce({static_cast<float>(eng::Random::Range(-100, 100)), 2000});
            }
        }
        co_await eng::WaitForSeconds(0.5f * CCConfig::TriggerDelayTime);
    }
    if (windBallPool_) windBallPool_->Clear();
    level_.ReceiveInput();
}

// A board left without a link: say so, and stir it with the wind item's push, free of charge.
// The wind's own smoke and sparkles play as when the player uses the item.
eng::Routine LevelEffects::NoMoves(bool announce) {
    BusyToken busy(level_.busy_);
    level_.DisableInput();
    if (announce) {
        AudioSystem::Play("NPC", "noMoves", false, 0.9f);
        TriggerBannerWords("No moves!", Callback([](const Args&) {}));
        co_await eng::WaitForSeconds(0.8f);  // the banner arrives
    }
    AudioSystem::Play("GUI", "wind", false, 1.0f);
    for (const char* path : {"wind/Smoke", "wind/Sparkles"})
        if (eng::Node* fx = eng::SceneManager::FindNode(path)) Replay(fx);
    level_.StartRoutine(Shake());
    if (announce) co_return;
    // The wind alone cannot lift a jar packed to the rim: a board still stuck after it is tossed
    // as well, every piece thrown up a little, so that it settles in a new order. No piece is
    // thrown higher than a ball under the rim (3.75), so none can leave the jar.
    co_await eng::WaitForSeconds(0.3f);
    if (!level_.ccScene()) co_return;
    constexpr float kHighest = 3.75f - 0.7f, kGravity = 15.0f;
    for (SceneObjType type : {SceneObjType::BALL, SceneObjType::FRUIT, SceneObjType::CHOCOLATE}) {
        const auto* table = level_.ccScene()->GetObjsOfType(type);
        if (!table) continue;
        for (const auto& [id, obj] : *table) {
            eng::Node* n = obj ? obj->GetNode() : nullptr;
            auto* body = n ? n->GetComponent<eng::Rigidbody2D>() : nullptr;
            if (!body) continue;
            const float room = std::max(0.0f, kHighest - n->position().y);
            const float up = std::min(eng::Random::Range(3.0f, 7.5f), std::sqrt(2 * kGravity * room));
            body->SetVelocity({eng::Random::Range(-2.0f, 2.0f), up});
        }
    }
}

// --- the jolt of the board's view -----------------------------------------------------------------

namespace {

constexpr float kJoltTime = 0.25f;  // seconds

}  // namespace

void LevelEffects::ShakeScreen(float pixels) {
    // Less motion: a third of the jolt, for a third of the time. A stronger jolt still running
    // is not cut short by a weaker one.
    const float scale = LevelManager::MotionScale();
    if (pixels <= 0 || (shakeTime_ > 0 && shakeDepth_ > pixels * scale)) return;
    shakeLength_ = kJoltTime * scale;
    shakeTime_ = shakeLength_;
    shakeDepth_ = pixels * scale;
}

float LevelManager::MergeJolt(int linked) {
    // Small merges do not move the view; long links shake it more the longer they are, below
    // the full jolt of a 2048 or a bomb.
    if (linked < 6) return 0.0f;
    return std::min(kMaxJoltPixels - 2.0f, 2.0f + 0.75f * static_cast<float>(linked - 6));
}

// The board's cameras (and the line's and the effects', which share its view) move by a few
// pixels along a fixed, quickly fading wobble; the game's random numbers are left alone, so a
// seeded run plays the same with or without it.
void LevelEffects::UpdateScreenShake() {
    eng::Vec3 offset{};
    if (shakeTime_ > 0) {
        shakeTime_ = std::max(0.0f, shakeTime_ - eng::Time::deltaTime());
        eng::Camera* cam = level_.sceneCamera();
        const int h = eng::Screen::height();
        if (cam && h > 0 && shakeTime_ > 0) {
            const float metresPerPixel = 2.0f * cam->orthographicSize / static_cast<float>(h);
            const float t = shakeLength_ - shakeTime_;
            const float fade = shakeTime_ / shakeLength_;
            const float a = shakeDepth_ * metresPerPixel * fade * fade;
            offset = {a * std::sin(t * 97.0f), a * 0.8f * std::cos(t * 71.0f), 0};
        }
    }
    MoveViews(offset);
}

void LevelEffects::MoveViews(eng::Vec3 offset) {
    if (offset == shakeOffset_) return;
    const eng::Vec3 step = offset - shakeOffset_;
    shakeOffset_ = offset;
    for (eng::Camera* cam :
         {level_.sceneCamera(), level_.effectCamera(), level_.lineHandler().renderCamera.get()})
        if (cam) cam->node()->SetPosition(cam->node()->position() + step);
}

// The balls' colours as the art draws them (tools/art/balls.py), by number 2 ... 2048.
eng::Color LevelManager::BallColor(int number) {
    static constexpr uint32_t kColors[] = {0xff7eb6, 0xff9a4d, 0xffd93d, 0x8fdc4f, 0x3fd6a8, 0x45b8ff,
                                           0x5b7bff, 0x9a6bff, 0xe35ee8, 0xff4f5e, 0xffc21a};
    size_t i = 0;
    while (i + 1 < std::size(kColors) && (2 << i) < number) ++i;
    const uint32_t c = kColors[i];
    return {static_cast<float>((c >> 16) & 0xff) / 255.0f, static_cast<float>((c >> 8) & 0xff) / 255.0f,
            static_cast<float>(c & 0xff) / 255.0f, 1};
}

void LevelManager::TintEffect(eng::Node* fx, eng::Color color) {
    if (!fx) return;
    // Lighter than the ball itself, so the sparks still read as light.
    auto light = [&color](eng::Color base, float white) {
        return eng::Color{color.r + (1 - color.r) * white, color.g + (1 - color.g) * white,
                          color.b + (1 - color.b) * white, base.a};
    };
    std::vector<eng::ParticleEffect*> particles;
    fx->GetComponentsInChildren(particles);
    for (auto* p : particles) {
        p->startColor = light(p->startColor, 0.25f);
        p->endColor = light(p->endColor, 0.45f);
    }
}
