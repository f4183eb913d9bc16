// Frame drawing at 540 x 960, two ways:
//
// As played: level 20 autoplayed through the game's own start-up (main menu, level selection, the
// level with every effect it shows: pop words and their rays, beams, bursts, flying points, the
// refill), every frame drawn. The figure is the draw time (drawing and presenting) of the level's
// frames 300-900, its median and 95th percentile, as a share of a 60 Hz frame (16.7 ms): with
// SDL's software renderer headless (CPU time of the drawing thread), and with SDL's OpenGL
// renderer in a window on SDL's offscreen video driver where that driver gives a GL context
// (wall time: the GL driver draws on threads of its own). Each runs in a fresh process.
//
// Still: one frame of a level in play, drawn again and again: the board (background, jar and 30
// balls on the 0.01-scaled world canvas, seen by the scene camera) under the level's HUD (the
// game's resources/GUI/SceneUI.json: 29 images and 15 texts) on a screen-space canvas seen by the
// UI camera. Only the engine's own components are registered, so the HUD's controller is left
// out and its texts are filled in here with values of a level under way.
//
//   bench_render                         every row
//   bench_render --run=played-software|played-gl|still   one of them (what the first form runs)
//   --save-frame=FILE (still)            also saves the measured frame as PNG, to look at it
//   --save-every=N --save-dir=DIR (played)  saves every Nth frame of the level as PNG
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay_control.h"
#include "app/game_app.h"

#include "bench/bench_support.h"
#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/ui/text.h"
#include "framework/cc_game.h"
#include "framework/msg_system.h"
#include "level/level_manager.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kLevel = 20, kFirstFrame = 300, kLastFrame = 900;
constexpr int kRuns = 5;  // fresh runs of a played row
std::string g_saveFrame, g_saveDir;
int g_saveEvery = 0;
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

// --- as played -----------------------------------------------------------------------------------

// Plays level kLevel autoplayed, every frame drawn; prints "median_ms p95_ms frames" of the draw
// times of the level's frames kFirstFrame..kLastFrame, or "none" when `gl` finds no GL renderer.
int RunPlayed(bool gl) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("fizz-bench-render-" + std::to_string(::getpid()));
    eng::Log::SetQuiet(true);
    eng::EngineOptions eo;
    eo.headless = !gl;
    eo.width = 540;
    eo.height = 960;
    eo.audio = false;
    eo.fixedSeed = true;
    eo.seed = 1;
    eo.dataDir = data;
    eo.resourcesDir = FIZZ_RESOURCES_DIR;
    eo.renderEveryFrame = true;
    eo.firstScene.clear();
    if (!eng::Engine::Init(eo)) return gl ? (std::printf("none\n"), 0) : 1;
    if (gl) {
        SDL_RendererInfo info{};
        SDL_Renderer* r = SDL_GetRenderer(eng::render::Window());
        if (!r || SDL_GetRendererInfo(r, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
            std::strncmp(info.name, "opengl", 6) != 0) {
            eng::Engine::Shutdown();
            std::printf("none\n");
            return 0;
        }
    }
    RegisterGameComponents();
    InstallGameServices();
    SetAutoplay(true);
    // Level selection's pick, a frame after the main menu is up.
    bool picked = false;
    MsgSystem::Add("GameBegin", Callback([&picked](const Args&) {
                       if (picked) return;
                       picked = true;
                       static int hook = 0;
                       hook = eng::Engine::AddFrameHook([] {
                           eng::Engine::RemoveFrameHook(hook);
                           DataSystem::SetRuntimeData("selectLevel", kLevel);
                           CCGame::Start();
                       });
                   }));
    if (!eng::SceneManager::LoadSceneNow("Main")) return 1;
    std::vector<double> ms;
    long long levelFrame = -1;
    for (long long f = 0; f < 60 * 120 && levelFrame < kLastFrame; ++f) {
        if (!eng::Engine::RunFrame()) break;
        LevelManager* lm = LevelManager::GetInstance();
        if (levelFrame < 0 && !(lm && lm->ccScene && lm->curLevel == kLevel)) continue;
        ++levelFrame;
        const eng::render::DrawTime t = eng::render::lastDrawTime();
        if (levelFrame >= kFirstFrame && t.frame == eng::Time::frameCount())
            ms.push_back((gl ? t.wall : t.cpu) * 1e3);
        if (g_saveEvery > 0 && !g_saveDir.empty() && levelFrame % g_saveEvery == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "/played_%04lld.png", levelFrame);
            eng::Engine::CaptureScreenshot(g_saveDir + name);
        }
    }
    eng::Engine::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (ms.empty()) return 1;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2], p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    std::printf("%.4f %.4f %zu\n", median, p95, ms.size());
    return 0;
}

// Runs this program again with `args`; returns its first output line (empty when it failed).
std::string RunChild(const std::string& args) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    FILE* p = ::popen(("'" + self + "' " + args).c_str(), "r");
    if (!p) return "";
    char line[4096] = {};
    std::string out, first;
    while (std::fgets(line, sizeof line, p)) {
        out += line;
        if (first.empty()) first = line;
    }
    if (::pclose(p) != 0) return "";
    return args.find("still") != std::string::npos ? out : first;
}

// `goal`: the software renderer's row carries the goal; the GL row is the same figure beside it.
void PlayedRow(const char* renderer, const std::string& args, bool goal) {
    const std::string name = std::string("render: level ") + std::to_string(kLevel) + " as played, frames " +
                             std::to_string(kFirstFrame) + "-" + std::to_string(kLastFrame) + ", 540x960, " +
                             renderer + ", median / 95th percentile of 16.7 ms (middle of " +
                             std::to_string(kRuns) + " runs)";
    // A shared machine's neighbours move single runs by a fifth either way, and a run that lands on
    // a busy core by half: the figures are the middle ones of five fresh runs, each run's median
    // and 95th percentile taken on their own.
    std::vector<double> medians, p95s;
    for (int r = 0; r < kRuns; ++r) {
        const std::string out = RunChild(args);
        if (out.rfind("none", 0) == 0) {
            fizzbench::Figure(name, "no GL context on this machine");
            return;
        }
        double m = 0, p = 0;
        size_t n = 0;
        if (std::sscanf(out.c_str(), "%lf %lf %zu", &m, &p, &n) != 3) {
            fizzbench::Metric(name, "FAILED (the level did not play)", "<= 25% / <= 50%", false);
            return;
        }
        medians.push_back(m);
        p95s.push_back(p);
    }
    std::sort(medians.begin(), medians.end());
    std::sort(p95s.begin(), p95s.end());
    const double median = medians[kRuns / 2], p95 = p95s[kRuns / 2];
    const double m = median / kFrameMs * 100, p = p95 / kFrameMs * 100;
    const std::string value = fizzbench::Fixed(m, 1, "% / ") + fizzbench::Fixed(p, 1, "% (") +
                              fizzbench::Fixed(median, 2, " / ") + fizzbench::Fixed(p95, 2, " ms)");
    if (goal)
        fizzbench::Metric(name, value, "<= 25% / <= 50%", m <= 25 && p <= 50);
    else
        fizzbench::Figure(name, value);
}

}  // namespace

int main(int argc, char** argv) {
    std::string run, passOn;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--save-frame=", 13) == 0) g_saveFrame = argv[i] + 13;
        if (std::strncmp(argv[i], "--save-dir=", 11) == 0) g_saveDir = argv[i] + 11;
        if (std::strncmp(argv[i], "--save-every=", 13) == 0) g_saveEvery = std::atoi(argv[i] + 13);
        if (std::strncmp(argv[i], "--run=", 6) == 0)
            run = argv[i] + 6;
        else
            passOn += std::string(" '") + argv[i] + "'";
    }
    if (run == "played-software") return RunPlayed(false);
    if (run == "played-gl") {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return RunPlayed(true);
    }
    if (run.empty()) {
        PlayedRow("software renderer", "--run=played-software" + passOn, true);
        PlayedRow("OpenGL renderer (offscreen driver, wall time)", "--run=played-gl" + passOn, false);
        // The still frame's own Google Benchmark output goes on after the rows.
        const std::string still = RunChild("--run=still" + passOn);
        std::fputs(still.empty() ? "METRIC|render: still frame|FAILED|-|no\n" : still.c_str(), stdout);
        return still.empty() ? 1 : 0;
    }
    const fizzbench::Times times = fizzbench::RunBenchmarks(argc, argv);
    if (!g_saveFrame.empty() && g_built) eng::Engine::CaptureScreenshot(g_saveFrame);
    if (auto it = times.lower_bound("BM_RenderFrame");
        it != times.end() && it->first.rfind("BM_RenderFrame", 0) == 0) {
        const double ms = it->second * 1e3, share = ms / kFrameMs * 100;
        fizzbench::Metric("render: still frame, board of 30 + HUD, 540x960, software, share of 16.7 ms",
                          fizzbench::Fixed(share, 1, "% (") + fizzbench::Fixed(ms, 2, " ms)"), "<= 25%",
                          share <= 25);
    }
    if (g_built) eng::Engine::Shutdown();
    return 0;
}
