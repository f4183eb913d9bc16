#pragma once
// The software renderer's own blending, into pixels we can reach (the screen's surface, a render
// texture's): a picture straight from its texels in one pass (BlitDirect), untextured triangles,
// translucent fills. Four pixels at a time with SSE2 where the pixel layouts allow, by the same
// integer steps as the scalar loops (other targets, WebAssembly among them, use those). What it
// works out from a picture's texels (runs of clear and opaque texels, the disc its visible texels
// lie in) is kept by texture for the engine's run. Internal to engine/render.
#include <SDL.h>

#include <cstddef>

namespace eng::render::blit {

/// The texels of a texture the software renderer keeps in memory (a picture's, made streaming for
/// this), locked for reading (LockSource); the caller unlocks it.
struct SourcePixels {
    const Uint8* px = nullptr;
    int pitch = 0, w = 0, h = 0;
    int rs = 0, gs = 0, bs = 0, as = 0;  // channel shifts
};
bool LockSource(SDL_Texture* tex, SourcePixels& s);

/// Where a draw into the target surface may write: the view's offset and the pixels it may touch
/// (`clip` empty when nothing is drawn). False when the target's pixels cannot be written
/// directly (no such surface, a scaled view): the caller draws through SDL.
bool DirectClip(SDL_Rect& view, SDL_Rect& clip);
/// Blends the quad q (a, b, d, e around it, texture coordinates into `tex`) tinted by `c` into
/// the target surface, sampling bilinearly with `filter`, else the nearest texel. False when
/// the pixels are not at hand (the caller draws it through SDL).
bool BlitDirect(const SDL_Vertex* q, SDL_Texture* tex, SDL_Color c, bool filter);
/// Blends the untextured triangles idx[0, count) of `verts` into the target surface as SDL's
/// software triangles do. False when the pixels are not at hand.
bool FillTrianglesDirect(const SDL_Vertex* verts, const int* idx, size_t count);
/// Blends `c` (0 < alpha < 255) over the pixels `r` of `dst`, as a texel of that colour would be.
void BlendRect(SDL_Surface* dst, const SDL_Rect& r, SDL_Color c);

/// Forgets what was worked out from a texture's texels (it is about to go).
void ForgetTexels(SDL_Texture* tex);
/// Forgets it for every texture, touching none (the renderer is made anew or goes).
void ForgetAllTexels();

}  // namespace eng::render::blit
