// The physics of a level-like board: N pieces in a jar, run through the engine's whole frame
// (logic, the fixed physics steps with the node sync, write-back and contact delivery) against a
// bare Box2D world stepping the same bodies. One iteration is a refill: the pieces are placed in
// rows just above the jar's floor (not timed), then 2 s of game time run while they drop, pile up
// and come to rest: 120 engine frames of 1/60 s on one side, 100 steps of 0.02 s on the other.
//
// The board is built as a level builds it: a container scaled by 0.01 holding balls of radius
// 57.5 local units (Rigidbody2D + CircleCollider2D with the ball template's mass, damping, friction
// and bounce) in a jar of edge colliders with the level's wall friction. The jar is the level's for
// 30 pieces and grows with the count. Both worlds have the level's settings: its gravity, the
// time-of-impact pass off, and sleeping as Box2D has it by default (the game does not change it).
#include <box2d/box2d.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/setup/modules.h"

namespace {

constexpr float kScale = 0.01f;    // local units to metres inside the container
constexpr float kRadius = 57.5f;   // a ball's radius in local units
constexpr float kSpacing = 121.f;  // grid pitch of the starting layout
// The ball template's body (resources/Prefab/Ball.json), the jar's walls and the level's world
// (resources/Scenes/Game.json, LevelManager).
constexpr float kMass = 1.5f, kLinearDamping = 0.25f, kAngularDamping = 0.8f;
constexpr float kBallFriction = 0.0f, kBounciness = 0.05f, kWallFriction = 0.2f;
constexpr float kGravity = -15.0f;
constexpr int kStepsPerIteration = 100, kFramesPerIteration = 120;  // 2 s of game time
constexpr int kPieces[] = {30, 100, 300, 1000};

struct Point {
    float x, y;
};

// The jar's wall (local units): the level's 636 x 940 jar for 30 pieces, wider and taller for more.
std::vector<Point> JarWall(int pieces) {
    const float k = std::sqrt(pieces / 30.0f);
    const float w = 636.0f * k / 2, bottom = -408.5f * k, top = 531.5f * k;
    return {{-w, top}, {-w, bottom + 77}, {-w + 95, bottom}, {w - 95, bottom}, {w, bottom + 77}, {w, top}};
}

// Starting places (local units): rows from the bottom of the jar, a little apart, offset every
// other row so the pile does not stand in columns.
std::vector<Point> Layout(int pieces) {
    const auto wall = JarWall(pieces);
    const float left = wall[0].x + kRadius + 8, right = wall.back().x - kRadius - 8;
    const int cols = std::max(1, int((right - left) / kSpacing));
    std::vector<Point> out;
    for (int i = 0; i < pieces; ++i) {
        int row = i / cols, col = i % cols;
        float x = left + kSpacing * (col + (row % 2 ? 0.5f : 0.0f));
        out.push_back({std::min(x, right), wall[2].y + kRadius + 20 + kSpacing * row});
    }
    return out;
}

// --- the engine -----------------------------------------------------------------------------------

void StartEngine() {
    static bool started = false;
    if (started) return;
    started = true;
    static const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("fizz-bench-physics-" + std::to_string(::getpid()));
    eng::EngineOptions o;
    o.dataDir = data;
    o.fixedSeed = true;
    o.seed = 1;
    eng::Log::SetQuiet(true);
    eng::InstallEngineModules();
    eng::Engine::InitForTests(o);  // logic and physics only: no window, no renderer, no audio
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    });
}

eng::Node* BuildBoard(int pieces) {
    eng::Json walls = eng::Json::array();
    for (auto p : JarWall(pieces)) walls.push_back({p.x, p.y});
    eng::Json children = eng::Json::array();
    children.push_back(
        {{"name", "Walls"},
         {"layer", "Wall"},
         {"components", {{{"type", "EdgeCollider2D"}, {"points", walls}, {"friction", kWallFriction}}}}});
    for (auto p : Layout(pieces)) {
        children.push_back({{"name", "Ball"},
                            {"layer", "Ball"},
                            {"tag", "Ball"},
                            {"position", {p.x, p.y, 0}},
                            {"components",
                             {{{"type", "Rigidbody2D"},
                               {"bodyType", "Dynamic"},
                               {"mass", kMass},
                               {"linearDamping", kLinearDamping},
                               {"angularDamping", kAngularDamping},
                               {"fixedRotation", true}},
                              {{"type", "CircleCollider2D"},
                               {"radius", kRadius},
                               {"friction", kBallFriction},
                               {"bounciness", kBounciness}}}}});
    }
    eng::Json board = {{"name", "Container"}, {"scale", kScale}, {"children", children}};
    return eng::InstantiateJson(board, nullptr, "bench_physics");
}

void BM_EngineFrames(benchmark::State& state) {
    const int pieces = int(state.range(0));
    StartEngine();
    eng::PhysicsWorld::Get().Reset();
    eng::Physics2D::SetGravity({0, kGravity});
    eng::Physics2D::SetContinuous(false);
    int awake = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::SceneManager::DestroyAll();
        eng::Engine::RunFrame();  // the destroyed board goes at the end of the frame
        const bool built = BuildBoard(pieces) != nullptr;
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("the board did not build");
            return;
        }
        for (int i = 0; i < kFramesPerIteration; ++i) eng::Engine::RunFrame();
        awake = 0;
        for (b2Body* b = eng::PhysicsWorld::Get().world().GetBodyList(); b; b = b->GetNext())
            awake += b->GetType() == b2_dynamicBody && b->IsAwake();
    }
    state.counters["awake at the end"] = awake;
    eng::SceneManager::DestroyAll();
}

// --- bare Box2D -----------------------------------------------------------------------------------

// The same jar and pieces in a world of their own.
std::unique_ptr<b2World> BareBoard(int pieces) {
    auto made = std::make_unique<b2World>(b2Vec2(0, kGravity));
    b2World& world = *made;
    world.SetContinuousPhysics(false);
    {
        b2BodyDef def;
        b2Body* walls = world.CreateBody(&def);
        auto wall = JarWall(pieces);
        for (size_t i = 0; i + 1 < wall.size(); ++i) {
            b2EdgeShape edge;
            edge.SetTwoSided({wall[i].x * kScale, wall[i].y * kScale},
                             {wall[i + 1].x * kScale, wall[i + 1].y * kScale});
            b2FixtureDef fd;
            fd.shape = &edge;
            fd.friction = kWallFriction;
            walls->CreateFixture(&fd);
        }
    }
    const float r = kRadius * kScale;
    for (auto p : Layout(pieces)) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(p.x * kScale, p.y * kScale);
        def.linearDamping = kLinearDamping;
        def.angularDamping = kAngularDamping;
        def.fixedRotation = true;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = r;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = kMass / (b2_pi * r * r);
        fd.friction = kBallFriction;
        fd.restitution = kBounciness;
        body->CreateFixture(&fd);
    }
    return made;
}

void BM_Box2DWorld(benchmark::State& state) {
    const int pieces = int(state.range(0));
    int awake = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<b2World> world = BareBoard(pieces);
        state.ResumeTiming();
        for (int i = 0; i < kStepsPerIteration; ++i) world->Step(0.02f, 8, 3);
        state.PauseTiming();
        awake = 0;
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
            awake += b->GetType() == b2_dynamicBody && b->IsAwake();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["awake at the end"] = awake;
}

BENCHMARK(BM_EngineFrames)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DWorld)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// --- instruction counts -----------------------------------------------------------------------------

// Under callgrind (--collect-atstart=no): one refill of each side at each piece count, its
// instructions collected on their own and dumped under "engine N" / "bare N".
int CountInstructions() {
    StartEngine();
    eng::PhysicsWorld::Get().Reset();
    eng::Physics2D::SetGravity({0, kGravity});
    eng::Physics2D::SetContinuous(false);
    for (int pieces : kPieces) {
        const std::string n = std::to_string(pieces);
        eng::SceneManager::DestroyAll();
        eng::Engine::RunFrame();
        if (!BuildBoard(pieces)) return 1;
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < kFramesPerIteration; ++i) eng::Engine::RunFrame();
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(("engine " + n).c_str());
        std::unique_ptr<b2World> world = BareBoard(pieces);
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < kStepsPerIteration; ++i) world->Step(0.02f, 8, 3);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(("bare " + n).c_str());
    }
    eng::SceneManager::DestroyAll();
    return 0;
}

// Runs this program under callgrind; the instructions of each dump by its name ("engine 30").
std::map<std::string, double> InstructionCounts() {
    std::map<std::string, double> counts;
    const auto dir = std::filesystem::temp_directory_path() / ("fizz-bench-cg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file='" +
                            (dir / "cg.out").string() + "' '" + self + "' --instructions >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(e.path());
            std::string line, name;
            while (std::getline(in, line)) {
                if (line.rfind("desc: Trigger: Client Request: ", 0) == 0) name = line.substr(31);
                if (line.rfind("totals: ", 0) == 0 && !name.empty())
                    counts[name] = std::atof(line.c_str() + 8);
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return counts;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--instructions") == 0) return CountInstructions();
    // The machine is shared: each side runs five times, the runs of both sides shuffled together
    // so that a busy spell falls on both alike, and the medians are compared.
    std::vector<char*> args(argv, argv + argc);
    static char repeat[] = "--benchmark_repetitions=5",
                shuffle[] = "--benchmark_enable_random_interleaving=true",
                aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repeat, shuffle, aggregates});
    int count = int(args.size());
    const fizzbench::Times times = fizzbench::RunBenchmarks(count, args.data());
    // The goal is judged on instructions (callgrind), which a busy machine does not change; the
    // CPU times go beside them. Without valgrind the CPU times judge.
    const std::map<std::string, double> instructions = InstructionCounts();
    for (int pieces : kPieces) {
        const std::string n = std::to_string(pieces),
                          name =
                              "logic + physics vs a bare Box2D world with the game's "
                              "settings, " +
                              n + " pieces";
        auto e = times.find("BM_EngineFrames/" + n), b = times.find("BM_Box2DWorld/" + n);
        auto ie = instructions.find("engine " + n), ib = instructions.find("bare " + n);
        const bool counted = ie != instructions.end() && ib != instructions.end() && ib->second > 0;
        const bool timed = e != times.end() && b != times.end() && b->second > 0;
        if (counted) {
            const double ratio = ie->second / ib->second;
            fizzbench::Metric(name + " (instructions, one refill)", fizzbench::Fixed(ratio, 2, "x"),
                              "<= 1.15x", ratio <= 1.15);
        }
        if (timed) {
            const double ratio = e->second / b->second;
            if (counted)
                fizzbench::Figure(name + " (CPU time, median of 5, shared machine)",
                                  fizzbench::Fixed(ratio, 2, "x"));
            else
                fizzbench::Metric(name + " (CPU time, median of 5)", fizzbench::Fixed(ratio, 2, "x"),
                                  "<= 1.15x", ratio <= 1.15);
            fizzbench::Figure("logic + physics per frame, " + n + " pieces",
                              fizzbench::Fixed(e->second / kFramesPerIteration * 1e3, 3, " ms"));
        }
    }
    return 0;
}
