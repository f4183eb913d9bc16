#pragma once
// An engine for the bridge tests, a captured log and a recorder of the bridge's bus messages.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/msg_system.h"
#include "framework/unix_utility.h"
#include "support/temp_dir.h"

namespace sdktest {

constexpr int kNow = 1718452800;  // Sat 2024-06-15 12:00 UTC

/// "[\"SIGN_IN\", true]": texts quoted, ints and bools bare, anything else "?" with its type.
inline std::string Show(const Args& args) {
    std::string out = "[";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        const std::any& a = args[i];
        if (auto* s = std::any_cast<std::string>(&a)) {
            out += '"' + *s + '"';
        } else if (auto* b = std::any_cast<bool>(&a)) {
            out += *b ? "true" : "false";
        } else if (auto* n = std::any_cast<int>(&a)) {
            out += std::to_string(*n);
        } else {
            out += std::string("?") + a.type().name();
        }
    }
    return out + "]";
}

class SdkFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::EngineOptions o;
        o.dataDir = dir.path();
        eng::Engine::InitForTests(o);
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&lines);
        UnixUtility::SetNowForTests(kNow);
        for (const char* key : {"ADS_VIDEO", "ADS_INTER", "PRODUCT_IGNORE", "PRODUCT_RESTORE", "SHARE_COMMON",
                                "GAME_PAUSE", "GAME_RESUME"}) {
            std::string k = key;
            MsgSystem::Add(k, Callback([this, k](const Args& a) { messages.push_back(k + " " + Show(a)); }));
        }
    }
    void TearDown() override {
        // Shut down while the routine scheduler still exists (the timer tick runs as one).
        eng::Engine::Shutdown();
        eng::Log::StopCapture();
        UnixUtility::SetNowForTests(std::nullopt);
    }

    bool Logged(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    testsupport::TempDir dir;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
};

}  // namespace sdktest
