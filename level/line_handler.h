#pragma once
// The link line rig: a camera that sees only the layer "Line" draws the white polyline through
// the linked balls into a render texture of the screen's size; a raw image in the FORE layer
// shows that texture over the board.
#include <memory>
#include <string>

#include "engine/core/handle.h"

namespace eng {
class Camera;
class LineRenderer;
class Node;
}  // namespace eng

/// What the line is drawn with: a small material description ("Texture/Materials/lineRenderMat",
/// e.g. {"shader":"colored","blend":"alpha"}).
struct LineMaterial {
    std::string name;
    std::string shader = "colored";
    std::string blend = "alpha";
    bool hidden = false;  ///< made at draw time, never saved
};

struct LineHandler {
    std::shared_ptr<LineMaterial> mat;      ///< the line's material
    eng::Handle<eng::Camera> renderCamera;  ///< draws only the layer "Line"
    eng::Handle<eng::LineRenderer> line;    ///< the polyline through the linked balls
};
