#pragma once
// A headless engine with the real renderer, a temporary resources folder and helpers to read
// back pixels of the last frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/json.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"

namespace fizz_test {

struct Rgba {
    int r, g, b, a;
};

/// Colour match ignoring alpha (captures are opaque).
inline bool Near(Rgba a, Rgba b, int tol = 8) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override { Start(540, 960); }
    void TearDown() override {
        eng::Engine::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Start(int w, int h) {
        dir_ = std::filesystem::temp_directory_path() /
               ("fizz-render-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "res");
        eng::EngineOptions o;
        o.headless = true;
        o.width = w;
        o.height = h;
        o.audio = false;
        o.firstScene = "";
        o.fixedSeed = true;
        o.seed = 7;
        o.resourcesDir = dir_ / "res";
        o.dataDir = dir_ / "data";
        Configure(o);
        ASSERT_TRUE(eng::Engine::Init(o));
    }
    virtual void Configure(eng::EngineOptions&) {}

    /// Writes a solid PNG under the resources folder ("Atlas/ui/red" → Atlas/ui/red.png).
    void WritePng(const std::string& path, int w, int h, Rgba c) {
        auto file = dir_ / "res" / (path + ".png");
        std::filesystem::create_directories(file.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    /// A PNG of one colour with a rectangle (x, y, w, h from the top left) of another.
    void WritePng(const std::string& path, int w, int h, Rgba c, SDL_Rect inner, Rgba innerColour) {
        auto file = dir_ / "res" / (path + ".png");
        std::filesystem::create_directories(file.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        SDL_FillRect(s, &inner,
                     SDL_MapRGBA(s->format, innerColour.r, innerColour.g, innerColour.b, innerColour.a));
        ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    void WriteText(const std::string& rel, const std::string& text) {
        auto file = dir_ / "res" / rel;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    eng::Node* Build(const char* json) {
        eng::Node* n = eng::InstantiateJson(eng::Json::parse(json), nullptr, "test");
        EXPECT_NE(n, nullptr);
        return n;
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng::Engine::RunFrame();
    }

    /// Captures the last frame through the engine and loads it back.
    void Capture() {
        if (shot_) SDL_FreeSurface(shot_);
        auto file = dir_ / "shot.png";
        ASSERT_TRUE(eng::Engine::CaptureScreenshot(file));
        SDL_Surface* raw = IMG_Load(file.string().c_str());
        ASSERT_NE(raw, nullptr);
        shot_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
    }
    /// Pixel of the captured frame at screen coordinates (origin bottom left, y up).
    Rgba Pixel(int x, int y) const {
        int row = shot_->h - 1 - y;
        auto* p = static_cast<Uint8*>(shot_->pixels) + row * shot_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    /// A scripted press and release at a screen point, with optional movement while held.
    void Click(eng::Vec2 down, eng::Vec2 up) {
        eng::Input::UseScriptedPointer(true);
        eng::Input::SetScriptedPointer(true, down);
        Frames();
        eng::Input::SetScriptedPointer(true, up);
        Frames();
        eng::Input::SetScriptedPointer(false, up);
        Frames();
    }

    ~RenderTest() override {
        if (shot_) SDL_FreeSurface(shot_);
    }

    std::filesystem::path dir_;
    SDL_Surface* shot_ = nullptr;
};

inline std::ostream& operator<<(std::ostream& o, const Rgba& c) {
    return o << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

}  // namespace fizz_test
