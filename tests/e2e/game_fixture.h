#pragma once
// Runs the whole game in this test process, headless, with a fresh data folder: the same start-up
// as the executable (components, services, scene "Main"), driven frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "framework/msg_system.h"
#include "presentation/gui_system.h"
#include "support/game_queries.h"
#include "support/temp_dir.h"

class GameFixture : public ::testing::Test {
  protected:
    void StartGame(uint32_t seed = 7, int width = 540, int height = 960) {
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&log);
        eng::EngineOptions o;
        ApplyGameLayout(o);
        o.width = width;
        o.height = height;
        o.headless = true;
        o.seed = seed;
        o.fixedSeed = true;
        o.dataDir = data.path();
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        o.audio = false;
        o.firstScene.clear();
        ASSERT_TRUE(eng::Engine::Init(o));
        RegisterGameComponents();
        InstallGameServices();
        ASSERT_TRUE(eng::SceneManager::LoadSceneNow("Main"));
    }
    void TearDown() override {
        if (HasFailure())  // the game's own account of what went wrong
            for (auto& l : log)
                if (l.find("script:") != std::string::npos || l.find("ERROR") != std::string::npos ||
                    l.find("engine:") != std::string::npos)
                    std::printf("  log: %s\n", l.c_str());
        eng::Engine::Shutdown();
        eng::Log::StopCapture();
    }
    /// Runs frames until `done` holds or `seconds` of game time have passed. True when it held.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        long long frames = (long long)(seconds * 60);
        for (long long i = 0; i < frames; ++i) {
            if (done()) return true;
            eng::Engine::RunFrame();
        }
        return done();
    }
    static bool ScreenOpen(const std::string& name) { return testsupport::ScreenIsOpen(name); }
    /// Runs a script (the same steps as --script) to its end; returns its failed steps.
    int RunScript(const eng::Json& steps, double maxSeconds = 600) {
        ScriptRunner runner;
        EXPECT_TRUE(runner.LoadJson(steps, (data.path() / "shots").string()));
        runner.Start();
        RunUntil([&] { return runner.finished(); }, maxSeconds);
        EXPECT_TRUE(runner.finished()) << "the script did not finish in time";
        return runner.failures();
    }
    /// Records the keys announced on the bus.
    void Listen(const std::vector<std::string>& keys) {
        for (auto& k : keys) MsgSystem::Add(k, Callback([this, k](const Args&) { heard.push_back(k); }));
    }
    bool Logged(const std::string& part) const {
        return std::any_of(log.begin(), log.end(),
                           [&](auto& l) { return l.find(part) != std::string::npos; });
    }

    testsupport::TempDir data;
    std::vector<std::string> log;
    std::vector<std::string> heard;
};
