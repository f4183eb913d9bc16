#pragma once
// Orthographic cameras. A camera draws the nodes whose layer is in its culling mask, sorted by
// canvas sorting order and then by tree order, into the screen or a render texture.
//
//   { "type": "Camera", "orthographicSize": 6.4, "depth": 0, "clear": "solid",
//     "background": [0.1, 0.1, 0.15, 1], "culling": ["Default", "Ball"],
//     "target": { "name": "BoardRT", "size": [512, 512] } }
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class RenderTexture;

enum class CameraClear { SolidColor, DepthOnly, Nothing };

class Camera : public Component {
  public:
    bool orthographic = true;
    float orthographicSize = 5;  ///< half the view height in world units
    float depth = 0;             ///< cameras render in increasing depth
    CameraClear clearFlags = CameraClear::SolidColor;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
    unsigned cullingMask = ~0u;                    ///< bit i = layer i
    std::shared_ptr<RenderTexture> targetTexture;  ///< null: the screen

    /// World point → screen pixels (origin bottom left, y up), for the current screen size (or the
    /// target texture's size). z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Screen pixels → world point on the camera's plane (z = 0).
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// The ray's origin for a screen point (orthographic: the world point under it).
    Vec3 ScreenPointToRayOrigin(Vec3 screen) const { return ScreenToWorldPoint(screen); }
    /// Visible world rectangle.
    Rect ViewRect() const;
    float aspect() const;
    /// Pixel size of what this camera draws into (the screen or its target texture).
    Vec2 PixelSize() const;
    /// World → target pixels in SDL's convention (origin top left, y down).
    Affine WorldToPixels() const;
    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    /// The camera tagged "MainCamera" (else the lowest-depth one); null when none is enabled.
    static Camera* main();
    /// Enabled cameras of active nodes, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    /// True when `c` is an enabled camera (guards raw pointers held elsewhere).
    static bool IsLive(const Camera* c);

    void Load(const Json& p) override;
    void Save(Json& p) const override;
    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
};

}  // namespace eng
