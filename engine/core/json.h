#pragma once
#include <nlohmann/json.hpp>

namespace eng {
using Json = nlohmann::json;
/// Records keep insertion order; use this where key order matters.
using OrderedJson = nlohmann::ordered_json;
}  // namespace eng
