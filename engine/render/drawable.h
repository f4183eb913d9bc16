#pragma once
// What the cameras draw: components deriving from Drawable (Image, RawImage, Text, LineRenderer,
// ParticleEffect). The camera works out where a node lands on the target and hands its Draw a
// context with the transforms.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Camera;
class CanvasBase;

struct DrawContext {
    Affine toPixels;           ///< the node's local space → target pixels (SDL: origin top left, y down)
    Affine worldToPixels;      ///< world space (or, under a screen canvas, the canvas's world) → pixels
    Camera* camera = nullptr;  ///< null for a screen canvas that no camera sees (overlay)
    CanvasBase* canvas = nullptr;  ///< nearest canvas, if any
    bool screenSpace = false;      ///< under a root screen-space canvas
    float alpha = 1;               ///< opacity of the enclosing AlphaGroups, to multiply into colours
    /// Target pixels per local unit along the node's y axis (font sizes, line widths).
    float PixelScale() const;
};

class Drawable : public Component {
  public:
    virtual void Draw(const DrawContext& ctx) = 0;
    /// Takes pointer presses (and blocks what lies below): the UI's raycast targets.
    virtual bool TakesPresses() const { return false; }
    /// Renderers (lines, particles) sort by their own layer and order; graphics by their canvas.
    virtual bool hasOwnSorting() const { return false; }
    virtual int ownSortingLayer() const { return 0; }
    virtual int ownSortingOrder() const { return 0; }
};

inline float DrawContext::PixelScale() const {
    return std::sqrt(toPixels.c * toPixels.c + toPixels.d * toPixels.d);
}

}  // namespace eng

namespace eng {

class Node;

/// A component that clips the drawing (and hit testing) of a subtree to a node's rectangle: the
/// node itself (RectMask2D) or another node below it (a ScrollView's viewport).
class ClipSource {
  public:
    virtual ~ClipSource() = default;
    virtual Node* ClipNode() = 0;
};

/// A component that fades everything drawn on its node and below (the AlphaGroup).
class AlphaSource {
  public:
    virtual ~AlphaSource() = default;
    virtual float GroupAlpha() const = 0;  ///< in [0, 1]
};

enum class CanvasMode { ScreenSpaceCamera, WorldSpace };

/// What the cameras' walk needs of a canvas (the UI toolkit's Canvas): where its subtree lands
/// and how it sorts.
class CanvasBase : public Component {
  public:
    CanvasMode renderMode = CanvasMode::WorldSpace;
    bool overrideSorting = false;  ///< a nested canvas sorts by its own order
    int sortingOrder = 0;
    int sortingLayerID = 0;

    /// Screen pixels per canvas unit (1 for a world-space or nested canvas).
    virtual float scaleFactor() const = 0;
    /// The camera that draws this (root screen) canvas, or null when it is drawn as an overlay.
    virtual Camera* ResolveCamera() = 0;
    /// Sizes a root screen canvas's rectangle to the screen in canvas units, pivot at the centre.
    virtual void SyncScreenRect() = 0;
};

}  // namespace eng
