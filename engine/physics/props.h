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

/// Largest coordinate or extent (metres) handed to Box2D. Far beyond any level; past it float
/// rounding eats whole shapes, and past the float range values read as infinity.
constexpr float kMaxCoordinate = 1e6f;

/// Finite and within kMaxCoordinate.
inline bool Sane(float v) {
    return v >= -kMaxCoordinate && v <= kMaxCoordinate;  // false for NaN too
}
inline bool Sane(Vec2 v) {
    return Sane(v.x) && Sane(v.y);
}
/// A body pose Box2D can take: a sane position and a finite angle (radians).
inline bool SanePose(Vec2 position, float angle) {
    return Sane(position) && angle >= -1e9f && angle <= 1e9f;
}

}  // namespace eng::physics_props
