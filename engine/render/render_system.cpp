#include "engine/render/render_system.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/draw.h"
#include "engine/render/draw_list.h"
#include "engine/render/held_opening.h"
#include "engine/render/render_texture.h"
#include "engine/render/text_cache.h"

namespace eng::render {

namespace {

class RenderSystem : public EngineSystem {
  public:
    void OnFrameBegin() override { SyncSize(); }
    void OnRender() override;
    void OnShutdown() override {}

    void SyncSize();
    void Draw();
    /// The screen's pixels when the software renderer draws into a surface (null with a GPU).
    SDL_Surface* ScreenSurface() const;
    bool Capture(const std::filesystem::path& file);

    EngineOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless target
    bool videoInit = false;
    bool ttfInit = false;
    long long frames = 0;
    long long drawnFrame = -1;  // Time::frameCount() of the last drawn frame
    SpritePtr backdrop;
    DrawTime drawTime;

  private:
    void DrawCamera(Camera* cam);
    void PostRender(Camera* cam);
    void SetScreenTarget();
    bool ClearTarget(bool texture, const void* holder = nullptr);
    bool DrawBackdrop();
    DrawList list_;
    std::vector<Node*> roots_;
    std::vector<Camera*> cams_;
    std::vector<Component*> post_;
};

RenderSystem* g_sys = nullptr;

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

void CollectPost(Node* n, std::vector<Component*>& out) {
    if (!n->activeSelf()) return;
    for (auto& c : n->components())
        if (c->enabled()) out.push_back(c.get());
    for (size_t i = 0; i < n->childCount(); ++i) CollectPost(n->GetChild(i), out);
}

void RenderSystem::SyncSize() {
    int w = 0, h = 0;
    if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0 &&
        (w != Screen::windowWidth() || h != Screen::windowHeight()))
        Screen::SetSize(w, h);
}

void RenderSystem::PostRender(Camera* cam) {
    for (Component* c : post_) c->OnPostRender(cam);
}

void RenderSystem::DrawCamera(Camera* cam) {
    Vec2 size = cam->PixelSize();
    SDL_Texture* target = nullptr;
    if (cam->targetTexture) {
        target = cam->targetTexture->texture();
        if (!target) return;
    }
    // A render texture whose pixels are ours is drawn into by our own loops, with SDL's target
    // left on the window.
    SDL_Surface* own = target ? cam->targetTexture->BeginDrawing() : nullptr;
    if (target && !own) {
        SDL_SetRenderTarget(renderer, target);
    } else {
        SetScreenTarget();
    }
    SetTargetSize(size);
    SetTargetSurface(target ? nullptr : ScreenSurface());
    if (own) BeginOwnedTarget(own);
    const long long calls = DrawCalls();
    bool clearedBlank = false, holding = false;
    unsigned clearColour = 0;
    if (cam->clearFlags == CameraClear::SolidColor) {
        SDL_Color c = ToSDL(cam->backgroundColor);
        clearColour = unsigned(c.r) << 24 | unsigned(c.g) << 16 | unsigned(c.b) << 8 | c.a;
        clearedBlank = c.a == 0;
        // A texture left blank by the last clear to this colour holds it still (the link line's,
        // between links): clearing a screenful of pixels again would change none of them.
        if (!(target && clearedBlank && cam->targetTexture->HoldsOnly(clearColour))) {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            if (own)
                FillDirect(c, nullptr);
            else
                holding = ClearTarget(target != nullptr, cam);
        }
    }
    list_.Build(roots_, CollectMode::Camera, cam, size);
    list_.Draw();
    PostRender(cam);
    if (holding) held::End();
    if (own) {
        const bool drawn = EndOwnedTarget();
        cam->targetTexture->EndDrawing();
        if (!drawn) {
            // Something in it only SDL draws: the texture becomes SDL's target, and the frame is
            // drawn again into that.
            cam->targetTexture->KeepForSdl();
            DrawCamera(cam);
            return;
        }
    }
    if (cam->targetTexture) {
        if (DrawCalls() != calls)
            cam->targetTexture->SetBlank(false);
        else if (cam->clearFlags == CameraClear::SolidColor)
            cam->targetTexture->SetBlank(clearedBlank, clearColour);
    }
}

// Clears the current target in the draw colour: a texture whole, the window only inside the view
// (SDL_RenderClear would wipe the backdrop beside it). With `holder`, the camera clearing the
// window, the clear may be held back with the draws that repeat the last frame's
// (held_opening.h): true then, and held::End closes the camera's frame.
bool RenderSystem::ClearTarget(bool texture, const void* holder) {
    const Rect v = Screen::viewRect();
    const bool whole = texture || (v.size.x >= Screen::windowWidth() && v.size.y >= Screen::windowHeight());
    if (!texture) {
        SDL_Color c{};
        SDL_GetRenderDrawColor(renderer, &c.r, &c.g, &c.b, &c.a);
        const SDL_Rect view{int(v.min.x), int(v.min.y), int(v.size.x), int(v.size.y)};
        SetTargetSurface(ScreenSurface());
        if (holder && held::Begin(holder, c, whole ? nullptr : &view)) return true;
        if (FillDirect(c, whole ? nullptr : &view)) return false;
    }
    if (whole) {
        SDL_RenderClear(renderer);
        return false;
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return false;
}

// The window, drawn through the view (SDL keeps the window's viewport across texture targets,
// so it is set again here whenever the view may have changed).
void RenderSystem::SetScreenTarget() {
    SDL_SetRenderTarget(renderer, nullptr);
    const Rect v = Screen::viewRect();
    if (v.size.x < Screen::windowWidth() || v.size.y < Screen::windowHeight()) {
        SDL_Rect r{int(v.min.x), int(v.min.y), int(v.size.x), int(v.size.y)};
        SDL_RenderSetViewport(renderer, &r);
    } else {
        SDL_RenderSetViewport(renderer, nullptr);
    }
}

// The bands beside a view narrower (or above and below one shorter) than the window: the
// backdrop picture, scaled to cover the window and centred, a little darker than the game, with a
// soft shade at the view's edges so that the view stands out.
bool RenderSystem::DrawBackdrop() {
    const Rect v = Screen::viewRect();
    const int ww = Screen::windowWidth(), wh = Screen::windowHeight();
    if ((v.size.x >= ww && v.size.y >= wh) || ww <= 0 || wh <= 0) return false;
    SDL_Texture* tex = nullptr;
    if (!options.backdrop.empty()) {
        if (!backdrop || backdrop->path != options.backdrop)
            backdrop = Resources::LoadSprite(options.backdrop);
        if (backdrop) tex = TextureOf(*backdrop);
    }
    if (tex) {
        // Cover the window, keeping the picture's proportions.
        const float k = std::max(float(ww) / backdrop->width, float(wh) / backdrop->height);
        const float dw = backdrop->width * k, dh = backdrop->height * k;
        SDL_FRect dst{(ww - dw) * 0.5f, (wh - dh) * 0.5f, dw, dh};
        SDL_RenderCopyF(renderer, tex, nullptr, &dst);
        const SDL_Rect all{0, 0, ww, wh};
        FillRect({0, 0, 0, 90}, &all);
    }
    // Shade: a few steps of darkness beside each edge of the view.
    const int steps = 6, band = std::max(2, std::max(ww, wh) / 160);
    for (int i = 0; i < steps; ++i) {
        const SDL_Color shade{0, 0, 0, Uint8(70 - i * 11)};
        if (v.size.x < ww) {
            const SDL_Rect l{int(v.min.x) - (i + 1) * band, 0, band, wh};
            const SDL_Rect r{int(v.max().x) + i * band, 0, band, wh};
            FillRect(shade, &l);
            FillRect(shade, &r);
        }
        if (v.size.y < wh) {
            const SDL_Rect t{0, int(v.min.y) - (i + 1) * band, ww, band};
            const SDL_Rect b{0, int(v.max().y) + i * band, ww, band};
            FillRect(shade, &t);
            FillRect(shade, &b);
        }
    }
    return true;
}

void RenderSystem::Draw() {
    if (!renderer) return;
    render::BeginFrame();
    SyncSize();
    Vec2 screen{(float)Screen::width(), (float)Screen::height()};
    roots_ = SceneManager::Roots();
    post_.clear();
    for (Node* r : roots_) CollectPost(r, post_);

    // Cameras with a target texture first, then the screen's, each group by depth.
    cams_.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    std::stable_sort(cams_.begin(), cams_.end(), [](Camera* a, Camera* b) {
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });

    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    // The window starts black. Where the view is the whole window and the first camera drawing
    // to it clears it, the black would be painted over at once: that screenful is left out.
    bool windowStarted = false;
    auto startWindow = [&](bool clearedByCamera) {
        if (windowStarted) return;
        windowStarted = true;
        if (clearedByCamera) return;
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SetTargetSurface(ScreenSurface());
        if (!FillDirect({0, 0, 0, 255}, nullptr)) SDL_RenderClear(renderer);
    };
    const Rect view = Screen::viewRect();
    if (view.size.x < Screen::windowWidth() || view.size.y < Screen::windowHeight()) {
        startWindow(false);
        if (DrawBackdrop()) {
            SetScreenTarget();
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            ClearTarget(false);
        }
    }
    for (Camera* cam : cams_) {
        if (!Camera::IsLive(cam) || !cam->node() || !cam->node()->activeInHierarchy()) continue;
        if (!cam->targetTexture) startWindow(cam->clearFlags == CameraClear::SolidColor);
        DrawCamera(cam);
    }
    startWindow(false);
    // Screen canvases that no camera sees go over everything.
    SetScreenTarget();
    SetTargetSize(screen);
    SetTargetSurface(ScreenSurface());
    list_.Build(roots_, CollectMode::Overlay, nullptr, screen);
    list_.Draw();
    roots_.clear();
    post_.clear();
    SetTargetSurface(nullptr);
}

SDL_Surface* RenderSystem::ScreenSurface() const {
    if (surface) return surface;  // headless: the software renderer draws into it
    SDL_RendererInfo info{};
    if (window && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        return SDL_GetWindowSurface(window);
    return nullptr;
}

void RenderSystem::OnRender() {
    ++frames;
    bool shot = !options.screenshotDir.empty() && options.screenshotEvery > 0 &&
                frames % options.screenshotEvery == 0;
    // Headless, nobody looks at a frame unless it is saved: draw only those (a capture draws the
    // current frame on demand), so tests and tools run at the speed of the game's logic.
    if (surface && !shot && !options.renderEveryFrame) {
        SDL_RenderPresent(renderer);
        return;
    }
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    Draw();
    drawnFrame = Time::frameCount();
    if (shot) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05lld.png", frames);
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotDir, ec);
        if (!Capture(std::filesystem::path(options.screenshotDir) / name))
            Log::Error(std::string("render: cannot save ") + name + ": " + SDL_GetError());
    }
    SDL_RenderPresent(renderer);
    drawTime = {drawnFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count(),
                CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0, CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0};
}

bool RenderSystem::Capture(const std::filesystem::path& file) {
    if (!renderer) return false;
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetViewport(renderer, nullptr);  // the whole window, the bands beside the view too
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    if (ok) {
        // The picture is opaque on screen whatever the alpha left in the buffer.
        auto* px = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[y * s->pitch + x * 4 + 3] = 255;
        if (file.has_parent_path()) {
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
        }
        ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    }
    SDL_FreeSurface(s);
    return ok;
}

void DestroyOutput(RenderSystem& s) {
    ClearTextCaches();
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    SetRenderer(nullptr);
    if (s.surface) SDL_FreeSurface(s.surface);
    s.surface = nullptr;
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
}

bool MakeHeadless(RenderSystem& s, int w, int h) {
    s.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s.surface) return false;
    s.renderer = SDL_CreateSoftwareRenderer(s.surface);
    return s.renderer != nullptr;
}

}  // namespace

bool Init(const EngineOptions& options) {
    if (g_sys) Shutdown();
    auto* s = new RenderSystem();
    s->options = options;
    int w = options.width > 0 ? options.width : 540, h = options.height > 0 ? options.height : 960;
    if (TTF_WasInit() == 0) {
        if (TTF_Init() != 0)
            Log::Error(std::string("render: text is off: ") + TTF_GetError());
        else
            s->ttfInit = true;
    }
    bool ok = false;
    if (options.headless) {
        ok = MakeHeadless(*s, w, h);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            s->videoInit = true;
            s->window =
                SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        }
        // SDL's software renderer draws into the window's own pixels; unless told so, SDL first
        // opens a hidden OpenGL window to see whether GL would show them faster, which loads the GL
        // driver (Mesa's, with LLVM: some 90 MB resident) for nothing. The environment still wins.
        auto softwareWindow = [] {
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        };
        if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
            driver && SDL_strcasecmp(driver, "software") == 0)
            softwareWindow();
        if (s->window) {
            s->renderer =
                SDL_CreateRenderer(s->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            if (!s->renderer) {
                softwareWindow();
                s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_SOFTWARE);
            }
            ok = s->renderer != nullptr;
        }
    }
    if (!ok) {
        Log::Error(std::string("render: no renderer: ") + SDL_GetError());
        DestroyOutput(*s);
        if (s->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        delete s;
        return false;
    }
    SetRenderer(s->renderer);
    SDL_SetRenderDrawBlendMode(s->renderer, SDL_BLENDMODE_BLEND);
    g_sys = s;
    s->SyncSize();
    if (Screen::windowWidth() != w && options.headless) Screen::SetSize(w, h);
    Engine::AddSystem(s);
    Engine::SetCaptureHandler([](const std::filesystem::path& f) { return CaptureFrame(f); });
    return true;
}

void Shutdown() {
    if (!g_sys) return;
    RenderSystem* s = g_sys;
    g_sys = nullptr;
    Engine::RemoveSystem(s);
    Engine::SetCaptureHandler(nullptr);
    DestroyOutput(*s);
    if (s->ttfInit) TTF_Quit();
    if (s->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete s;
}

bool initialized() {
    return g_sys != nullptr;
}

void RenderFrame() {
    if (g_sys) g_sys->Draw();
}

bool CaptureFrame(const std::filesystem::path& file) {
    if (!g_sys) return false;
    // A window's back buffer is undefined after presenting: draw the frame again to read it.
    if (!g_sys->surface || g_sys->drawnFrame != Time::frameCount()) {
        g_sys->Draw();
        g_sys->drawnFrame = Time::frameCount();
    }
    return g_sys->Capture(file);
}

void OnWindowResized() {
    if (g_sys) g_sys->SyncSize();
}

bool SetHeadlessSize(int width, int height) {
    if (!g_sys || !g_sys->surface || width <= 0 || height <= 0) return false;
    ClearTextCaches();
    SDL_DestroyRenderer(g_sys->renderer);
    SDL_FreeSurface(g_sys->surface);
    g_sys->renderer = nullptr;
    g_sys->surface = nullptr;
    bool ok = MakeHeadless(*g_sys, width, height);
    SetRenderer(g_sys->renderer);
    if (ok) {
        SDL_SetRenderDrawBlendMode(g_sys->renderer, SDL_BLENDMODE_BLEND);
        Screen::SetSize(width, height);
    }
    return ok;
}

void SetBackdrop(const std::string& spritePath) {
    if (g_sys) g_sys->options.backdrop = spritePath;
}
std::string backdrop() {
    return g_sys ? g_sys->options.backdrop : std::string();
}

SDL_Window* Window() {
    return g_sys ? g_sys->window : nullptr;
}
long long framesRendered() {
    return g_sys ? g_sys->frames : 0;
}
DrawTime lastDrawTime() {
    return g_sys ? g_sys->drawTime : DrawTime{};
}

}  // namespace eng::render
