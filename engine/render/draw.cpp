#include "engine/render/draw.h"

namespace eng::render {

namespace {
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

void Mesh::Flush(SDL_Texture* tex) {
    if (g_renderer && !idx_.empty())
        SDL_RenderGeometry(g_renderer, tex, verts_.data(), (int)verts_.size(), idx_.data(), (int)idx_.size());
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
