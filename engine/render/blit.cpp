#include "engine/render/blit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight pixels at a time where the processor has AVX2 (asked at run time): the same steps as the
// four-wide loops on twice the lanes, so the same pixels.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FIZZ_WIDE_LOOPS 1
#include <immintrin.h>
#define FIZZ_AVX2 __attribute__((target("avx2")))
#endif
#if defined(FIZZ_HAVE_PIXMAN)
#include <pixman.h>
#endif

#include "engine/core/engine.h"
#include "engine/render/draw.h"

namespace eng::render {

namespace blit {

namespace {
inline int Div255(int x) {  // x / 255 rounded, for x in [0, 65535]
    return (x + 1 + (x >> 8)) >> 8;
}

#if defined(__SSE2__)
// Div255 of eight 16-bit lanes.
inline __m128i Div255x8(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}
#endif

#if defined(FIZZ_WIDE_LOOPS)
FIZZ_AVX2 inline __m256i Div255x16(__m256i x) {
    const __m256i one = _mm256_set1_epi16(1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
}
bool& WideLoops() {  // used when the processor has them, unless turned off
    static bool on = __builtin_cpu_supports("avx2");
    return on;
}
#endif

// A 32-bit target pixel layout, and SDL's blend of a tinted texel (straight alpha) over a pixel.
struct TargetFormat {
    int r, g, b, a;
    bool hasAlpha;
    Uint32 Over(Uint32 dp, int sr, int sg, int sb, int sa) const {
        const int inv = 255 - sa;
        Uint32 out = Uint32(Div255(sr * sa + int((dp >> r) & 0xFF) * inv)) << r |
                     Uint32(Div255(sg * sa + int((dp >> g) & 0xFF) * inv)) << g |
                     Uint32(Div255(sb * sa + int((dp >> b) & 0xFF) * inv)) << b;
        if (hasAlpha) out |= Uint32(sa + Div255(int((dp >> a) & 0xFF) * inv)) << a;
        return out;
    }
};

// Where a picture's rows are clear, opaque or neither, in runs of at least kMinRun texels (shorter
// ones count as neither): an upright, untinted draw at the picture's size skips its clear runs,
// copies its opaque ones as they are and blends only the rest. A ball is mostly opaque inside a
// rim of blended texels; a bar of the HUD opaque but for its corners.
struct TexelRuns {
    enum Kind : Uint8 { Clear, Opaque, Mixed };
    struct Run {
        int x0, x1;
        Kind kind;
    };
    static constexpr int kMinRun = 8;
    uintptr_t serial = 0;
    int w = 0, h = 0;
    int draws = 0;                 // upright untinted draws seen; made on the second
    std::vector<Run> runs;         // row after row
    std::vector<size_t> rowStart;  // h + 1: each row's first run
    bool Made() const { return !rowStart.empty(); }
    void Make(const SourcePixels& src) {
        runs.clear();
        rowStart.assign(1, 0);
        for (int y = 0; y < src.h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(src.px + y * src.pitch);
            const size_t first = runs.size();
            auto add = [&](int x0, int x1, Kind k) {
                if (k != Mixed && x1 - x0 < kMinRun) k = Mixed;
                if (runs.size() > first && runs.back().kind == k)
                    runs.back().x1 = x1;
                else
                    runs.push_back({x0, x1, k});
            };
            int x0 = 0;
            Kind kind = Mixed;
            for (int x = 0; x < src.w; ++x) {
                const Uint32 a = (row[x] >> src.as) & 0xFF;
                const Kind k = a == 0 ? Clear : a == 255 ? Opaque : Mixed;
                if (x == 0) kind = k;
                if (k != kind) {
                    add(x0, x, kind);
                    x0 = x, kind = k;
                }
            }
            if (src.w > 0) add(x0, src.w, kind);
            rowStart.push_back(runs.size());
        }
    }
};

// How far from a picture's centre its visible texels reach, as a share of its width and height
// (the distance of (x / w, y / h) from (1/2, 1/2)): a glow or the shine behind a word is clear
// outside a disc, and turned, the rows of its quad cross that clear rim at both ends. Widened by
// a texel and a half, the farthest a filtered sample reads from its point.
struct VisibleDisc {
    uintptr_t serial = 0;
    int w = 0, h = 0;
    double radius = 1;  // 1: it reaches the corners (no disc)
};

// Texel rows blended across at a draw's pixel positions (RowBlend::Across): the two last made.
struct AcrossRow {
    int ty = -1, u = 0, du = 0, n = 0;
    const Uint8* px = nullptr;  // the picture's texels they were made from
    std::vector<Uint32> texels;
};
struct BlendScratch {
    AcrossRow across[2];
    int next = 0;
    void Forget() {
        for (AcrossRow& r : across) r.ty = -1;
    }
};

#if defined(FIZZ_HAVE_PIXMAN)
// The same draw as BlitDirect's through pixman, for the benchmark's side-by-side figure: the
// picture premultiplied once (pixman composites premultiplied pixels) and kept by texture, the
// quad's pixel-to-texel map as pixman's affine transform, the tint a solid mask (per channel when
// it is coloured), composited OVER the target's pixels inside the quad's bounds.
struct Premultiplied {
    uintptr_t serial = 0;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};
#endif

// What the blitter keeps for the engine's run, by texture: each picture's runs and disc, its
// premultiplied texels for pixman, and the rows of the draw under way.
struct BlitState {
    std::unordered_map<SDL_Texture*, TexelRuns> texelRuns;
    std::unordered_map<SDL_Texture*, VisibleDisc> discs;
#if defined(FIZZ_HAVE_PIXMAN)
    std::unordered_map<SDL_Texture*, Premultiplied> premultiplied;
    Compositor compositor = Compositor::Direct;
#endif
    BlendScratch scratch;
};
BlitState& Blit() {
    return RunState<BlitState>();
}

const VisibleDisc& DiscOf(SDL_Texture* tex, const SourcePixels& src) {
    VisibleDisc& d = Blit().discs[tex];
    const auto serial = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex));
    if (d.serial == serial && d.w == src.w && d.h == src.h) return d;
    d = {serial, src.w, src.h, 1};
    double most = 0;
    for (int y = 0; y < src.h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(src.px + y * src.pitch);
        const double t = (y + 0.5) / src.h - 0.5;
        int x0 = 0, x1 = src.w - 1;  // the row's first and last visible texels
        while (x0 <= x1 && ((row[x0] >> src.as) & 0xFF) == 0) ++x0;
        while (x1 >= x0 && ((row[x1] >> src.as) & 0xFF) == 0) --x1;
        if (x0 > x1) continue;
        for (int x : {x0, x1}) {
            const double s = (x + 0.5) / src.w - 0.5;
            most = std::max(most, s * s + t * t);
        }
    }
    d.radius = std::sqrt(most) + 1.5 / std::min(src.w, src.h);
    return d;
}

#if defined(__SSE2__)
// The runs of a picture drawn upright, untinted and at its size: made when it is drawn so a second
// time (a text shown once costs no pass over it), null before.
const TexelRuns* RunsOf(SDL_Texture* tex, const SourcePixels& src) {
    TexelRuns& r = Blit().texelRuns[tex];
    const auto serial = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex));
    if (r.serial != serial || r.w != src.w || r.h != src.h) {
        r = {};
        r.serial = serial, r.w = src.w, r.h = src.h;
    }
    if (!r.Made() && ++r.draws >= 2) r.Make(src);
    return r.Made() ? &r : nullptr;
}
#endif

// One row of a one-pass blend: pixels [xa, xb) of `row`, the texel position (16.16) starting at
// u, v and moving du, dv a pixel.
struct RowBlend {
    const SourcePixels& src;
    const TargetFormat& to;
    int mr, mg, mb, ma;
    int maxU, maxV;
    const TexelRuns* runs = nullptr;  // for an upright untinted draw at the picture's size
    BlendScratch* scratch = nullptr;  // rows blended across, for an upright filtered draw
    bool untinted = mr == 255 && mg == 255 && mb == 255 && ma == 255;
#if defined(__SSE2__)
    // What stays the same for every pixel of a draw, set up once for it.
    bool vectorised = Vectorised();
    __m128i tint =
        _mm_setr_epi16(short(to.r == 0 ? mr : mb), short(mg), short(to.r == 0 ? mb : mr), short(ma),
                       short(to.r == 0 ? mr : mb), short(mg), short(to.r == 0 ? mb : mr), short(ma));
#endif
#if defined(FIZZ_WIDE_LOOPS)
    bool wide = vectorised && WideLoops();
#endif

    const Uint32* Row(int v) const {
        return reinterpret_cast<const Uint32*>(src.px + v * src.pitch);
    }
    void Blend(Uint32& dp, Uint32 texel) const {
        const int sa = Div255(int((texel >> src.as) & 0xFF) * ma);
        if (sa != 0)
            dp = to.Over(dp, Div255(int((texel >> src.rs) & 0xFF) * mr),
                         Div255(int((texel >> src.gs) & 0xFF) * mg),
                         Div255(int((texel >> src.bs) & 0xFF) * mb), sa);
    }
    // The nearest texel of (u, v), which already holds the pixel's centre.
    Uint32 Nearest(int u, int v) const {
        return Row(std::clamp(v >> 16, 0, maxV))[std::clamp(u >> 16, 0, maxU)];
    }
    // The four texels around (u, v) (the centre less half a texel) and their weights (8 bits).
    struct Corners {
        Uint32 p00, p01, p10, p11, fx, fy;
    };
    // Unclamped: the caller knows all four lie in the picture.
    template <bool Clamped = true>
    Corners Around(int u, int v) const {
        const int x0 = u >> 16, y0 = v >> 16;
        if constexpr (!Clamped) {
            const Uint32* r0 = Row(y0);
            const Uint32* r1 =
                reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(r0) + src.pitch);
            return {r0[x0], r0[x0 + 1], r1[x0], r1[x0 + 1], Uint32(u >> 8) & 0xFF, Uint32(v >> 8) & 0xFF};
        }
        const int ua = std::clamp(x0, 0, maxU), ub = std::clamp(x0 + 1, 0, maxU);
        const Uint32 *r0 = Row(std::clamp(y0, 0, maxV)), *r1 = Row(std::clamp(y0 + 1, 0, maxV));
        return {r0[ua], r0[ub], r1[ua], r1[ub], Uint32(u >> 8) & 0xFF, Uint32(v >> 8) & 0xFF};
    }
    // p and r mixed by f / 256, two channels at a time (bytes 0 and 2, then 1 and 3), each within
    // its 16-bit lane.
    static Uint32 Lerp2(Uint32 p, Uint32 r, Uint32 f) {
        const Uint32 lo = (((p & 0xFF00FF) * (256 - f) + (r & 0xFF00FF) * f) >> 8) & 0xFF00FF;
        const Uint32 hi = (((p >> 8) & 0xFF00FF) * (256 - f) + ((r >> 8) & 0xFF00FF) * f) & 0xFF00FF00;
        return lo | hi;
    }
    static Uint32 Bilinear(const Corners& c) {
        return Lerp2(Lerp2(c.p00, c.p01, c.fx), Lerp2(c.p10, c.p11, c.fx), c.fy);
    }

#if defined(__SSE2__)
    // Four pixels at a time where both layouts keep alpha in the top byte and red and blue in
    // bytes 0 and 2 (either way round): the same integer steps as the scalar blend, so the same
    // pixels.
    bool Vectorised() const {
        auto rgbOk = [](int r, int g, int b) {
            return g == 8 && ((r == 0 && b == 16) || (r == 16 && b == 0));
        };
        return rgbOk(src.rs, src.gs, src.bs) && src.as == 24 && rgbOk(to.r, to.g, to.b) &&
               (!to.hasAlpha || to.a == 24);
    }
    // Blends two texels (16-bit lanes, the source's order) over two target pixels (the same).
    __m128i Over2(__m128i s, __m128i d, __m128i tint, __m128i alphaLanes) const {
        if (src.rs != to.r)
            s = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
        s = Div255x8(_mm_mullo_epi16(s, tint));
        const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        const __m128i dInv = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), sa));
        const __m128i colour = Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, sa), dInv));
        __m128i out = _mm_andnot_si128(alphaLanes, colour);
        if (to.hasAlpha)
            out = _mm_or_si128(out, _mm_and_si128(alphaLanes, _mm_add_epi16(sa, Div255x8(dInv))));
        // A pixel under a transparent texel is left as it was (its unused byte too).
        const __m128i clear = _mm_cmpeq_epi16(sa, _mm_setzero_si128());
        return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
    }
    void Blend4(Uint32* dp, __m128i lo, __m128i hi) const {
        const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
        const __m128i zero = _mm_setzero_si128();
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
        const __m128i outLo = Over2(lo, _mm_unpacklo_epi8(d, zero), tint, alphaLanes);
        const __m128i outHi = Over2(hi, _mm_unpackhi_epi8(d, zero), tint, alphaLanes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_packus_epi16(outLo, outHi));
    }
    static bool AllClear(__m128i texels) {
        const __m128i a = _mm_and_si128(texels, _mm_set1_epi32(int(0xFF000000u)));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF;
    }
#endif

#if defined(FIZZ_WIDE_LOOPS)
    // Over2 on four texels over four pixels.
    FIZZ_AVX2 __m256i Over4(__m256i s, __m256i d, __m256i tint8, __m256i alphaLanes) const {
        if (src.rs != to.r)
            s = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)),
                                       _MM_SHUFFLE(3, 0, 1, 2));
        s = Div255x16(_mm256_mullo_epi16(s, tint8));
        const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
        const __m256i dInv = _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), sa));
        const __m256i colour = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s, sa), dInv));
        __m256i out = _mm256_andnot_si256(alphaLanes, colour);
        if (to.hasAlpha)
            out = _mm256_or_si256(out, _mm256_and_si256(alphaLanes, _mm256_add_epi16(sa, Div255x16(dInv))));
        const __m256i clear = _mm256_cmpeq_epi16(sa, _mm256_setzero_si256());
        return _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_andnot_si256(clear, out));
    }
    // Blend4 on eight: `lo` holds the texels of pixels 0, 1, 4, 5 (16-bit lanes), `hi` 2, 3, 6, 7,
    // as unpacking a 256-bit row of texels gives them.
    FIZZ_AVX2 void Blend8(Uint32* dp, __m256i lo, __m256i hi) const {
        const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i tint8 = _mm256_broadcastsi128_si256(tint);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
        const __m256i outLo = Over4(lo, _mm256_unpacklo_epi8(d, zero), tint8, alphaLanes);
        const __m256i outHi = Over4(hi, _mm256_unpackhi_epi8(d, zero), tint8, alphaLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), _mm256_packus_epi16(outLo, outHi));
    }
    // Put4 on eight.
    FIZZ_AVX2 void Put8(Uint32* dp, __m256i t) const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
        const __m256i a = _mm256_and_si256(t, alpha);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)) == -1) return;
        if (untinted && _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alpha)) == -1) {
            if (src.rs != to.r) {
                const __m256i rb = _mm256_set1_epi32(0x00FF00FF);
                const __m256i both = _mm256_and_si256(t, rb);
                t = _mm256_or_si256(_mm256_andnot_si256(rb, t),
                                    _mm256_or_si256(_mm256_srli_epi32(both, 16),
                                                    _mm256_and_si256(_mm256_slli_epi32(both, 16), rb)));
            }
            if (!to.hasAlpha) t = _mm256_and_si256(t, _mm256_set1_epi32(0x00FFFFFF));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), t);
            return;
        }
        Blend8(dp, _mm256_unpacklo_epi8(t, zero), _mm256_unpackhi_epi8(t, zero));
    }
    // Texels texels[0, n) over pixels dp[0, n) (upright, at the picture's size), eight at a time;
    // returns how far it got.
    FIZZ_AVX2 int UnscaledWide(Uint32* dp, const Uint32* texels, int n) const {
        int k = 0;
        for (; k + 8 <= n; k += 8)
            Put8(dp + k, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + k)));
        return k;
    }
    // The unclamped turned loop of FilteredSpan, eight pixels at a time.
    FIZZ_AVX2 void TurnedWide(Uint32* row, int& x, int xe, int& u, int& v, int du, int dv) const {
        for (; x + 8 <= xe; x += 8, u += 8 * du, v += 8 * dv) {
            const Uint32* r[8];
            for (int k = 0; k < 8; ++k) r[k] = Row((v + k * dv) >> 16) + ((u + k * du) >> 16);
            auto pairs = [&](int k) {
                const Uint8* below = reinterpret_cast<const Uint8*>(r[k]) + src.pitch;
                return _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[k])),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(below)));
            };
            auto four = [&](int k) {
                return _mm_or_si128(_mm_or_si128(pairs(k), pairs(k + 1)),
                                    _mm_or_si128(pairs(k + 2), pairs(k + 3)));
            };
            if (AllClear(_mm_unpacklo_epi64(four(0), four(4)))) continue;
            auto at = [&](int k) { return BilinearPair(Row((v + k * dv) >> 16), u + k * du, v + k * dv); };
            auto two = [&](int k) { return _mm_unpacklo_epi64(at(k), at(k + 1)); };
            Blend8(row + x, _mm256_set_m128i(two(4), two(0)), _mm256_set_m128i(two(6), two(2)));
        }
    }
    // (a (256 - fy) + b fy) >> 8 in 16-bit lanes, `wTop` and `wBottom` the two weights.
    FIZZ_AVX2 static __m256i Down8(__m256i a, __m256i b, __m256i wTop, __m256i wBottom) {
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(a, wTop), _mm256_mullo_epi16(b, wBottom)), 8);
    }
    // The loop of UprightFiltered, eight pixels at a time; returns how far it got.
    FIZZ_AVX2 int UprightWide(Uint32* row, int n, const Uint32* top, const Uint32* bottom, Uint32 fy) const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i wTop = _mm256_set1_epi16(short(256 - fy)), wBottom = _mm256_set1_epi16(short(fy));
        int k = 0;
        for (; k + 8 <= n; k += 8) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + k));
            const __m256i lo =
                Down8(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wTop, wBottom);
            const __m256i hi =
                Down8(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), wTop, wBottom);
            Put8(row + k, _mm256_packus_epi16(lo, hi));
        }
        return k;
    }
#endif

#if defined(__SSE2__)
    // Four texels over four pixels: clear ones leave the pixels as they are; untinted, four
    // opaque ones are the pixels themselves (the blend of an opaque texel is the texel), red and
    // blue swapped where the layouts differ; anything else is blended.
    void Put4(Uint32* dp, __m128i t) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
        const __m128i a = _mm_and_si128(t, alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) return;
        if (untinted && _mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF) {
            if (src.rs != to.r) {
                const __m128i rb = _mm_set1_epi32(0x00FF00FF);
                const __m128i both = _mm_and_si128(t, rb);
                t = _mm_or_si128(
                    _mm_andnot_si128(rb, t),
                    _mm_or_si128(_mm_srli_epi32(both, 16), _mm_and_si128(_mm_slli_epi32(both, 16), rb)));
            }
            if (!to.hasAlpha) t = _mm_and_si128(t, _mm_set1_epi32(0x00FFFFFF));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), t);
            return;
        }
        Blend4(dp, _mm_unpacklo_epi8(t, zero), _mm_unpackhi_epi8(t, zero));
    }
#endif

    void Nearest(Uint32* row, int x, int xb, int u, int v, int du, int dv) const {
#if defined(__SSE2__)
        if (vectorised && xb > x) {
            // Texel positions of the row's first and last pixels: where both lie in the picture,
            // every one between does, and the texels are read without clamping.
            const long long ul = u + (long long)(xb - x - 1) * du, vl = v + (long long)(xb - x - 1) * dv;
            auto in = [](long long p, int max) { return p >= 0 && (p >> 16) <= max; };
            const bool inside = in(u, maxU) && in(ul, maxU) && in(v, maxV) && in(vl, maxV);
            if (inside && du == 65536 && dv == 0 && runs) {
                Runs(row, x, xb, u >> 16, v >> 16);
                return;
            }
            if (inside && du == 65536 && dv == 0) {
                // Unscaled and upright (a picture at its size): the texels lie in a row.
                const Uint32* texels = Row(v >> 16) + (u >> 16) - x;
                const int x0 = x;
#if defined(FIZZ_WIDE_LOOPS)
                if (wide) x += UnscaledWide(row + x, texels + x, xb - x);
#endif
                for (; x + 4 <= xb; x += 4)
                    Put4(row + x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + x)));
                u += (x - x0) * du;
            } else if (inside) {
                const Uint8* px = src.px;
                const int pitch = src.pitch;
                auto at = [&](int uu, int vv) {
                    return int(*reinterpret_cast<const Uint32*>(px + (vv >> 16) * pitch + (uu >> 16) * 4));
                };
                for (; x + 4 <= xb; x += 4, u += 4 * du, v += 4 * dv)
                    Put4(row + x, _mm_setr_epi32(at(u, v), at(u + du, v + dv), at(u + 2 * du, v + 2 * dv),
                                                 at(u + 3 * du, v + 3 * dv)));
            } else {
                for (; x + 4 <= xb; x += 4, u += 4 * du, v += 4 * dv)
                    Put4(row + x, _mm_setr_epi32(int(Nearest(u, v)), int(Nearest(u + du, v + dv)),
                                                 int(Nearest(u + 2 * du, v + 2 * dv)),
                                                 int(Nearest(u + 3 * du, v + 3 * dv))));
            }
        }
#endif
        for (; x < xb; ++x, u += du, v += dv) Blend(row[x], Nearest(u, v));
    }

#if defined(__SSE2__)
    // Pixels [x, xb) of an upright untinted row at the picture's size, its first pixel showing
    // texel (tx, ty), by the picture's runs.
    void Runs(Uint32* row, int x, int xb, int tx, int ty) const {
        const Uint32* texels = Row(ty) + tx - x;  // texels[x] is pixel x's
        const bool sameLayout = src.rs == to.r && to.hasAlpha;
        const int txEnd = tx + (xb - x);
        for (size_t i = runs->rowStart[ty]; i < runs->rowStart[ty + 1]; ++i) {
            const TexelRuns::Run& r = runs->runs[i];
            if (r.x1 <= tx || r.kind == TexelRuns::Clear) continue;
            if (r.x0 >= txEnd) break;
            int a = x + std::max(r.x0, tx) - tx;
            const int b = x + std::min(r.x1, txEnd) - tx;
            if (r.kind == TexelRuns::Opaque && sameLayout) {
                std::memcpy(row + a, texels + a, size_t(b - a) * 4);
                continue;
            }
#if defined(FIZZ_WIDE_LOOPS)
            if (wide) a += UnscaledWide(row + a, texels + a, b - a);
#endif
            for (; a + 4 <= b; a += 4)
                Put4(row + a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + a)));
            for (; a < b; ++a) Blend(row[a], texels[a]);
        }
    }
#endif

#if defined(__SSE2__)
    // Texels p[0] and p[1] mixed by f / 256 (Lerp2), each channel in a 32-bit lane. `w` holds
    // 256 - f and f in every 32-bit lane's two halves.
    static __m128i Across2(const Uint32* p, __m128i w) {
        const __m128i pair =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
        // a.r b.r a.g b.g ...: each channel's two texels side by side, for one multiply-add.
        return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8)), w), 8);
    }
    static __m128i Weights(Uint32 f) {
        return _mm_set1_epi32(int(f << 16 | (256 - f)));
    }
    // Bilinear of the four texels at r0 + x0 and the row below it (all in the picture), each
    // channel in a 16-bit lane of the low half (the high half is the same).
    __m128i BilinearPair(const Uint32* r0, int u, int v) const {
        const Uint32* r1 = reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(r0) + src.pitch);
        const int x0 = u >> 16;
        const __m128i wx = Weights(Uint32(u >> 8) & 0xFF);
        const __m128i both = _mm_packs_epi32(Across2(r0 + x0, wx), Across2(r1 + x0, wx));
        const __m128i down = _mm_unpacklo_epi16(both, _mm_srli_si128(both, 8));
        const __m128i out = _mm_srli_epi32(_mm_madd_epi16(down, Weights(Uint32(v >> 8) & 0xFF)), 8);
        return _mm_packs_epi32(out, out);
    }
#endif

    // Pixels [x, xe) of a filtered row, four at a time where they can be, advancing u and v.
    template <bool Clamped>
    void FilteredSpan(Uint32* row, int& x, int xe, int& u, int& v, int du, int dv) const {
#if defined(__SSE2__)
#if defined(FIZZ_WIDE_LOOPS)
        if (wide && !Clamped) TurnedWide(row, x, xe, u, v, du, dv);
#endif
        if (vectorised && !Clamped) {
            // Every pixel's four texels lie in the picture: each pair is read at once.
            for (; x + 4 <= xe; x += 4, u += 4 * du, v += 4 * dv) {
                const Uint32* r[4];
                for (int k = 0; k < 4; ++k) r[k] = Row((v + k * dv) >> 16) + ((u + k * du) >> 16);
                auto pairs = [&](int k) {
                    const Uint8* below = reinterpret_cast<const Uint8*>(r[k]) + src.pitch;
                    return _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[k])),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(below)));
                };
                if (AllClear(_mm_unpacklo_epi64(_mm_or_si128(pairs(0), pairs(1)),
                                                _mm_or_si128(pairs(2), pairs(3)))))
                    continue;
                auto at = [&](int k) {
                    return BilinearPair(Row((v + k * dv) >> 16), u + k * du, v + k * dv);
                };
                Blend4(row + x, _mm_unpacklo_epi64(at(0), at(1)), _mm_unpacklo_epi64(at(2), at(3)));
            }
        }
        if (vectorised && Clamped) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i full = _mm_set1_epi16(256);
            // Weighted sum of two texel pairs in 16-bit lanes: (p (256 - f) + r f) >> 8.
            auto lerp = [&](__m128i p, __m128i r, __m128i f) {
                return _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(full, f)), _mm_mullo_epi16(r, f)), 8);
            };
            for (; x + 4 <= xe; x += 4, u += 4 * du, v += 4 * dv) {
                Corners c[4];
                for (int k = 0; k < 4; ++k) c[k] = Around<Clamped>(u + k * du, v + k * dv);
                const __m128i p00 =
                    _mm_setr_epi32(int(c[0].p00), int(c[1].p00), int(c[2].p00), int(c[3].p00));
                const __m128i p01 =
                    _mm_setr_epi32(int(c[0].p01), int(c[1].p01), int(c[2].p01), int(c[3].p01));
                const __m128i p10 =
                    _mm_setr_epi32(int(c[0].p10), int(c[1].p10), int(c[2].p10), int(c[3].p10));
                const __m128i p11 =
                    _mm_setr_epi32(int(c[0].p11), int(c[1].p11), int(c[2].p11), int(c[3].p11));
                if (AllClear(_mm_or_si128(_mm_or_si128(p00, p01), _mm_or_si128(p10, p11)))) continue;
                auto half = [&](int k, __m128i a00, __m128i a01, __m128i a10, __m128i a11) {
                    const short fx0 = short(c[k].fx), fx1 = short(c[k + 1].fx);
                    const short fy0 = short(c[k].fy), fy1 = short(c[k + 1].fy);
                    const __m128i fx = _mm_setr_epi16(fx0, fx0, fx0, fx0, fx1, fx1, fx1, fx1);
                    const __m128i fy = _mm_setr_epi16(fy0, fy0, fy0, fy0, fy1, fy1, fy1, fy1);
                    return lerp(lerp(a00, a01, fx), lerp(a10, a11, fx), fy);
                };
                const __m128i lo = half(0, _mm_unpacklo_epi8(p00, zero), _mm_unpacklo_epi8(p01, zero),
                                        _mm_unpacklo_epi8(p10, zero), _mm_unpacklo_epi8(p11, zero));
                const __m128i hi = half(2, _mm_unpackhi_epi8(p00, zero), _mm_unpackhi_epi8(p01, zero),
                                        _mm_unpackhi_epi8(p10, zero), _mm_unpackhi_epi8(p11, zero));
                Blend4(row + x, lo, hi);
            }
        }
#endif
        for (; x < xe; ++x, u += du, v += dv) Blend(row[x], Bilinear(Around(u, v)));
    }

#if defined(__SSE2__)
    // A filtered row of an upright picture: every pixel of it samples the same two texel rows
    // with the same vertical weight. Each texel row is first blended across (the first step of
    // Bilinear, at every pixel's horizontal weight) into a row of its own, which the next pixel
    // rows reuse while they sample it (a picture scaled up reads each texel row for several
    // pixel rows); then the two are blended down, four pixels at a time. The same integer steps
    // as Bilinear, so the same pixels.
    void UprightFiltered(Uint32* row, int x, int xb, int u, int v, int du) const {
        const int n = xb - x;
        const int y0 = v >> 16;
        const Uint32 fy = Uint32(v >> 8) & 0xFF;
        const Uint32* top = Across(std::clamp(y0, 0, maxV), u, du, n);
        const Uint32* bottom = Across(std::clamp(y0 + 1, 0, maxV), u, du, n);
        const __m128i zero = _mm_setzero_si128();
        const __m128i wTop = _mm_set1_epi16(short(256 - fy)), wBottom = _mm_set1_epi16(short(fy));
        auto down = [&](__m128i a, __m128i b) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wTop), _mm_mullo_epi16(b, wBottom)), 8);
        };
        int k = 0;
#if defined(FIZZ_WIDE_LOOPS)
        if (wide) k = UprightWide(row + x, n, top, bottom, fy);
#endif
        for (; k + 4 <= n; k += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k));
            const __m128i lo = down(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
            const __m128i hi = down(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
            Put4(row + x + k, _mm_packus_epi16(lo, hi));
        }
        for (; k < n; ++k) Blend(row[x + k], Lerp2(top[k], bottom[k], fy));
    }
    // Texel row `ty` blended across at the n pixels' horizontal positions u, u + du, ...: kept
    // for the rows after it (two of them: the pair a pixel row samples).
    const Uint32* Across(int ty, int u, int du, int n) const {
        for (AcrossRow& r : scratch->across)
            if (r.ty == ty && r.u == u && r.du == du && r.n == n && r.px == src.px) return r.texels.data();
        AcrossRow& r = scratch->across[scratch->next];
        scratch->next ^= 1;
        r.ty = ty, r.u = u, r.du = du, r.n = n, r.px = src.px;
        if (r.texels.size() < size_t(n)) r.texels.resize(size_t(n));
        const Uint32* texels = Row(ty);
        auto one = [&](int uu) {
            const int x0 = uu >> 16;
            return Lerp2(texels[std::clamp(x0, 0, maxU)], texels[std::clamp(x0 + 1, 0, maxU)],
                         Uint32(uu >> 8) & 0xFF);
        };
        // Where both texels of a pixel lie in the row, four pixels at a time.
        auto inside = [&](int uu) { return uu >= 0 && (uu >> 16) < maxU; };
        int k = 0;
        for (; k + 4 <= n; k += 4, u += 4 * du) {
            if (!inside(u) || !inside(u + 3 * du)) {
                for (int j = 0; j < 4; ++j) r.texels[k + j] = one(u + j * du);
                continue;
            }
            auto at = [&](int j) {
                const int uu = u + j * du;
                return Across2(texels + (uu >> 16), Weights(Uint32(uu >> 8) & 0xFF));
            };
            const __m128i four =
                _mm_packus_epi16(_mm_packs_epi32(at(0), at(1)), _mm_packs_epi32(at(2), at(3)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(r.texels.data() + k), four);
        }
        for (; k < n; ++k, u += du) r.texels[k] = one(u);
        return r.texels.data();
    }
#endif

    void Filtered(Uint32* row, int x, int xb, int u, int v, int du, int dv) const {
        // The pixels whose four texels all lie in the picture (corner position p with
        // 0 <= p >> 16 < max along both axes) are read without clamping: the middle of the row,
        // its ends being where the picture's edge pixels sample half a texel past it.
        const int n = xb - x;
        auto ok = [&](int k) {
            const long long pu = u + (long long)k * du, pv = v + (long long)k * dv;
            return pu >= 0 && (pu >> 16) < maxU && pv >= 0 && (pv >> 16) < maxV;
        };
        int ia = 0, ib = n;
        auto narrow = [&](double p0, double dp, double limit) {  // keep 0 <= p0 + k dp < limit
            if (dp == 0) {
                if (p0 < 0 || p0 >= limit) ib = ia;
                return;
            }
            double lo = -p0 / dp, hi = (limit - p0) / dp;
            if (lo > hi) std::swap(lo, hi);
            ia = std::max(ia, (int)std::clamp(std::ceil(lo), -1.0, double(n) + 1));
            ib = std::min(ib, (int)std::clamp(std::ceil(hi), -1.0, double(n) + 1));
        };
        narrow(u, du, double(maxU) * 65536);
        narrow(v, dv, double(maxV) * 65536);
        ia = std::clamp(ia, 0, n);
        ib = std::clamp(ib, ia, n);
        while (ia < ib && !ok(ia)) ++ia;  // the set is an interval: its ends tell
        while (ib > ia && !ok(ib - 1)) --ib;
        FilteredSpan<true>(row, x, x + ia, u, v, du, dv);
        FilteredSpan<false>(row, x, xb - (n - ib), u, v, du, dv);
        FilteredSpan<true>(row, x, xb, u, v, du, dv);
    }
};

#if defined(FIZZ_HAVE_PIXMAN)

void PixmanBlit(const SDL_Vertex* q, SDL_Texture* tex, const SourcePixels& src, SDL_Color c, bool filter,
                const SDL_Rect& clip, SDL_Surface* dst) {
    const SDL_PixelFormat* f = dst->format;
    const bool rgbOrder = f->Rshift == 16;  // else red in the low byte
    Premultiplied& pm = Blit().premultiplied[tex];
    const auto serial = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex));
    if (pm.serial != serial || pm.w != src.w || pm.h != src.h || pm.px.empty()) {
        pm = {serial, src.w, src.h, std::vector<uint32_t>(size_t(src.w) * src.h)};
        for (int y = 0; y < src.h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(src.px + y * src.pitch);
            for (int x = 0; x < src.w; ++x) {
                const Uint32 t = row[x];
                const int a = int(t >> src.as) & 0xFF;
                const int r = Div255((int(t >> src.rs) & 0xFF) * a),
                          g = Div255((int(t >> src.gs) & 0xFF) * a),
                          b = Div255((int(t >> src.bs) & 0xFF) * a);
                pm.px[size_t(y) * src.w + x] = Uint32(a) << 24 | Uint32(rgbOrder ? r : b) << 16 |
                                               Uint32(g) << 8 | Uint32(rgbOrder ? b : r);
            }
        }
    }
    const pixman_format_code_t format = rgbOrder ? PIXMAN_a8r8g8b8 : PIXMAN_a8b8g8r8;
    const pixman_format_code_t dstFormat = f->Amask ? format : (rgbOrder ? PIXMAN_x8r8g8b8 : PIXMAN_x8b8g8r8);
    // The texels the quad shows: its texture coordinates' bounds, as a picture of their own.
    float u0 = 1, v0 = 1, u1 = 0, v1 = 0, minX = q[0].position.x, maxX = minX, minY = q[0].position.y,
          maxY = minY;
    for (int i = 0; i < 4; ++i) {
        u0 = std::min(u0, q[i].tex_coord.x), u1 = std::max(u1, q[i].tex_coord.x);
        v0 = std::min(v0, q[i].tex_coord.y), v1 = std::max(v1, q[i].tex_coord.y);
        minX = std::min(minX, q[i].position.x), maxX = std::max(maxX, q[i].position.x);
        minY = std::min(minY, q[i].position.y), maxY = std::max(maxY, q[i].position.y);
    }
    const int sx = std::clamp(int(std::lround(u0 * src.w)), 0, src.w - 1),
              sy = std::clamp(int(std::lround(v0 * src.h)), 0, src.h - 1);
    const int sw = std::clamp(int(std::lround(u1 * src.w)) - sx, 1, src.w - sx),
              sh = std::clamp(int(std::lround(v1 * src.h)) - sy, 1, src.h - sy);
    pixman_image_t* from =
        pixman_image_create_bits(format, sw, sh, pm.px.data() + size_t(sy) * src.w + sx, src.w * 4);
    // Pixel (x, y) shows texel T(A) + M ((x, y) - A), in the sub-picture's texels.
    const SDL_Vertex &A = q[0], &B = q[1], &E = q[3];
    const double ux = B.position.x - A.position.x, uy = B.position.y - A.position.y;
    const double vx = E.position.x - A.position.x, vy = E.position.y - A.position.y;
    const double det = ux * vy - uy * vx;
    const double tux = (B.tex_coord.x - A.tex_coord.x) * src.w, tuy = (B.tex_coord.y - A.tex_coord.y) * src.h;
    const double tvx = (E.tex_coord.x - A.tex_coord.x) * src.w, tvy = (E.tex_coord.y - A.tex_coord.y) * src.h;
    const double m00 = (tux * vy - tvx * uy) / det, m01 = (tvx * ux - tux * vx) / det;
    const double m10 = (tuy * vy - tvy * uy) / det, m11 = (tvy * ux - tuy * vx) / det;
    const double t0 = A.tex_coord.x * src.w - sx - m00 * A.position.x - m01 * A.position.y;
    const double t1 = A.tex_coord.y * src.h - sy - m10 * A.position.x - m11 * A.position.y;
    pixman_transform_t m;
    pixman_transform_init_identity(&m);
    m.matrix[0][0] = pixman_double_to_fixed(m00), m.matrix[0][1] = pixman_double_to_fixed(m01);
    m.matrix[0][2] = pixman_double_to_fixed(t0);
    m.matrix[1][0] = pixman_double_to_fixed(m10), m.matrix[1][1] = pixman_double_to_fixed(m11);
    m.matrix[1][2] = pixman_double_to_fixed(t1);
    pixman_image_set_transform(from, &m);
    pixman_image_set_filter(from, filter ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_t* mask = nullptr;
    if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) {
        auto ch = [&](int v) { return uint16_t(Div255(v * c.a) * 257); };
        const pixman_color_t tint{ch(c.r), ch(c.g), ch(c.b), uint16_t(c.a * 257)};
        mask = pixman_image_create_solid_fill(&tint);
        if (c.r != 255 || c.g != 255 || c.b != 255) pixman_image_set_component_alpha(mask, 1);
    }
    pixman_image_t* to =
        pixman_image_create_bits(dstFormat, dst->w, dst->h, static_cast<uint32_t*>(dst->pixels), dst->pitch);
    const int x0 = std::max(clip.x, int(std::floor(minX))),
              x1 = std::min(clip.x + clip.w, int(std::ceil(maxX)));
    const int y0 = std::max(clip.y, int(std::floor(minY))),
              y1 = std::min(clip.y + clip.h, int(std::ceil(maxY)));
    if (x1 > x0 && y1 > y0)
        pixman_image_composite32(PIXMAN_OP_OVER, from, mask, to, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
    pixman_image_unref(to);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(from);
}
#endif
}  // namespace

bool LockSource(SDL_Texture* tex, SourcePixels& s) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0, bpp = 0;
    Uint32 rm = 0, gm = 0, bm = 0, am = 0;
    if (SDL_QueryTexture(tex, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        !SDL_PixelFormatEnumToMasks(format, &bpp, &rm, &gm, &bm, &am) || bpp != 32 || !am)
        return false;
    void* px = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &px, &pitch) != 0) return false;
    auto shift = [](Uint32 m) { return std::countr_zero(m); };
    s = {static_cast<const Uint8*>(px), pitch, w, h, shift(rm), shift(gm), shift(bm), shift(am)};
    return true;
}

// Where a draw into the target surface may write: the view's offset (a centred portrait view in
// a landscape window is a rectangle of the target, and positions and the clip rectangle are
// relative to it) and the pixels it may touch. Unscaled and 32-bit pixels only (false: the
// caller draws through SDL); `clip` empty when nothing is drawn.
bool DirectClip(SDL_Rect& view, SDL_Rect& clip) {
    SDL_Surface* dst = TargetSurface();
    if (!dst || dst->format->BytesPerPixel != 4 || SDL_MUSTLOCK(dst)) return false;
    if (OwnedTargetNow()) {
        // A render texture's own pixels: the whole of them, whatever the window's view is.
        view = {0, 0, dst->w, dst->h};
    } else {
        float scaleX = 1, scaleY = 1;
        SDL_RenderGetScale(CurrentRenderer(), &scaleX, &scaleY);
        if (scaleX != 1 || scaleY != 1) return false;
        SDL_RenderGetViewport(CurrentRenderer(), &view);
    }
    const SDL_Rect whole{0, 0, dst->w, dst->h};
    clip = {};
    if (!SDL_IntersectRect(&whole, &view, &clip)) clip = {};
    if (!SDL_RectEmpty(&clip) && SDL_RenderIsClipEnabled(CurrentRenderer())) {
        SDL_Rect r{};
        SDL_RenderGetClipRect(CurrentRenderer(), &r);
        r.x += view.x, r.y += view.y;
        if (!SDL_IntersectRect(&clip, &r, &clip)) clip = {};
    }
    return true;
}

// Forgets what was worked out from a texture's texels (it is about to go).
void ForgetTexels(SDL_Texture* tex) {
    if (!tex) return;
    Blit().texelRuns.erase(tex);
    Blit().discs.erase(tex);
#if defined(FIZZ_HAVE_PIXMAN)
    Blit().premultiplied.erase(tex);
#endif
}

// Blends the quad q (a, b, d, e around it, with texture coordinates into `tex`) with colour `c`
// straight into the target's pixels: one pass over the covered pixels, each sampling the picture
// bilinearly (clamped at its edges, as SDL's linear stretch does). It stands in for SDL's
// software paths where those take several passes (a turned copy: stretch, filtered turn and blend
// through temporary surfaces) or a stretch into a temporary surface on every draw. False when the
// target's or the picture's pixels are not at hand (a render texture, a scaled view, a
// texture SDL keeps to itself): the caller draws it the usual way.
bool BlitDirect(const SDL_Vertex* q, SDL_Texture* tex, SDL_Color c, bool filter) {
    SDL_Surface* dst = TargetSurface();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetTextureBlendMode(tex, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
    SDL_Rect view{}, clip{};
    if (!DirectClip(view, clip)) return false;
    if (SDL_RectEmpty(&clip)) return true;
    SDL_RenderFlush(CurrentRenderer());  // what was asked for before is drawn first
    SourcePixels src;
    if (!LockSource(tex, src)) return false;
    SDL_Vertex placed[4] = {q[0], q[1], q[2], q[3]};
    for (SDL_Vertex& p : placed) p.position.x += float(view.x), p.position.y += float(view.y);
    q = placed;
#if defined(FIZZ_HAVE_PIXMAN)
    if (Blit().compositor == Compositor::Pixman) {
        PixmanBlit(q, tex, src, c, filter, clip, dst);
        SDL_UnlockTexture(tex);
        return true;
    }
#endif
    const SDL_Vertex &A = q[0], &B = q[1], &E = q[3];
    // A pixel p = A + s (B - A) + t (E - A) shows the texel T(A) + s (T(B) - T(A)) + t (T(E) - T(A)).
    const double ux = B.position.x - A.position.x, uy = B.position.y - A.position.y;
    const double vx = E.position.x - A.position.x, vy = E.position.y - A.position.y;
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) < 1e-9) {
        SDL_UnlockTexture(tex);
        return true;
    }
    const double tw = src.w, th = src.h;
    const double tux = (B.tex_coord.x - A.tex_coord.x) * tw, tuy = (B.tex_coord.y - A.tex_coord.y) * th;
    const double tvx = (E.tex_coord.x - A.tex_coord.x) * tw, tvy = (E.tex_coord.y - A.tex_coord.y) * th;
    const double invDet = 1 / det;
    const double dsx = vy * invDet, dtx = -uy * invDet;  // per pixel to the right
    const double dsy = -vx * invDet, dty = ux * invDet;  // per row down
    float minX = A.position.x, maxX = minX, minY = A.position.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, q[i].position.x), maxX = std::max(maxX, q[i].position.x);
        minY = std::min(minY, q[i].position.y), maxY = std::max(maxY, q[i].position.y);
    }
    const int y0 = std::max(clip.y, (int)std::floor(minY)),
              y1 = std::min(clip.y + clip.h, (int)std::ceil(maxY));
    const int cx0 = std::max(clip.x, (int)std::floor(minX)),
              cx1 = std::min(clip.x + clip.w, (int)std::ceil(maxX));
    const TargetFormat to{dst->format->Rshift, dst->format->Gshift, dst->format->Bshift, dst->format->Ashift,
                          dst->format->Amask != 0};
    RowBlend rows{src, to, c.r, c.g, c.b, c.a, src.w - 1, src.h - 1};
    rows.scratch = &Blit().scratch;
    rows.scratch->Forget();  // another picture's, or the same one's before it changed
    // 16.16 fixed point, rounded half away from zero as lround does (without the call: this runs
    // for every row, and a small picture's rows are short).
    auto fixed = [](double x) {
        x *= 65536;
        return x >= 0 ? int(x + 0.5) : -int(0.5 - x);
    };
    const int du = fixed(dsx * tux + dtx * tvx), dv = fixed(dsx * tuy + dtx * tvy);
    // A turned picture that is clear outside a disc: each row only where it crosses the disc.
    // Along a row the picture's (x / w - 1/2, y / h - 1/2) moves by (ea, eb) a pixel.
    const double ea = (dsx * tux + dtx * tvx) / tw, eb = (dsx * tuy + dtx * tvy) / th;
    const bool turned = std::fabs(eb) > 1e-9 && src.w >= 32 && src.h >= 32;
    const double discR = turned ? DiscOf(tex, src).radius : 1;
    const bool disc = discR < 0.7;
#if defined(__SSE2__)
    if (!filter && du == 65536 && dv == 0 && rows.untinted && rows.vectorised) rows.runs = RunsOf(tex, src);
#endif
    // Where a row's s (or t) crosses 0 and 1, as the pixel's x: (edge - s0) / ds.
    const bool sFlat = std::fabs(dsx) < 1e-12, tFlat = std::fabs(dtx) < 1e-12;
    const double invS = sFlat ? 0 : 1 / dsx, invT = tFlat ? 0 : 1 / dtx;
    const double px0 = 0.5 - A.position.x;
    double s0 = (px0 * vy - (y0 + 0.5 - A.position.y) * vx) * invDet,
           t0 = (ux * (y0 + 0.5 - A.position.y) - uy * px0) * invDet;
    for (int y = y0; y < y1; ++y, s0 += dsy, t0 += dty) {
        // The pixels of this row whose s and t both lie in [0, 1).
        double lo = cx0, hi = cx1;
        auto keep = [&](double v0, bool flat, double inv) {
            if (flat) {
                if (v0 < 0 || v0 >= 1) hi = lo - 1;
                return;
            }
            double from = -v0 * inv, to = (1 - v0) * inv;
            if (from > to) std::swap(from, to);
            lo = std::max(lo, from);
            hi = std::min(hi, to);
        };
        keep(s0, sFlat, invS);
        keep(t0, tFlat, invT);
        int xa = std::max(cx0, (int)std::ceil(lo - 1e-9)), xb = std::min(cx1, (int)std::ceil(hi - 1e-9));
        if (xa >= xb) continue;
        if (disc) {
            // (a0 + ea k)^2 + (b0 + eb k)^2 <= r^2 for pixel xa + k, with a pixel to spare each side.
            const double sa = s0 + dsx * xa, ta = t0 + dtx * xa;
            const double a0 = (A.tex_coord.x * tw + sa * tux + ta * tvx) / tw - 0.5,
                         b0 = (A.tex_coord.y * th + sa * tuy + ta * tvy) / th - 0.5;
            const double qa = ea * ea + eb * eb, qb = a0 * ea + b0 * eb,
                         qc = a0 * a0 + b0 * b0 - discR * discR;
            const double root = qb * qb - qa * qc;
            if (root < 0) continue;
            const double sq = std::sqrt(root);
            const double k0 = (-qb - sq) / qa, k1 = (-qb + sq) / qa;
            const int from = xa;
            xa = std::max(xa, from + (int)std::floor(std::max(k0, -1e9)) - 1);
            xb = std::min(xb, from + (int)std::ceil(std::min(k1, 1e9)) + 1);
            if (xa >= xb) continue;
        }
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        const double s = s0 + dsx * xa, t = t0 + dtx * xa;
        // Texel coordinates of the pixel's centre, less half a texel for the bilinear corners, 16.16.
        const double tu = A.tex_coord.x * tw + s * tux + t * tvx - 0.5,
                     tv = A.tex_coord.y * th + s * tuy + t * tvy - 0.5;
        const int u = fixed(tu), v = fixed(tv);
        if (!filter) {
            // The nearest texel: the pixel's centre, back by the half texel taken off above.
            rows.Nearest(row, xa, xb, u + 32768, v + 32768, du, dv);
        } else {
#if defined(__SSE2__)
            if (dv == 0 && rows.vectorised) {
                rows.UprightFiltered(row, xa, xb, u, v, du);
                continue;
            }
#endif
            rows.Filtered(row, xa, xb, u, v, du, dv);
        }
    }
    SDL_UnlockTexture(tex);
    return true;
}

// Blends the untextured triangles idx[0, count) of `verts` straight into the target's pixels, as
// SDL's software triangles do: the pixels whose centres lie inside one (on a shared edge, in only
// one of the two), each vertex's colour mixed across it, blended over the pixel. A link's line
// and its rounded joints are such triangles. False when the pixels are not at hand.
bool FillTrianglesDirect(const SDL_Vertex* verts, const int* idx, size_t count) {
    SDL_Surface* dst = TargetSurface();
    SDL_Rect view{}, clip{};
    if (!DirectClip(view, clip)) return false;
    if (SDL_RectEmpty(&clip)) return true;
    SDL_RenderFlush(CurrentRenderer());  // what was asked for before is drawn first
    const SDL_PixelFormat* f = dst->format;
    const TargetFormat to{f->Rshift, f->Gshift, f->Bshift, f->Ashift, f->Amask != 0};
    for (size_t t = 0; t + 2 < count; t += 3) {
        const SDL_Vertex* v[3] = {&verts[idx[t]], &verts[idx[t + 1]], &verts[idx[t + 2]]};
        double x[3], y[3];
        for (int i = 0; i < 3; ++i) x[i] = v[i]->position.x + view.x, y[i] = v[i]->position.y + view.y;
        double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (std::fabs(area) < 1e-12) continue;
        if (area < 0) {  // counter-clockwise on the screen: the same triangle the other way round
            std::swap(v[1], v[2]), std::swap(x[1], x[2]), std::swap(y[1], y[2]);
            area = -area;
        }
        const int x0 = std::max(clip.x, (int)std::floor(std::min({x[0], x[1], x[2]})));
        const int x1 = std::min(clip.x + clip.w, (int)std::ceil(std::max({x[0], x[1], x[2]})));
        const int y0 = std::max(clip.y, (int)std::floor(std::min({y[0], y[1], y[2]})));
        const int y1 = std::min(clip.y + clip.h, (int)std::ceil(std::max({y[0], y[1], y[2]})));
        // Edge i runs from vertex i+1 to i+2; its function is the share of vertex i, times area.
        // A pixel centre on an edge belongs to the triangle when the edge is a top or left one.
        double ex[3], ey[3];
        bool topLeft[3];
        for (int i = 0; i < 3; ++i) {
            const int a = (i + 1) % 3, b = (i + 2) % 3;
            ex[i] = y[a] - y[b], ey[i] = x[b] - x[a];
            topLeft[i] = (y[a] == y[b] && x[b] < x[a]) || y[b] < y[a];
        }
        auto edge = [&](int i, double px, double py) {
            const int a = (i + 1) % 3;
            return (px - x[a]) * ex[i] + (py - y[a]) * ey[i];
        };
        const SDL_Color c0 = v[0]->color, c1 = v[1]->color, c2 = v[2]->color;
        const bool flat = std::memcmp(&c0, &c1, 4) == 0 && std::memcmp(&c0, &c2, 4) == 0;
        for (int py = y0; py < y1; ++py) {
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + py * dst->pitch);
            for (int px = x0; px < x1; ++px) {
                double w[3];
                bool in = true;
                for (int i = 0; i < 3 && in; ++i) {
                    w[i] = edge(i, px + 0.5, py + 0.5);
                    in = w[i] > 0 || (w[i] == 0 && topLeft[i]);
                }
                if (!in) continue;
                SDL_Color c = c0;
                if (!flat) {
                    auto mix = [&](Uint8 a, Uint8 b, Uint8 d) {
                        return Uint8(std::clamp((a * w[0] + b * w[1] + d * w[2]) / area, 0.0, 255.0) + 0.5);
                    };
                    c = {mix(c0.r, c1.r, c2.r), mix(c0.g, c1.g, c2.g), mix(c0.b, c1.b, c2.b),
                         mix(c0.a, c1.a, c2.a)};
                }
                if (c.a != 0) row[px] = to.Over(row[px], c.r, c.g, c.b, c.a);
            }
        }
    }
    return true;
}

// Blends `c` (straight alpha, 0 < alpha < 255) over the pixels `r` of `dst` as a texel of that
// colour would be (TargetFormat::Over): each byte (d (255 - a) + k) / 255, where k is the colour
// times its alpha, and 255 times it for the alpha byte. Four pixels at a time.
void BlendRect(SDL_Surface* dst, const SDL_Rect& r, SDL_Color c) {
    const SDL_PixelFormat* f = dst->format;
    const int a = c.a, inv = 255 - a;
    int k[4] = {0, 0, 0, 0};  // by byte of a pixel; a byte nobody reads is only darkened
    k[f->Rshift / 8] = c.r * a, k[f->Gshift / 8] = c.g * a, k[f->Bshift / 8] = c.b * a;
    if (f->Amask) k[f->Ashift / 8] = 255 * a;
#if defined(__SSE2__)
    const __m128i kv = _mm_setr_epi16(short(k[0]), short(k[1]), short(k[2]), short(k[3]), short(k[0]),
                                      short(k[1]), short(k[2]), short(k[3]));
    const __m128i invv = _mm_set1_epi16(short(inv)), zero = _mm_setzero_si128();
#endif
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint8* row = static_cast<Uint8*>(dst->pixels) + y * dst->pitch + r.x * 4;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= r.w; x += 4) {
            auto* p = reinterpret_cast<__m128i*>(row + x * 4);
            const __m128i d = _mm_loadu_si128(p);
            auto over = [&](__m128i half) {
                return Div255x8(_mm_add_epi16(kv, _mm_mullo_epi16(half, invv)));
            };
            _mm_storeu_si128(
                p, _mm_packus_epi16(over(_mm_unpacklo_epi8(d, zero)), over(_mm_unpackhi_epi8(d, zero))));
        }
#endif
        for (; x < r.w; ++x)
            for (int b = 0; b < 4; ++b) {
                Uint8& d = row[x * 4 + b];
                d = Uint8(Div255(k[b] + d * inv));
            }
    }
}

void ForgetAllTexels() {
    BlitState& s = Blit();
    s.texelRuns.clear();
    s.discs.clear();
#if defined(FIZZ_HAVE_PIXMAN)
    s.premultiplied.clear();
#endif
}

}  // namespace blit

bool SetWideLoops(bool on) {
#if defined(FIZZ_WIDE_LOOPS)
    if (!__builtin_cpu_supports("avx2")) return false;
    blit::WideLoops() = on;
    return true;
#else
    return !on;
#endif
}

bool SetCompositor(Compositor c) {
#if defined(FIZZ_HAVE_PIXMAN)
    blit::Blit().compositor = c;
    return true;
#else
    return c == Compositor::Direct;
#endif
}

}  // namespace eng::render
