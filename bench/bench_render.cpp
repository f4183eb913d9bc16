// One software-rendered frame at 540 x 960 of a level in play: the board (background, jar and 30
// balls on the 0.01-scaled world canvas, seen by the scene camera) under the level's HUD (the
// game's resources/GUI/SceneUI.json: a top bar, score and energy bars, stars, move and target
// counters, item buttons; 29 images and 15 texts) on a screen-space canvas seen by the UI camera,
// laid out as the GUI system lays out its canvas. The figure is the frame's share of a 60 Hz
// frame (16.7 ms). Only the engine's own components are registered, so the HUD's controller is
// left out and its texts are filled in here with values of a level under way.
//
//   bench_render [--save-frame=FILE]   also saves the measured frame as PNG (to look at it)
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/render/render_system.h"
#include "engine/ui/text.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
std::string g_saveFrame;
bool g_built = false;

eng::Json Cameras() {
    return eng::Json::array({{{"name", "SceneCamera"},
                              {"position", {0, 0, -10}},
                              {"components",
                               {{{"type", "Camera"},
                                 {"orthographicSize", 6.4},
                                 {"depth", 0},
                                 {"clear", "solid"},
                                 {"background", {0.11, 0.07, 0.26, 1}},
                                 {"culling", {"Default", "Ball"}}}}}},
                             {{"name", "UICamera"},
                              {"layer", "UI"},
                              {"components",
                               {{{"type", "Camera"},
                                 {"orthographicSize", 960},
                                 {"depth", 1},
                                 {"clear", "depth"},
                                 {"culling", {"UI"}}}}}}});
}

// The level's board: background and jar as the Game scene has them, and 30 balls of mixed values
// lying in the jar in rows.
eng::Json Board() {
    const char* values[] = {"2", "4", "8", "16", "32", "64", "128", "256", "512", "1K"};
    eng::Json balls = eng::Json::array();
    for (int i = 0; i < 30; ++i) {
        int row = i / 5, col = i % 5;
        float x = -232.0f + 116.0f * col + (row % 2 ? 58.0f : 0.0f), y = -420.0f + 104.0f * row;
        balls.push_back({{"name", "Ball"},
                         {"layer", "Ball"},
                         {"rect", {{"size", {116, 116}}}},
                         {"position", {x, y, 0}},
                         {"components",
                          {{{"type", "Image"},
                            {"sprite", std::string("Atlas/ball/") + values[(i * 7) % 10]},
                            {"raycastTarget", false}}}}});
    }
    return {{"name", "Container"},
            {"scale", 0.01},
            {"rect", {{"size", {720, 1280}}}},
            {"components", {{{"type", "Canvas"}}}},
            {"children",
             {{{"name", "Background"},
               {"rect", {{"stretch", true}}},
               {"components",
                {{{"type", "Image"}, {"sprite", "Atlas/game/board_back"}, {"raycastTarget", false}}}}},
              {{"name", "Jar"},
               {"rect", {{"size", {720, 883}}, {"anchoredPosition", {0, -66.5}}}},
               {"components",
                {{{"type", "RawImage"},
                  {"texture", "Atlas/game/jar"},
                  {"uvRect", {0, 0, 1, 0.88}},
                  {"raycastTarget", false}}}}},
              {{"name", "BALL"}, {"rect", {{"stretch", true}}}, {"children", balls}}}}};
}

// The HUD template under a screen canvas of the reference size, stretched as a screen is.
bool BuildHud() {
    eng::TemplatePtr hud = eng::Resources::LoadTemplate("GUI/SceneUI");
    if (!hud) return false;
    eng::Node* canvas = eng::InstantiateJson({{"name", "Canvas"},
                                              {"layer", "UI"},
                                              {"rect", {{"size", {1080, 1920}}}},
                                              {"components",
                                               {{{"type", "Canvas"},
                                                 {"mode", "screen"},
                                                 {"camera", "UICamera"},
                                                 {"referenceResolution", {1080, 1920}},
                                                 {"match", 0}}}}},
                                             nullptr, "bench_render");
    if (!canvas) return false;
    eng::Node* screen = eng::Instantiate(hud, canvas);
    if (!screen) return false;
    screen->Stretch();
    const char* values[] = {"12", "SCORE", "12480", "48%", "17", "20000", "3/5", "1/4", "0/2", "2", "1", "3"};
    std::vector<eng::Text*> texts;
    screen->GetComponentsInChildren(texts);
    int i = 0;
    for (eng::Text* t : texts)
        if (t->text() != "LEVEL" && t->text() != "SCORE" && t->text() != "MOVES" && t->text() != "TARGET")
            t->SetText(values[i++ % 12]);
    return true;
}

bool Build() {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("fizz-bench-render-" + std::to_string(::getpid()));
    eng::EngineOptions o;
    o.headless = true;
    o.width = 540;
    o.height = 960;
    o.audio = false;
    o.fixedSeed = true;
    o.seed = 1;
    o.firstScene.clear();
    o.resourcesDir = FIZZ_RESOURCES_DIR;
    o.dataDir = data;
    eng::Log::SetQuiet(true);  // the HUD's own controller is not registered: one line about it
    if (!eng::Engine::Init(o)) return false;
    for (auto& cam : Cameras())
        if (!eng::InstantiateJson(cam, nullptr, "bench_render")) return false;
    if (!eng::InstantiateJson(Board(), nullptr, "bench_render")) return false;
    if (!BuildHud()) return false;
    for (int i = 0; i < 3; ++i) eng::Engine::RunFrame();  // layout settles, textures and texts load
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return true;
}

void BM_RenderFrame(benchmark::State& state) {
    if (!g_built && !(g_built = Build())) {
        state.SkipWithError("the scene did not build (resources/GUI/SceneUI.json missing?)");
        return;
    }
    eng::render::RenderFrame();
    for (auto _ : state) eng::render::RenderFrame();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--save-frame=", 13) == 0) g_saveFrame = argv[i] + 13;
    const fizzbench::Times times = fizzbench::RunBenchmarks(argc, argv);
    if (!g_saveFrame.empty() && g_built) eng::Engine::CaptureScreenshot(g_saveFrame);
    if (auto it = times.lower_bound("BM_RenderFrame");
        it != times.end() && it->first.rfind("BM_RenderFrame", 0) == 0) {
        const double ms = it->second * 1e3, share = ms / kFrameMs * 100;
        fizzbench::Metric("render: board of 30 + HUD, 540x960, share of 16.7 ms",
                          fizzbench::Fixed(share, 1, "%"), "<= 25%", share <= 25);
        fizzbench::Figure("render: one frame", fizzbench::Fixed(ms, 2, " ms"));
    }
    if (g_built) eng::Engine::Shutdown();
    return 0;
}
