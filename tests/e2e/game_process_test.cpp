// The executable as a player's shell starts it: files on the command line that never end or are
// not files, options given an empty value, and a second copy of the game on one data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_app.h"
#include "support/game_exe.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ExeOutcome;

// The game with `args`, its own data folder unless the args name one.
Outcome RunExe(const std::string& args, const fs::path& home) {
    return testsupport::RunGameExe(args, home);
}

int Lines(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

// An empty value would be taken as the option not given: --data-dir '' as the player's real save
// folder.
TEST(GameProcess, EmptyValuesAreRefusedWithOneLine) {
    testsupport::TempDir home;
    for (const char* args : {"--seed ''", "--window ''", "--screenshot-every ''", "--script ''",
                             "--data-dir ''", "--data-dir=", "--seed=", "--dump-state ''"}) {
        const Outcome r = RunExe(std::string("--frames 1 ") + args, home.path());
        EXPECT_EQ(r.code, 2) << args << ": " << r.out;
        EXPECT_EQ(Lines(r.out), 1) << args << ": " << r.out;
    }
    EXPECT_FALSE(fs::exists(home.path() / "fizzlebrook")) << "the default save folder was never touched";
}

// A script that is not a regular file, or is past the bound, is refused before it is read (a FIFO
// would block the launch, /dev/zero never ends), with a line naming it and exit code 2.
TEST(GameProcess, ScriptThatIsNotAFileOrTooLongIsRefused) {
    testsupport::TempDir home;
    const fs::path fifo = home.path() / "script.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path longScript = home.path() / "long.json";
    {
        std::ofstream out(longScript);
        out << "[" << std::string((16u << 20) + 16, ' ') << "]";
    }
    fs::create_directories(home.path() / "folder.json");
    for (const fs::path& script : {fs::path("/dev/zero"), fifo, longScript, home.path() / "folder.json"}) {
        const Outcome r =
            RunExe("--data-dir '" + (home.path() / "d").string() + "' --script '" + script.string() + "'",
                   home.path());
        EXPECT_EQ(r.code, 2) << script << ": " << r.out;
        EXPECT_NE(r.out.find("script: cannot read " + script.string()), std::string::npos) << r.out;
    }
}

// Whether another process holds the lock of `dir` (a lock of our own would be refused then).
bool LockHeld(const fs::path& dir) {
    const int fd = ::open((dir / ".lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Two copies of the game on one data folder would overwrite each other's progress: while one
// runs, a second one on the same folder says so in one line (before anything starts) and leaves
// with its own exit code; on a folder of its own, or once the first is gone, it runs.
TEST(GameProcess, SecondCopyOnOneDataFolderLeaves) {
    testsupport::TempDir home;
    const fs::path data = home.path() / "data";
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        const std::string dir = data.string();
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(FIZZ_GAME_EXE, FIZZ_GAME_EXE, "--headless", "--no-audio", "--frames", "100000000",
                "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The first copy holds the folder once it has started; wait for that (no clock involved).
    bool held = false;
    for (int i = 0; i < 100000 && !held; ++i) {
        held = LockHeld(data);
        if (!held) ::usleep(1000);
    }
    ASSERT_TRUE(held) << "the first copy took the lock";
    const Outcome second = RunExe("--frames 2 --data-dir '" + data.string() + "'", home.path());
    EXPECT_EQ(second.code, DataFolderInUseExit) << second.out;
    EXPECT_EQ(Lines(second.out), 1) << second.out;
    EXPECT_NE(second.out.find("another copy of the game is using the data folder"), std::string::npos);
    EXPECT_EQ(RunExe("--frames 2 --data-dir '" + (home.path() / "other").string() + "'", home.path()).code,
              0);

    ::kill(first, SIGKILL);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_EQ(RunExe("--frames 2 --data-dir '" + data.string() + "'", home.path()).code, 0)
        << "the lock went with the first copy";
}

}  // namespace
