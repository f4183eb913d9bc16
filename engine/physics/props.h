#pragma once
// Reading and writing the physics components' template properties. A value of the wrong type is
// reported and the default kept; nothing throws.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/math.h"

namespace eng::physics_props {

/// Each reader leaves `out` alone when the key is missing, or wrong (logging which key on which type).
void Read(const Json& props, const char* key, float& out, std::string_view type);
void Read(const Json& props, const char* key, bool& out, std::string_view type);
void Read(const Json& props, const char* key, Vec2& out, std::string_view type);
void Read(const Json& props, const char* key, std::vector<Vec2>& out, std::string_view type);

Json ToJson(Vec2 v);

}  // namespace eng::physics_props
