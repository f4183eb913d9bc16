#include "level/replay_session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/data_system.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "framework/cc_config.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "framework/touch_dispather.h"
#include "level/level_manager.h"
#include "presentation/gui_system.h"

namespace {

ReplaySession*& Installed() {
    static ReplaySession* current = nullptr;
    return current;
}

constexpr float kGrid = 1024.0f;

int32_t ToGrid(float v) {
    return int32_t(std::lround(v * kGrid));
}

// The HUD's row of item buttons, in the order of kReplayItemKeys (null while no level's HUD is up).
eng::Node* ItemButtons() {
    for (const char* path : {"Canvas/GUI/SceneUI/BottomLayer/Items", "SceneUI/BottomLayer/Items"})
        if (eng::Node* n = eng::SceneManager::FindNode(path); n && n->activeInHierarchy()) return n;
    return nullptr;
}

// The item whose button is the topmost thing under a pixel, or -1.
int ItemButtonAt(eng::Vec2 pixel) {
    eng::Node* items = ItemButtons();
    for (eng::Node* n = items ? eng::RaycastUI(pixel) : nullptr; n; n = n->parent())
        if (n->parent() == items) {
            const int index = n->GetSiblingIndex();
            return index < kReplayItems ? index : -1;
        }
    return -1;
}

// A screen over the level whose buttons are no input of the board's: a shop (the level's own,
// or the full one it leads to) or the pause screen. Neither changes the board (it plays on under
// the pause screen), so their gestures are not kept and playback opens neither.
bool BoardCovered() {
    const std::vector<std::string>& open = GuiSystem::activeUi();
    return std::any_of(open.begin(), open.end(), [](const std::string& name) {
        return name == "ShopInGameUI" || name == "ShopUI" || name == "PauseUI";
    });
}

// The HUD's pause button is the topmost thing under a pixel.
bool PauseButtonAt(eng::Vec2 pixel) {
    eng::Node* button = nullptr;
    for (const char* path : {"Canvas/GUI/SceneUI/BottomLayer/Setting", "SceneUI/BottomLayer/Setting"})
        if (eng::Node* n = eng::SceneManager::FindNode(path); n && n->activeInHierarchy()) button = n;
    for (eng::Node* n = button ? eng::RaycastUI(pixel) : nullptr; n; n = n->parent())
        if (n == button) return true;
    return false;
}

std::array<int, kReplayItems> StockOf(CCUser& user) {
    std::array<int, kReplayItems> stock{};
    for (int i = 0; i < kReplayItems; ++i) stock[size_t(i)] = user.GetInfo(kReplayItemKeys[size_t(i)]);
    return stock;
}

}  // namespace

ReplaySession::ReplaySession()
    : onStart_([this](const Args& a) { OnLevelStart(a); }),
      onPause_([this](const Args& a) { OnLevelPause(a); }),
      onRestart_([this](const Args& a) { OnLevelLeft(a); }),
      onExit_([this](const Args& a) { OnLevelLeft(a); }),
      onSuccess_([this](const Args&) { OnLevelEnd(ReplayEnd::success); }),
      onDefeat_([this](const Args&) { OnLevelEnd(ReplayEnd::defeat); }),
      onTouchStart_([this](const Args& a) { OnTouch(ReplayEventKind::press, a); }),
      onTouchMove_([this](const Args& a) { OnTouch(ReplayEventKind::move, a); }),
      onTouchEnd_([this](const Args& a) { OnTouch(ReplayEventKind::release, a); }) {}

ReplaySession::~ReplaySession() {
    Uninstall();
}

ReplaySession* ReplaySession::Current() {
    return Installed();
}

void ReplaySession::Listen(bool on) {
    const std::pair<const char*, Callback*> listeners[] = {
        {"LevelStart", &onStart_},          {"LevelPause", &onPause_},
        {"LevelRestart", &onRestart_},      {"LevelExit", &onExit_},
        {"LevelSuccess", &onSuccess_},      {"LevelDefeat", &onDefeat_},
        {"CC_TOUCH_START", &onTouchStart_}, {"CC_TOUCH_MOVE", &onTouchMove_},
        {"CC_TOUCH_END", &onTouchEnd_}};
    for (const auto& [key, callback] : listeners) {
        if (on)
            MsgSystem::Add(key, *callback);
        else
            MsgSystem::Remove(key, *callback);
    }
}

void ReplaySession::Install() {
    if (installed_) return;
    installed_ = true;
    Installed() = this;
    eng::Engine::AddSystem(this);
    Listen(true);
}

void ReplaySession::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    if (Installed() == this) Installed() = nullptr;
    eng::Engine::RemoveSystem(this);
    Listen(false);
}

void ReplaySession::Play(const Replay& replay) {
    pending_ = replay;
    armedSeed_ = replay.seed;
}

void ReplaySession::OnLevelPause(const Args&) {
    paused_ = true;
}

void ReplaySession::OnLevelLeft(const Args&) {
    paused_ = false;  // a restart or exit from the pause screen: its "LevelStart" is a new attempt
}

void ReplaySession::OnLevelStart(const Args&) {
    if (paused_) {  // the end of a pause: the attempt goes on
        paused_ = false;
        return;
    }
    // A new attempt (the first, a retry, the next level). One left unfinished is dropped.
    if (armedSeed_) {
        attemptSeed_ = *armedSeed_;
        armedSeed_.reset();
    } else {
        attemptSeed_ = uint32_t(eng::Random::Range(0, 0x7FFFFFFF));
    }
    seedPending_ = true;
    inAttempt_ = true;
    startFrame_ = eng::Time::frameCount();
    attempt_ = {};
    attempt_.seed = attemptSeed_;
    attempt_.phase = int(startFrame_ % 6);
    attempt_.continueOffered = LevelManager::ContinueOffered();
    CCUser& user = DataSystem::GetUser();
    attempt_.stock = StockOf(user);
    itemGesture_ = onButton_ = dropGesture_ = false;
    attempt_.level = 0;  // known once the level is up
    lastX_ = lastY_ = 0;
    if (pending_) {
        playback_ = std::move(pending_);
        pending_.reset();
        LevelManager::SetContinueOffered(playback_->continueOffered);
        next_ = 0;
        playbackEnded_ = false;
        eng::Input::UseScriptedPointer(true);
        // The attempt's items as the player had them. Playback runs on a throwaway record, so the
        // player's own stock is never spent; the HUD shows the recorded counts.
        if (playback_->stock) {
            for (int i = 0; i < kReplayItems; ++i) {
                const char* key = kReplayItemKeys[size_t(i)];
                user.AddInfo(key, (*playback_->stock)[size_t(i)] - user.GetInfo(key));
                MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_ITEM_COUNT, {i, std::string(key)});
            }
            attempt_.stock = playback_->stock;
        }
    } else if (playback_ && !playbackEnded_) {
        playback_.reset();  // the replayed attempt was left for another
    }
    stock_ = *attempt_.stock;
}

void ReplaySession::OnSceneUnload() {
    if (!seedPending_) return;
    seedPending_ = false;
    eng::Random::Seed(attemptSeed_);
}

void ReplaySession::OnLevelEnd(ReplayEnd end) {
    if (!inAttempt_) return;
    inAttempt_ = false;
    if (LevelManager* lm = LevelManager::GetInstance(); lm && lm->ccScene()) {
        attempt_.level = lm->curLevel();
        attempt_.score = lm->ccScene()->GetTemp("score");
        attempt_.steps = lm->ccScene()->GetTemp("step");
    }
    attempt_.end = end;
    attempt_.frames = eng::Time::frameCount() - startFrame_;
    ++ended_;
    if (playback_) {
        // The end screen is the player's again (in a window): the OS pointer takes over.
        playbackEnded_ = true;
        eng::Input::UseScriptedPointer(false);
    }
    if (onAttemptEnd) onAttemptEnd(attempt_);
}

void ReplaySession::OnTouch(ReplayEventKind kind, const Args& args) {
    if (!inAttempt_) return;
    const auto* info = ArgPtr<TouchDispathInfo>(args, 0);
    // A gesture on a shop or the pause screen is dropped whole, and so are a press on the HUD's
    // pause button and one on the button of an item the player has none of (it opens the level's
    // shop rather than using the item). What the shop sold is kept as a stock change
    // (OnFrameBegin), so playback needs no shop.
    if (dropGesture_) {
        if (kind == ReplayEventKind::release) dropGesture_ = false;
        return;
    }
    if (kind == ReplayEventKind::press && !itemGesture_) {
        const int item = info ? ItemButtonAt(info->lastInputPos.xy()) : -1;
        const bool none = item >= 0 && DataSystem::GetUser().GetInfo(kReplayItemKeys[size_t(item)]) <= 0;
        if (none || BoardCovered() || (info && item < 0 && PauseButtonAt(info->lastInputPos.xy()))) {
            dropGesture_ = true;
            return;
        }
    }
    ReplayEvent e;
    e.kind = kind;
    e.frame = eng::Time::frameCount() - startFrame_;
    // A press on an item button is kept as that item's press, whatever the window's layout puts
    // under it on the board; its moves are not kept, and a release off the button (no click)
    // drops the gesture.
    if (itemGesture_) {
        if (kind == ReplayEventKind::move) return;
        itemGesture_ = false;
        if (!info || ItemButtonAt(info->curInputPos.xy()) != attempt_.events.back().item) {
            attempt_.events.pop_back();
            return;
        }
    } else if (kind == ReplayEventKind::press && info) {
        if (const int item = ItemButtonAt(info->lastInputPos.xy()); item >= 0) {
            itemGesture_ = true;
            e.kind = ReplayEventKind::item;
            e.item = item;
        }
    }
    if ((kind == ReplayEventKind::press || kind == ReplayEventKind::move) && !itemGesture_ && info &&
        info->onBoard) {
        lastX_ = ToGrid(info->lastBoardPos.x);
        lastY_ = ToGrid(info->lastBoardPos.y);
    }
    e.x = lastX_;
    e.y = lastY_;
    attempt_.events.push_back(e);
}

void ReplaySession::KeepStockChanges() {
    const std::array<int, kReplayItems> now = StockOf(DataSystem::GetUser());
    for (int i = 0; i < kReplayItems; ++i) {
        const int gained = now[size_t(i)] - stock_[size_t(i)];
        if (gained <= 0) continue;  // an item used
        ReplayEvent e;
        e.kind = ReplayEventKind::stock;
        e.frame = eng::Time::frameCount() - startFrame_;
        e.item = i;
        e.count = gained;
        e.x = lastX_;
        e.y = lastY_;
        attempt_.events.push_back(e);
    }
    stock_ = now;
}

void ReplaySession::OnFrameBegin() {
    if (!inAttempt_) return;
    // Items gained last frame; in playback, those of this frame's stock changes are seen next.
    KeepStockChanges();
    if (!playback_ || playbackEnded_) return;
    // This frame's input is taken; what the next frame must see is queued now.
    const long long nextFrame = eng::Time::frameCount() + 1 - startFrame_;
    TouchDispather* touch = TouchDispather::GetInstance();
    eng::Camera* cam = touch ? touch->rootCamera() : nullptr;
    while (next_ < playback_->events.size() && playback_->events[next_].frame <= nextFrame) {
        const ReplayEvent& e = playback_->events[next_++];
        // A stock change is the throwaway record's, on its own frame, with no shop opened.
        if (e.kind == ReplayEventKind::stock) {
            const char* key = kReplayItemKeys[size_t(e.item)];
            DataSystem::GetUser().AddInfo(key, e.count);
            MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_ITEM_COUNT, {e.item, std::string(key)});
            continue;
        }
        if (e.frame < nextFrame) continue;  // a frame already gone (cannot happen in order)
        // An item is pressed on its button where this window shows it, and let go there.
        if (e.kind == ReplayEventKind::item) {
            eng::Node* items = ItemButtons();
            eng::Node* button = items ? items->GetChild(e.item) : nullptr;
            if (!button) eng::Log::Error("replay: no item button to press");
            buttonPixel_ = button ? eng::ScreenRectOf(button).center() : eng::Vec2{};
            onButton_ = true;
            eng::Input::SetScriptedPointer(true, buttonPixel_);
            continue;
        }
        if (onButton_ && e.kind == ReplayEventKind::release) {
            onButton_ = false;
            eng::Input::SetScriptedPointer(false, buttonPixel_);
            continue;
        }
        const eng::Vec2 world{float(e.x) / kGrid, float(e.y) / kGrid};
        const eng::Vec2 pixel = cam ? cam->WorldToScreenPoint({world.x, world.y, 0}).xy() : eng::Vec2{};
        eng::Input::SetScriptedPointerAt(e.kind != ReplayEventKind::release, pixel, world);
    }
}

bool ReplaySession::PlaybackAtCut() const {
    return playback_ && inAttempt_ && playback_->end == ReplayEnd::none &&
           eng::Time::frameCount() - startFrame_ >= playback_->frames;
}

Replay ReplaySession::Reached() const {
    Replay r = attempt_;
    if (!inAttempt_) return r;
    r.frames = eng::Time::frameCount() - startFrame_;
    if (LevelManager* lm = LevelManager::GetInstance(); lm && lm->ccScene()) {
        r.level = lm->curLevel();
        r.score = lm->ccScene()->GetTemp("score");
        r.steps = lm->ccScene()->GetTemp("step");
    }
    return r;
}

bool ReplaySession::PlaybackMatches() const {
    if (!playback_) return false;
    const Replay r = Reached();
    // A recording cut off (a balancer's timeout) is matched where it was cut.
    const bool ended =
        playbackEnded_ || (playback_->end == ReplayEnd::none && inAttempt_ && r.frames == playback_->frames);
    return ended && r.end == playback_->end && r.score == playback_->score && r.steps == playback_->steps;
}
