// Faults found by fuzzing the preferences store (fuzz/fuzz_prefs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "support/temp_dir.h"

namespace {

// A text value that is not valid UTF-8 made Save throw out of nlohmann's serializer (and end the
// game) instead of writing the store. It must save, keep the other keys and log the bad value.
TEST(PrefsRegression, SaveOfInvalidUtf8TextKeepsTheStore) {
    testsupport::TempDir data;
    eng::EngineOptions o;
    o.dataDir = data.path();
    eng::Engine::InitForTests(o);
    std::vector<std::string> log;
    eng::Log::SetQuiet(true);
    eng::Log::Capture(&log);

    eng::Prefs::SetInt("music", 1);
    eng::Prefs::SetString("name", std::string("bad \xff\xfe bytes"));
    ASSERT_TRUE(eng::Prefs::Save());
    eng::Prefs::Reload();
    EXPECT_EQ(eng::Prefs::GetInt("music"), 1);
    EXPECT_EQ(eng::Prefs::GetString("name"), "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
    bool logged = false;
    for (const auto& line : log) logged = logged || line.find("not valid UTF-8") != std::string::npos;
    EXPECT_TRUE(logged);
    eng::Log::StopCapture();
}

}  // namespace
