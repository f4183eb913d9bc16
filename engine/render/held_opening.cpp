#include "engine/render/held_opening.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/core/engine.h"
#include "engine/render/draw.h"

namespace eng::render::held {

namespace {

// One triangle list as it was drawn.
struct Item {
    SDL_Texture* tex = nullptr;
    uintptr_t serial = 0;  // of the texture: one made later at the same address differs
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    bool clipped = false;
    SDL_Rect clip{};
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
};

// What the remembered pixels belong to: the camera, the surface and its layout, the area its
// clear fills, the clear's colour and the renderer's generation.
struct Key {
    const void* owner = nullptr;
    SDL_Surface* surface = nullptr;
    int w = 0, h = 0, pitch = 0;
    Uint32 format = 0;
    SDL_Rect area{};
    Uint32 clear = 0;
    unsigned generation = 0;
    bool operator==(const Key& o) const {
        return owner == o.owner && surface == o.surface && w == o.w && h == o.h && pitch == o.pitch &&
               format == o.format && SDL_RectEquals(&area, &o.area) && clear == o.clear &&
               generation == o.generation;
    }
};

// Holding: the draws so far repeat the remembered opening and are held back. Following: brought
// in, still repeating the last frame beyond what the pixels hold. Recording: past the first
// difference, each draw is remembered for the next frame. Off: nothing more is remembered.
enum class Phase { Holding, Following, Recording, Off };

constexpr size_t kMaxItems = 512;
constexpr size_t kMaxVertices = 1 << 16;

// The pixels of the area after the clear and the first `kept` remembered draws.
struct Level {
    size_t kept = 0;
    // Written whole before they are read: not zeroed first (a screenful each time).
    std::unique_ptr<Uint32[]> pixels;
    size_t count = 0;
};

struct State {
    Key key;
    SDL_Color clear{};
    std::vector<Item> items;  // the last frame's draws from its clear on, as far as remembered
    size_t vertices = 0;      // in items
    // At most two, by `kept`: the opening that holds most frames (the backdrop) under a longer one
    // that holds while nothing moves, so that the first move costs no drawing again.
    std::vector<Level> levels;
    long long frame = -1;  // the last frame a camera began holding
    bool active = false;
    Phase phase = Phase::Off;
    size_t at = 0;  // draws into the screen seen this frame
};
State& G() {
    return RunState<State>();
}

bool OnScreen() {
    return SDL_GetRenderTarget(CurrentRenderer()) == nullptr && TargetSurface() == G().key.surface;
}

uintptr_t SerialOf(SDL_Texture* tex) {
    return tex ? reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex)) : 0;
}

bool Repeats(const Item& it, SDL_Texture* tex, SDL_BlendMode mode, bool clipped, const SDL_Rect& clip,
             const std::vector<SDL_Vertex>& verts, const std::vector<int>& idx) {
    return it.tex == tex && it.serial == SerialOf(tex) && it.mode == mode && it.clipped == clipped &&
           (!clipped || SDL_RectEquals(&it.clip, &clip)) && it.verts.size() == verts.size() &&
           it.idx.size() == idx.size() &&
           std::memcmp(it.verts.data(), verts.data(), verts.size() * sizeof(SDL_Vertex)) == 0 &&
           std::memcmp(it.idx.data(), idx.data(), idx.size() * sizeof(int)) == 0;
}

// The rows of the area, as pixels of the surface.
Uint32* Row(int y) {
    SDL_Surface* s = G().key.surface;
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + (G().key.area.y + y) * s->pitch) +
           G().key.area.x;
}

// Puts on the screen what the held draws would have drawn: the remembered pixels of the longest
// part of them, then the rest of them again (the clear first when nothing is remembered).
void BringIn() {
    SDL_Renderer* r = CurrentRenderer();
    SDL_RenderFlush(r);
    const SDL_Rect& a = G().key.area;
    const Level* from = nullptr;
    for (const Level& l : G().levels)
        if (l.kept <= G().at) from = &l;
    if (from) {
        for (int y = 0; y < a.h; ++y) std::memcpy(Row(y), &from->pixels[size_t(y) * a.w], size_t(a.w) * 4);
    } else {
        FillDirect(G().clear, &a);
    }
    if (const size_t first = from ? from->kept : 0; first < G().at) {
        SDL_Rect current{};
        const bool clipped = SDL_RenderIsClipEnabled(r);
        if (clipped) SDL_RenderGetClipRect(r, &current);
        for (size_t i = first; i < G().at; ++i) {
            const Item& it = G().items[i];
            SDL_RenderSetClipRect(r, it.clipped ? &it.clip : nullptr);
            std::vector<SDL_Vertex> verts = it.verts;
            std::vector<int> idx = it.idx;
            DrawTriangles(it.tex, verts, idx);
        }
        SDL_RenderSetClipRect(r, clipped ? &current : nullptr);
    }
    G().phase = Phase::Following;
}

// Forgets the longest remembered opening; its pixels' memory is handed to `keep` when given.
void DropLast(Level* keep = nullptr) {
    ReleaseHeldPixels((long long)G().levels.back().count);
    if (keep) *keep = std::move(G().levels.back());
    G().levels.pop_back();
}

// The screen holds the clear and items[0, n), and the items past n are about to change: levels
// beyond n go, and the pixels at n are remembered, unless a level holds them already.
void Remember(size_t n) {
    // A level given up here is mostly followed by one at n: its memory takes the new pixels
    // (a screenful neither allocated nor zeroed again first).
    Level reuse;
    while (!G().levels.empty() &&
           (G().levels.back().kept > n || (G().levels.size() == 2 && G().levels.back().kept != n)))
        DropLast(&reuse);
    if (n == 0 || (!G().levels.empty() && G().levels.back().kept == n)) return;
    // Out of the budget shared with the scaled copies: where the copies this frame has drawn
    // fill it, nothing is remembered this frame.
    const SDL_Rect& a = G().key.area;
    if (!ReserveHeldPixels((long long)a.w * a.h)) return;
    Level& l = G().levels.emplace_back();
    l.kept = n;
    SDL_RenderFlush(CurrentRenderer());
    l.count = size_t(a.w) * a.h;
    l.pixels =
        reuse.count == l.count ? std::move(reuse.pixels) : std::unique_ptr<Uint32[]>(new Uint32[l.count]);
    for (int y = 0; y < a.h; ++y) std::memcpy(&l.pixels[size_t(y) * a.w], Row(y), size_t(a.w) * 4);
}

// The draws of this frame repeated the last one's up to here: that much is what the next frame
// can find again.
void StopFollowing() {
    Remember(G().at);
    G().items.resize(G().at);
    G().vertices = 0;
    for (const Item& it : G().items) G().vertices += it.verts.size();
}

}  // namespace

bool Begin(const void* owner, SDL_Color clear, const SDL_Rect* area) {
    SDL_Surface* s = DirectSurface();
    if (!s || G().frame == DrawFrame()) return false;
    const SDL_Rect whole{0, 0, s->w, s->h};
    SDL_Rect filled = whole;
    if (area && !SDL_IntersectRect(&whole, area, &filled)) return false;
    const Key key{owner,       s,
                  s->w,        s->h,
                  s->pitch,    s->format->format,
                  filled,      SDL_MapRGBA(s->format, clear.r, clear.g, clear.b, clear.a),
                  Generation()};
    if (!(key == G().key)) {
        Reset();
        G().key = key;
    }
    G().clear = clear;
    G().frame = DrawFrame();
    G().active = true;
    G().phase = Phase::Holding;
    G().at = 0;
    return true;
}

bool Hold(SDL_Texture* tex, const std::vector<SDL_Vertex>& verts, const std::vector<int>& idx) {
    if (!G().active || G().phase == Phase::Off || !OnScreen()) return false;
    SDL_Renderer* r = CurrentRenderer();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    int access = SDL_TEXTUREACCESS_STATIC;
    if (tex && (SDL_GetTextureBlendMode(tex, &mode) != 0 ||
                SDL_QueryTexture(tex, nullptr, &access, nullptr, nullptr) != 0))
        access = SDL_TEXTUREACCESS_TARGET;  // unknown: not remembered
    const bool clipped = SDL_RenderIsClipEnabled(r);
    SDL_Rect clip{};
    if (clipped) SDL_RenderGetClipRect(r, &clip);
    // A render texture's pixels change under it: a draw of one is never the same as before.
    const bool stable = access != SDL_TEXTUREACCESS_TARGET;
    const bool repeats = stable && G().at < G().items.size() &&
                         Repeats(G().items[G().at], tex, mode, clipped, clip, verts, idx);
    if (G().phase == Phase::Holding) {
        if (repeats && !G().levels.empty() && G().at < G().levels.back().kept) {
            ++G().at;
            return true;
        }
        BringIn();
    }
    if (G().phase == Phase::Following) {
        if (repeats) {
            ++G().at;
            return false;
        }
        StopFollowing();
        G().phase = Phase::Recording;
    }
    if (!stable || G().items.size() >= kMaxItems || G().vertices + verts.size() > kMaxVertices) {
        G().phase = Phase::Off;
        return false;
    }
    G().items.push_back({tex, SerialOf(tex), mode, clipped, clip, verts, idx});
    G().vertices += verts.size();
    ++G().at;
    return false;
}

void Break() {
    if (!G().active || G().phase == Phase::Off || !OnScreen()) return;
    if (G().phase == Phase::Holding) BringIn();
    if (G().phase == Phase::Following) StopFollowing();
    G().phase = Phase::Off;
}

void End() {
    if (!G().active) return;
    if (G().phase == Phase::Holding) BringIn();
    if (G().phase == Phase::Following) StopFollowing();
    G().active = false;
    G().phase = Phase::Off;
}

void Reset() {
    G().items.clear();
    G().vertices = 0;
    while (!G().levels.empty()) DropLast();
    G().key = {};
    G().active = false;
    G().phase = Phase::Off;
}

}  // namespace eng::render::held
