#pragma once
// Image resources. Loading lives in engine/render (SDL2_image); drawing in the renderer.
#include <memory>
#include <string>

#include "engine/core/math.h"

struct SDL_Surface;

namespace eng {

/// A loaded picture (one PNG). Shared; its size and look never change after loading.
///
/// A picture loaded from a file holds no pixels until it is first drawn: render::TextureOf
/// decodes the file, makes the texture and lets the decoded pixels go again (it decodes again
/// should the renderer be made anew). So a headless run that draws no frame decodes nothing, and
/// a window keeps each picture once, as its texture. A picture made in code keeps its pixels.
struct Sprite {
    std::string name;  ///< file name without extension ("2", "level_back1")
    std::string path;  ///< resource path it was loaded from
    std::string file;  ///< the PNG it decodes from; empty for a picture made in code
    /// RGBA pixels: always for a picture made in code; for one from a file only between decoding
    /// and making its texture (render::PixelsOf decodes them on demand).
    mutable std::shared_ptr<SDL_Surface> surface;
    int width = 0, height = 0;  ///< pixels
    /// Nine-slice borders in pixels (left, bottom, right, top); all 0 = plain stretch.
    float borderL = 0, borderB = 0, borderR = 0, borderT = 0;
    /// Renderer-owned cache (texture of this sprite for the current renderer).
    mutable std::shared_ptr<void> texture;
};

/// A loaded sound (WAV/OGG), played by the audio module.
struct AudioClip {
    std::string name;
    std::string path;
    std::shared_ptr<void> chunk;  ///< Mix_Chunk (short clips, decoded), owned here; null when audio is off
    std::shared_ptr<void> music;  ///< Mix_Music (long clips, streamed from the file); null when audio is off
    float lengthSeconds = 0;
};

}  // namespace eng
