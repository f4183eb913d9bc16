#pragma once
// Text: a string drawn with SDL2_ttf inside its node's rectangle. The font size is in canvas
// units; the text is rendered at the pixel size it lands at on screen, so it stays sharp.
//
//   { "type": "Text", "text": "Level 1", "size": 40, "color": [1, 1, 1, 1], "font": "Fonts/Game",
//     "alignment": "MiddleCenter", "outline": true, "outlineColor": [0, 0, 0, 1], "outlineWidth": 3,
//     "shadow": true, "shadowColor": [0, 0, 0, 0.5], "shadowOffset": [2, -2],
//     "bestFit": true, "minSize": 10, "wrap": false, "raycastTarget": false }
#include <memory>
#include <string>

#include "engine/ui/graphic.h"

namespace eng {

namespace render {
struct TextTexture;
}

/// Where the text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }

    float fontSize = 32;  ///< canvas units
    std::string font;     ///< resource path ("Fonts/Title"); empty: the game's font
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool outline = false;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 2;  ///< canvas units
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.5f};
    Vec2 shadowOffset{2, -2};  ///< canvas units
    bool bestFit = false;      ///< shrink (down to minSize) to fit the rectangle
    float minSize = 10;
    bool wrap = false;  ///< wrap lines at the rectangle's width

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    /// Size the text takes at fontSize, in canvas units (no wrapping, no shrinking).
    Vec2 PreferredSize() const;

    void Draw(const DrawContext& ctx) override;
    void Load(const Json& p) override;
    void Save(Json& p) const override;

  private:
    struct Layout {
        // inputs
        std::string text, fontFile;
        int px = 0, outlinePx = 0, wrapPx = 0, align = 0;
        float boxW = 0, boxH = 0;
        // result
        std::shared_ptr<render::TextTexture> fill, ring;
        float scale = 1;  // pixels on screen per texture pixel
    };
    void Relayout(float pixelScale, Layout& l) const;

    std::string text_;
    std::string fontFor_, fontFile_;
    Layout cache_;
};

}  // namespace eng
