#pragma once
// Low-level drawing on the current SDL renderer: cached textures, colour conversion and a reusable
// triangle mesh. Everything here draws in the pixel space of the current target (SDL: origin top
// left, y down); callers bring their local → pixel transform.
#include <SDL.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/sprite.h"

namespace eng::render {

/// The renderer in use (null before Init and after Shutdown).
SDL_Renderer* CurrentRenderer();
/// Bumped whenever the renderer is created or destroyed; textures of another generation are dead.
unsigned Generation();
/// Called once at the start of every drawn frame (what is drawn on frames running is kept).
void BeginFrame();
/// Draw calls issued since start; a target drawn into moves it (a render texture that stays
/// blank is then left out when shown).
long long DrawCalls();
void NoteDrawCall();
/// Off: the software renderer draws every picture the plain way (scaling on every draw, turned
/// copies through SDL); for tests comparing frames. On by default.
void SetFastPaths(bool on);
/// The pixels of the target drawn into now, when the renderer draws into a surface we can reach
/// (the software renderer's screen); null otherwise. Set by the render system.
void SetTargetSurface(SDL_Surface* s);
/// Fills `area` of the target surface (SetTargetSurface; the whole of it when null) with `c`,
/// writing its pixels: SDL's software fill goes a pixel at a time. False, and nothing drawn, when
/// there is no such surface or the fast paths are off; the caller fills it through SDL.
bool FillDirect(SDL_Color c, const SDL_Rect* area);
/// Blends `c` over `area` of the current target (the renderer's viewport coordinates, as
/// SDL_RenderFillRect takes them; the whole viewport when null), clipped as SDL clips: straight
/// into the target surface's pixels where the fast paths may write them, else through SDL.
void FillRect(SDL_Color c, const SDL_Rect* area);
/// Draws the software renderer handed to SDL's slow paths since start: fills that SDL blends a
/// pixel at a time, and triangle lists (SDL_RenderGeometry). A played frame leaves both at 0.
struct SlowDraws {
    long long blendedFills = 0, geometry = 0;
};
SlowDraws SlowDrawCounts();
/// What blends the software renderer's pictures into the screen's pixels: our own loops, or
/// pixman's (a build with pixman only; false without it). For the benchmark's side-by-side
/// figure: the game uses Direct.
enum class Compositor { Direct, Pixman };
bool SetCompositor(Compositor c);
/// Whether the software blending takes eight pixels at a time where the processor has AVX2 (the
/// default) or stays at four (SSE2): the same pixels either way, which a test checks. False when
/// the loops asked for are not there.
bool SetWideLoops(bool on);
SDL_Surface* TargetSurface();
/// With the software renderer's fast paths a render texture keeps its pixels where we can write
/// them (a streaming texture), and its camera draws into them with our own loops: SDL's software
/// renderer gives no way to reach a target texture's pixels, so every draw into one would be its
/// own slow path. True when render textures are made so now.
bool OwnsRenderTextures();
/// A camera draws into `pixels`, a render texture's own (OwnsRenderTextures), until EndOwnedTarget.
/// A draw only SDL could make there is left out and noted; EndOwnedTarget then says false and
/// the caller draws the camera's frame again through SDL.
void BeginOwnedTarget(SDL_Surface* pixels);
bool EndOwnedTarget();
/// For a draw about to go to SDL: true, and noted, when the target is a render texture's own
/// pixels (the caller then draws nothing).
bool LeftOutOfOwnedTarget();
/// The pixels of `tex` (a render texture's) have just been drawn anew: what was worked out from
/// the old ones (copies, runs of texels) goes, and it takes a new serial, so that no draw of it
/// is taken for a repeat of the last frame's.
void Repainted(SDL_Texture* tex);
/// The target surface when the fast paths may write its pixels (the software renderer, fast
/// paths on, 32-bit pixels), else null.
SDL_Surface* DirectSurface();
/// The number of the frame being drawn (BeginFrame moves it).
long long DrawFrame();
/// Size in pixels of the target being drawn into now (screen or render texture).
Vec2 TargetSize();
void SetTargetSize(Vec2 size);

/// A texture owned by the renderer generation that made it. Destroying it after its renderer is
/// gone is safe (it only forgets the pointer).
struct GpuTexture {
    SDL_Texture* tex = nullptr;
    unsigned generation = 0;
    int width = 0, height = 0;
    GpuTexture() = default;
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    ~GpuTexture();
    /// The texture when it belongs to the live renderer, else null.
    SDL_Texture* get() const { return tex && generation == Generation() ? tex : nullptr; }
};

/// Wraps a freshly created texture (blend mode set to alpha blending).
std::shared_ptr<GpuTexture> WrapTexture(SDL_Texture* t);
/// A texture of `pixels` for the current renderer (not wrapped); with the software renderer one
/// whose texels BlitDirect can read. Null without a renderer.
SDL_Texture* MakeTexture(SDL_Surface* pixels);
/// The texture of a sprite for the current renderer, made on first use and kept in
/// Sprite::texture. Null without a renderer or pixels.
SDL_Texture* TextureOf(const Sprite& s);

inline SDL_Color ToSDL(Color c) {
    auto ch = [](float v) { return (Uint8)std::lround(Clamp01(v) * 255.0f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}
inline Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// Texture coordinates in the y-up convention (0, 0 = bottom left of the picture).
struct UV {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

/// A triangle list being built; Flush draws it with one SDL_RenderGeometry call. Reuses its
/// buffers, so steady drawing allocates nothing.
class Mesh {
  public:
    void Clear() {
        verts_.clear();
        idx_.clear();
    }
    /// Adds a vertex at a pixel position with y-up texture coordinates; returns its index.
    int Add(Vec2 px, SDL_Color c, Vec2 uv = {0, 0}) {
        verts_.push_back(SDL_Vertex{{px.x, px.y}, c, {uv.x, 1.0f - uv.y}});
        return (int)verts_.size() - 1;
    }
    void Tri(int a, int b, int c) {
        idx_.push_back(a);
        idx_.push_back(b);
        idx_.push_back(c);
    }
    /// Quad a-b-c-d (in order around it).
    void Quad(int a, int b, int c, int d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    /// Adds the local rectangle `r` through `m` with the given texture coordinates.
    void AddRect(const Affine& m, Rect r, UV uv, SDL_Color c);
    bool empty() const { return idx_.empty(); }
    size_t vertexCount() const { return verts_.size(); }
    void Flush(SDL_Texture* tex);

  private:
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
};

/// The shared scratch mesh (drawing is single-threaded).
Mesh& ScratchMesh();

/// Draws a local rectangle through `m` (textured, or a flat colour with a null texture).
void DrawRect(const Affine& m, Rect local, SDL_Texture* tex, UV uv, Color c);

// --- engine internals ---
void SetRenderer(SDL_Renderer* r);
/// The software renderer with its fast paths on (the scaled copies and our own blending apply).
bool SoftwareFastPaths();
/// The target surface is a render texture's own pixels (BeginOwnedTarget).
bool OwnedTargetNow();
/// Pixels the held opening (held_opening.h) remembers, up to two screens, out of the budget it
/// shares with the scaled copies: true when they fit, once the copies this frame has not drawn
/// are given up for them. ReleaseHeldPixels gives them back.
bool ReserveHeldPixels(long long pixels);
void ReleaseHeldPixels(long long pixels);
/// Draws a triangle list now, as Mesh::Flush does when it is not held back (held_opening.h);
/// triangles too far off the target to draw are taken out of `idx`.
void DrawTriangles(SDL_Texture* tex, std::vector<SDL_Vertex>& verts, std::vector<int>& idx);

}  // namespace eng::render
