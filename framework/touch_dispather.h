#pragma once
// TouchDispather: turns the primary pointer into one gesture at a time, published on the message
// bus as "CC_TOUCH_START", "CC_TOUCH_MOVE" and "CC_TOUCH_END", each with [the gesture's
// std::shared_ptr<TouchDispathInfo>]. Moves under one pixel (measured from the last reported
// move) are not reported; at most one message goes out per frame.
//
// Template properties: "rootCamera" and "rootCanvas", node paths of the board camera and the
// canvas, looked up from this node, then from each of its ancestors, then from the scene roots;
// both are resolved when the component wakes.
//   { "type": "TouchDispather", "rootCamera": "Main Camera", "rootCanvas": "Canvas" }
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "framework/enum_traits.h"

namespace eng {
class Camera;
class Canvas;
}  // namespace eng

enum class TouchDispathState : int { NONE = 0, START = 1, MOVE = 2, CANCEL = 3, END = 4 };
/// Value names are the message keys.
enum class TouchDispathEvent : int {
    CC_TOUCH_START = 0,
    CC_TOUCH_MOVE = 1,
    CC_TOUCH_CANCEL = 2,
    CC_TOUCH_END = 3
};

template <>
struct EnumTraits<TouchDispathState> {
    using E = TouchDispathState;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, NONE), FIZZ_ENUM_ENTRY(E, START),
                                               FIZZ_ENUM_ENTRY(E, MOVE), FIZZ_ENUM_ENTRY(E, CANCEL),
                                               FIZZ_ENUM_ENTRY(E, END)};
};
template <>
struct EnumTraits<TouchDispathEvent> {
    using E = TouchDispathEvent;
    static constexpr EnumEntry<E> entries[] = {
        FIZZ_ENUM_ENTRY(E, CC_TOUCH_START), FIZZ_ENUM_ENTRY(E, CC_TOUCH_MOVE),
        FIZZ_ENUM_ENTRY(E, CC_TOUCH_CANCEL), FIZZ_ENUM_ENTRY(E, CC_TOUCH_END)};
};

/// One gesture's record, shared with the listeners; the next gesture gets a new one.
struct TouchDispathInfo {
    TouchDispathInfo(eng::Vec3 pos, int fingerID) : lastInputPos(pos), lastFingerID(fingerID) {}
    eng::Vec3 lastInputPos;  ///< screen pixels: the start, later the last reported move
    eng::Vec3 curInputPos;   ///< the latest frame's position; (0, 0, 0) in the start message
    /// The same two points in the root camera's world (the board), on a grid of 1/1024 unit, when
    /// `onBoard`: the start and last reported move, and the latest frame's point. A scripted event
    /// aimed at a world point gives it as it is; else the root camera maps the pixels. The game
    /// decides on these, never on pixels, so one gesture plays alike at every window size.
    eng::Vec2 lastBoardPos, curBoardPos;
    bool onBoard = false;
    int lastFingerID = 0;
    int curFingerID = 0;
};

class TouchDispather : public eng::Component {
  public:
    /// The dispatcher woken last (null once it is destroyed).
    static TouchDispather* GetInstance();

    void ReceiveInput() { isActived = true; }
    /// Stops watching the pointer (a running gesture is left as it is).
    void DisableInput() { isActived = false; }

    eng::Camera* rootCamera() const { return rootCamera_.get(); }
    eng::Canvas* rootCanvas() const { return rootCanvas_.get(); }
    void SetRootCamera(eng::Camera* camera);
    void SetRootCanvas(eng::Canvas* canvas);

    TouchDispathState inputState() const { return inputState_; }
    const std::shared_ptr<TouchDispathInfo>& inputInfo() const { return inputInfo_; }
    /// Drops the running gesture without sending anything.
    void ResetTouchInfo();

    bool isActived = true;
    float deltaMove = 1.0f;  ///< smallest reported move, in screen pixels (without a root camera)
    /// Smallest reported move on the board, in world units (with a root camera): a pixel of a
    /// small phone, and the same on every screen.
    float deltaMoveBoard = 0.01f;

    /// A world point on the dispatcher's grid (1/1024 unit): what a recording keeps, exactly.
    static eng::Vec2 OnGrid(eng::Vec2 world);

    void Awake() override;
    void Update() override;
    void Load(const eng::Json& props) override;
    void Save(eng::Json& props) const override;

  private:
    bool BoardPoint(eng::Vec3 pixels, eng::Vec2& out) const;
    void SetMouseInfo(eng::Vec3 pos);
    void StartTouch(eng::Vec3 pos, int fingerID);
    void UpdateTouchState();
    void StopTouch();
    void Send(TouchDispathEvent event);

    eng::Handle<eng::Camera> rootCamera_;
    eng::Handle<eng::Canvas> rootCanvas_;
    std::string rootCameraPath_, rootCanvasPath_;
    std::shared_ptr<TouchDispathInfo> inputInfo_;
    TouchDispathState inputState_ = TouchDispathState::NONE;
};
