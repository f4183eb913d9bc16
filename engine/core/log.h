#pragma once
// The log sink. Every line of the game goes through here: to stderr by default, and to any
// capture a test installs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
  public:
    /// Writes one line at the given level to the sink(s).
    static void Write(LogLevel level, std::string_view line);
    /// Replaces the default sink (stderr). Pass an empty function to restore it.
    static void SetSink(std::function<void(LogLevel, std::string_view)> sink);
    /// Also appends every line to `lines` until StopCapture(); for tests.
    static void Capture(std::vector<std::string>* lines);
    static void StopCapture();
    /// Silences the default sink (the capture still receives lines).
    static void SetQuiet(bool quiet);
    /// Convenience for engine-internal messages ("engine: ..."), at error level.
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
};

}  // namespace eng
