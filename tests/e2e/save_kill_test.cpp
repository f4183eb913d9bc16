// Crash safety of saves: a child process saves the player record in a loop and is killed with
// SIGKILL at random moments. After every kill the store on disk must parse and hold either the
// last record the child had finished saving or the one it was saving: old or new, never torn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the child tells the parent through the pipe: the counter it loaded, then each counter whose
// save has returned. Eight bytes per note, so each write is atomic.
enum Note : int32_t { kLoaded = 1, kSaved = 2 };
struct Message {
    int32_t note;
    int32_t counter;
};

// The padding stored with counter n: several kilobytes, different in length and content for each
// counter, so that a record written in pieces could not pass for a whole one.
std::string Pad(int n) {
    return std::string(6000 + (n * 37) % 5000, char('a' + n % 26));
}

[[noreturn]] void RunChild(const std::filesystem::path& dataDir, int out) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
    eng::EngineOptions o;
    o.dataDir = dataDir;
    eng::Engine::InitForTests(o);
    eng::Log::SetQuiet(true);
    DataSystem::Init();
    CCUser& user = DataSystem::GetUser();
    int n = user.GetInfo("saveCount");
    Message loaded{kLoaded, n};
    if (::write(out, &loaded, sizeof loaded) != sizeof loaded) ::_exit(3);
    // The parent kills long before this runs out; the bound only stops a forgotten child.
    for (int i = 0; i < 100000; ++i) {
        ++n;
        user.SetInfo("saveCount", n);
        user.SetInfo("pad", Pad(n));
        if (!DataSystem::SaveUser()) ::_exit(4);
        Message saved{kSaved, n};
        if (::write(out, &saved, sizeof saved) != sizeof saved) ::_exit(3);
    }
    ::_exit(5);
}

// The counter of the record in the store, read the way a new launch would find the file: none
// when there is no file yet, 0 for a record saved before the first counter. Any other state
// (unparseable file, record or padding) fails the test.
std::optional<int> CounterOnDisk(const std::filesystem::path& dataDir, int round) {
    const auto file = dataDir / "prefs.json";
    if (!std::filesystem::exists(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto store = eng::Json::parse(ss.str(), nullptr, false);
    EXPECT_TRUE(store.is_object()) << "round " << round << ": the store is torn: " << ss.str().substr(0, 200);
    if (!store.is_object() || !store.contains("curUser") || !store["curUser"].is_string()) {
        ADD_FAILURE() << "round " << round << ": no player record in the store";
        return -1;
    }
    auto record = eng::Json::parse(store["curUser"].get<std::string>(), nullptr, false);
    if (!record.is_object()) {
        ADD_FAILURE() << "round " << round << ": the player record is torn";
        return -1;
    }
    // A launch saves the new record once before the loop's first save: no counter yet reads 0.
    if (!record.contains("saveCount")) {
        EXPECT_FALSE(record.contains("pad")) << "round " << round << ": padding without a counter";
        return 0;
    }
    if (!record["saveCount"].is_number_integer()) {
        ADD_FAILURE() << "round " << round << ": the counter is not a number";
        return -1;
    }
    const int n = record["saveCount"].get<int>();
    EXPECT_EQ(record.value("pad", std::string()), Pad(n))
        << "round " << round << ": the record mixes two saves";
    return n;
}

TEST(SaveKill, StoreIsOldOrNewAfterEveryKill) {
    testsupport::TempDir dir;
    const auto dataDir = dir.path() / "data";
    std::mt19937 rng(20240615);
    std::uniform_int_distribution<int> savesFirst(0, 3);
    std::uniform_real_distribution<double> partOfCycle(0.0, 1.0);
    std::chrono::duration<double> cycle = std::chrono::milliseconds(2);  // one save, measured as we go

    std::optional<int> onDisk;  // the counter in the store before each round
    int roundsWithSaves = 0;
    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            RunChild(dataDir, fds[1]);
        }
        ::close(fds[1]);
        std::optional<int> loaded, lastSaved;
        auto readNote = [&] {
            Message m;
            if (::read(fds[0], &m, sizeof m) != sizeof m) return false;
            (m.note == kLoaded ? loaded : lastSaved) = m.counter;
            return true;
        };
        // The kill lands anywhere in the save cycle whatever this machine's speed: once the child
        // has launched and finished 0 to 3 saves, after a random part of one save's duration.
        if (readNote()) {
            auto mark = Clock::now();
            for (int i = 0, n = savesFirst(rng); i < n && readNote(); ++i) {
                const auto t = Clock::now();
                cycle = t - mark;
                mark = t;
            }
        }
        std::this_thread::sleep_for(cycle * partOfCycle(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child ended by itself (status " << status << ")";
        while (readNote()) {
        }
        ::close(fds[0]);
        if (loaded) {
            EXPECT_EQ(*loaded, onDisk.value_or(0)) << "round " << round << ": a launch read another record";
        }

        // Old: the last save that returned (or what was there before). New: the one under way.
        const int old = lastSaved ? *lastSaved : onDisk.value_or(0);
        const std::optional<int> now = CounterOnDisk(dataDir, round);
        if (!now) {
            EXPECT_FALSE(onDisk || lastSaved) << "round " << round << ": the store vanished";
        } else {
            EXPECT_TRUE(*now == old || *now == old + 1)
                << "round " << round << ": store holds " << *now << ", expected " << old << " or " << old + 1;
        }
        if (::testing::Test::HasFailure()) return;
        roundsWithSaves += lastSaved.has_value();
        onDisk = now;
    }
    // The kills landed among saves, not only before the child got going (about 3 rounds in 4).
    EXPECT_GE(roundsWithSaves, 100);
}

}  // namespace
