/*
 * Keeps an off-screen texture that is made lazily: texture() creates or replaces it, and the other
 * methods go through it. The pixels are either locked and written between BeginDrawing and
 * EndDrawing, or drawn by SDL with the texture as its render target. KeepForSdl switches an object
 * to the second way for good.
 */
#include "engine/render/render_texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/draw.h"

namespace eng {

namespace {
// Largest side of a render texture: what renderers commonly allow, and 256 MB of pixels.
constexpr int kMaxSide = 8192;

// Too large is logged and clamped, too small is raised silently: 9000 gives 8192, 0 or -5 gives 1.
int Side(int px, const char* what) {
    if (px > kMaxSide)
        Log::Error("render: a render texture " + std::string(what) + " of " + std::to_string(px) +
                   " px is clamped to " + std::to_string(kMaxSide));
    return std::clamp(px, 1, kMaxSide);
}
}  // namespace

RenderTexture::RenderTexture(int width, int height)
    : width_(Side(width, "width")), height_(Side(height, "height")) {}
RenderTexture::~RenderTexture() = default;

void RenderTexture::Resize(int width, int height) {
    width = Side(width, "width");
    height = Side(height, "height");
    // Compared after clamping, so asking for 9000 when the side is already 8192 keeps the texture
    // and its contents.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    blank_ = false;
    tex_.reset();
}

SDL_Texture* RenderTexture::texture() {
    const bool own = render::OwnsRenderTextures() && !sdlOnly_;
    // A texture made for the other way of drawing can't be reused, since its access mode is fixed
    // at creation.
    if (tex_ && owned_ == own)
        if (SDL_Texture* t = tex_->get()) return t;
    SDL_Renderer* r = render::CurrentRenderer();
    if (!r) return nullptr;
    tex_.reset();
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32,
                          own ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!t) {
        Log::Error(std::string("render: cannot make a render texture: ") + SDL_GetError());
        return nullptr;
    }
    tex_ = render::WrapTexture(t);
    owned_ = own;
    // New pixels hold no known colour; a stale blank flag would let DrawCamera skip the clear they
    // need.
    blank_ = false;
    return t;
}

SDL_Surface* RenderTexture::BeginDrawing() {
    SDL_Texture* t = texture();
    if (!t || !owned_) return nullptr;
    if (SDL_LockTextureToSurface(t, nullptr, &locked_) != 0) {
        locked_ = nullptr;
        return nullptr;
    }
    return locked_;
}

void RenderTexture::EndDrawing() {
    if (!locked_) return;
    // Null after a failed or absent lock, which makes the call harmless then. SDL frees the
    // surface itself on unlock.
    locked_ = nullptr;
    SDL_Texture* t = tex_ ? tex_->get() : nullptr;
    if (!t) return;
    SDL_UnlockTexture(t);
    render::Repainted(t);
}

void RenderTexture::KeepForSdl() {
    // Only sets the flag: the next texture() call finds owned_ out of step and makes a target
    // texture, so DrawCamera's second pass gets null from BeginDrawing.
    sdlOnly_ = true;
}

bool RenderTexture::SavePNG(const std::filesystem::path& file) {
    SDL_Renderer* r = render::CurrentRenderer();
    SDL_Texture* t = texture();
    if (!r || !t) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = false;
    if (s && owned_) {
        void* px = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(t, nullptr, &px, &pitch) == 0) {
            ok = SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_RGBA32, px, pitch, SDL_PIXELFORMAT_RGBA32,
                                   s->pixels, s->pitch) == 0;
            SDL_UnlockTexture(t);
        }
    } else if (s) {
        // The previous target is put back afterwards, so a save between draws doesn't redirect
        // later ones.
        SDL_Texture* prev = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, t);
        ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
        SDL_SetRenderTarget(r, prev);
    }
    ok = ok && IMG_SavePNG(s, file.string().c_str()) == 0;
    if (s) SDL_FreeSurface(s);
    return ok;
}

std::shared_ptr<RenderTexture> RenderTexture::Named(const std::string& name, int width, int height) {
    struct NamedTextures {
        std::map<std::string, std::shared_ptr<RenderTexture>> byName;
    };
    auto& slot = RunState<NamedTextures>().byName[name];
    if (!slot) {
        // Each missing side falls back separately: 512 by 0 makes 512 by 256. For an existing
        // texture, that same request changes nothing.
        slot = std::make_shared<RenderTexture>(width > 0 ? width : 256, height > 0 ? height : 256);
        slot->name_ = name;
    } else if (width > 0 && height > 0) {
        slot->Resize(width, height);
    }
    return slot;
}

}  // namespace eng
