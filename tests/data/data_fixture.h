#pragma once
// A fresh data folder, a fixed clock and a captured log for the player-record tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "framework/cc_map.h"
#include "framework/unix_utility.h"
#include "support/temp_dir.h"

namespace datatest {

// Fixed moments (UTC).
constexpr int kWed = 1718193600;      // Wed 2024-06-12 12:00
constexpr int kSat = 1718452800;      // Sat 2024-06-15 12:00
constexpr int kSatEve = 1718481600;   // Sat 2024-06-15 20:00
constexpr int kSunNext = 1718528400;  // Sun 2024-06-16 09:00
constexpr int kSunPrev = 1717927200;  // Sun 2024-06-09 10:00

class DataFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        SetZone("UTC");
        eng::EngineOptions o;
        o.dataDir = dir.path();
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        eng::Engine::InitForTests(o);
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&lines);
        SetNow(kWed);
    }
    void TearDown() override {
        // Shut down while the routine scheduler still exists (the timer tick runs as one).
        eng::Engine::Shutdown();
        eng::Log::StopCapture();
        UnixUtility::SetNowForTests(std::nullopt);
    }

    static void SetZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    static void SetNow(int stamp) { UnixUtility::SetNowForTests(stamp); }

    /// Stores a record text as a previous run would have left it.
    static void Stored(const std::string& key, const std::string& text) {
        eng::Prefs::SetString(key, text);
        ASSERT_TRUE(eng::Prefs::Save());
    }
    /// The record under `key` as it is on disk now.
    static CCMap OnDisk(const std::string& key) {
        eng::Prefs::Reload();
        EXPECT_TRUE(eng::Prefs::HasKey(key)) << key;
        return CCMap::Parse(eng::Prefs::GetString(key, "{}"));
    }

    /// The contents of the backups kept for `name` ("curUser", "prefs.json"), oldest first.
    std::vector<std::string> Backups(const std::string& name) const {
        // "<name>.<stamp>.<n>.bak", oldest (smallest n) first
        std::vector<std::pair<long, std::filesystem::path>> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(eng::Prefs::BackupDir(), ec)) {
            const std::string f = e.path().filename().string();
            if (!f.starts_with(name + ".") || !f.ends_with(".bak")) continue;
            const std::string mid = f.substr(name.size() + 1, f.size() - name.size() - 5);
            const size_t dot = mid.find('.');
            if (dot == std::string::npos || mid.find('.', dot + 1) != std::string::npos) continue;
            files.emplace_back(std::stol(mid.substr(dot + 1)), e.path());
        }
        std::sort(files.begin(), files.end());
        std::vector<std::string> out;
        for (const auto& [n, f] : files) {
            std::ifstream in(f, std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }

    int CountLogged(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    bool Logged(const std::string& part) const { return CountLogged(part) > 0; }

    testsupport::TempDir dir;
    std::vector<std::string> lines;
};

}  // namespace datatest
