/*
 * Reads typed component settings from a JSON object into variables the caller has already filled
 * with defaults. A missing key, or props that are not an object, leaves the default in silence; a
 * value of the wrong type leaves it too but logs an error.
 */
#include "engine/physics/props.h"

#include "engine/core/log.h"

namespace eng::physics_props {
namespace {
void Complain(std::string_view type, const char* key, const char* expected, const Json& v) {
    Log::Error("physics: " + std::string(type) + " \"" + key + "\" must be " + expected + ", got " +
               v.dump());
}

// The size is checked before the elements are indexed, so a short array is never read past its
// end.
bool IsVec2(const Json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
}
}  // namespace

void Read(const Json& props, const char* key, float& out, std::string_view type) {
    if (!props.is_object()) return;
    auto it = props.find(key);
    if (it == props.end()) return;
    if (it->is_number())
        out = it->get<float>();
    else
        Complain(type, key, "a number", *it);
}

void Read(const Json& props, const char* key, bool& out, std::string_view type) {
    if (!props.is_object()) return;
    auto it = props.find(key);
    if (it == props.end()) return;
    if (it->is_boolean())
        out = it->get<bool>();
    else
        Complain(type, key, "true or false", *it);
}

void Read(const Json& props, const char* key, Vec2& out, std::string_view type) {
    if (!props.is_object()) return;
    auto it = props.find(key);
    if (it == props.end()) return;
    if (IsVec2(*it))
        out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    else
        Complain(type, key, "[x, y]", *it);
}

void Read(const Json& props, const char* key, std::vector<Vec2>& out, std::string_view type) {
    if (!props.is_object()) return;
    auto it = props.find(key);
    if (it == props.end()) return;
    bool ok = it->is_array();
    if (ok)
        for (const auto& p : *it) ok = ok && IsVec2(p);
    // One bad entry rejects the whole list: [[0, 0], [1]] leaves out untouched. An empty array
    // passes and clears it.
    if (!ok) {
        Complain(type, key, "a list of [x, y]", *it);
        return;
    }
    out.clear();
    for (const auto& p : *it) out.push_back({p[0].get<float>(), p[1].get<float>()});
}

// Writes the two-number form that the Vec2 overload of Read accepts.
Json ToJson(Vec2 v) {
    return Json::array({v.x, v.y});
}

}  // namespace eng::physics_props
