// The preferences file damaged or tampered with: an unreadable file is never saved over, each
// unparsable one gets a backup of its own, a link at the temp file's name is not followed, and
// nesting deeper than the limit is refused instead of recursed. Against a shifted clock, a store
// damaged at every launch, a backups path that is not a folder, a disk that refuses the write, a
// store that never ends and a key stored twice, the last good progress stays in the store or in
// a kept backup, and every failed save is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "support/disk_full.h"
#include "support/temp_dir.h"

namespace {

using eng::Prefs;
namespace fs = std::filesystem;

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
    int CountLogged(const std::string& part) const {
        int n = 0;
        for (const auto& l : log) n += l.find(part) != std::string::npos;
        return n;
    }
    std::set<std::string> BackupNames() const {
        std::set<std::string> out;
        for (const auto& f : BackupFiles()) out.insert(f.filename());
        return out;
    }
    std::vector<std::string> BackupTexts() const {
        std::vector<std::string> out;
        for (const auto& f : BackupFiles()) out.push_back(Slurp(f));
        return out;
    }
    // A launch on a store holding `text`.
    void LaunchOn(const std::string& text) {
        std::ofstream(Prefs::FilePath(), std::ios::trunc | std::ios::binary) << text;
        Prefs::Reload();
        (void)Prefs::HasKey("curUser");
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

// Backups found from earlier launches, named as the clock of the time said, and which of them
// the next backup pushes out: the one made first, never the one just written.
struct Rotation {
    const char* name;
    std::vector<std::string> existing;  // oldest made first
    const char* pushedOut;
};
void PrintTo(const Rotation& r, std::ostream* os) {
    *os << r.name;
}

std::vector<std::string> Names(const char* pattern, int count) {
    std::vector<std::string> out;
    char buf[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, pattern, i, i + 1);
        out.push_back(buf);
    }
    return out;
}

class BackupRotation : public PrefsDamage, public ::testing::WithParamInterface<Rotation> {};

TEST_P(BackupRotation, MadeFirstGoesFirstAndTheNewBackupStays) {
    fs::create_directories(Prefs::BackupDir());
    for (const auto& n : GetParam().existing) std::ofstream(Prefs::BackupDir() / n) << "old " << n;
    const fs::path made = Prefs::SetAside("prefs.json", "the newest");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(Slurp(made), "the newest") << made << " is where the log says it is";
    const auto names = BackupNames();
    EXPECT_EQ(names.size(), size_t(Prefs::MaxBackups));
    EXPECT_FALSE(names.count(GetParam().pushedOut));
    EXPECT_TRUE(names.count(made.filename()));
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, BackupRotation,
    ::testing::Values(
        // The clock was years ahead when these were made (names of the older kind), then corrected.
        Rotation{"AheadOlderNames", Names("prefs.json.29991231-2359%02d.bak", 10),
                 "prefs.json.29991231-235900.bak"},
        Rotation{"AheadNumbered", Names("prefs.json.29991231-2359%02d.%d.bak", 10),
                 "prefs.json.29991231-235900.1.bak"},
        // The clock went back between backups: the order they were made in counts, not the time.
        Rotation{"ClockWentBack", Names("prefs.json.2026010%d-000000.%d.bak", 10),
                 "prefs.json.20260100-000000.1.bak"}),
    [](const auto& info) { return std::string(info.param.name); });

// Launched again and again on a store damaged anew each time: the last backup that still loads
// as a store stays whatever else rotates.
TEST_F(PrefsDamage, TheNewestBackupThatLoadsOutlivesRotation) {
    // A store that loads (one key nested too deep is dropped, the whole file backed up).
    const std::string good =
        R"({"curUser":"{\"coin\":777}","x":)" + std::string(300, '[') + std::string(300, ']') + "}";
    LaunchOn(good);
    EXPECT_EQ(Prefs::GetString("curUser"), R"({"coin":777})");
    for (int i = 0; i < Prefs::MaxBackups + 3; ++i) LaunchOn("{ damaged again " + std::to_string(i));
    const auto texts = BackupTexts();
    EXPECT_EQ(texts.size(), size_t(Prefs::MaxBackups) + 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), good), 1) << "the progress is still in a backup";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "{ damaged again 2"), 0) << "the older damage went";
}

// What is at the backups path when a backup is needed: never followed, never written through,
// and the store is not saved over.
struct NotAFolder {
    const char* name;
    void (*make)(const fs::path& backups, const fs::path& outside);
};
void PrintTo(const NotAFolder& n, std::ostream* os) {
    *os << n.name;
}

class BackupsPath : public PrefsDamage, public ::testing::WithParamInterface<NotAFolder> {};

TEST_P(BackupsPath, IsRefusedAndTheStoreKeptUnwritten) {
    testsupport::TempDir outside;
    for (int i = 0; i < Prefs::MaxBackups + 2; ++i)
        outside.Write(
            "prefs.json.2001010" + std::to_string(i % 10) + "-00000" + std::to_string(i / 10) + ".bak",
            "someone else's");
    fs::create_directories(Prefs::DataDir());
    GetParam().make(Prefs::BackupDir(), outside.path());
    LaunchOn("{ damaged");
    LaunchOn("{ damaged");
    EXPECT_NE(Prefs::SavingRefused(), "");
    Prefs::SetInt("music", 1);
    EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(Slurp(Prefs::FilePath()), "{ damaged") << "not saved over";
    size_t left = 0;
    for (const auto& e : fs::directory_iterator(outside.path())) left += Slurp(e.path()) == "someone else's";
    EXPECT_EQ(left, size_t(Prefs::MaxBackups) + 2) << "nothing deleted where a link points";
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()),
              Prefs::MaxBackups + 2)
        << "nothing written there";
    EXPECT_EQ(CountLogged("cannot keep backups in"), 1) << "told once";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BackupsPath,
    ::testing::Values(
        NotAFolder{"LinkToAFolder",
                   [](const fs::path& b, const fs::path& o) { fs::create_directory_symlink(o, b); }},
        NotAFolder{"LinkToNowhere",
                   [](const fs::path& b, const fs::path& o) { fs::create_directory_symlink(o / "gone", b); }},
        NotAFolder{"AFile", [](const fs::path& b, const fs::path&) { std::ofstream(b) << "x"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that refuses the write: each failed save is reported to the listener, the store stays in
// memory, and the next save, once the disk takes it, writes it.
struct DiskFault {
    const char* name;
    void (*fail)(const fs::path& data);
    void (*mend)(const fs::path& data);
};
void PrintTo(const DiskFault& d, std::ostream* os) {
    *os << d.name;
}

class FailedSave : public PrefsDamage, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(FailedSave, IsReportedEveryTimeAndTriedAgain) {
    fs::create_directories(Prefs::DataDir());
    (void)Prefs::HasKey("x");  // loaded while the store was fine
    int told = 0;
    Prefs::SetRefusalListener([&] { ++told; });
    GetParam().fail(Prefs::DataDir());
    Prefs::SetString("curUser", R"({"coin":5})");
    EXPECT_FALSE(Prefs::Save());
    EXPECT_FALSE(Prefs::Save());
    GetParam().mend(Prefs::DataDir());
    EXPECT_EQ(told, 2);
    EXPECT_NE(Prefs::SaveFailure(), "");
    EXPECT_EQ(Prefs::SavingRefused(), "") << "a failed save refuses nothing: the next one tries";
    EXPECT_EQ(Prefs::GetString("curUser"), R"({"coin":5})") << "kept in memory";
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::SaveFailure(), "");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("curUser"), R"({"coin":5})");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedSave,
    ::testing::Values(
        // A full disk: the process may not grow any file (root is held to it too).
        DiskFault{"RenameFails", [](const fs::path& d) { fs::create_directories(d / "prefs.json" / "x"); },
                  [](const fs::path& d) { fs::remove_all(d / "prefs.json"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsDamage, DataFolderUnderProcIsAFailedSave) {
    Prefs::SetDataDir("/proc/self/fizzlebrook-data");
    int told = 0;
    Prefs::SetRefusalListener([&] { ++told; });
    Prefs::SetInt("music", 1);
    EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Prefs::GetInt("music"), 1);
}

// A store that is not a regular file or never ends is the unreadable store: read without
// blocking or bound, never saved over.
struct OddStore {
    const char* name;
    void (*make)(const fs::path& store, const fs::path& outside);
};
void PrintTo(const OddStore& o, std::ostream* os) {
    *os << o.name;
}

class OddStoreFile : public PrefsDamage, public ::testing::WithParamInterface<OddStore> {};

TEST_P(OddStoreFile, IsNeverReadWholeNorSavedOver) {
    testsupport::TempDir outside;
    fs::create_directories(Prefs::DataDir());
    GetParam().make(Prefs::FilePath(), outside.path());
    EXPECT_FALSE(Prefs::HasKey("curUser"));
    EXPECT_NE(Prefs::SavingRefused(), "");
    EXPECT_EQ(CountLogged("cannot be read"), 1);
    Prefs::SetInt("music", 1);
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(fs::exists(fs::symlink_status(Prefs::FilePath()))) << "what was there is still there";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddStoreFile,
    ::testing::Values(OddStore{"Fifo", [](const fs::path& s, const fs::path&) { ::mkfifo(s.c_str(), 0600); }},
                      OddStore{"DevZero", [](const fs::path& s,
                                             const fs::path&) { fs::create_symlink("/dev/zero", s); }},
                      OddStore{"LinkToAStore",
                               [](const fs::path& s, const fs::path& o) {
                                   std::ofstream(o / "p.json") << R"({"curUser":"{}"})";
                                   fs::create_symlink(o / "p.json", s);
                               }},
                      OddStore{"TooLong",
                               [](const fs::path& s, const fs::path&) {
                                   std::ofstream(s)
                                       << R"({"x":")" << std::string(Prefs::MaxFileBytes, 'a') << "\"}";
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A store that would grow past the bound is not written (the next launch could not read it).
TEST_F(PrefsDamage, StorePastTheBoundIsAFailedSave) {
    Prefs::SetString("curUser", "{}");
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetString("junk", std::string(Prefs::MaxFileBytes, 'a'));
    EXPECT_FALSE(Prefs::Save());
    EXPECT_NE(Prefs::SaveFailure(), "");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("curUser"), "{}");
}

// A top-level key stored twice: the whole file is backed up before anything, every copy is
// there to choose from, and the other keys are kept.
TEST_F(PrefsDamage, DuplicateKeysBackUpTheWholeFileFirst) {
    const std::string text = R"({"curUser":"{\"coin\":9}","music":1,"curUser":"{broken","curUser":7})";
    LaunchOn(text);
    EXPECT_EQ(BackupTexts(), std::vector<std::string>{text});
    EXPECT_EQ(Prefs::GetJsonCopies("curUser"),
              (std::vector<std::string>{R"("{\"coin\":9}")", R"("{broken")", "7"}));
    EXPECT_EQ(Prefs::GetInt("music"), 1);
    EXPECT_EQ(Prefs::GetJsonCopies("music"), std::vector<std::string>{"1"});
    EXPECT_EQ(CountLogged("stored more than once"), 1);
    Prefs::SetString("curUser", "{}");
    EXPECT_EQ(Prefs::GetJsonCopies("curUser"), std::vector<std::string>{R"("{}")"})
        << "a value set is the only copy";
}

}  // namespace
