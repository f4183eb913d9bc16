#pragma once
// RawImage: shows a whole texture (a render texture or a sprite) through a uv rectangle; an offset
// uv rectangle repeats the picture, so moving uvRect.min scrolls a strip.
//
//   { "type": "RawImage", "texture": "Texture/stripes", "renderTexture": "BoardRT",
//     "uvRect": [0, 0, 1, 1], "color": [1, 1, 1, 1], "raycastTarget": false }
#include <memory>

#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "engine/ui/graphic.h"

namespace eng {

class RenderTexture;

class RawImage : public Graphic {
  public:
    SpritePtr texture;                             ///< shown when there is no render texture
    std::shared_ptr<RenderTexture> renderTexture;  ///< takes precedence over `texture`
    Rect uvRect{{0, 0}, {1, 1}};                   ///< y up; outside [0, 1] the picture repeats

    void Draw(const DrawContext& ctx) override;
    void Load(const Json& p) override;
    void Save(Json& p) const override;
};

}  // namespace eng
