#pragma once
// Image: a sprite (or a flat colour) filling its node's rectangle. Simple, nine-sliced by the
// sprite's borders, or filled (horizontal, vertical or radial, by fillAmount).
//
//   { "type": "Image", "sprite": "Atlas/ui/star", "color": [1, 1, 1, 1], "raycastTarget": true,
//     "imageType": "filled", "fillMethod": "radial360", "fillOrigin": 2, "fillAmount": 0.5,
//     "fillClockwise": true, "preserveAspect": false, "fillCenter": true }
#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "engine/ui/graphic.h"

struct SDL_Texture;

namespace eng {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// fillOrigin values: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
/// Radial360 0 bottom, 1 right, 2 top, 3 left.
enum FillOrigin { kOriginLeft = 0, kOriginRight = 1, kOriginBottom = 0, kOriginTop = 1 };

class Image : public Graphic {
  public:
    SpritePtr sprite;  ///< null: a flat colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;  ///< 0..1
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true;  ///< sliced: draw the middle part

    void SetSprite(SpritePtr s) { sprite = std::move(s); }
    /// Loads a sprite by resource path (null and one error line when missing).
    void SetSprite(const std::string& path);
    /// Sizes the node's rectangle to the sprite's size in pixels (1 canvas unit per pixel).
    void SetNativeSize();
    /// The rectangle drawn, in the node's local space: the node's rectangle (fitted to the
    /// sprite's aspect when preserveAspect), or the sprite's size around the pivot without one.
    Rect DrawRect() const;

    void Draw(const DrawContext& ctx) override;
    void Load(const Json& p) override;
    void Save(Json& p) const override;

  private:
    void DrawSliced(const Affine& m, Rect r, SDL_Texture* tex, Color c);
    void DrawFilled(const Affine& m, Rect r, SDL_Texture* tex, Color c);
};

}  // namespace eng
