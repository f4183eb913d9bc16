#pragma once
// Off-screen render targets. A camera with a target texture draws into it before the screen
// cameras draw; a RawImage can then show it.
#include <filesystem>
#include <memory>
#include <string>

struct SDL_Texture;
struct SDL_Surface;

namespace eng {

namespace render {
struct GpuTexture;
}

class RenderTexture {
  public:
    /// A target of the given size in pixels. The GPU texture is made on first use.
    RenderTexture(int width, int height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Changes the size (the contents are lost).
    void Resize(int width, int height);
    /// The texture for the current renderer (null without one): an SDL target texture, or with
    /// the software renderer's fast paths one whose pixels we draw into (render::OwnsRenderTextures).
    SDL_Texture* texture();
    /// Its pixels to draw into, locked until EndDrawing: null when SDL draws into it (SDL_SetRenderTarget).
    SDL_Surface* BeginDrawing();
    void EndDrawing();
    /// A camera drew something into it that only SDL can draw: from now on it is an SDL target.
    void KeepForSdl();
    /// True when its camera last cleared it to transparent and drew nothing into it: showing it
    /// would blend nothing but transparent pixels, so a RawImage leaves it out.
    bool blank() const { return blank_; }
    /// `clearedTo`: the transparent colour (0xRRGGBBAA) it was cleared to, when blank.
    void SetBlank(bool b, unsigned clearedTo = 0) {
        blank_ = b;
        clearedTo_ = clearedTo;
    }
    /// Whether every pixel already holds that transparent colour (clearing it again changes nothing).
    bool HoldsOnly(unsigned colour) const { return blank_ && clearedTo_ == colour; }
    /// The registry name, when made through Named().
    const std::string& name() const { return name_; }
    /// Saves the current contents as PNG.
    bool SavePNG(const std::filesystem::path& file);

    /// A shared texture by name, so a camera and a RawImage in templates can meet on it. Made with
    /// the given size on first request (later requests with another size resize it).
    static std::shared_ptr<RenderTexture> Named(const std::string& name, int width = 0, int height = 0);

  private:
    int width_, height_;
    std::string name_;
    bool blank_ = false;
    unsigned clearedTo_ = 0;
    std::shared_ptr<render::GpuTexture> tex_;
    bool owned_ = false;    // tex_ is streaming: its pixels are ours to draw into
    bool sdlOnly_ = false;  // KeepForSdl
    SDL_Surface* locked_ = nullptr;
};

}  // namespace eng
