// The preferences file damaged or tampered with: an unreadable file is never saved over, each
// unparsable one gets a backup of its own, a link at the temp file's name is not followed, and
// nesting deeper than the limit is refused instead of recursed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "support/temp_dir.h"

namespace {

using eng::Prefs;

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PrefsDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::EngineOptions o;
        o.dataDir = dir.path();
        eng::Engine::InitForTests(o);
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&log);
    }
    void TearDown() override {
        eng::Engine::Shutdown();
        eng::Log::StopCapture();
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::filesystem::path> BackupFiles() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Prefs::BackupDir(), ec))
            out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    testsupport::TempDir dir;
    std::vector<std::string> log;
};

// A file that exists but cannot be read (here a folder in its place: the test runs as root, so
// permissions would not stop it) leaves the store on defaults and is never replaced.
TEST_F(PrefsDamage, UnreadableFileIsNeverSavedOver) {
    std::filesystem::create_directories(Prefs::FilePath() / "progress");
    EXPECT_FALSE(Prefs::HasKey("curUser"));
    EXPECT_TRUE(Logged("cannot be read"));
    EXPECT_NE(Prefs::SavingRefused(), "");
    Prefs::SetString("curUser", "{}");
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(std::filesystem::exists(Prefs::FilePath() / "progress")) << "what was there is still there";
    EXPECT_TRUE(Logged("not saved"));

    // Once it is readable again, it loads and saves as usual.
    std::filesystem::remove_all(Prefs::FilePath());
    Prefs::Reload();
    EXPECT_EQ(Prefs::SavingRefused(), "");
    Prefs::SetInt("music", 1);
    EXPECT_TRUE(Prefs::Save());
}

TEST_F(PrefsDamage, PlatformCanRefuseSaving) {
    int told = 0;
    Prefs::SetRefusalListener([&] { ++told; });
    Prefs::RefuseSaving("browser storage is not available");
    EXPECT_EQ(told, 1);
    Prefs::SetRefusalListener({});
    Prefs::SetInt("music", 1);
    EXPECT_FALSE(Prefs::Save());
    EXPECT_FALSE(std::filesystem::exists(Prefs::FilePath()));
    EXPECT_EQ(Prefs::SavingRefused(), "browser storage is not available");
}

TEST_F(PrefsDamage, EachUnparsableFileGetsItsOwnBackupAndTheNewestTenStay) {
    for (int i = 0; i < Prefs::MaxBackups + 2; ++i) {
        std::ofstream(Prefs::FilePath(), std::ios::trunc) << "{ broken " << i;
        Prefs::Reload();
        EXPECT_FALSE(Prefs::HasKey("x"));
        EXPECT_EQ(Prefs::SavingRefused(), "");
    }
    auto files = BackupFiles();
    ASSERT_EQ(files.size(), size_t(Prefs::MaxBackups));
    // Oldest first by name (time stamp, then a counter within one second).
    std::vector<std::string> kept;
    for (auto& f : files) kept.push_back(Slurp(f));
    std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(9)) < std::stoi(b.substr(9));
    });
    EXPECT_EQ(kept.front(), "{ broken 2");
    EXPECT_EQ(kept.back(), "{ broken 11");
}

TEST_F(PrefsDamage, TempFileIsMadeAfreshAndNeverThroughALink) {
    testsupport::TempDir outside;
    const auto victim = outside.Write("victim.txt", "keep me");
    std::filesystem::path tmp = Prefs::FilePath();
    tmp += ".tmp";
    std::filesystem::create_directories(Prefs::DataDir());
    std::filesystem::create_symlink(victim, tmp);
    Prefs::SetString("curUser", R"({"id":1})");
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Slurp(victim), "keep me");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp)));

    // A stale temp file from a crash is replaced, not appended to or reused.
    std::ofstream(tmp) << "stale stale stale stale stale stale";
    ASSERT_TRUE(Prefs::Save());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("curUser"), R"({"id":1})");
}

// A value nested past the limit costs only its own key: the rest of the store is kept, the whole
// file is backed up, and the next save writes nothing deep.
TEST_F(PrefsDamage, DeepNestingDropsOnlyItsKeyWithABackup) {
    const std::string deep = R"({"curUser":"{}","junk":{"a":)" + std::string(40000, '[') +
                             std::string(40000, ']') + R"(},"music":1})";
    std::ofstream(Prefs::FilePath()) << deep;
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("curUser"), "{}");
    EXPECT_EQ(Prefs::GetInt("music"), 1);
    EXPECT_FALSE(Prefs::HasKey("junk"));
    EXPECT_TRUE(Logged("\"junk\" nested deeper than"));
    ASSERT_EQ(BackupFiles().size(), 1u);
    EXPECT_EQ(Slurp(BackupFiles()[0]), deep);
    EXPECT_TRUE(Prefs::Save());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("music"), 1);
    EXPECT_EQ(BackupFiles().size(), 1u) << "what was saved is not deep";

    // A file that is deep at its top level is not a store at all: set aside, started empty.
    std::ofstream(Prefs::FilePath(), std::ios::trunc) << std::string(40000, '[') << std::string(40000, ']');
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("music"));
    EXPECT_EQ(BackupFiles().size(), 2u);
}

TEST(JsonDepth, CountsBracketsOutsideStringsOnly) {
    EXPECT_EQ(eng::JsonDepth(R"({"a":[1,{"b":2}]})"), 3);
    EXPECT_EQ(eng::JsonDepth(R"({"a":"[[[[\"[[["})"), 1);
    EXPECT_EQ(eng::JsonDepth("[[[", 2), 2) << "counting stops at the limit";
    const std::string ok = std::string(eng::MaxJsonDepth, '[') + std::string(eng::MaxJsonDepth, ']');
    EXPECT_NO_THROW(eng::ParseJson(ok));
    EXPECT_THROW(eng::ParseJson("[" + ok + "]"), eng::JsonDepthError);
    EXPECT_TRUE(eng::ParseJson("[" + ok + "]", false).is_discarded());
}

}  // namespace
