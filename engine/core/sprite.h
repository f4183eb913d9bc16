#pragma once
// Image resources. Loading lives in engine/render (SDL2_image); drawing in the renderer.
#include <memory>
#include <string>

#include "engine/core/math.h"

struct SDL_Surface;

namespace eng {

/// A loaded picture (one PNG). Shared; never changed after loading.
struct Sprite {
    std::string name;                      ///< file name without extension ("2", "level_back1")
    std::string path;                      ///< resource path it was loaded from
    std::shared_ptr<SDL_Surface> surface;  ///< RGBA pixels
    int width = 0, height = 0;             ///< pixels
    /// Nine-slice borders in pixels (left, bottom, right, top); all 0 = plain stretch.
    float borderL = 0, borderB = 0, borderR = 0, borderT = 0;
    /// Renderer-owned cache (texture of this sprite for the current renderer).
    mutable std::shared_ptr<void> texture;
};

/// A loaded sound (WAV/OGG), played by the audio module.
struct AudioClip {
    std::string name;
    std::string path;
    std::shared_ptr<void> chunk;  ///< Mix_Chunk, owned here; null when audio is off
    float lengthSeconds = 0;
};

}  // namespace eng
