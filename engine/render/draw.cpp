#include "engine/render/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/render/blit.h"
#include "engine/render/held_opening.h"
#include "engine/render/scaled_copies.h"
#include "engine/render/sprites.h"

namespace eng::render {

namespace {
// Farthest a vertex may be from the target, in pixels (thousands of screens). Past it, and for
// coordinates that are not finite (a rect too large for a float), SDL's renderers convert to int
// out of range or crash; such triangles are not drawn.
constexpr float kMaxPixelCoordinate = 1e7f;

bool Drawable(const SDL_Vertex& v) {
    return std::fabs(v.position.x) <= kMaxPixelCoordinate && std::fabs(v.position.y) <= kMaxPixelCoordinate;
}

// The drawing state of the engine's run: the renderer and what it draws into now, the frame and
// draw counts, the fast paths' switch and what reached SDL's slow paths, the one white texel and
// the scratch mesh.
struct DrawState {
    SDL_Renderer* renderer = nullptr;
    bool software = false;
    Vec2 targetSize{0, 0};
    long long drawFrame = 0;
    long long drawCalls = 0;
    uintptr_t nextSerial = 1;  // textures' serials (SDL_SetTextureUserData), for the caches
    bool fastPaths = true;
    SDL_Surface* targetSurface = nullptr;  // the pixels of the target drawn into now, when known
    bool owned = false;                    // they are a render texture's own (BeginOwnedTarget)
    bool ownedMissed = false;              // a draw into them was left out
    SlowDraws slow;
    SDL_Texture* white = nullptr;  // of the renderer whiteGeneration
    unsigned whiteGeneration = 0;
    Mesh scratch;
};
DrawState& Draw() {
    return RunState<DrawState>();
}

// The renderer's generation outlives the engine's runs on purpose: a texture kept from an earlier
// run (a sprite's, in a cache of its own) carries its generation, and must never match a later
// renderer's.
unsigned& GenerationCounter() {
    static unsigned generation = 1;
    return generation;
}
}  // namespace

SDL_Renderer* CurrentRenderer() {
    return Draw().renderer;
}
unsigned Generation() {
    return GenerationCounter();
}
Vec2 TargetSize() {
    return Draw().targetSize;
}
void SetTargetSize(Vec2 size) {
    Draw().targetSize = size;
}

void BeginFrame() {
    ++Draw().drawFrame;
}

long long DrawCalls() {
    return Draw().drawCalls;
}
void NoteDrawCall() {
    held::Break();
    ++Draw().drawCalls;
}
void SetFastPaths(bool on) {
    Draw().fastPaths = on;
}
void SetTargetSurface(SDL_Surface* s) {
    Draw().targetSurface = s;
}
SDL_Surface* TargetSurface() {
    return Draw().targetSurface;
}
bool OwnsRenderTextures() {
    return Draw().renderer && Draw().software && Draw().fastPaths;
}
void BeginOwnedTarget(SDL_Surface* pixels) {
    Draw().targetSurface = pixels;
    Draw().owned = true;
    Draw().ownedMissed = false;
}
bool EndOwnedTarget() {
    Draw().targetSurface = nullptr;
    Draw().owned = false;
    return !Draw().ownedMissed;
}
bool LeftOutOfOwnedTarget() {
    if (!Draw().owned) return false;
    Draw().ownedMissed = true;
    return true;
}
void Repainted(SDL_Texture* tex) {
    if (!tex) return;
    copies::ForgetScaledCopies(tex);
    SDL_SetTextureUserData(tex, reinterpret_cast<void*>(Draw().nextSerial++));
}
SDL_Surface* DirectSurface() {
    SDL_Surface* s = Draw().targetSurface;
    return Draw().software && Draw().fastPaths && s && s->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(s)
               ? s
               : nullptr;
}
long long DrawFrame() {
    return Draw().drawFrame;
}
bool SoftwareFastPaths() {
    const DrawState& d = Draw();
    return d.software && d.fastPaths;
}
bool OwnedTargetNow() {
    return Draw().owned;
}

bool FillDirect(SDL_Color c, const SDL_Rect* area) {
    SDL_Surface* dst = DirectSurface();
    if (!dst) return false;
    const SDL_Rect whole{0, 0, dst->w, dst->h};
    SDL_Rect r = whole;
    if (area && !SDL_IntersectRect(&whole, area, &r)) return true;
    SDL_RenderFlush(Draw().renderer);  // what was asked for before is drawn first
    const Uint32 px = SDL_MapRGBA(dst->format, c.r, c.g, c.b, c.a);
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + r.x;
        std::fill_n(row, r.w, px);
    }
    return true;
}

void FillRect(SDL_Color c, const SDL_Rect* area) {
    if (c.a == 0) return;
    SDL_Rect view{}, clip{};
    if (DirectSurface() && blit::DirectClip(view, clip)) {
        SDL_Rect r = clip;
        if (area) {
            const SDL_Rect placed{area->x + view.x, area->y + view.y, area->w, area->h};
            if (!SDL_IntersectRect(&clip, &placed, &r)) return;
        }
        if (SDL_RectEmpty(&r)) return;
        if (c.a == 255) {
            FillDirect(c, &r);
        } else {
            SDL_RenderFlush(Draw().renderer);  // what was asked for before is drawn first
            blit::BlendRect(Draw().targetSurface, r, c);
        }
        return;
    }
    if (LeftOutOfOwnedTarget()) return;
    if (Draw().software && c.a < 255) ++Draw().slow.blendedFills;
    SDL_SetRenderDrawColor(Draw().renderer, c.r, c.g, c.b, c.a);
    SDL_SetRenderDrawBlendMode(Draw().renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderFillRect(Draw().renderer, area);
}

SlowDraws SlowDrawCounts() {
    return Draw().slow;
}

void SetRenderer(SDL_Renderer* r) {
    // Every texture of the previous renderer dies with it (SDL frees them on destroy), the scaled
    // copies too: forget them without touching them.
    copies::Clear();
    blit::ForgetAllTexels();
    held::Reset();
    ++GenerationCounter();
    DrawState& d = Draw();
    d.renderer = r;
    SDL_RendererInfo info{};
    d.software = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

GpuTexture::~GpuTexture() {
    if (tex && generation == Generation() && Draw().renderer) {
        copies::ForgetScaledCopies(tex);
        SDL_DestroyTexture(tex);
    }
}

std::shared_ptr<GpuTexture> WrapTexture(SDL_Texture* t) {
    auto g = std::make_shared<GpuTexture>();
    g->tex = t;
    g->generation = Generation();
    if (t) {
        SDL_SetTextureUserData(t, reinterpret_cast<void*>(Draw().nextSerial++));
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_QueryTexture(t, nullptr, nullptr, &g->width, &g->height);
    }
    return g;
}

SDL_Texture* MakeTexture(SDL_Surface* pixels) {
    if (!Draw().renderer || !pixels) return nullptr;
    SDL_Texture* t = nullptr;
    if (Draw().software) {
        // Streaming, so that BlitDirect can read the texels the renderer keeps (no second copy).
        t = SDL_CreateTexture(Draw().renderer, pixels->format->format, SDL_TEXTUREACCESS_STREAMING, pixels->w,
                              pixels->h);
        if (t && SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    return t ? t : SDL_CreateTextureFromSurface(Draw().renderer, pixels);
}

SDL_Texture* TextureOf(const Sprite& s) {
    if (s.texture) {
        if (SDL_Texture* t = std::static_pointer_cast<GpuTexture>(s.texture)->get()) return t;
    }
    if (!Draw().renderer) return nullptr;
    SDL_Surface* pixels = PixelsOf(s);
    if (!pixels) return nullptr;
    SDL_Texture* t = MakeTexture(pixels);
    if (!t) return nullptr;
    s.texture = WrapTexture(t);
    if (!s.file.empty()) s.surface.reset();  // the texture holds the picture; the file has it again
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

// One opaque white texel, for BlitDirect to draw a solid colour as a tinted picture.
SDL_Texture* WhiteTexel() {
    DrawState& d = Draw();
    if (d.white && d.whiteGeneration == Generation()) return d.white;
    d.white = nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    *static_cast<Uint32*>(s->pixels) = 0xFFFFFFFFu;
    d.white = MakeTexture(s);
    SDL_FreeSurface(s);
    if (d.white) SDL_SetTextureBlendMode(d.white, SDL_BLENDMODE_BLEND);
    d.whiteGeneration = Generation();
    return d.white;
}

// A turned picture on the software renderer. Its own turned copy (SDL_RenderCopyEx) scales the
// picture into a temporary surface, turns that into another with a filter and blends the result:
// several passes over a screenful of pixels for a large one, such as the rays behind a pop-up
// word. Drawn as two textured triangles instead, it is one pass that blends only the covered
// pixels; sampled from a copy at the drawn size (when the size holds), the texels are the ones
// the filtered stretch gives, so the frame differs from the turned copy by rounding at most.
bool RotatedQuad(SDL_Texture* tex, const SDL_Vertex* q, const SDL_Rect& src, int tw, int th, float w,
                 float h) {
    SDL_Vertex v[4] = {q[0], q[1], q[2], q[3]};
    // Any copy serves, at the drawn size or a quantised one: the corners stay where they are and
    // the texture coordinates find the texels. A copy near the drawn size is also read in the
    // order the pixels are written, a texel or so apart, where the whole picture would be read
    // across its rows.
    SDL_Rect to{0, 0, (int)std::lround(w), (int)std::lround(h)};
    SDL_Texture* drawn = copies::ScaledCopyFor(tex, src, to, nullptr);
    if (drawn) {
        // The copy holds exactly `src`: map the texture coordinates into it.
        const float u0 = float(src.x) / tw, v0 = float(src.y) / th;
        const float us = float(tw) / src.w, vs = float(th) / src.h;
        for (SDL_Vertex& x : v) x.tex_coord = {(x.tex_coord.x - u0) * us, (x.tex_coord.y - v0) * vs};
    } else {
        drawn = tex;
    }
    // Without a copy the picture is sampled at another size: filtered, as SDL's turn is.
    if (blit::BlitDirect(v, drawn, q[0].color, drawn == tex)) return true;
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    if (LeftOutOfOwnedTarget()) return true;
    ++Draw().slow.geometry;
    SDL_RenderGeometry(Draw().renderer, drawn, v, 4, idx, 6);
    return true;
}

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
    if (w < 0.5f || h < 0.5f) {
        // Thinner than half a pixel (a picture scaled to nothing): at most a few pixel centres.
        return tex && Draw().software && Draw().fastPaths && blit::BlitDirect(q, tex, a.color, true);
    }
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
        if (std::fabs(angle) > 0.01) {
            // A turned solid: a one-texel white picture tinted, on the software renderer.
            SDL_Texture* white = Draw().software && Draw().fastPaths ? WhiteTexel() : nullptr;
            return white && blit::BlitDirect(q, white, a.color, false);
        }
        // The pixels SDL's fill covers: the corner and the size cut to whole pixels.
        const SDL_Rect r{int(dst.x), int(dst.y), std::max(int(dst.w), 1), std::max(int(dst.h), 1)};
        FillRect(a.color, &r);
        return true;
    }
    // The software renderer scales a copy through a temporary surface of the destination's size:
    // a picture blown up far past the target (gigabytes) goes as triangles, which are clipped.
    float limit = 2 * std::max({Draw().targetSize.x, Draw().targetSize.y, 1024.0f});
    if (w > limit || h > limit) {
        // Straight into the screen's pixels, only those the quad covers (a beam far longer than
        // the screen): no copy at all.
        return Draw().software && Draw().fastPaths && blit::BlitDirect(q, tex, a.color, true);
    }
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
    if (Draw().software && Draw().fastPaths && std::fabs(angle) >= 1e-3)
        return RotatedQuad(tex, q, src, tw, th, w, h);
    if (mirrored) {
        angle += 180.0;
        flip ^= SDL_FLIP_HORIZONTAL;
    }
    SDL_Texture* drawn = tex;
    SDL_Rect from = src;
    bool plain = false;  // an opaque picture at full alpha: copied, not blended
    if (flip == SDL_FLIP_NONE && std::fabs(angle) < 1e-3) {
        // The whole pixels the renderer would cover, as it rounds them itself.
        SDL_Rect to{(int)dst.x, (int)dst.y, (int)dst.w, (int)dst.h};
        bool opaque = false;
        if (SDL_Texture* copy = copies::ScaledCopyFor(tex, src, to, &opaque)) {
            drawn = copy;
            plain = opaque && a.color.a == 255;
            from = {0, 0, to.w, to.h};
            dst = {(float)to.x, (float)to.y, (float)to.w, (float)to.h};
        } else if (Draw().software && Draw().fastPaths && (to.w != src.w || to.h != src.h) &&
                   blit::BlitDirect(q, tex, a.color, true)) {
            return true;  // a size with no copy (yet): stretched and blended in one pass
        }
    }
    if (Draw().software && Draw().fastPaths && flip == SDL_FLIP_NONE && std::fabs(angle) < 1e-3) {
        // An upright picture at its size (or a copy at the drawn size): blended straight into the
        // screen's pixels. SDL's blitter costs about three times as much a pixel, sets itself up
        // again for every colour change and copies even an opaque picture pixel by pixel. At its
        // size it lands where SDL's copy puts it: the corner's coordinates cut to whole pixels.
        int dw = 0, dh = 0;
        SDL_QueryTexture(drawn, nullptr, nullptr, &dw, &dh);
        const bool scaled = std::lround(dst.w) != from.w || std::lround(dst.h) != from.h;
        float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
        if (!scaled) {
            x0 = float(int(dst.x)), y0 = float(int(dst.y));
            x1 = x0 + float(from.w), y1 = y0 + float(from.h);
        }
        const float u0 = float(from.x) / dw, v0 = float(from.y) / dh, u1 = float(from.x + from.w) / dw,
                    v1 = float(from.y + from.h) / dh;
        const SDL_Vertex quad[4] = {{{x0, y0}, a.color, {u0, v0}},
                                    {{x1, y0}, a.color, {u1, v0}},
                                    {{x1, y1}, a.color, {u1, v1}},
                                    {{x0, y1}, a.color, {u0, v1}}};
        if (blit::BlitDirect(quad, drawn, a.color, scaled)) return true;
    }
    if (LeftOutOfOwnedTarget()) return true;
    SDL_SetTextureColorMod(drawn, a.color.r, a.color.g, a.color.b);
    SDL_SetTextureAlphaMod(drawn, a.color.a);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (plain) {
        SDL_GetTextureBlendMode(drawn, &mode);
        SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_NONE);
    }
    SDL_RenderCopyExF(Draw().renderer, drawn, &from, &dst, angle, nullptr, (SDL_RendererFlip)flip);
    if (plain) SDL_SetTextureBlendMode(drawn, mode);
    SDL_SetTextureColorMod(drawn, 255, 255, 255);
    SDL_SetTextureAlphaMod(drawn, 255);
    return true;
}
}  // namespace

void Mesh::Flush(SDL_Texture* tex) {
    if (!Draw().renderer || idx_.empty()) {
        Clear();
        return;
    }
    ++Draw().drawCalls;
    if (!held::Hold(tex, verts_, idx_)) DrawTriangles(tex, verts_, idx_);
    Clear();
}

void DrawTriangles(SDL_Texture* tex, std::vector<SDL_Vertex>& verts, std::vector<int>& idx) {
    if (!std::all_of(verts.begin(), verts.end(), Drawable)) {
        size_t kept = 0;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            if (!Drawable(verts[idx[t]]) || !Drawable(verts[idx[t + 1]]) || !Drawable(verts[idx[t + 2]]))
                continue;
            for (size_t j = 0; j < 3; ++j) idx[kept++] = idx[t + j];
        }
        idx.resize(kept);
    }
    // Rectangles go through the copy path, everything else as triangles, in their order.
    size_t runStart = 0;
    auto flushRun = [&](size_t end) {
        if (end <= runStart) return;
        if (!tex && Draw().software && Draw().fastPaths &&
            blit::FillTrianglesDirect(verts.data(), idx.data() + runStart, end - runStart))
            return;
        if (LeftOutOfOwnedTarget()) return;
        if (Draw().software) ++Draw().slow.geometry;
        SDL_RenderGeometry(Draw().renderer, tex, verts.data(), (int)verts.size(), idx.data() + runStart,
                           (int)(end - runStart));
    };
    size_t i = 0;
    while (i < idx.size()) {
        if (i + 6 <= idx.size()) {
            int p = idx[i];
            if (idx[i + 1] == p + 1 && idx[i + 2] == p + 2 && idx[i + 3] == p && idx[i + 4] == p + 2 &&
                idx[i + 5] == p + 3 && p + 3 < (int)verts.size()) {
                flushRun(i);
                if (CopyRectQuad(tex, &verts[p])) {
                    i += 6;
                    runStart = i;
                    continue;
                }
                runStart = i;
            }
        }
        i += 3;
    }
    flushRun(idx.size());
}

Mesh& ScratchMesh() {
    return Draw().scratch;
}

void DrawRect(const Affine& m, Rect local, SDL_Texture* tex, UV uv, Color c) {
    if (c.a <= 0) return;
    Mesh& mesh = ScratchMesh();
    mesh.Clear();
    mesh.AddRect(m, local, uv, ToSDL(c));
    mesh.Flush(tex);
}

}  // namespace eng::render
