// Image filling, slicing and aspect, read back from headless frames.
#include "engine/ui/image.h"

#include <fstream>
#include "engine/render/sprites.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {
// A 400 x 400 canvas-unit image (200 px at this screen) centred at pixel (270, 480).
Image* CentredImage(RenderTest& t) {
    (void)t;
    Node* ui = InstantiateJson(
        Json::parse(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
      "children": [ { "name": "Img", "rect": { "size": [400, 400] }, "components": [ { "type": "Image", "color": [0, 1, 0, 1] } ] } ] })"),
        nullptr, "test");
    return ui->Find("Img")->GetComponent<Image>();
}
}  // namespace

TEST_F(RenderTest, FillAmountsLeaveTheRightPartsEmpty) {
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        float amount;
        std::vector<std::pair<Vec2, bool>> probes;  // offset from the centre in px → filled?
    };
    const std::vector<Case> cases = {
        {"horizontal half from the left",
         FillMethod::Horizontal,
         kOriginLeft,
         0.5f,
         {{{-50, 0}, true}, {{-95, 90}, true}, {{50, 0}, false}, {{95, -90}, false}}},
        {"horizontal quarter from the right",
         FillMethod::Horizontal,
         kOriginRight,
         0.25f,
         {{{75, 0}, true}, {{25, 0}, false}, {{-50, 0}, false}}},
        {"vertical half from the bottom",
         FillMethod::Vertical,
         kOriginBottom,
         0.5f,
         {{{0, -50}, true}, {{0, 50}, false}}},
        {"vertical from the top",
         FillMethod::Vertical,
         kOriginTop,
         0.3f,
         {{{0, 80}, true}, {{0, 20}, false}}},
        // Clockwise from the top: a quarter is the upper-right quadrant.
        {"radial quarter from the top",
         FillMethod::Radial360,
         2,
         0.25f,
         {{{50, 50}, true}, {{-50, 50}, false}, {{50, -50}, false}, {{-50, -50}, false}}},
        {"radial three quarters from the bottom",
         FillMethod::Radial360,
         0,
         0.75f,
         {{{-50, -50}, true}, {{-50, 50}, true}, {{50, 50}, true}, {{50, -50}, false}}},
        {"nothing", FillMethod::Horizontal, 0, 0.0f, {{{0, 0}, false}, {{-90, 0}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::DestroyAll();
        Image* img = CentredImage(*this);
        img->type = ImageType::Filled;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        Frames();
        Capture();
        for (auto& [off, filled] : c.probes) {
            Rgba p = Pixel(270 + (int)off.x, 480 + (int)off.y);
            EXPECT_TRUE(Near(p, filled ? kGreen : kBlack)) << "at " << off.x << "," << off.y << ": " << p;
        }
    }
}

TEST_F(RenderTest, SlicedKeepsBordersAndPreserveAspectFits) {
    // 30 x 30 sprite: a 10 px red frame around a blue middle; borders from the sidecar file.
    WritePng("Atlas/ui/frame", 30, 30, kRed, {10, 10, 10, 10}, kBlue);
    WriteText("Atlas/ui/frame.json", R"({ "border": [10, 10, 10, 10] })");

    Image* img = CentredImage(*this);
    img->color = Color::White();
    img->SetSprite("Atlas/ui/frame");
    ASSERT_TRUE(img->sprite);
    EXPECT_FLOAT_EQ(img->sprite->borderL, 10);
    img->type = ImageType::Sliced;
    Frames();
    Capture();
    // 200 px on screen, the border stays 10 canvas units = 5 px: blue reaches close to the edge.
    EXPECT_TRUE(Near(Pixel(270, 480), kBlue));
    EXPECT_TRUE(Near(Pixel(270 + 90, 480), kBlue)) << Pixel(360, 480);
    EXPECT_TRUE(Near(Pixel(270 + 98, 480), kRed, 60)) << Pixel(368, 480);

    // A wide sprite kept to its aspect inside the square: empty above and below.
    WritePng("Atlas/ui/wide", 40, 10, kWhite);
    img->SetSprite("Atlas/ui/wide");
    img->type = ImageType::Simple;
    img->preserveAspect = true;
    Frames();
    Capture();
    EXPECT_TRUE(Near(Pixel(270 + 90, 480), kWhite));
    EXPECT_TRUE(Near(Pixel(270, 480 + 40), kBlack));
}

TEST_F(RenderTest, SpritesLoadCachedSortedAndMissing) {
    WritePng("Atlas/ball/3", 4, 4, kRed);
    WritePng("Atlas/ball/1", 6, 2, kGreen);
    WritePng("Atlas/ball/2", 2, 2, kBlue);
    auto sheet = Resources::LoadAllSprites("Atlas/ball");
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[0]->name, "1");
    EXPECT_EQ(sheet[1]->name, "2");
    EXPECT_EQ(sheet[2]->name, "3");
    EXPECT_EQ(sheet[0]->width, 6);
    EXPECT_EQ(sheet[0]->height, 2);
    EXPECT_EQ(sheet[0]->surface, nullptr);  // nothing decoded until drawn
    ASSERT_NE(render::PixelsOf(*sheet[0]), nullptr);
    EXPECT_EQ(sheet[0]->surface->format->format, (Uint32)SDL_PIXELFORMAT_RGBA32);
    EXPECT_EQ(Resources::LoadSprite("Atlas/ball/1"), sheet[0]);  // one cache for both
    Resources::ClearCache();  // the renderer's sprite cache goes too: the next load is a new one
    EXPECT_NE(Resources::LoadSprite("Atlas/ball/1"), sheet[0]);
    EXPECT_EQ(Resources::LoadSprite("Atlas/ball/9"), nullptr);
    EXPECT_TRUE(Resources::LoadAllSprites("Atlas/none").empty());

    // A picture made in code survives Save → Load under its path.
    SpritePtr made = MakeSolidSprite(3, 3, {1, 0, 0, 1}, "Generated/dot");
    EXPECT_EQ(Resources::LoadSprite("Generated/dot"), made);
}

// The browser build fetches its files in parts: a picture still on its way loads at the size its
// platform gave, shows in its sheet (even in a folder not made yet), is not drawn until the file
// has come and then is; the launch counts the start-up files still expected.
TEST_F(RenderTest, PicturesOnTheirWayLoadAtTheirSizeAndAreDrawnOnceTheyCome) {
    WritePng("Atlas/ball/1", 6, 2, kGreen);
    Resources::Expect("Atlas/ball/2.webp", {4, 3, true});
    Resources::Expect("Atlas/later/x.png", {5, 5, false});
    EXPECT_EQ(Resources::StartupExpected(), 1);
    auto sheet = Resources::LoadAllSprites("Atlas/ball");
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[1]->name, "2");
    EXPECT_EQ(sheet[1]->width, 4);
    EXPECT_EQ(sheet[1]->height, 3);
    static std::vector<std::string> wanted;
    wanted.clear();
    Resources::SetWantedHook([](const std::string& file) { wanted.push_back(file); });
    EXPECT_EQ(render::PixelsOf(*sheet[1]), nullptr);
    EXPECT_EQ(render::PixelsOf(*sheet[1]), nullptr);  // still waiting, not given up on
    EXPECT_EQ(wanted, (std::vector<std::string>{"Atlas/ball/2.webp", "Atlas/ball/2.webp"}));
    Resources::SetWantedHook(nullptr);
    ASSERT_EQ(Resources::LoadAllSprites("Atlas/later").size(), 1u);

    // The file comes (a PNG under the name the platform gave: the decoder reads its content).
    WritePng("Atlas/ball/come", 4, 3, kBlue);
    std::filesystem::rename(dir_ / "res/Atlas/ball/come.png", dir_ / "res/Atlas/ball/2.webp");
    Resources::Arrived("Atlas/ball/2.webp");
    EXPECT_EQ(Resources::StartupExpected(), 0);
    SDL_Surface* pixels = render::PixelsOf(*sheet[1]);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->w, 4);
    Resources::Arrived("Atlas/later/x.png");
    EXPECT_TRUE(Resources::LoadAllSprites("Atlas/later").empty());
}

// A WebP's size comes from its header, as a PNG's does, in each of its three forms.
TEST_F(RenderTest, WebpPicturesLoadTheirSizeFromTheirHeader) {
    auto riff = [](const char* chunk, std::vector<unsigned char> body) {
        std::string head = std::string("RIFF") + std::string(4, '\0') + "WEBP" + chunk + std::string(4, '\0');
        std::vector<unsigned char> f(head.begin(), head.end());
        for (unsigned char b : body) f.push_back(b);
        f.resize(40, 0);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int w, h;
    } cases[] = {
        // VP8X: flags, 3 reserved bytes, then width - 1 and height - 1 in 24 bits each.
        {"extended", riff("VP8X", {0x10, 0, 0, 0, 0x3F, 0x01, 0, 0x7F, 0x07, 0}), 320, 1920},
        // VP8L: the signature 0x2F, then width - 1 and height - 1 in 14 bits each.
        {"lossless", riff("VP8L", {0x2F, 0x9F, 0x40, 0x1F, 0x00}), 160, 126},
        // VP8: a key frame's tag, its start code, then width and height in 14 bits each.
        {"lossy", riff("VP8 ", {0, 0, 0, 0x9D, 0x01, 0x2A, 0x38, 0x04, 0x80, 0x07}), 1080, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir_ / "res/Atlas/webp" / (std::string(c.name) + ".webp");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        SpritePtr sp = Resources::LoadSprite(std::string("Atlas/webp/") + c.name);
        ASSERT_NE(sp, nullptr);
        EXPECT_EQ(sp->width, c.w);
        EXPECT_EQ(sp->height, c.h);
    }
}

// The software renderer keeps a copy of a picture drawn at one size on frames running; that copy
// must look like the scaled picture and must go with the picture's texture.
TEST_F(RenderTest, ScaledPicturesLookTheSameFrameAfterFrameAndFollowTheirTexture) {
    WritePng("Atlas/ui/frame", 30, 30, kRed, {10, 10, 10, 10}, {0, 0, 255, 128});  // a see-through middle

    Image* img = CentredImage(*this);
    img->color = Color::White();
    img->SetSprite("Atlas/ui/frame");
    const std::vector<Vec2> probes = {{0, 0}, {-90, 0}, {60, 60}, {-33, 33}, {99, -99}};
    std::vector<Rgba> first;
    for (int f = 0; f < 4; ++f) {  // the copy is made on the second frame and used from then on
        Frames();
        Capture();
        for (size_t i = 0; i < probes.size(); ++i) {
            const Rgba p = Pixel(270 + (int)probes[i].x, 480 + (int)probes[i].y);
            if (f == 0)
                first.push_back(p);
            else
                EXPECT_TRUE(Near(p, first[i], 4))
                    << "frame " << f << " at " << i << ": " << p << " vs " << first[i];
        }
    }
    EXPECT_TRUE(Near(first[1], kRed)) << first[1];

    // The picture's texture goes and another takes its place at the same size: no old copy shows.
    img->sprite.reset();
    ClearSpriteCache();
    img->sprite = MakeSolidSprite(30, 30, Color{0, 1, 0, 1}, "Atlas/ui/frame");
    for (int f = 0; f < 3; ++f) {
        Frames();
        Capture();
        EXPECT_TRUE(Near(Pixel(270 - 90, 480), kGreen)) << "frame " << f << ": " << Pixel(180, 480);
    }
}
