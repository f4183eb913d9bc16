#pragma once
// Fonts and rendered text. Text is rendered white (the glyphs in the alpha channel) so one texture
// serves every colour, outline and shadow; textures are shared through an LRU keyed by font, pixel
// size, outline, wrap width, alignment and string.
#include <memory>
#include <string>

#include "engine/render/draw.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::render {

/// Widest and tallest text texture, in pixels: wrap widths are clamped to it and a rendering
/// past it is cut off (a texture any renderer can make).
constexpr int kMaxTextWrapPx = 8192;
constexpr int kMaxTextTexturePx = kMaxTextWrapPx;

struct TextKey {
    std::string fontFile;
    int px = 0;         ///< font size in pixels
    int outlinePx = 0;  ///< 0: the glyphs themselves; >0: the outline ring of that width
    int wrapPx = 0;     ///< wrap width in pixels; 0: only at line breaks
    int align = 0;      ///< line alignment of multi-line text: 0 left, 1 centre, 2 right
    std::string text;
    bool operator==(const TextKey&) const = default;
};

struct TextTexture {
    std::shared_ptr<GpuTexture> tex;
    int width = 0, height = 0;  ///< pixels
    SDL_Texture* get() const { return tex ? tex->get() : nullptr; }
};

/// The rendered text from the cache (made on a miss). Null when the text is empty or cannot be drawn.
std::shared_ptr<TextTexture> GetText(const TextKey& key);
/// An open font of that file, size and outline (cached; owned by the cache).
TTF_Font* GetFont(const std::string& fontFile, int px, int outlinePx = 0);
/// The font file for a resource path ("Fonts/Title"); empty → the game's default font
/// (Fonts/Game.ttf, then Fonts/Fallback.ttf, then the system's DejaVu Sans Bold).
std::string ResolveFontFile(const std::string& resourcePath);
/// Size of a text in pixels at a font size (first line breaks respected), without rendering it.
Vec2 MeasureText(const std::string& fontFile, int px, const std::string& text);
/// Rounds a wanted pixel size up to a small set of sizes, so animated scales reuse textures.
int QuantizeFontPx(float px);
/// Closes every font and drops every text texture.
void ClearTextCaches();

}  // namespace eng::render
