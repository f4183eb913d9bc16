#include "engine/render/scaled_copies.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(FIZZ_HAVE_PIXMAN)
#include <pixman.h>
#endif

#include "engine/core/engine.h"
#include "engine/render/blit.h"
#include "engine/render/draw.h"

namespace eng::render {

namespace copies {

namespace {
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

constexpr long long kUnusedFrames = 120;
// The pixels of the copies and of the held opening together, in screens. The held opening comes
// first, up to its two levels (kHeldScreens): copies are given up for its pixels, the longest
// unused first, even one drawn on this frame, and the copies keep to what it leaves. A backdrop
// scaled to cover a long screen is more than a screen of copies, drawn on every frame until the
// opening holds it: when the opening had to wait for room instead, a board at rest past about
// 2:1 was drawn again on every frame. From kLargeScreen pixels a screen (1080x1920 and up) there
// is a screen more: with the opening's two levels the copies there had one, which the closing
// curtain or the end screen's panel alone fill, so those frames drew them scaled every time. A
// smaller screen keeps to three (a 540x960 phone's memory is the tighter).
constexpr long long kBudgetScreens = 3;
constexpr long long kLargeScreen = 2000000;
constexpr long long kHeldScreens = 2;

// The budget above in pixels, for a screen of `screen` pixels.
long long BudgetPixels(long long screen) {
    return (kBudgetScreens + (screen >= kLargeScreen ? 1 : 0)) * screen;
}

// The size each picture was last drawn at with scaling (by the texture and its serial): one
// drawn again at that size is holding it (its exact copy comes on the next frame), one drawn at
// another is changing size (a tween, or particles of one picture at many sizes).
struct LastSize {
    uintptr_t serial = 0;
    int w = 0, h = 0;
};

// The copies made for the engine's run, their pixels and the held opening's, and the size each
// picture was last drawn at.
struct CopyState {
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> scaled;
    long long scaledPixels = 0;
    long long heldPixels = 0;  // remembered by the held opening, out of the same budget
    long long lastSweep = 0;
    std::unordered_map<SDL_Texture*, LastSize> lastSize;
};
CopyState& Copies() {
    return RunState<CopyState>();
}

// Frees the copy of an entry about to be erased.
void DropCopy(const ScaledKey& k, const ScaledCopy& e) {
    blit::ForgetTexels(e.copy);
    if (e.copy && CurrentRenderer()) SDL_DestroyTexture(e.copy);
    Copies().scaledPixels -= e.copy ? static_cast<long long>(k.w) * k.h : 0;
}

void SweepScaledCopies(long long frame) {
    if (frame - Copies().lastSweep < 60) return;
    Copies().lastSweep = frame;
    std::erase_if(Copies().scaled, [frame](const auto& kv) {
        if (frame - kv.second.lastFrame <= kUnusedFrames) return false;
        DropCopy(kv.first, kv.second);
        return true;
    });
}

// Whether every texel of `px` (w x h, `pitch` bytes a row) is opaque under alpha mask `am`.
bool AllOpaque(const void* px, int pitch, int w, int h, Uint32 am) {
    if (!am) return true;
    for (int y = 0; y < h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(px) + y * pitch);
        if (!std::all_of(row, row + w, [am](Uint32 p) { return (p & am) == am; })) return false;
    }
    return true;
}

// `src` of `from` stretched bilinearly over the whole of `to` (both 32-bit, the same layout):
// texel centres on pixel centres, the edge texels repeated past the edges, the channels
// interpolated as they are (straight alpha stays straight). With pixman, its SIMD scaling loops
// do it; else SDL's linear stretch, which goes a channel at a time.
bool StretchLinear(SDL_Surface* from, const SDL_Rect& src, SDL_Surface* to) {
#if defined(FIZZ_HAVE_PIXMAN)
    auto* first =
        reinterpret_cast<uint32_t*>(static_cast<Uint8*>(from->pixels) + src.y * from->pitch) + src.x;
    pixman_image_t* a = pixman_image_create_bits(PIXMAN_a8r8g8b8, src.w, src.h, first, from->pitch);
    pixman_image_t* b = pixman_image_create_bits(PIXMAN_a8r8g8b8, to->w, to->h,
                                                 static_cast<uint32_t*>(to->pixels), to->pitch);
    bool ok = a && b;
    if (ok) {
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(src.w) / to->w),
                                    pixman_double_to_fixed(double(src.h) / to->h));
        pixman_image_set_transform(a, &scale);
        pixman_image_set_filter(a, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(a, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, a, nullptr, b, 0, 0, 0, 0, 0, 0, to->w, to->h);
    }
    if (a) pixman_image_unref(a);
    if (b) pixman_image_unref(b);
    return ok;
#else
    SDL_Rect area = src;  // SDL takes it as not const
    return SDL_SoftStretchLinear(from, &area, to, nullptr) == 0;
#endif
}

// A copy of a streaming texture's `src` at w x h, stretched bilinearly (StretchLinear) straight
// from its texels into the copy's: what the software renderer's scaled copy does, without a
// render target, a read back and an upload. Null where the texels are not at hand.
SDL_Texture* StretchStreaming(SDL_Texture* tex, const SDL_Rect& src, int w, int h, bool& opaque) {
    blit::SourcePixels from;
    if (!blit::LockSource(tex, from)) return nullptr;
    Uint32 format = 0;
    SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr);
    SDL_Texture* copy = SDL_CreateTexture(CurrentRenderer(), format, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* px = nullptr;
    int pitch = 0;
    bool ok = copy && SDL_LockTexture(copy, nullptr, &px, &pitch) == 0;
    if (ok) {
        SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint8*>(from.px), from.w, from.h, 32,
                                                            from.pitch, format);
        SDL_Surface* b = SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, pitch, format);
        ok = a && b && StretchLinear(a, src, b);
        if (ok) opaque = AllOpaque(px, pitch, w, h, Uint32(0xFF) << from.as);
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        SDL_UnlockTexture(copy);
    }
    SDL_UnlockTexture(tex);
    if (!ok && copy) {
        SDL_DestroyTexture(copy);
        copy = nullptr;
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &mode);
    if (copy) SDL_SetTextureBlendMode(copy, mode);
    return copy;
}

// A copy of `src` of `tex` at w x h, made with the renderer's own scaling; `opaque` tells whether
// it has no transparent texel (then it is drawn as a plain copy).
SDL_Texture* MakeScaledCopy(SDL_Texture* tex, const SDL_Rect& src, int w, int h, bool& opaque) {
    if (SDL_Texture* copy = StretchStreaming(tex, src, w, h, opaque)) return copy;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr);  // the source's: the same blitters
    int bpp = 0;
    Uint32 rm = 0, gm = 0, bm = 0, am = 0;
    if (!SDL_PixelFormatEnumToMasks(format, &bpp, &rm, &gm, &bm, &am) || bpp != 32) {
        format = SDL_PIXELFORMAT_ARGB8888;
        am = 0xFF000000;
    }
    SDL_Texture* target = SDL_CreateTexture(CurrentRenderer(), format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(CurrentRenderer());
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &mode);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);  // the texels as they are, alpha too
    bool ok = SDL_SetRenderTarget(CurrentRenderer(), target) == 0;
    std::vector<Uint32> pixels;
    if (ok) {
        const SDL_Rect all{0, 0, w, h};
        pixels.resize(static_cast<size_t>(w) * h);
        ok = SDL_RenderCopy(CurrentRenderer(), tex, &src, &all) == 0 &&
             SDL_RenderReadPixels(CurrentRenderer(), nullptr, format, pixels.data(), w * 4) == 0;
    }
    SDL_SetRenderTarget(CurrentRenderer(), previous);
    SDL_SetTextureBlendMode(tex, mode);
    SDL_DestroyTexture(target);
    if (!ok) return nullptr;
    opaque = AllOpaque(pixels.data(), w * 4, w, h, am);
    // Kept as a streaming texture, so that BlitDirect can read it as it reads a picture.
    SDL_Texture* copy = SDL_CreateTexture(CurrentRenderer(), format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (copy && SDL_UpdateTexture(copy, nullptr, pixels.data(), w * 4) != 0) {
        SDL_DestroyTexture(copy);
        copy = nullptr;
    }
    if (copy) SDL_SetTextureBlendMode(copy, mode);
    return copy;
}

// The size a changing picture is drawn at: exact up to 24 px, then in steps of about 3 %.
int QuantisedSide(int px) {
    if (px <= 24) return px;
    const int step = px <= 64 ? 2 : px <= 128 ? 4 : px <= 256 ? 8 : 16;
    return (px + step / 2) / step * step;
}

// Whether `pixels` more fit beside the copies within `budget`, once the copies last drawn before
// frame `idleBefore` are given up for them, the longest unused first: what plays now gets its
// copies, where the effects played a while ago would hold the budget until their copies expire.
bool MakeRoom(long long pixels, long long budget, long long idleBefore) {
    if (pixels > budget) return false;
    if (Copies().scaledPixels + pixels <= budget) return true;
    std::vector<std::pair<long long, ScaledCopy*>> idle;
    long long idlePixels = 0;
    for (auto& [k, e] : Copies().scaled)
        if (e.copy && e.lastFrame < idleBefore) {
            idle.emplace_back(e.lastFrame, &e);
            idlePixels += static_cast<long long>(k.w) * k.h;
        }
    if (Copies().scaledPixels - idlePixels + pixels > budget) return false;  // what is drawn now fills it
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [last, e] : idle) {
        if (Copies().scaledPixels + pixels <= budget) break;
        int w = 0, h = 0;
        SDL_QueryTexture(e->copy, nullptr, nullptr, &w, &h);
        blit::ForgetTexels(e->copy);
        SDL_DestroyTexture(e->copy);
        e->copy = nullptr;
        Copies().scaledPixels -= static_cast<long long>(w) * h;
    }
    return true;
}

// The copy of `src` of `tex` at w x h: made when that size was asked for on an earlier frame.
// `exact` false: a size of the quantised set, whose copy is made on its second request.
ScaledCopy* FindOrMakeCopy(SDL_Texture* tex, uintptr_t serial, const SDL_Rect& src, int w, int h,
                           bool exact) {
    const long long frame = DrawFrame();
    const long long pixels = static_cast<long long>(w) * h;
    const long long screen = std::max(1LL, static_cast<long long>(TargetSize().x * TargetSize().y));
    auto [it, added] = Copies().scaled.try_emplace({tex, serial, src.x, src.y, src.w, src.h, w, h});
    ScaledCopy& e = it->second;
    if (added) e.firstFrame = frame;
    const bool askedBefore = !added && (exact ? e.lastFrame == frame - 1 : e.lastFrame < frame);
    e.lastFrame = frame;
    // Those neither this frame nor the last one drew make room for another.
    if (!e.copy && askedBefore && MakeRoom(pixels, BudgetPixels(screen) - Copies().heldPixels, frame - 1)) {
        e.copy = MakeScaledCopy(tex, src, w, h, e.opaque);
        if (e.copy) Copies().scaledPixels += pixels;
    }
    return &e;
}
}  // namespace

void ForgetScaledCopies(SDL_Texture* source) {
    std::erase_if(Copies().scaled, [source](const auto& kv) {
        if (kv.first.source != source) return false;
        DropCopy(kv.first, kv.second);
        return true;
    });
    Copies().lastSize.erase(source);
    blit::ForgetTexels(source);
}

SDL_Texture* ScaledCopyFor(SDL_Texture* tex, const SDL_Rect& src, SDL_Rect& to, bool* opaque) {
    const int w = to.w, h = to.h;
    if (!SoftwareFastPaths() || w <= 0 || h <= 0 || (w == src.w && h == src.h)) return nullptr;
    const long long screen = std::max(1LL, static_cast<long long>(TargetSize().x * TargetSize().y));
    // Up to two screens: a tall picture scrolled through the view (its copy is clipped when drawn).
    if (static_cast<long long>(w) * h > 2 * screen) return nullptr;
    int access = 0;
    if (SDL_QueryTexture(tex, nullptr, &access, nullptr, nullptr) != 0 || access == SDL_TEXTUREACCESS_TARGET)
        return nullptr;  // a render texture's pixels change under it
    const auto serial = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex));
    SweepScaledCopies(DrawFrame());
    LastSize& last = Copies().lastSize[tex];
    const bool holding = last.serial == serial && last.w == w && last.h == h;
    last = {serial, w, h};
    // A changing size far larger than its part on the target (a beam reaching across the screen
    // and beyond, narrowing): a copy of it costs more to make than drawing that part straight
    // from the picture, and serves a frame or two.
    const long long shownW = std::min(to.x + w, int(TargetSize().x)) - std::max(to.x, 0);
    const long long shownH = std::min(to.y + h, int(TargetSize().y)) - std::max(to.y, 0);
    if (!holding && static_cast<long long>(w) * h > 2 * std::max(0LL, shownW) * std::max(0LL, shownH))
        return nullptr;
    ScaledCopy* e = FindOrMakeCopy(tex, serial, src, w, h, true);
    // No copy at this size: a quantised one stands in, unless a large picture is holding its size
    // (a backdrop shown again): that waits a frame for its exact copy rather than show edges a
    // pixel or two off and cost a copy of its own.
    if (!e->copy && (!holding || static_cast<long long>(w) * h * 2 <= screen)) {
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

void Clear() {
    CopyState& s = Copies();
    s.scaled.clear();
    s.lastSize.clear();
    s.scaledPixels = 0;
    s.heldPixels = 0;
}

}  // namespace copies

bool ReserveHeldPixels(long long pixels) {
    const long long screen = std::max(1LL, static_cast<long long>(TargetSize().x * TargetSize().y));
    if (copies::Copies().heldPixels + pixels > copies::kHeldScreens * screen ||
        !copies::MakeRoom(pixels, copies::BudgetPixels(screen) - copies::Copies().heldPixels,
                          DrawFrame() + 1))
        return false;
    copies::Copies().heldPixels += pixels;
    return true;
}
void ReleaseHeldPixels(long long pixels) {
    copies::Copies().heldPixels = std::max(0LL, copies::Copies().heldPixels - pixels);
}

}  // namespace eng::render
