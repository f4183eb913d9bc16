/*
 * Checks option values and returns the first problem found as a message, or an empty string when
 * there is none. The checks share no state and print nothing.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>

#include "framework/cc_config.h"

std::string CheckGameOptions(const GameOptions& o, bool framesSet, bool secondsSet, bool levelSet) {
    if (framesSet && (o.frames < 1 || o.frames > MaxRunFrames))
        return "--frames must be a whole number from 1 to " + std::to_string(MaxRunFrames);
    // NaN makes both range comparisons false, so only isfinite refuses it.
    if (secondsSet && (!std::isfinite(o.seconds) || o.seconds <= 0 || o.seconds > MaxRunSeconds))
        return "--seconds must be a number above 0 and at most " + std::to_string(int64_t(MaxRunSeconds));
    if (levelSet && (o.level < 1 || o.level > CCConfig::LimitLevel))
        return "--level must be a level from 1 to " + std::to_string(CCConfig::LimitLevel);
    if (o.screenshotEvery < 0) return "--screenshot-every must be 0 or more";
    return "";
}

std::string ParseWindowSize(const std::string& text, int& width, int& height) {
    const std::string expect = "--window expects WxH with each side from " + std::to_string(MinWindowSide) +
                               " to " + std::to_string(MaxWindowSide) + ", e.g. 540x960";
    const char* first = text.data();
    const char* last = text.data() + text.size();
    int w = 0, h = 0;
    auto [afterW, ecW] = std::from_chars(first, last, w);
    // The end test comes before the dereference, so a bare "540" is refused without reading past
    // the text.
    if (ecW != std::errc() || afterW == last || (*afterW != 'x' && *afterW != 'X')) return expect;
    auto [afterH, ecH] = std::from_chars(afterW + 1, last, h);
    // from_chars stops at the first character it cannot use: "540x960px" gives 960 but leaves
    // afterH short of last.
    if (ecH != std::errc() || afterH != last) return expect;
    if (w < MinWindowSide || w > MaxWindowSide || h < MinWindowSide || h > MaxWindowSide) return expect;
    // Written only once both sides pass, so a refused text leaves the caller's values untouched.
    width = w;
    height = h;
    return "";
}

std::string CheckNoEmptyValues(const std::vector<std::string>& args) {
    static constexpr const char* valued[] = {
        "--frames",         "--seconds",          "--seed",   "--data-dir",   "--resources", "--window",
        "--screenshot-dir", "--screenshot-every", "--script", "--dump-state", "--level",     "--record",
        "--replay",         "--replay-link"};
    for (size_t i = 0; i < args.size(); ++i)
        for (const char* opt : valued) {
            const std::string o = opt;
            // Catches "--seed=" and "--seed" followed by an empty argument; an option standing
            // last with nothing after it is not reported here.
            if ((args[i] == o && i + 1 < args.size() && args[i + 1].empty()) || args[i] == o + "=")
                return o + " needs a value, and was given an empty one";
        }
    return "";
}
