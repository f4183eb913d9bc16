// The software renderer's shortcuts (turned pictures as triangles, copies at held and quantised
// sizes, translucent fills and quads too large for a copy blended in place, blank render textures
// left out) must draw what the plain paths draw, within a small
// tolerance, on frames of an effect in motion.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/draw.h"
#include "engine/render/render_texture.h"
#include "engine/ui/image.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {

// A soft picture like the game's effects: a radial glow with spokes, transparent at its rim.
void WriteGlow(const std::filesystem::path& file, int side) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = x + 0.5f - side / 2.0f, dy = y + 0.5f - side / 2.0f;
            const float r = std::sqrt(dx * dx + dy * dy) / (side / 2.0f);
            const float spokes = 0.5f + 0.5f * std::cos(12 * std::atan2(dy, dx));
            const float a = std::clamp(1 - r, 0.0f, 1.0f) * (0.4f + 0.6f * spokes);
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = 255, p[1] = Uint8(200 + 55 * spokes), p[2] = Uint8(120 * (1 - r > 0 ? 1 - r : 0));
            p[3] = Uint8(255 * a);
        }
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
}

// The whole window, the bands beside a view included.
std::vector<Uint8> ReadFrame() {
    const int w = Screen::windowWidth(), h = Screen::windowHeight();
    std::vector<Uint8> px(size_t(w) * h * 4);
    SDL_Renderer* r = render::CurrentRenderer();
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetViewport(r, nullptr);
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4), 0);
    return px;
}

// Frames drawn two ways (`width` pixels a row): on average within one level of 255, and visibly
// off only along pictures' edges: few pixels in all, and no more than a quarter of any 16x16
// tile, so that one small picture drawn wrong shows even where the rest of the frame is right.
void ExpectSameFrame(const std::vector<Uint8>& fast, const std::vector<Uint8>& plain, int width) {
    ASSERT_EQ(fast.size(), plain.size());
    constexpr int kTile = 16;
    const int height = int(fast.size() / 4) / width;
    const int tilesX = (width + kTile - 1) / kTile;
    std::vector<int> offInTile(size_t(tilesX) * ((height + kTile - 1) / kTile));
    double sum = 0;
    size_t off = 0, pixels = fast.size() / 4;
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(fast[p * 4 + c]) - int(plain[p * 4 + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        if (worst > 24) {
            ++off;
            ++offInTile[size_t(int(p) / width / kTile) * tilesX + int(p) % width / kTile];
        }
    }
    EXPECT_LT(sum / (pixels * 3.0), 1.0);
    EXPECT_LT(double(off) / pixels, 0.005);
    const auto most = std::max_element(offInTile.begin(), offInTile.end());
    const int tile = int(most - offInTile.begin());
    EXPECT_LE(*most, kTile * kTile / 4)
        << "in the tile at (" << tile % tilesX * kTile << ", " << tile / tilesX * kTile << ")";
}

// Phone screens from the smallest to the largest and longest, and a landscape window whose
// portrait view is centred in it (drawn through an offset viewport).
struct Window {
    const char* name;
    int w, h;
    bool landscape;
};
void PrintTo(const Window& w, std::ostream* os) {
    *os << w.name << " " << w.w << "x" << w.h;
}

class SoftwarePathsTest : public RenderTest, public ::testing::WithParamInterface<Window> {
  protected:
    void SetUp() override { Start(GetParam().w, GetParam().h); }
    void Configure(EngineOptions& o) override {
        if (GetParam().landscape) o.maxViewAspect = 9.0f / 16.0f;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, SoftwarePathsTest,
                         ::testing::Values(Window{"Portrait", 540, 960, false},
                                           Window{"Landscape", 1100, 960, true},
                                           Window{"Design", 1080, 1920, false},
                                           Window{"Long", 1080, 2400, false},
                                           Window{"Large", 1440, 3200, false}),
                         [](const auto& info) { return info.param.name; });

TEST_P(SoftwarePathsTest, ShortcutsDrawThePlainPathsFrame) {
    WritePng("Atlas/fx/back", 72, 128, {40, 20, 90, 255}, {10, 20, 40, 60}, {200, 120, 60, 255});
    WriteGlow(dir_ / "res/Atlas/fx/glow.png", 128);
    Build(
        R"({ "name": "EmptyCam", "components": [ { "type": "Camera", "orthographicSize": 1, "culling": ["Water"],
               "background": [0, 0, 0, 0], "target": { "name": "Empty", "size": [540, 960] } } ] })");
    // The board's link as the game draws it: its own camera into a render texture of the
    // screen's size, shown over everything by a picture; translucent, so where its segments and
    // joints overlap they blend with each other in the texture first.
    const std::string size =
        "[" + std::to_string(Screen::width()) + ", " + std::to_string(Screen::height()) + "]";
    const std::string linkCam =
        R"({ "name": "LinkCam", "components": [ { "type": "Camera", "orthographicSize": 5, "culling": ["Line"],
               "background": [0, 0, 0, 0], "target": { "name": "LinkLine", "size": )" +
        size + R"( } } ] })";
    Build(linkCam.c_str());
    Node* link = Build(R"({ "name": "BoardLink", "layer": "Line", "components": [ { "type": "LineRenderer",
        "width": 0.35, "positions": [[-2, -1], [-0.5, 1.5], [0.2, -0.2], [1.6, 2.2], [1.8, -3]],
        "numCornerVertices": 4, "numCapVertices": 4, "startColor": [1, 0.8, 0.2, 0.75], "endColor": [0.2, 1, 0.6, 0.55] } ] })");
    ASSERT_NE(link, nullptr);
    Node* ui = Build(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
        "children": [
          { "name": "Back", "rect": { "stretch": true }, "components": [ { "type": "Image", "sprite": "Atlas/fx/back" } ] },
          { "name": "Rays", "rect": { "size": [460, 460] },
            "components": [ { "type": "Image", "sprite": "Atlas/fx/glow", "color": [1, 0.9, 0.6, 0.6] } ] },
          { "name": "Spark", "rect": { "size": [180, 180] }, "position": [-130, 280, 0],
            "components": [ { "type": "Image", "sprite": "Atlas/fx/glow", "color": [0.5, 1, 0.8, 0.7] } ] },
          { "name": "Pop", "rect": { "size": [90, 90] }, "position": [120, -250, 0],
            "components": [ { "type": "Image", "sprite": "Atlas/fx/glow" } ] },
          { "name": "Beam", "rect": { "size": [8200, 120] }, "position": [0, 120, 0],
            "components": [ { "type": "Image", "sprite": "Atlas/fx/glow", "color": [0.6, 0.9, 1, 0.8] } ] },
          { "name": "Shade", "rect": { "stretch": true }, "components": [ { "type": "Image", "color": [0, 0, 0.1, 0.6] } ] },
          { "name": "Shine", "rect": { "size": [700, 700] }, "position": [0, 250, 0],
            "components": [ { "type": "Image", "sprite": "Atlas/fx/glow" } ] },
          { "name": "Bar", "rect": { "size": [300, 40] }, "position": [60, -120, 0],
            "components": [ { "type": "Image", "color": [1, 0.4, 0.2, 0.7] } ] },
          { "name": "Link", "components": [ { "type": "LineRenderer", "useWorldSpace": false, "width": 14,
              "positions": [[-200, -300], [-60, -200], [80, -320], [200, -180]], "numCornerVertices": 3,
              "numCapVertices": 3, "startColor": [1, 0.3, 0.3, 0.9], "endColor": [0.3, 0.3, 1, 0.7] } ] },
          { "name": "Line", "rect": { "stretch": true }, "components": [ { "type": "RawImage", "renderTexture": "Empty" } ] },
          { "name": "BoardLine", "rect": { "stretch": true }, "components": [ { "type": "RawImage", "renderTexture": "LinkLine" } ] } ] })");
    Node* rays = ui->Find("Rays");
    Node* pop = ui->Find("Pop");
    Node* beam = ui->Find("Beam");
    Node* bar = ui->Find("Bar");
    Node* shine = ui->Find("Shine");

    // An effect in motion over a translucent backdrop: the rays turn 0.75 degrees a frame; the
    // pop-up grows and shrinks again every 20 frames, as a tweened size does; a beam far longer
    // than any copy may be and a solid bar turn, over a link's line; a shine, clear outside a
    // disc, turns over the shade; the board's link moves in its render texture; frames 39 and 59
    // are compared.
    auto play = [&](bool fast) {
        render::SetFastPaths(fast);
        std::vector<std::vector<Uint8>> frames;
        for (int f = 0; f < 60; ++f) {
            rays->SetLocalRotation(-0.75f * f);
            const float t = (f % 20) / 19.0f;
            const float k = 0.3f + 1.2f * std::sin(3.14159f * t);
            pop->SetLocalScale({k, k, 1});
            beam->SetLocalRotation(10 + 0.5f * f);
            bar->SetLocalRotation(25 - 0.5f * f);
            shine->SetLocalRotation(1.1f * f);
            link->SetPosition({0.02f * f, -0.01f * f, 0});
            Frames();
            render::RenderFrame();
            if (f == 39 || f == 59) frames.push_back(ReadFrame());
        }
        return frames;
    };
    const render::SlowDraws before = render::SlowDrawCounts();
    const auto fast = play(true);
    EXPECT_TRUE(RenderTexture::Named("Empty")->blank());
    EXPECT_FALSE(RenderTexture::Named("LinkLine")->blank());
    // Nothing of it went to SDL's per-pixel fill or its triangles.
    EXPECT_EQ(render::SlowDrawCounts().blendedFills, before.blendedFills);
    EXPECT_EQ(render::SlowDrawCounts().geometry, before.geometry);
    // Blended four pixels at a time instead of eight: not a pixel differs.
    if (render::SetWideLoops(false)) {
        EXPECT_TRUE(play(true) == fast);
        render::SetWideLoops(true);
    }
    const auto plain = play(false);
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t i = 0; i < fast.size(); ++i) {
        SCOPED_TRACE("compared frame " + std::to_string(i));
        ExpectSameFrame(fast[i], plain[i], Screen::windowWidth());
    }
    render::SetFastPaths(true);
}

// A camera's opening that repeats the last frame's is held back and its remembered pixels copied
// in: every frame must still show what it draws, while the opening holds, grows (nothing moves),
// shrinks (a move, a tint changing inside it), goes (its first picture hidden) and comes back; a
// render texture's picture, whose pixels change under it, is never taken for a repeat.
TEST_P(SoftwarePathsTest, HeldOpeningShowsWhatEveryFrameDraws) {
    WritePng("Atlas/fx/back", 72, 128, {40, 20, 90, 255}, {10, 20, 40, 60}, {200, 120, 60, 255});
    WriteGlow(dir_ / "res/Atlas/fx/glow.png", 128);
    Node* feed = Build(
        R"({ "name": "FeedCam", "components": [ { "type": "Camera", "orthographicSize": 1, "culling": ["Water"],
               "background": [0, 0, 0, 1], "target": { "name": "Feed", "size": [64, 64] } } ] })");
    Node* cam = Build(R"({ "name": "Cam", "components": [ { "type": "Camera", "orthographicSize": 5,
        "background": [0.1, 0.2, 0.3, 1], "culling": ["Default"] } ] })");
    Node* board = Build(R"({ "name": "Board", "children": [
          { "name": "Back", "rect": { "size": [5.625, 10] }, "components": [ { "type": "Image", "sprite": "Atlas/fx/back" } ] },
          { "name": "Jar", "rect": { "size": [4, 4] }, "components": [ { "type": "Image", "sprite": "Atlas/fx/glow" } ] },
          { "name": "Ball", "rect": { "size": [1, 1] }, "components": [ { "type": "Image", "sprite": "Atlas/fx/glow" } ] },
          { "name": "Feed", "position": [0, 3, 0], "rect": { "size": [1, 1] },
            "components": [ { "type": "RawImage", "renderTexture": "Feed" } ] } ] })");
    ASSERT_NE(cam, nullptr);
    Node* back = board->Find("Back");
    auto* jar = board->Find("Jar")->GetComponent<Image>();
    Node* ball = board->Find("Ball");
    auto* feedCam = feed->GetComponent<Camera>();

    auto play = [&](bool fast) {
        render::SetFastPaths(fast);
        std::vector<std::vector<Uint8>> frames;
        for (int f = 0; f < 40; ++f) {
            const bool moving = f < 10 || f >= 25;
            ball->SetPosition({moving ? -2 + 0.1f * f : 0.5f, -1, 0});
            jar->color = f >= 20 ? Color{1, 0.5f, 0.5f, 0.8f} : Color{1, 1, 1, 0.8f};
            back->SetActive(f < 30 || f > 32);
            feedCam->backgroundColor = {0.02f * f, 0.5f, 1 - 0.02f * f, 1};
            Frames();
            render::RenderFrame();
            frames.push_back(ReadFrame());
        }
        return frames;
    };
    const auto fast = play(true);
    const auto plain = play(false);
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t i = 0; i < fast.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ExpectSameFrame(fast[i], plain[i], Screen::windowWidth());
    }
    render::SetFastPaths(true);
}
