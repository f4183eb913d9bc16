#include "engine/render/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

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

SDL_Renderer* g_renderer = nullptr;
bool g_software = false;
unsigned g_generation = 1;
Vec2 g_targetSize{0, 0};

// The software renderer scales a picture on every draw: a temporary surface of the destination's
// size, a linear stretch into it, then the blended copy. A picture drawn at one size on two frames
// gets a copy made at that size, which is then drawn without scaling (the same pixels: the copy is
// made by the same stretch). A picture whose size changes every frame (a ball being swallowed, a
// word popping in) is drawn from copies at quantised sizes (QuantisedSide): the tweens of one
// effect pass through the same few sizes every time it plays, so after its first showing it is
// drawn from copies, a pixel or two off its exact size at most. Copies unused for a while are
// dropped, and all of them stay within a budget of a few screens of pixels.
struct ScaledKey {
    SDL_Texture* source = nullptr;
    uintptr_t serial = 0;  // of the source: a texture made later at the same address differs
    int sx = 0, sy = 0, sw = 0, sh = 0, w = 0, h = 0;
    bool operator==(const ScaledKey&) const = default;
};
struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const {
        size_t h = std::hash<uintptr_t>()(reinterpret_cast<uintptr_t>(k.source)) ^
                   (k.serial * 0x9E3779B97F4A7C15ULL);
        for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h}) h = h * 1000003u ^ std::hash<int>()(v);
        return h;
    }
};
struct ScaledCopy {
    bool opaque = false;          // every texel of the copy is fully opaque
    SDL_Texture* copy = nullptr;  // null until the size has been asked for on two frames
    long long firstFrame = 0, lastFrame = 0;
};
std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> g_scaled;
long long g_scaledPixels = 0;
long long g_lastSweep = 0;
long long g_drawFrame = 0;
long long g_drawCalls = 0;
uintptr_t g_nextSerial = 1;
bool g_fastPaths = true;
constexpr long long kUnusedFrames = 120;

// Frees the copy of an entry about to be erased.
void DropCopy(const ScaledKey& k, const ScaledCopy& e) {
    if (e.copy && g_renderer) SDL_DestroyTexture(e.copy);
    g_scaledPixels -= e.copy ? static_cast<long long>(k.w) * k.h : 0;
}

void ForgetScaledCopies(SDL_Texture* source) {
    std::erase_if(g_scaled, [source](const auto& kv) {
        if (kv.first.source != source) return false;
        DropCopy(kv.first, kv.second);
        return true;
    });
}

void SweepScaledCopies(long long frame) {
    if (frame - g_lastSweep < 60) return;
    g_lastSweep = frame;
    std::erase_if(g_scaled, [frame](const auto& kv) {
        if (frame - kv.second.lastFrame <= kUnusedFrames) return false;
        DropCopy(kv.first, kv.second);
        return true;
    });
}

// A copy of `src` of `tex` at w x h, made with the renderer's own scaling; `opaque` tells whether
// it has no transparent texel (then it is drawn as a plain copy).
SDL_Texture* MakeScaledCopy(SDL_Texture* tex, const SDL_Rect& src, int w, int h, bool& opaque) {
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr);  // the source's: the same blitters
    SDL_Texture* copy = SDL_CreateTexture(g_renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(g_renderer);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &mode);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);  // the texels as they are, alpha too
    bool ok = SDL_SetRenderTarget(g_renderer, copy) == 0;
    std::vector<Uint32> pixels;
    if (ok) {
        const SDL_Rect all{0, 0, w, h};
        ok = SDL_RenderCopy(g_renderer, tex, &src, &all) == 0;
        pixels.resize(static_cast<size_t>(w) * h);
        opaque =
            ok &&
            SDL_RenderReadPixels(g_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0 &&
            std::all_of(pixels.begin(), pixels.end(), [](Uint32 p) { return (p >> 24) == 0xFF; });
    }
    SDL_SetRenderTarget(g_renderer, previous);
    SDL_SetTextureBlendMode(tex, mode);
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, mode);
    return copy;
}

// The size a changing picture is drawn at: exact up to 24 px, then in steps of about 3 %.
int QuantisedSide(int px) {
    if (px <= 24) return px;
    const int step = px <= 64 ? 2 : px <= 128 ? 4 : px <= 256 ? 8 : 16;
    return (px + step / 2) / step * step;
}

// The copy of `src` of `tex` at w x h: made when that size was asked for on an earlier frame.
// `exact` false: a size of the quantised set, whose copy is made on its second request.
ScaledCopy* FindOrMakeCopy(SDL_Texture* tex, uintptr_t serial, const SDL_Rect& src, int w, int h,
                           bool exact) {
    const long long frame = g_drawFrame;
    const long long pixels = static_cast<long long>(w) * h;
    const long long screen = std::max(1LL, static_cast<long long>(g_targetSize.x * g_targetSize.y));
    auto [it, added] = g_scaled.try_emplace({tex, serial, src.x, src.y, src.w, src.h, w, h});
    ScaledCopy& e = it->second;
    if (added) e.firstFrame = frame;
    const bool askedBefore = !added && (exact ? e.lastFrame == frame - 1 : e.lastFrame < frame);
    e.lastFrame = frame;
    if (!e.copy && askedBefore && g_scaledPixels + pixels <= 4 * screen) {
        e.copy = MakeScaledCopy(tex, src, w, h, e.opaque);
        if (e.copy) g_scaledPixels += pixels;
    }
    return &e;
}

// What to draw instead of scaling `src` of `tex` into `to`: a copy at that size, or at a
// quantised size (then `to` is moved to it, keeping its centre). Null for the plain path.
SDL_Texture* ScaledCopyFor(SDL_Texture* tex, const SDL_Rect& src, SDL_Rect& to, bool* opaque,
                           bool quantise = true) {
    const int w = to.w, h = to.h;
    if (!g_software || !g_fastPaths || w <= 0 || h <= 0 || (w == src.w && h == src.h)) return nullptr;
    const long long screen = std::max(1LL, static_cast<long long>(g_targetSize.x * g_targetSize.y));
    if (static_cast<long long>(w) * h > screen) return nullptr;
    int access = 0;
    if (SDL_QueryTexture(tex, nullptr, &access, nullptr, nullptr) != 0 || access != SDL_TEXTUREACCESS_STATIC)
        return nullptr;  // a render texture's pixels change under it
    const auto serial = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex));
    SweepScaledCopies(g_drawFrame);
    ScaledCopy* e = FindOrMakeCopy(tex, serial, src, w, h, true);
    if (!e->copy && quantise && e->firstFrame == g_drawFrame) {
        // A size not seen on the frame before: the picture is changing size.
        const int qw = QuantisedSide(w), qh = QuantisedSide(h);
        if (qw != w || qh != h) {
            ScaledCopy* q = FindOrMakeCopy(tex, serial, src, qw, qh, false);
            if (q->copy) {
                to = {to.x + (w - qw) / 2, to.y + (h - qh) / 2, qw, qh};
                e = q;
            }
        }
    }
    if (opaque) *opaque = e->opaque;
    return e->copy;
}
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

void BeginFrame() {
    ++g_drawFrame;
}

long long DrawCalls() {
    return g_drawCalls;
}
void NoteDrawCall() {
    ++g_drawCalls;
}
void SetFastPaths(bool on) {
    g_fastPaths = on;
}

void SetRenderer(SDL_Renderer* r) {
    // Every texture of the previous renderer dies with it (SDL frees them on destroy), the scaled
    // copies too: forget them without touching them.
    g_scaled.clear();
    g_scaledPixels = 0;
    ++g_generation;
    g_renderer = r;
    SDL_RendererInfo info{};
    g_software = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

GpuTexture::~GpuTexture() {
    if (tex && generation == g_generation && g_renderer) {
        ForgetScaledCopies(tex);
        SDL_DestroyTexture(tex);
    }
}

std::shared_ptr<GpuTexture> WrapTexture(SDL_Texture* t) {
    auto g = std::make_shared<GpuTexture>();
    g->tex = t;
    g->generation = g_generation;
    if (t) {
        SDL_SetTextureUserData(t, reinterpret_cast<void*>(g_nextSerial++));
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
    if (!g_renderer) return nullptr;
    SDL_Surface* pixels = PixelsOf(s);
    if (!pixels) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(g_renderer, pixels);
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
// A turned picture on the software renderer. Its own turned copy (SDL_RenderCopyEx) scales the
// picture into a temporary surface, turns that into another with a filter and blends the result:
// several passes over a screenful of pixels for a large one, such as the rays behind a pop-up
// word. Drawn as two textured triangles instead, it is one pass that blends only the covered
// pixels; sampled from a copy at the drawn size (when the size holds), the texels are the ones
// the filtered stretch gives, so the frame differs from the turned copy by rounding at most.
bool RotatedQuad(SDL_Texture* tex, const SDL_Vertex* q, const SDL_Rect& src, int tw, int th, float w,
                 float h) {
    SDL_Vertex v[4] = {q[0], q[1], q[2], q[3]};
    SDL_Rect to{0, 0, (int)std::lround(w), (int)std::lround(h)};
    SDL_Texture* drawn = ScaledCopyFor(tex, src, to, nullptr, false);
    if (drawn) {
        // The copy holds exactly `src`: map the texture coordinates into it.
        const float u0 = float(src.x) / tw, v0 = float(src.y) / th;
        const float us = float(tw) / src.w, vs = float(th) / src.h;
        for (SDL_Vertex& x : v) x.tex_coord = {(x.tex_coord.x - u0) * us, (x.tex_coord.y - v0) * vs};
    } else {
        drawn = tex;
    }
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(g_renderer, drawn, v, 4, idx, 6);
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
    if (g_software && g_fastPaths && std::fabs(angle) >= 1e-3) return RotatedQuad(tex, q, src, tw, th, w, h);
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
        if (SDL_Texture* copy = ScaledCopyFor(tex, src, to, &opaque)) {
            drawn = copy;
            plain = opaque && a.color.a == 255;
            from = {0, 0, to.w, to.h};
            dst = {(float)to.x, (float)to.y, (float)to.w, (float)to.h};
        }
    }
    SDL_SetTextureColorMod(drawn, a.color.r, a.color.g, a.color.b);
    SDL_SetTextureAlphaMod(drawn, a.color.a);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (plain) {
        SDL_GetTextureBlendMode(drawn, &mode);
        SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_NONE);
    }
    SDL_RenderCopyExF(g_renderer, drawn, &from, &dst, angle, nullptr, (SDL_RendererFlip)flip);
    if (plain) SDL_SetTextureBlendMode(drawn, mode);
    SDL_SetTextureColorMod(drawn, 255, 255, 255);
    SDL_SetTextureAlphaMod(drawn, 255);
    return true;
}
}  // namespace

void Mesh::Flush(SDL_Texture* tex) {
    if (!g_renderer || idx_.empty()) {
        Clear();
        return;
    }
    ++g_drawCalls;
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
