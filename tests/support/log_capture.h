#pragma once
// Captures every log line for the lifetime of the object (and keeps stderr quiet).
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace testsupport {

class LogCapture {
  public:
    LogCapture() {
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&lines);
    }
    ~LogCapture() {
        eng::Log::StopCapture();
        eng::Log::SetQuiet(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    /// Lines that contain `part`, in order.
    std::vector<std::string> Matching(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
    bool Has(const std::string& part) const { return !Matching(part).empty(); }
    std::vector<std::string> lines;
};

}  // namespace testsupport
