#include "engine/render/draw.h"

#include <algorithm>
#include <cmath>

namespace eng::render {

namespace {
// Farthest a vertex may be from the target, in pixels (thousands of screens). Past it, and for
// coordinates that are not finite (a rect too large for a float), SDL's renderers convert to int
// out of range or crash; such triangles are not drawn.
constexpr float kMaxPixelCoordinate = 1e7f;

bool Drawable(const SDL_Vertex& v) {
    return std::fabs(v.position.x) <= kMaxPixelCoordinate && std::fabs(v.position.y) <= kMaxPixelCoordinate;
}

SDL_Renderer* g_renderer = nullptr;
unsigned g_generation = 1;
Vec2 g_targetSize{0, 0};
}  // namespace

SDL_Renderer* CurrentRenderer() {
    return g_renderer;
}
unsigned Generation() {
    return g_generation;
}
Vec2 TargetSize() {
    return g_targetSize;
}
void SetTargetSize(Vec2 size) {
    g_targetSize = size;
}

void SetRenderer(SDL_Renderer* r) {
    // Every texture of the previous renderer dies with it (SDL frees them on destroy).
    ++g_generation;
    g_renderer = r;
}

GpuTexture::~GpuTexture() {
    if (tex && generation == g_generation && g_renderer) SDL_DestroyTexture(tex);
}

std::shared_ptr<GpuTexture> WrapTexture(SDL_Texture* t) {
    auto g = std::make_shared<GpuTexture>();
    g->tex = t;
    g->generation = g_generation;
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_QueryTexture(t, nullptr, nullptr, &g->width, &g->height);
    }
    return g;
}

SDL_Texture* TextureOf(const Sprite& s) {
    if (s.texture) {
        if (SDL_Texture* t = std::static_pointer_cast<GpuTexture>(s.texture)->get()) return t;
    }
    if (!g_renderer || !s.surface) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(g_renderer, s.surface.get());
    if (!t) return nullptr;
    s.texture = WrapTexture(t);
    return t;
}

void Mesh::AddRect(const Affine& m, Rect r, UV uv, SDL_Color c) {
    Vec2 mn = r.min, mx = r.max();
    int a = Add(m.Apply({mn.x, mn.y}), c, {uv.u0, uv.v0});
    int b = Add(m.Apply({mx.x, mn.y}), c, {uv.u1, uv.v0});
    int d = Add(m.Apply({mx.x, mx.y}), c, {uv.u1, uv.v1});
    int e = Add(m.Apply({mn.x, mx.y}), c, {uv.u0, uv.v1});
    Quad(a, b, d, e);
}

namespace {
// A quad made by Mesh::AddRect (a, b, d, e around it, indices a b d a d e) that is a true
// rectangle with one colour can be drawn with SDL_RenderCopyExF: exact texels, no seam along the
// diagonal (the software renderer's triangle path shows one), and much faster there.
bool CopyRectQuad(SDL_Texture* tex, const SDL_Vertex* q) {
    const SDL_Vertex &a = q[0], &b = q[1], &d = q[2], &e = q[3];
    auto same = [](SDL_Color x, SDL_Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    if (!same(a.color, b.color) || !same(a.color, d.color) || !same(a.color, e.color)) return false;
    if (a.tex_coord.y != b.tex_coord.y || a.tex_coord.x != e.tex_coord.x) return false;
    float abx = b.position.x - a.position.x, aby = b.position.y - a.position.y;
    float aex = e.position.x - a.position.x, aey = e.position.y - a.position.y;
    float w = std::sqrt(abx * abx + aby * aby), h = std::sqrt(aex * aex + aey * aey);
    if (w < 0.5f || h < 0.5f) return false;
    if (std::fabs(abx * aex + aby * aey) > 1e-3f * w * h) return false;  // sheared
    // d must close the rectangle.
    if (std::fabs(a.position.x + abx + aex - d.position.x) > 0.05f ||
        std::fabs(a.position.y + aby + aey - d.position.y) > 0.05f)
        return false;
    double angle = std::atan2(aby, abx) * 180.0 / 3.14159265358979;
    float cs = abx / w, sn = aby / w;
    // "Up" in the unrotated destination is (0, -h) turned by the angle.
    bool mirrored = (aex * sn - aey * cs) < 0;  // e below a: the picture is upside down
    float cx = (a.position.x + d.position.x) * 0.5f, cy = (a.position.y + d.position.y) * 0.5f;
    SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
    int flip = SDL_FLIP_NONE;
    if (!tex) {
        if (std::fabs(angle) > 0.01) return false;
        SDL_SetRenderDrawColor(g_renderer, a.color.r, a.color.g, a.color.b, a.color.a);
        SDL_RenderFillRectF(g_renderer, &dst);
        return true;
    }
    // The software renderer scales a copy through a temporary surface of the destination's size:
    // a picture blown up far past the target (gigabytes) goes as triangles, which are clipped.
    float limit = 2 * std::max({g_targetSize.x, g_targetSize.y, 1024.0f});
    if (w > limit || h > limit) return false;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Top-left of the destination is e (or a when mirrored), top-right d (or b).
    const SDL_Vertex& tl = mirrored ? a : e;
    const SDL_Vertex& tr = mirrored ? b : d;
    const SDL_Vertex& bl = mirrored ? e : a;
    float u0 = tl.tex_coord.x, u1 = tr.tex_coord.x, v0 = tl.tex_coord.y, v1 = bl.tex_coord.y;
    if (u1 < u0) {
        std::swap(u0, u1);
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (v1 < v0) {
        std::swap(v0, v1);
        flip |= SDL_FLIP_VERTICAL;
    }
    if (u0 < -1e-4f || v0 < -1e-4f || u1 > 1.0001f || v1 > 1.0001f) return false;  // repeating uv
    SDL_Rect src{(int)std::lround(u0 * tw), (int)std::lround(v0 * th), (int)std::lround((u1 - u0) * tw),
                 (int)std::lround((v1 - v0) * th)};
    if (src.w <= 0 || src.h <= 0) return true;  // nothing of the picture is shown
    if (mirrored) {
        angle += 180.0;
        flip ^= SDL_FLIP_HORIZONTAL;
    }
    SDL_SetTextureColorMod(tex, a.color.r, a.color.g, a.color.b);
    SDL_SetTextureAlphaMod(tex, a.color.a);
    SDL_RenderCopyExF(g_renderer, tex, &src, &dst, angle, nullptr, (SDL_RendererFlip)flip);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
}
}  // namespace

void Mesh::Flush(SDL_Texture* tex) {
    if (!g_renderer || idx_.empty()) {
        Clear();
        return;
    }
    if (!std::all_of(verts_.begin(), verts_.end(), Drawable)) {
        size_t kept = 0;
        for (size_t t = 0; t + 2 < idx_.size(); t += 3) {
            if (!Drawable(verts_[idx_[t]]) || !Drawable(verts_[idx_[t + 1]]) ||
                !Drawable(verts_[idx_[t + 2]]))
                continue;
            for (size_t j = 0; j < 3; ++j) idx_[kept++] = idx_[t + j];
        }
        idx_.resize(kept);
    }
    // Rectangles go through the copy path, everything else as triangles, in their order.
    size_t runStart = 0;
    auto flushRun = [&](size_t end) {
        if (end > runStart)
            SDL_RenderGeometry(g_renderer, tex, verts_.data(), (int)verts_.size(), idx_.data() + runStart,
                               (int)(end - runStart));
    };
    size_t i = 0;
    while (i < idx_.size()) {
        if (i + 6 <= idx_.size()) {
            int p = idx_[i];
            if (idx_[i + 1] == p + 1 && idx_[i + 2] == p + 2 && idx_[i + 3] == p && idx_[i + 4] == p + 2 &&
                idx_[i + 5] == p + 3 && p + 3 < (int)verts_.size()) {
                flushRun(i);
                if (CopyRectQuad(tex, &verts_[p])) {
                    i += 6;
                    runStart = i;
                    continue;
                }
                runStart = i;
            }
        }
        i += 3;
    }
    flushRun(idx_.size());
    Clear();
}

Mesh& ScratchMesh() {
    static Mesh m;
    return m;
}

void DrawRect(const Affine& m, Rect local, SDL_Texture* tex, UV uv, Color c) {
    if (c.a <= 0) return;
    Mesh& mesh = ScratchMesh();
    mesh.Clear();
    mesh.AddRect(m, local, uv, ToSDL(c));
    mesh.Flush(tex);
}

}  // namespace eng::render
