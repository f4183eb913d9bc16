/*
 * Gives each test its own engine lifetime over two temporary folders, with log lines gathered for
 * the test to search.
 */
#pragma once
// A headless engine (fixed 1/60 s frames) with the audio and animation components registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/register.h"
#include "engine/audio/register.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "support/temp_dir.h"

namespace mediatest {

class MediaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::SetQuiet(true);
        // Capture starts before the engine does, so that start-up messages can be searched too.
        eng::Log::Capture(&log);
        options.resourcesDir = res.path();
        options.dataDir = data.path();
        eng::Engine::InitForTests(options);
        eng::RegisterAudioComponents();
        eng::RegisterAnimComponents();
    }
    void TearDown() override {
        // The engine stops before the capture ends, so lines logged during shutdown still have a
        // destination.
        eng::Engine::Shutdown();
        eng::Log::StopCapture();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::Engine::RunFrame();
    }
    // Case-sensitive substring search over the lines held since SetUp; nothing here clears them,
    // so an early match still counts later.
    bool Logged(const std::string& part) const {
        for (auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    testsupport::TempDir res, data;
    eng::EngineOptions options;
    std::vector<std::string> log;
};

}  // namespace mediatest
