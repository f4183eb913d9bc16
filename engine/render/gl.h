#pragma once
// Immediate drawing for OnPostRender(camera): lines straight onto what the camera just drew.
// Screen coordinates are pixels with the origin at the bottom left, y up.
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Camera;

namespace GL {
/// Line segments: points 0-1, 2-3, ... (an odd last point is ignored). One pixel wide.
void DrawLinesScreen(const std::vector<Vec2>& pts, Color c);
/// A connected line through all points. One pixel wide.
void DrawLineStripScreen(const std::vector<Vec2>& pts, Color c);
/// A segment of the given width in pixels.
void DrawThickLineScreen(Vec2 a, Vec2 b, float width, Color c);
/// A filled axis-aligned rectangle in screen pixels.
void DrawRectScreen(Rect r, Color c);
/// Line segments in world space through a camera.
void DrawLinesWorld(const Camera& cam, const std::vector<Vec2>& pts, Color c);
}  // namespace GL

/// Same as GL::DrawLinesScreen.
inline void DrawLinesScreen(const std::vector<Vec2>& pts, Color c) {
    GL::DrawLinesScreen(pts, c);
}

}  // namespace eng
