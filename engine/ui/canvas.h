#pragma once
// Canvases: the root screen-space canvas (scaled from the 1080 x 1920 reference to the window)
// and nested canvases that override the sorting order of what they contain. A canvas on a node
// that is not under a screen-space canvas draws in world space through the cameras that see its
// layer.
//
//   { "type": "Canvas", "mode": "screen", "camera": "UICamera", "sortingOrder": 10,
//     "overrideSorting": true, "referenceResolution": [1080, 1920], "match": 0 }
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/drawable.h"

namespace eng {

class Camera;

class Canvas : public CanvasBase {
  public:
    /// The camera a screen-space canvas is drawn by. Null: the highest-depth screen camera that
    /// sees the canvas node's layer (and with no such camera, drawn over everything).
    Camera* worldCamera = nullptr;
    std::string worldCameraPath;  ///< scene path of the camera's node, resolved when first needed
    float planeDistance = 100;
    bool pixelPerfect = false;

    // Scaling of a screen-space canvas (the reference-resolution rule).
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  ///< 0 = match width, 1 = match height

    /// Screen pixels per canvas unit (1 for a world-space or nested canvas).
    float scaleFactor() const override;
    /// The effective sorting order: own when overriding (or root), else the parent canvas's.
    int EffectiveSortingOrder() const;
    int EffectiveSortingLayer() const;
    /// A screen-space canvas with no canvas above it.
    bool isRootScreenCanvas() const;
    /// The nearest enclosing canvas (the root one when called on the root).
    Canvas* rootCanvas();
    /// Screen pixels → canvas units (origin at the canvas centre, y up), and back.
    Vec2 ScreenToCanvas(Vec2 px) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;
    /// The camera that draws this (root screen) canvas, or null when it is drawn as an overlay.
    Camera* ResolveCamera() override;
    /// Sizes a root screen canvas's rectangle to the screen in canvas units, pivot at the centre.
    void SyncScreenRect() override;

    void Load(const Json& p) override;
    void Save(Json& p) const override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;  ///< a screen-space root sizes its node's rect to the screen
};

/// Finds the nearest enabled Canvas on the node or its ancestors.
Canvas* FindCanvas(Node* n);
/// The root screen-space canvas above (or on) the node, or null.
Canvas* FindRootScreenCanvas(Node* n);

/// The reference-resolution rule: screen pixels per canvas unit for a screen of w x h pixels.
float CanvasScaleFor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

}  // namespace eng
