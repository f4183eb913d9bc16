/*
 * Hands each line to the capture first, then to the installed sink or, without one, to stdout, all
 * through one shared state.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace eng {
namespace {
struct LogState {
    std::function<void(LogLevel, std::string_view)> sink;
    // Not owned: the vector must outlive the capture, until StopCapture or another Capture call.
    std::vector<std::string>* capture = nullptr;
    bool quiet = false;
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    auto& s = State();
    if (s.capture) s.capture->emplace_back(line);
    if (s.sink) {
        s.sink(level, line);
        return;
    }
    // Checked after the sink, so quiet mutes only stdout.
    if (s.quiet) return;
    // Written by length, since a string_view need not be null-terminated.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Log::SetSink(std::function<void(LogLevel, std::string_view)> sink) {
    State().sink = std::move(sink);
}
void Log::Capture(std::vector<std::string>* lines) {
    State().capture = lines;
}
void Log::StopCapture() {
    State().capture = nullptr;
}
void Log::SetQuiet(bool quiet) {
    State().quiet = quiet;
}

}  // namespace eng
