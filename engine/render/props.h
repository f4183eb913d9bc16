/*
 * Converts between JSON values and the engine's types so that partial templates work. A missing
 * key yields the caller's fallback or leaves its variable untouched, which lets a component pass
 * its current value as the default. The writers produce arrays that the matching readers accept.
 */
#pragma once
// Small helpers for component Load/Save: colours, vectors and enums in template JSON.
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/core/json.h"
#include "engine/core/math.h"

namespace eng::props {

/// Reads [r, g, b] or [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA"; otherwise `fallback`.
inline Color ReadColor(const Json& j, Color fallback) {
    if (j.is_array() && j.size() >= 3) {
        Color c{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 1};
        if (j.size() > 3) c.a = j[3].get<float>();
        return c;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        unsigned v = 0;
        if ((s.size() == 6 || s.size() == 8) && std::sscanf(s.c_str(), "%x", &v) == 1) {
            // Six digits get an opaque alpha byte, so both forms unpack alike: "#FF8000" becomes
            // 0xFF8000FF, that is 1, 0.502, 0, 1.
            if (s.size() == 6) v = (v << 8) | 0xFF;
            return {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
                    (v & 0xFF) / 255.0f};
        }
    }
    return fallback;
}
inline Color ReadColor(const Json& p, const char* key, Color fallback) {
    auto it = p.find(key);
    return it == p.end() ? fallback : ReadColor(*it, fallback);
}
inline Json WriteColor(Color c) {
    return Json::array({c.r, c.g, c.b, c.a});
}

// Elements past the second are ignored; a shorter array gives the fallback.
inline Vec2 ReadVec2(const Json& p, const char* key, Vec2 fallback) {
    auto it = p.find(key);
    if (it == p.end() || !it->is_array() || it->size() < 2) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}
inline Json WriteVec2(Vec2 v) {
    return Json::array({v.x, v.y});
}

template <class T>
inline void Read(const Json& p, const char* key, T& out) {
    auto it = p.find(key);
    // An explicit null counts as a missing key, so `out` keeps its value.
    if (it != p.end() && !it->is_null()) out = it->get<T>();
}

/// Case-insensitive match of a JSON string against a name.
inline bool Is(const Json& j, const char* name) {
    if (!j.is_string()) return false;
    const std::string& s = j.get_ref<const std::string&>();
    size_t i = 0;
    for (; name[i] && i < s.size(); ++i)
        if (std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)name[i])) return false;
    // Both must end together, so a mere prefix does not match.
    return !name[i] && i == s.size();
}

}  // namespace eng::props
