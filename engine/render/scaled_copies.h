#pragma once
// The software renderer's scaled copies of pictures. SDL's software renderer scales a picture on
// every draw: a temporary surface of the destination's size, a linear stretch into it, then the
// blended copy. A picture drawn at one size on two frames gets a copy made at that size, which is
// then drawn without scaling (the same pixels: the copy is made by the same stretch). A picture
// whose size changes every frame (a ball being swallowed, a word popping in) is drawn from copies
// at quantised sizes: the tweens of one effect pass through the same few sizes every time it
// plays, so after its first showing it is drawn from copies, a pixel or two off its exact size at
// most. Copies unused for a while are dropped, and all of them stay within a budget of a few
// screens of pixels, which they share with the held opening (held_opening.h,
// render::ReserveHeldPixels). Internal to engine/render.
#include <SDL.h>

namespace eng::render::copies {

/// What to draw instead of scaling `src` of `tex` into `to`: a copy at that size, or at a
/// quantised size (then `to` is moved to it, keeping its centre); `opaque`, when given, tells
/// whether the copy has no transparent texel. Null for the plain path.
SDL_Texture* ScaledCopyFor(SDL_Texture* tex, const SDL_Rect& src, SDL_Rect& to, bool* opaque);
/// Drops the copies of `source` (about to go, or repainted) and what was worked out from it.
void ForgetScaledCopies(SDL_Texture* source);
/// Forgets every copy without touching it (the renderer is made anew or goes: SDL frees its
/// textures with it).
void Clear();

}  // namespace eng::render::copies
