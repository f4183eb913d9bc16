/*
 * Builds the coloured line piece by piece and hands it to the engine log at the given level.
 */
#include "framework/cc_log.h"

#include <stdexcept>

std::string CCLog::Format(std::string_view color, std::string_view tag, std::string_view message) {
    std::string line;
    // The fixed pieces take 7 + 6 + 1 + 8 = 22 characters, so 24 extra avoids regrowth.
    line.reserve(color.size() + tag.size() + message.size() + 24);
    line += "<color=";
    line += color;
    line += ">QIRV-";
    line += tag;
    line += ':';
    line += message;
    line += "</color>";
    return line;
}

void CCLog::Write(eng::LogLevel level, std::string_view color, std::string_view tag,
                  std::string_view message) {
    eng::Log::Write(level, Format(color, tag, message));
}

void CCLog::Error(const std::string& error) {
    throw std::runtime_error(error);
}
