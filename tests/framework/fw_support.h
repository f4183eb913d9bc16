#pragma once
// Shared helpers for the framework tests: a headless engine per test and a log capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

/// Captures every log line for the lifetime of the object (and keeps stderr quiet).
class LogCapture {
  public:
    LogCapture() {
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&lines);
    }
    ~LogCapture() {
        eng::Log::StopCapture();
        eng::Log::SetQuiet(false);
    }
    bool Has(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    /// Lines that contain `part`, in order.
    std::vector<std::string> Matching(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
    std::vector<std::string> lines;
};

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
