// Frame drawing at phone sizes, two ways:
//
// As played: level 20 autoplayed through the game's own start-up (main menu, level selection, the
// level with every effect it shows: pop words and their rays, beams, bursts, flying points, the
// refill, the pop-ups and their backdrops, the finale, the end screen), every frame drawn, from
// the level's first frame to its end screen closed. The figures are the draw times (drawing and
// presenting) of those frames, median, 95th percentile and worst, as shares of a 60 Hz frame
// (16.7 ms): with SDL's software renderer headless (CPU time of the drawing thread) at four phone
// sizes, and with SDL's OpenGL renderer in a real X window (Xvfb, Mesa's llvmpipe: software GL,
// swapped; wall time and every thread's CPU time). Each runs in fresh processes. The same frames
// are also counted in instructions under callgrind, blended three ways (ours, pixman's, SDL's).
//
// Still: one frame of a level in play, drawn again and again: the board (background, jar and 30
// balls on the 0.01-scaled world canvas, seen by the scene camera) under the level's HUD (the
// game's resources/GUI/SceneUI.json: 29 images and 15 texts) on a screen-space canvas seen by the
// UI camera, at aspects from 16:9 to the longest phones'. Only the engine's own components are
// registered, so the HUD's controller is left out and its texts are filled in here with values of
// a level under way.
//
//   bench_render                         every row
//   bench_render --run=played-software|played-gl|still   one of them (what the first form runs)
//   bench_render --run=compositors       the instruction counts of the three ways alone
//   --size=WxH                           the screen of that run
//   --compositor=pixman|sdl (played)     pixman's blending, or SDL's own paths (fast paths off)
//   --frames=N (played)                  the level's first N frames only
//   --save-frame=FILE (still)            also saves the measured frame as PNG, to look at it
//   --save-every=N --save-dir=DIR (played)  saves every Nth frame of the level as PNG
#include <SDL.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "engine/render/draw.h"
#include "engine/render/render_system.h"
#include "engine/setup/modules.h"
#include "engine/ui/text.h"
#include "framework/cc_game.h"
#include "framework/msg_system.h"
#include "level/level_manager.h"
#include "presentation/gui_system.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kLevel = 20;
constexpr int kEndScreenFrames = 180, kClosingFrames = 120;  // 3 s on the end screen, then 2 s
constexpr int kCountedFrames = 600;  // of the level, counted in instructions three ways
constexpr int kRuns = 5;             // fresh runs of a played row
struct Size {
    int w, h;
    bool largest;  // judged on its 95th percentile alone
};
constexpr Size kStillSizes[] = {{540, 960, false},   {1080, 1920, false}, {1080, 2160, false},
                                {1080, 2400, false}, {1080, 2640, false}, {1440, 3200, false}};
constexpr Size kPlayedSizes[] = {
    {540, 960, false}, {1080, 1920, false}, {1080, 2400, false}, {1440, 3200, true}};
std::string g_saveFrame, g_saveDir;
int g_saveEvery = 0;
int g_width = 540, g_height = 960;  // --size=WxH
std::string g_compositor;           // --compositor=pixman|sdl: what the software renderer blends with
long long g_levelFrames = 0;        // --frames=N: the level's first N frames only (0: to the end)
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
    o.width = g_width;
    o.height = g_height;
    o.audio = false;
    o.fixedSeed = true;
    o.seed = 1;
    o.firstScene.clear();
    o.resourcesDir = FIZZ_RESOURCES_DIR;
    o.dataDir = data;
    eng::Log::SetQuiet(true);  // the HUD's own controller is not registered: one line about it
    eng::InstallEngineModules();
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

// Plays level kLevel autoplayed at width x height, every frame drawn, from the level's first
// frame to its end screen closed: the end screen stays open kEndScreenFrames (its stars, coins and
// shine play out), then the player presses Next, and the frames run on until the level's scene
// is gone. Prints "median_ms p95_ms worst_ms frames blended_fills geometry" of the draw times of
// those frames and the draws that reached SDL's slow paths in them, or "none" when `gl` finds
// no GL renderer.
int RunPlayed(bool gl, int width, int height) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("fizz-bench-render-" + std::to_string(::getpid()));
    eng::Log::SetQuiet(true);
    eng::EngineOptions eo;
    eo.headless = !gl;
    eo.width = width;
    eo.height = height;
    eo.audio = false;
    eo.fixedSeed = true;
    eo.seed = 1;
    eo.dataDir = data;
    eo.resourcesDir = FIZZ_RESOURCES_DIR;
    eo.renderEveryFrame = true;
    eo.firstScene.clear();
    eng::InstallEngineModules();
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
    if (g_compositor == "pixman" && !eng::render::SetCompositor(eng::render::Compositor::Pixman)) return 1;
    if (g_compositor == "sdl") eng::render::SetFastPaths(false);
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
    std::vector<double> ms, cpu;  // the figure's times, and every thread's CPU time
    long long levelFrame = -1, endScreenFrame = -1;
    bool closed = false;
    LevelManager* played = nullptr;
    eng::render::SlowDraws slowAtStart{};
    for (long long f = 0; f < 60 * 300; ++f) {
        if (!eng::Engine::RunFrame()) break;
        LevelManager* lm = LevelManager::GetInstance();
        if (!played) {
            if (!(lm && lm->ccScene() && lm->curLevel() == kLevel)) continue;
            played = lm;
            slowAtStart = eng::render::SlowDrawCounts();
            CALLGRIND_ZERO_STATS;  // under callgrind: the level's frames alone
        } else if (lm != played || !lm->ccScene()) {
            break;  // the end screen closed and the level's scene went with it
        }
        ++levelFrame;
        const eng::render::DrawTime t = eng::render::lastDrawTime();
        if (t.frame == eng::Time::frameCount()) {
            ms.push_back((gl ? t.wall : t.cpu) * 1e3);
            cpu.push_back(t.processCpu * 1e3);
        }
        if (g_saveEvery > 0 && !g_saveDir.empty() && levelFrame % g_saveEvery == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "/played_%04lld.png", levelFrame);
            eng::Engine::CaptureScreenshot(g_saveDir + name);
        }
        const auto& open = GuiSystem::activeUi();
        const bool endScreen = std::find(open.begin(), open.end(), "SuccessUI") != open.end() ||
                               std::find(open.begin(), open.end(), "DefeatUI") != open.end();
        if (endScreen && endScreenFrame < 0) endScreenFrame = levelFrame;
        if (endScreenFrame >= 0 && !closed && levelFrame - endScreenFrame >= kEndScreenFrames) {
            closed = true;
            CCGame::Next();  // what its button does
        }
        if (closed && levelFrame - endScreenFrame >= kEndScreenFrames + kClosingFrames) break;
        if (g_levelFrames > 0 && levelFrame + 1 >= g_levelFrames) break;
    }
    CALLGRIND_DUMP_STATS_AT("level");
    const eng::render::SlowDraws slow = eng::render::SlowDrawCounts();
    eng::Engine::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (ms.empty() || (endScreenFrame < 0 && g_levelFrames == 0)) return 1;
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    auto p95 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, v.size() * 95 / 100)]; };
    std::printf("%.4f %.4f %.4f %zu %lld %lld %.4f %.4f\n", ms[ms.size() / 2], p95(ms), ms.back(), ms.size(),
                slow.blendedFills - slowAtStart.blendedFills, slow.geometry - slowAtStart.geometry,
                cpu[cpu.size() / 2], p95(cpu));
    return 0;
}

// Runs this program again with `args` (after `prefix`, a command that runs it); returns its first
// output line (empty when it failed).
std::string RunChild(const std::string& args, const std::string& prefix = "") {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    FILE* p = ::popen((prefix + "'" + self + "' " + args).c_str(), "r");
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

struct Played {
    double median = 0, p95 = 0, worst = 0;
    long long fills = 0, geometry = 0;
    double cpuMedian = 0, cpuP95 = 0;
};

// The figures of kRuns fresh runs of `args`: each the middle one of the runs (a shared machine's
// neighbours move single runs by a fifth either way, and a run that lands on a busy core by
// half), each run's figures taken on their own; the slow draws are the most any run had. False
// with `error` set when a run failed or found no GL.
bool PlayRuns(const std::string& args, Played& out, std::string& error, const std::string& prefix = "") {
    std::vector<double> medians, p95s, worsts, cpuMedians, cpuP95s;
    for (int r = 0; r < kRuns; ++r) {
        const std::string line = RunChild(args, prefix);
        if (line.rfind("none", 0) == 0) {
            error = "no GL context on this machine";
            return false;
        }
        double m = 0, p = 0, w = 0;
        size_t n = 0;
        long long fills = 0, geometry = 0;
        double cm = 0, cp = 0;
        if (std::sscanf(line.c_str(), "%lf %lf %lf %zu %lld %lld %lf %lf", &m, &p, &w, &n, &fills, &geometry,
                        &cm, &cp) != 8) {
            error = "FAILED (the level did not play to its end screen)";
            return false;
        }
        medians.push_back(m);
        p95s.push_back(p);
        worsts.push_back(w);
        cpuMedians.push_back(cm);
        cpuP95s.push_back(cp);
        out.fills = std::max(out.fills, fills);
        out.geometry = std::max(out.geometry, geometry);
    }
    for (auto* v : {&medians, &p95s, &worsts, &cpuMedians, &cpuP95s}) std::sort(v->begin(), v->end());
    out.median = medians[kRuns / 2], out.p95 = p95s[kRuns / 2], out.worst = worsts[kRuns / 2];
    out.cpuMedian = cpuMedians[kRuns / 2], out.cpuP95 = cpuP95s[kRuns / 2];
    return true;
}

std::string Shares(const Played& p) {
    auto share = [](double ms) { return ms / kFrameMs * 100; };
    return fizzbench::Fixed(share(p.median), 1, "% / ") + fizzbench::Fixed(share(p.p95), 1, "% / ") +
           fizzbench::Fixed(share(p.worst), 0, "% (") + fizzbench::Fixed(p.median, 2, " / ") +
           fizzbench::Fixed(p.p95, 2, " / ") + fizzbench::Fixed(p.worst, 1, " ms)");
}

// The software renderer's rows, one a screen size, and the count of draws that reached SDL's
// slow paths in all of them.
void SoftwareRows(const std::string& passOn) {
    long long fills = 0, geometry = 0;
    bool counted = true;
    for (const Size& size : kPlayedSizes) {
        const std::string dims = std::to_string(size.w) + "x" + std::to_string(size.h);
        const std::string name = std::string("render: level ") + std::to_string(kLevel) +
                                 " as played, start to end screen closed, " + dims +
                                 ", software, median / 95th pct / worst of 16.7 ms (middle of " +
                                 std::to_string(kRuns) + " runs)";
        const std::string goal = size.largest ? "95th pct <= 100%" : "<= 25% / <= 50%";
        Played p;
        std::string error;
        if (!PlayRuns("--run=played-software --size=" + dims + passOn, p, error)) {
            fizzbench::Metric(name, error, goal, false);
            counted = false;
            continue;
        }
        const double m = p.median / kFrameMs * 100, q = p.p95 / kFrameMs * 100;
        fizzbench::Metric(name, Shares(p), goal, size.largest ? q <= 100 : m <= 25 && q <= 50);
        fills += p.fills;
        geometry += p.geometry;
    }
    fizzbench::Metric("render: draws given to SDL's per-pixel fill / SDL_RenderGeometry in those frames",
                      counted ? std::to_string(fills) + " / " + std::to_string(geometry) : "-", "0 / 0",
                      counted && fills == 0 && geometry == 0);
}

// SDL's OpenGL renderer in a real X window: an X server of its own (xvfb-run), Mesa's software
// rasteriser (llvmpipe), every frame swapped, which waits for its rasterising to end. Wall time a
// frame and the CPU time of every thread (the rasteriser's threads too).
void GlRows(const std::string& passOn) {
    const std::string name = std::string("render: level ") + std::to_string(kLevel) +
                             " as played, 540x960, software GL (OpenGL renderer, Mesa llvmpipe, X window "
                             "on Xvfb, swapped), median / 95th pct / worst of 16.7 ms (middle of " +
                             std::to_string(kRuns) + " runs)";
    const std::string cpuName =
        "render: same frames, software GL, CPU time of every thread a frame, median / 95th pct";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        fizzbench::Figure(name, "no xvfb-run on this machine");
        return;
    }
    const std::string prefix =
        "xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 "
        "GALLIUM_DRIVER=llvmpipe ";
    Played p;
    std::string error;
    if (!PlayRuns("--run=played-gl --size=540x960" + passOn, p, error, prefix)) {
        fizzbench::Figure(name, error);
        return;
    }
    fizzbench::Figure(name, Shares(p));
    fizzbench::Figure(cpuName,
                      fizzbench::Fixed(p.cpuMedian, 2, " / ") + fizzbench::Fixed(p.cpuP95, 2, " ms"));
}

// The same played frames (level 20 at 540x960, its first kCountedFrames: the start, links,
// merges, pop-up words and beams) blended three ways: our loops (BlitDirect), pixman's, and SDL's
// own scaling and blitting (the fast paths off). Each runs under callgrind, the three at once,
// counting the instructions of drawing and presenting (RenderSystem::OnRender) in those frames: a
// figure a busy machine does not move. (SDL's way takes about 5 minutes so; the whole level, 11.)
void CompositorRow(const std::string& passOn) {
    const char* ways[] = {"direct", "pixman", "sdl"};
    const auto dir = std::filesystem::temp_directory_path() / ("fizz-bench-cg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    FILE* runs[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string cmd =
            "valgrind --tool=callgrind --collect-atstart=no "
            "--toggle-collect='*RenderSystem::OnRender*' --callgrind-out-file='" +
            (dir / ways[i]).string() + ".%p' '" + self +
            "' --run=played-software --size=540x960 --frames=" + std::to_string(kCountedFrames) +
            " --compositor=" + ways[i] + passOn + " 2>/dev/null";
        runs[i] = ::popen(cmd.c_str(), "r");
    }
    double perFrame[3] = {};
    for (int i = 0; i < 3; ++i) {
        char line[512] = {};
        double m = 0, p = 0, w = 0;
        size_t frames = 0;
        const bool played = runs[i] && std::fgets(line, sizeof line, runs[i]) &&
                            std::sscanf(line, "%lf %lf %lf %zu", &m, &p, &w, &frames) == 4 && frames > 0;
        if (runs[i] && ::pclose(runs[i]) != 0) frames = 0;
        if (!played || frames == 0) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            if (e.path().filename().string().rfind(ways[i], 0) != 0) continue;
            std::ifstream in(e.path());
            std::string text, name;
            while (std::getline(in, text)) {
                if (text.rfind("desc: Trigger: Client Request: ", 0) == 0) name = text.substr(31);
                if (text.rfind("totals: ", 0) == 0 && name == "level")
                    perFrame[i] = std::atof(text.c_str() + 8) / double(frames);
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    const std::string name = "render: instructions a played frame (level 20, first " +
                             std::to_string(kCountedFrames) +
                             " frames, 540x960, callgrind), our blending / pixman's / SDL's";
    if (perFrame[0] <= 0 || perFrame[1] <= 0 || perFrame[2] <= 0) {
        fizzbench::Metric(name, "FAILED (valgrind missing or a run failed)", "a measured choice", false);
        return;
    }
    auto mi = [](double v) { return fizzbench::Fixed(v / 1e6, 2, " M"); };
    const double pixman = perFrame[1] / perFrame[0], sdl = perFrame[2] / perFrame[0];
    fizzbench::Metric(name,
                      mi(perFrame[0]) + " / " + mi(perFrame[1]) + " (" +
                          fizzbench::Fixed(pixman, 2, "x) / ") + mi(perFrame[2]) + " (" +
                          fizzbench::Fixed(sdl, 2, "x)"),
                      "ours kept only where pixman is > 10% slower", pixman > 1.10);
}

// The still frame at every aspect from 16:9 to the longest phones', each in a fresh process: its
// share of a frame, and its cost per pixel, which must not jump past some aspect (the held
// opening takes its pixels first out of the budget it shares with the copies).
bool StillRows(const std::string& passOn) {
    double least = 0, most = 0;
    for (const Size& size : kStillSizes) {
        const std::string dims = std::to_string(size.w) + "x" + std::to_string(size.h);
        const std::string name =
            "render: still frame, board of 30 + HUD, " + dims + ", software, share of 16.7 ms";
        const std::string out = RunChild("--run=still --size=" + dims + passOn);
        const size_t at = out.find("still_ms ");
        double ms = 0;
        if (at == std::string::npos || std::sscanf(out.c_str() + at, "still_ms %lf", &ms) != 1) {
            fizzbench::Metric(name, "FAILED", "<= 25%", false);
            return false;
        }
        const double share = ms / kFrameMs * 100, perPixel = ms * 1e6 / (double(size.w) * size.h);
        fizzbench::Metric(name,
                          fizzbench::Fixed(share, 1, "% (") + fizzbench::Fixed(ms, 2, " ms, ") +
                              fizzbench::Fixed(perPixel, 2, " ns a pixel)"),
                          "<= 25%", share <= 25);
        least = least == 0 ? perPixel : std::min(least, perPixel);
        most = std::max(most, perPixel);
    }
    const double spread = most / least;
    fizzbench::Metric("render: still frame, most / least cost per pixel over those aspects",
                      fizzbench::Fixed(spread, 2, "x"), "<= 1.5x", spread <= 1.5);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string run, passOn;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--save-frame=", 13) == 0) g_saveFrame = argv[i] + 13;
        if (std::strncmp(argv[i], "--save-dir=", 11) == 0) g_saveDir = argv[i] + 11;
        if (std::strncmp(argv[i], "--save-every=", 13) == 0) g_saveEvery = std::atoi(argv[i] + 13);
        if (std::strncmp(argv[i], "--compositor=", 13) == 0) g_compositor = argv[i] + 13;
        if (std::strncmp(argv[i], "--frames=", 9) == 0) g_levelFrames = std::atoll(argv[i] + 9);
        if (std::strncmp(argv[i], "--size=", 7) == 0)
            std::sscanf(argv[i] + 7, "%dx%d", &g_width, &g_height);
        else if (std::strncmp(argv[i], "--run=", 6) == 0)
            run = argv[i] + 6;
        else
            passOn += std::string(" '") + argv[i] + "'";
    }
    if (run == "played-software") return RunPlayed(false, g_width, g_height);
    if (run == "played-gl") return RunPlayed(true, g_width, g_height);  // on the caller's video driver
    if (run == "compositors") {
        CompositorRow(passOn);
        return 0;
    }
    if (run.empty()) {
        SoftwareRows(passOn);
        GlRows(passOn);
        CompositorRow(passOn);
        return StillRows(passOn) ? 0 : 1;
    }
    const fizzbench::Times times = fizzbench::RunBenchmarks(argc, argv);
    if (!g_saveFrame.empty() && g_built) eng::Engine::CaptureScreenshot(g_saveFrame);
    if (auto it = times.lower_bound("BM_RenderFrame");
        it != times.end() && it->first.rfind("BM_RenderFrame", 0) == 0)
        std::printf("still_ms %.5f\n", it->second * 1e3);
    if (g_built) eng::Engine::Shutdown();
    return 0;
}
