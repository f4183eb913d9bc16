#pragma once
// The game's executable run through the shell, headless and silent, as a player's shell starts
// it: XDG_DATA_HOME inside `home` so that nothing reaches the real save folder. For tests that
// define FIZZ_GAME_EXE (tests/e2e).
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace testsupport {

struct ExeOutcome {
    int code = -1;
    std::string out;  ///< standard output and error together
};

inline ExeOutcome RunGameExe(const std::string& args, const std::filesystem::path& home) {
    const std::string cmd =
        "XDG_DATA_HOME='" + home.string() + "' " + FIZZ_GAME_EXE + " --headless --no-audio " + args + " 2>&1";
    ExeOutcome r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) r.out += buf;
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

}  // namespace testsupport
