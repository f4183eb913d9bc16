#pragma once
// A camera's frame on the screen mostly opens as the one before did: its clear, then the board's
// backdrop and the jar, drawn again unchanged under everything that moves. With the software
// renderer that opening is a fill and a few screenfuls of blending on every frame. Here the draws
// that repeat the last frame's, in order from the clear, are held back, and the pixels they left
// on that frame are copied in instead.
//
// A camera starts with `Begin` in place of its clear. Each triangle list it draws goes to `Hold`
// first: while it is the same as the last frame's at this point (the same texture, blend mode,
// clip, vertices and indices), it is held back. The first draw that differs, any other kind of
// draw (`Break`), or the camera's `End` brings the held part in: the copy, when the whole opening
// remembered repeated; otherwise the clear and the held draws again. Where the repeated part grew
// or shrank, the pixels at its new end are remembered for the next frame. A render texture's
// pictures change under their texture, so the remembered opening stops before one is drawn.
#include <SDL.h>

#include <vector>

namespace eng::render::held {

/// Starts the frame of the camera `owner` on the target surface (render::SetTargetSurface),
/// which it clears to `clear` inside `area` (surface pixels; the whole surface when null). True:
/// the clear is held back with what follows; false: the caller clears as usual. Only the first
/// camera to start in a frame holds; only with the software renderer's fast paths on.
bool Begin(const void* owner, SDL_Color clear, const SDL_Rect* area);
/// A triangle list about to be drawn with `tex`: true when it is held back (not drawn now).
bool Hold(SDL_Texture* tex, const std::vector<SDL_Vertex>& verts, const std::vector<int>& idx);
/// Any other draw into the screen: brings the held part in first; nothing after it is remembered.
void Break();
/// The camera is done: brings in what is still held.
void End();
/// Forgets everything remembered (the renderer is made anew or goes).
void Reset();

}  // namespace eng::render::held
