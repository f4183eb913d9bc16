// Three runs of the engine in one process, each started with other options and each leaving
// something behind in every module; every run must start as the first one did.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_texture.h"
#include "engine/tween/tween.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

using namespace eng;

namespace {

// An empty component type: it exists only so that each run has something of its own to register by
// name.
class Mark : public Component {};

struct RunOptions {
    int width, height;
    uint32_t seed;
    bool hasTemplate;  // this run's resources hold Prefab/Note.json
};

// The first and the last run share a seed, so the last one must draw what the first drew.
constexpr RunOptions kRuns[] = {{540, 960, 7, false}, {720, 1280, 99, true}, {1080, 1920, 7, false}};

// Takes from both generators, four numbers and then two, so comparing two results checks the
// seeding of Random and Cosmetic together.
std::vector<int> Draws() {
    std::vector<int> out;
    for (int i = 0; i < 4; ++i) out.push_back(Random::Range(0, 1000000));
    for (int i = 0; i < 2; ++i) out.push_back(Cosmetic::Range(0, 1000000));
    return out;
}

TEST(Restart, EachRunStartsWithNoTraceOfTheEarlierOnes) {
    testsupport::LogCapture log;
    std::vector<int> firstDraws;
    // Declared outside the loop, as the callbacks hold references to them: a hook or tween that
    // outlived its run would still write to live memory and show up as a wrong count.
    std::vector<int> hookCalls(std::size(kRuns), 0), tweenSteps(std::size(kRuns), 0);
    std::vector<TweenHandle> tweens;
    std::vector<testsupport::TempDir> data(std::size(kRuns)), res(std::size(kRuns));

    for (size_t i = 0; i < std::size(kRuns); ++i) {
        const RunOptions& run = kRuns[i];
        SCOPED_TRACE("run " + std::to_string(i));
        if (run.hasTemplate) {
            std::filesystem::create_directories(res[i].path() / "Prefab");
            std::ofstream(res[i].path() / "Prefab/Note.json") << R"({"name":"Note"})";
        }
        EngineOptions o;
        o.headless = true;
        o.audio = false;
        // With no first scene to load, any root node found after Init must have come from an
        // earlier run.
        o.firstScene.clear();
        o.width = run.width;
        o.height = run.height;
        o.seed = run.seed;
        o.fixedSeed = true;
        o.dataDir = data[i].path();
        o.resourcesDir = res[i].path();
        ASSERT_TRUE(Engine::Init(o));
        // Taken after Init, so the check near the end of the run counts only lines logged since
        // then.
        const size_t linesBefore = log.lines.size();

        // --- nothing of the earlier runs ---
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(Time::time(), 0);
        EXPECT_EQ(Application::targetFrameRate(), 60);
        EXPECT_EQ(Screen::width(), run.width);
        EXPECT_FALSE(Input::scriptedPointer());
        EXPECT_FALSE(Input::GetMouseButton(0));
        EXPECT_EQ(Input::pending(), 0u) << "a key pressed in an earlier run";
        EXPECT_TRUE(SceneManager::Roots().empty());
        // Each run has its own data folder, so a key found here could only have stayed in memory.
        EXPECT_FALSE(Prefs::HasKey("run"));
        EXPECT_EQ(Prefs::SavingRefused(), "");
        EXPECT_EQ(Tween::ActiveCount(), 0);
        for (const TweenHandle& t : tweens) EXPECT_FALSE(t.IsActive());
        EXPECT_TRUE(ComponentRegistry::Has("Image")) << "the engine's own types register at every Init";
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(ComponentRegistry::Has("Mark" + std::to_string(j)));
        EXPECT_EQ(Layers::IndexToName(8), "");
        EXPECT_EQ(PhysicsWorld::Get().gravity().y, -9.81f);
        // Each run later asks for this name at 32 by 32, and that size must not carry over.
        EXPECT_EQ(RenderTexture::Named("trail")->width(), 256);
        // The template is absent, present, then absent: a miss remembered from run 0 would fail
        // run 1, and a hit remembered from run 1 would fail run 2.
        EXPECT_EQ(Resources::LoadTemplate("Prefab/Note") != nullptr, run.hasTemplate);
        if (!run.hasTemplate) {
            // The log spans all the runs, so the count adds up: one line after run 0, none added
            // by run 1, two after run 2.
            EXPECT_EQ(log.Matching("template Prefab/Note not found").size(), i == 0 ? 1u : 2u)
                << "each run looks for the file, and tells of it missing, again";
        }
        // Drawn at the same point of every run, before the Random::Value calls below move the
        // generator on.
        const std::vector<int> draws = Draws();
        if (i == 0) firstDraws = draws;
        if (run.seed == kRuns[0].seed) {
            EXPECT_EQ(draws, firstDraws) << "the generators start from the seed";
        }

        // --- this run leaves a mark in every module ---
        Input::UseScriptedPointer(true);
        Input::SetScriptedPointer(true, {10, 10});
        Node* n = Node::Create("keeper");
        n->DontDestroyOnLoad();
        tweens.push_back(Tween::ScaleTo(n, 2.0f, 100));
        tweens.push_back(Tween::Value(0, 1, 100, [&tweenSteps, i](float) { ++tweenSteps[i]; }));
        Engine::AddFrameHook([&hookCalls, i] { ++hookCalls[i]; });
        Application::SetTargetFrameRate(30);
        Prefs::SetInt("run", int(i));
        Prefs::RefuseSaving("run " + std::to_string(i));
        ComponentRegistry::Register<Mark>("Mark" + std::to_string(i));
        // Index 8 was checked to be unnamed above; each run's new name must land there again, not
        // after the names of earlier runs.
        EXPECT_EQ(Layers::NameToIndex("Layer" + std::to_string(i)), 8);
        PhysicsWorld::Get().SetGravity({0, -1});
        RenderTexture::Named("trail", 32, 32);
        for (int k = 0; k < 40; ++k) Random::Value();
        Engine::Run(3);
        EXPECT_TRUE(Input::GetMouseButton(0));
        Input::PressKey("Escape");  // still queued when the run ends
        Log::Info("run " + std::to_string(i) + " ends");
        EXPECT_GT(log.lines.size(), linesBefore);
        // Checked after this run's own three frames: a hook left from run 0 would have gone from 3
        // calls to 6 by now.
        for (size_t j = 0; j < i; ++j) {
            EXPECT_EQ(hookCalls[j], 3) << "a frame hook of run " << j << " ran again";
            EXPECT_GT(tweenSteps[j], 0);
            // Three frames were run; the bound of 4 leaves room for one call more, but not for
            // another run's frames.
            EXPECT_LE(tweenSteps[j], 4) << "a tween of run " << j << " went on";
        }
        Engine::Shutdown();
    }
}

}  // namespace
