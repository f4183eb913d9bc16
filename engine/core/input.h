#pragma once
// The primary pointer (the left mouse button or the first finger) and the back action (Escape,
// or the Android back key). Positions are pixels of the game's view (Screen), origin at the
// bottom left, y up.
//
// Every event of a frame goes into one queue in the order it arrived, and each frame takes from
// it at most one change of the button (a press or a release) and one back action; what is left
// waits for the next frames. So a press and a release that came within one frame still give a
// frame with the button down and then the click, and moves made while held are seen held before
// the release that followed them.
//
// A press beside the view (in the bands of a wide window) is dropped with its release. Tests and
// scripts drive a scripted pointer instead of the OS's; it goes through the same queue.
#include <cstddef>
#include <string>

#include "engine/core/math.h"

namespace eng {

class Input {
  public:
    static bool GetMouseButton(int button);      ///< held this frame (button 0 only)
    static bool GetMouseButtonDown(int button);  ///< went down this frame
    static bool GetMouseButtonUp(int button);    ///< went up this frame
    static Vec3 mousePosition();
    /// The back action arrived this frame (one per frame; more wait for the next frames).
    static bool GetBackDown();

    /// Switches to the scripted pointer (OS pointer events are then ignored; keys still count).
    static void UseScriptedPointer(bool on);
    static bool scriptedPointer();
    /// The scripted pointer from the next frame on: a change of `down` is queued as a press or a
    /// release; a position alone moves the pointer (several in one frame: the last one counts).
    static void SetScriptedPointer(bool down, Vec2 pixelPos);
    /// The same, aimed at a world point: `pixelPos` is where the interface sees it, and whoever
    /// maps the pointer into a world (the game's board) takes `worldPos` as it is, so a recorded
    /// or planned gesture lands on the same spot whatever the window's size and the camera's
    /// rounding.
    static void SetScriptedPointerAt(bool down, Vec2 pixelPos, Vec2 worldPos);
    /// The world point of this frame's pointer when a scripted event named one.
    static bool mouseWorldPosition(Vec2& out);
    /// A press and a release at `pixelPos` queued together, as an instant click or tap arrives.
    static void TapScripted(Vec2 pixelPos);
    /// A key pressed by a script, by SDL's key name ("Escape").
    static void PressKey(const std::string& keyName);
    /// Whether a key (by SDL's key name) is a back key: "Escape", "AC Back" (also "AC_BACK").
    static bool IsBackKey(const std::string& keyName);

    // engine internals: OS events in the order they arrive, in view pixels (y up)
    static void OnOsPointerDown(Vec2 pixelPos);
    static void OnOsPointerUp(Vec2 pixelPos);
    static void OnOsPointerMove(Vec2 pixelPos);
    static void OnOsKey(const std::string& keyName);
    /// Takes this frame's share of the queue (the engine calls it once per frame).
    static void BeginFrame();
    /// Events still waiting in the queue (each run starts with none, the OS pointer released).
    static size_t pending();
};

}  // namespace eng
