#pragma once
// Shared helpers for the framework tests: a headless engine per test and a log capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "support/log_capture.h"

using testsupport::LogCapture;

/// A test with a headless engine (nodes, frames, components).
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { eng::Engine::InitForTests(); }
    void TearDown() override { eng::Engine::Shutdown(); }
};

/// The line CCLog writes at info level.
inline std::string InfoLine(const std::string& message) {
    return "<color=#4CAF50>QIRV-INFO:" + message + "</color>";
}
inline std::string ErrorLine(const std::string& message) {
    return "<color=#F44336>QIRV-ERROR:" + message + "</color>";
}
