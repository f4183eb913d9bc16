/*
 * Polls mouse button 0 in each active Update and turns press, hold and release into start, move
 * and end messages on MsgSystem. A held button goes through SetMouseInfo, which opens a gesture
 * record when there is none and otherwise filters out small moves; a release goes through
 * StopTouch, which drops the record. Load has to run before Awake, because Awake resolves the node
 * paths that Load stores.
 */
#include "framework/touch_dispather.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"

namespace {

struct Dispatcher {
    eng::Handle<eng::Component> instance;
};
eng::Handle<eng::Component>& Instance() {
    return eng::RunState<Dispatcher>().instance;
}

// The nearest ancestor under which the path exists wins, starting with self. The search ends at
// the first node found, so a node without a T gives an empty handle even if a later match would
// have one.
template <class T>
eng::Handle<T> Resolve(eng::Node* self, const std::string& path) {
    if (path.empty()) return {};
    // Relative to this node, then to each ancestor (siblings, cousins), then from a scene root.
    eng::Node* target = nullptr;
    for (eng::Node* base = self; base && !target; base = base->parent()) target = base->Find(path);
    if (!target) target = eng::SceneManager::FindNode(path);
    T* c = target ? target->GetComponent<T>() : nullptr;
    if (!c) return {};
    return eng::Handle<T>(c, c->handle().life());
}

}  // namespace

// The downcast holds because only Awake fills this handle, with a TouchDispather.
TouchDispather* TouchDispather::GetInstance() {
    return static_cast<TouchDispather*>(Instance().get());
}

void TouchDispather::SetRootCamera(eng::Camera* camera) {
    rootCamera_ =
        camera ? eng::Handle<eng::Camera>(camera, camera->handle().life()) : eng::Handle<eng::Camera>();
}

void TouchDispather::SetRootCanvas(eng::Canvas* canvas) {
    rootCanvas_ =
        canvas ? eng::Handle<eng::Canvas>(canvas, canvas->handle().life()) : eng::Handle<eng::Canvas>();
}

void TouchDispather::Load(const eng::Json& props) {
    if (auto it = props.find("rootCamera"); it != props.end() && it->is_string()) rootCameraPath_ = *it;
    if (auto it = props.find("rootCanvas"); it != props.end() && it->is_string()) rootCanvasPath_ = *it;
}

void TouchDispather::Save(eng::Json& props) const {
    if (!rootCameraPath_.empty()) props["rootCamera"] = rootCameraPath_;
    if (!rootCanvasPath_.empty()) props["rootCanvas"] = rootCanvasPath_;
}

void TouchDispather::Awake() {
    Instance() = handle();
    // A camera or canvas set before waking is kept; the path is only the fallback.
    if (!rootCamera_) rootCamera_ = Resolve<eng::Camera>(node(), rootCameraPath_);
    if (!rootCanvas_) rootCanvas_ = Resolve<eng::Canvas>(node(), rootCanvasPath_);
    if (!rootCamera_) CCLog::E("InputManager未指定Camera！！！！");
    if (!rootCanvas_) CCLog::E("InputManager未指定Canvas！！！！");
}

void TouchDispather::Update() {
    if (!isActived) return;
    if (eng::Input::GetMouseButton(0)) {
        SetMouseInfo(eng::Input::mousePosition());
    } else if (inputState_ != TouchDispathState::NONE) {
        StopTouch();
    }
}

// Rounds to the nearest step: 0.3 * 1024 = 307.2, so the result is 307/1024 = 0.2998046875. The
// divisor is a power of two, so the division adds no rounding of its own.
eng::Vec2 TouchDispather::OnGrid(eng::Vec2 world) {
    constexpr float kGrid = 1024.0f;
    return {std::round(world.x * kGrid) / kGrid, std::round(world.y * kGrid) / kGrid};
}

bool TouchDispather::BoardPoint(eng::Vec3 pixels, eng::Vec2& out) const {
    eng::Vec2 world;
    if (eng::Input::mouseWorldPosition(world)) {
        out = OnGrid(world);
        return true;
    }
    eng::Camera* cam = rootCamera_.get();
    if (!cam) return false;
    out = OnGrid(cam->ScreenPointToRayOrigin(pixels).xy());
    return true;
}

void TouchDispather::SetMouseInfo(eng::Vec3 pos) {
    if (!inputInfo_) {
        StartTouch(pos, 0);
        return;
    }
    inputInfo_->curInputPos = pos;
    inputInfo_->curFingerID = 0;
    eng::Vec2 board;
    // Distance is taken from the last reported point, which stays put while moves are dropped, so
    // a slow drag adds up: 10 grid steps (0.0098) are held back at the default threshold, the 11th
    // (0.0107) is reported. Pixels decide only when the gesture or this frame has no board point.
    if (BoardPoint(pos, board) && inputInfo_->onBoard) {
        inputInfo_->curBoardPos = board;
        const eng::Vec2 d = board - inputInfo_->lastBoardPos;
        if (std::sqrt(d.x * d.x + d.y * d.y) < deltaMoveBoard) return;
        inputInfo_->lastBoardPos = board;
    } else if (eng::Distance(inputInfo_->curInputPos, inputInfo_->lastInputPos) < deltaMove) {
        return;
    }
    inputInfo_->lastInputPos = pos;
    UpdateTouchState();
}

void TouchDispather::StartTouch(eng::Vec3 pos, int fingerID) {
    inputInfo_ = std::make_shared<TouchDispathInfo>(pos, fingerID);
    eng::Vec2 board;
    if (BoardPoint(pos, board)) {
        // Set only here, so a gesture that starts without a board point is measured in pixels
        // until it ends.
        inputInfo_->onBoard = true;
        inputInfo_->lastBoardPos = inputInfo_->curBoardPos = board;
    }
    inputState_ = TouchDispathState::START;
    Send(TouchDispathEvent::CC_TOUCH_START);
}

void TouchDispather::UpdateTouchState() {
    if (inputState_ == TouchDispathState::START || inputState_ == TouchDispathState::MOVE) {
        inputState_ = TouchDispathState::MOVE;
        Send(TouchDispathEvent::CC_TOUCH_MOVE);
    }
}

// The message goes out before the record is dropped, since Send passes on inputInfo_; listeners
// see the state END while it runs.
void TouchDispather::StopTouch() {
    inputState_ = TouchDispathState::END;
    Send(TouchDispathEvent::CC_TOUCH_END);
    inputInfo_.reset();
    inputState_ = TouchDispathState::NONE;
}

// If the button is still held, the next active Update finds no record and starts a new gesture.
void TouchDispather::ResetTouchInfo() {
    inputInfo_.reset();
    inputState_ = TouchDispathState::NONE;
}

void TouchDispather::Send(TouchDispathEvent event) {
    // Keep the record alive for the dispatch even if a listener resets the gesture.
    std::shared_ptr<TouchDispathInfo> info = inputInfo_;
    MsgSystem::Dispatch(event, {info});
}
