#pragma once
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace eng {
using Json = nlohmann::json;
/// Records keep insertion order; use this where key order matters.
using OrderedJson = nlohmann::ordered_json;

/// The deepest nesting of arrays and objects accepted in a JSON text that comes from outside the
/// program (the preferences file, saved records, scripts, templates, scenes, data files, SDK
/// answers). The game's own files nest a few levels; a deeper text is refused before it is
/// parsed, because building, copying, writing or freeing such a tree recurses once per level.
inline constexpr int MaxJsonDepth = 256;

/// A JSON text nested deeper than MaxJsonDepth.
class JsonDepthError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The deepest nesting of arrays and objects in `text` (brackets inside strings do not count),
/// counted up to `stopAt` at most. Needs no valid JSON: the parser reports other faults.
int JsonDepth(std::string_view text, int stopAt = MaxJsonDepth + 1);

/// Parses a JSON text from outside the program, refusing one nested deeper than MaxJsonDepth.
/// Throws J::exception for malformed text and JsonDepthError for too deep a text; with
/// allowExceptions false gives a discarded value for either instead.
template <class J = Json>
J ParseJson(std::string_view text, bool allowExceptions = true) {
    if (JsonDepth(text) > MaxJsonDepth) {
        if (!allowExceptions) return J(J::value_t::discarded);
        throw JsonDepthError("JSON nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
    }
    return J::parse(text.begin(), text.end(), nullptr, allowExceptions);
}
}  // namespace eng
