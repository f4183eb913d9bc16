#pragma once
// The primary pointer: the left mouse button or the first finger. Positions are screen pixels
// with the origin at the bottom left, y up. Tests and scripts drive a scripted pointer instead.
#include "engine/core/math.h"

namespace eng {

class Input {
  public:
    static bool GetMouseButton(int button);      ///< held this frame (button 0 only)
    static bool GetMouseButtonDown(int button);  ///< went down this frame
    static bool GetMouseButtonUp(int button);    ///< went up this frame
    static Vec3 mousePosition();

    /// Switches to the scripted pointer (real mouse events are then ignored).
    static void UseScriptedPointer(bool on);
    static bool scriptedPointer();
    /// Sets the scripted pointer for the next frames.
    static void SetScriptedPointer(bool down, Vec2 pixelPos);

    // engine internals: called with the OS pointer state, then once per frame
    static void OnOsPointer(bool down, Vec2 pixelPos);
    static void BeginFrame();
};

}  // namespace eng
