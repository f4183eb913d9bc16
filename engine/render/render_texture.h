#pragma once
// Off-screen render targets. A camera with a target texture draws into it before the screen
// cameras draw; a RawImage can then show it.
#include <filesystem>
#include <memory>
#include <string>

struct SDL_Texture;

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
    /// The SDL target texture for the current renderer (null without one).
    SDL_Texture* texture();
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
};

}  // namespace eng
