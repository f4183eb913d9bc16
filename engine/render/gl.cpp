/*
 * Draws lines and rectangles at once on the current target. One-pixel lines go through SetColor
 * and SDL's line calls, the thick line through the shared scratch mesh, and the rectangle through
 * DrawRect. Screen input has y up, so it is flipped by the target height; world input gets the
 * camera's transform instead.
 */
#include "engine/render/gl.h"

#include "engine/render/camera.h"
#include "engine/render/draw.h"

namespace eng::GL {

namespace {
// On false nothing has been set and the caller must draw nothing. A whole list of segments counts
// as one draw call.
bool SetColor(SDL_Renderer* r, Color c) {
    if (!r || c.a <= 0 || render::LeftOutOfOwnedTarget()) return false;
    SDL_Color k = render::ToSDL(c);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, k.r, k.g, k.b, k.a);
    render::NoteDrawCall();
    return true;
}
float FlipY(float y) {
    return render::TargetSize().y - y;
}
}  // namespace

void DrawLinesScreen(const std::vector<Vec2>& pts, Color c) {
    SDL_Renderer* r = render::CurrentRenderer();
    if (!SetColor(r, c)) return;
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        SDL_RenderDrawLineF(r, pts[i].x, FlipY(pts[i].y), pts[i + 1].x, FlipY(pts[i + 1].y));
}

void DrawLineStripScreen(const std::vector<Vec2>& pts, Color c) {
    SDL_Renderer* r = render::CurrentRenderer();
    if (!SetColor(r, c)) return;
    // Written as i + 1 because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        SDL_RenderDrawLineF(r, pts[i].x, FlipY(pts[i].y), pts[i + 1].x, FlipY(pts[i + 1].y));
}

void DrawThickLineScreen(Vec2 a, Vec2 b, float width, Color c) {
    Vec2 d = b - a;
    float len = d.Length();
    if (len <= 0 || width <= 0 || c.a <= 0) return;
    // Half the width along the unit normal: (0, 0) to (10, 0) at width 4 gives (0, 2), so the
    // corners lie 2 pixels either side.
    Vec2 n = Vec2{-d.y, d.x} / len * (width * 0.5f);
    render::Mesh& mesh = render::ScratchMesh();
    mesh.Clear();
    SDL_Color k = render::ToSDL(c);
    auto px = [](Vec2 p) { return Vec2{p.x, FlipY(p.y)}; };
    int i0 = mesh.Add(px(a + n), k), i1 = mesh.Add(px(b + n), k), i2 = mesh.Add(px(b - n), k),
        i3 = mesh.Add(px(a - n), k);
    mesh.Quad(i0, i1, i2, i3);
    mesh.Flush(nullptr);
}

void DrawRectScreen(Rect rc, Color c) {
    Affine flip{1, 0, 0, -1, 0, render::TargetSize().y};
    render::DrawRect(flip, rc, nullptr, {}, c);
}

void DrawLinesWorld(const Camera& cam, const std::vector<Vec2>& pts, Color c) {
    SDL_Renderer* r = render::CurrentRenderer();
    if (!SetColor(r, c)) return;
    Affine m = cam.WorldToPixels();
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        Vec2 a = m.Apply(pts[i]), b = m.Apply(pts[i + 1]);
        SDL_RenderDrawLineF(r, a.x, a.y, b.x, b.y);
    }
}

}  // namespace eng::GL
