/*
 * Turns JSON into an ordered list of keyed values and back, and gives typed access to that list.
 * Text goes through Parse to FromJson, which converts one level; deeper objects stay JSON nodes
 * until QueryMap asks for them. Lookups scan the shared entry list, and new values enter it
 * through Put, which keeps each key single. Reads treat a missing key and a stored null alike,
 * while a value of the wrong type ends in Mismatch, which throws.
 */
#include "framework/cc_map.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/core/charconv.h"
#include "engine/core/resources.h"

namespace {

CCMap::Value FromJsonValue(const eng::OrderedJson& j) {
    using T = eng::OrderedJson::value_t;
    switch (j.type()) {
        case T::null:
            return std::monostate{};
        case T::boolean:
            return j.get<bool>();
        case T::number_integer:
            return j.get<int64_t>();
        case T::number_unsigned: {
            uint64_t u = j.get<uint64_t>();
            // Non-negative literals parse as unsigned, so a plain 5 comes through here and becomes
            // int64. 9223372036854775808 is one too large for that and becomes a double, which
            // GetInt rejects.
            if (u <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(u);
            return static_cast<double>(u);
        }
        case T::number_float:
            return j.get<double>();
        case T::string:
            return j.get<std::string>();
        default:
            return j;  // objects, arrays (and binary) stay nodes
    }
}

// A float written as the shortest text that reads back as the same float (0.1f as 0.1).
double FloatForJson(float f) {
    char buf[32];
    auto res = eng::ToChars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    // Widening 0.1f directly would put 0.10000000149011612 in the output; reading the short text
    // as a double gives 0.1. strtod relies on the terminator written above.
    return std::strtod(buf, nullptr);
}

// Number widths don't survive a save and load: an int32 comes back as int64 and a float as double.
// GetInt and Add accept both forms, Query<int> and Query<float> do not.
eng::OrderedJson ToJsonValue(const CCMap::Value& v) {
    struct Visitor {
        eng::OrderedJson operator()(std::monostate) const { return nullptr; }
        eng::OrderedJson operator()(int32_t x) const { return x; }
        eng::OrderedJson operator()(int64_t x) const { return x; }
        eng::OrderedJson operator()(float x) const { return FloatForJson(x); }
        eng::OrderedJson operator()(double x) const { return x; }
        eng::OrderedJson operator()(bool x) const { return x; }
        eng::OrderedJson operator()(const std::string& x) const { return x; }
        eng::OrderedJson operator()(const eng::OrderedJson& x) const { return x; }
        eng::OrderedJson operator()(const std::any& x) const {
            // The pointer form of any_cast yields null on another type instead of throwing. Nested
            // maps recurse through ToJson.
            if (auto* m = std::any_cast<CCMap>(&x)) return m->ToJson();
            return nullptr;
        }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace

CCMap CCMap::FromJson(const eng::OrderedJson& object) {
    if (!object.is_object())
        throw CCMapParseError(std::string("CCMap: expected a JSON object, got ") + object.type_name());
    CCMap map;
    map.entries_.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) map.Put(it.key(), FromJsonValue(it.value()));
    return map;
}

CCMap CCMap::Parse(std::string_view json) {
    eng::OrderedJson root;
    try {
        root = eng::ParseJson<eng::OrderedJson>(json);
    } catch (const eng::OrderedJson::exception& e) {
        throw CCMapParseError(std::string("CCMap: malformed JSON: ") + e.what());
    } catch (const eng::JsonDepthError& e) {
        throw CCMapParseError(std::string("CCMap: ") + e.what());
    }
    return FromJson(root);
}

std::optional<CCMap> CCMap::Read(const std::string& jsonName) {
    auto text = eng::Resources::LoadText("Data/" + jsonName);
    if (!text) return std::nullopt;
    return Parse(*text);
}

eng::OrderedJson CCMap::ToJson() const {
    // Starting from an explicit object makes an empty map print as {} and not null.
    eng::OrderedJson out = eng::OrderedJson::object();
    for (const auto& [key, value] : entries_) out[key] = ToJsonValue(value);
    return out;
}

std::string CCMap::Stringify(const CCMap& data) {
    return data.ToJson().dump();
}

const char* CCMap::TypeName(const Value& v) {
    // The case numbers are positions in the Value variant, so reordering its alternatives means
    // changing them here as well.
    switch (v.index()) {
        case 0:
            return "null";
        case 1:
            return "int32";
        case 2:
            return "int64";
        case 3:
            return "float";
        case 4:
            return "double";
        case 5:
            return "bool";
        case 6:
            return "string";
        case 7:
            return "json";
        default:
            return "object";
    }
}

void CCMap::Mismatch(std::string_view key, const char* wanted, const Value& v) {
    throw CCMapTypeError("CCMap: \"" + std::string(key) + "\" holds " + TypeName(v) + ", not " + wanted);
}

// The pointer leads into the entry vector, so adding or deleting a key can invalidate it. A key
// holding null is still found; only an absent one gives nullptr.
const CCMap::Value* CCMap::Find(std::string_view key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

CCMap::Value* CCMap::FindMutable(std::string_view key) {
    for (auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

// Replacing keeps the key's original position and may change the stored type; a new key goes to
// the end.
void CCMap::Put(std::string_view key, Value v) {
    if (Value* old = FindMutable(key)) {
        *old = std::move(v);
    } else {
        entries_.emplace_back(std::string(key), std::move(v));
    }
}

int CCMap::GetInt(std::string_view key) const {
    const Value* v = Find(key);
    if (!v || std::holds_alternative<std::monostate>(*v)) return 0;
    // Clamping comes before the narrowing cast: 3000000000 reads as 2147483647.
    if (auto* p = std::get_if<int64_t>(v))
        return static_cast<int>(std::clamp<int64_t>(*p, INT32_MIN, INT32_MAX));
    if (auto* p = std::get_if<int32_t>(v)) return *p;
    Mismatch(key, "int64 or int32", *v);
}

int64_t CCMap::GetInt64(std::string_view key) const {
    const Value* v = Find(key);
    if (!v || std::holds_alternative<std::monostate>(*v)) return 0;
    if (auto* p = std::get_if<int64_t>(v)) return *p;
    if (auto* p = std::get_if<int32_t>(v)) return *p;
    Mismatch(key, "int64 or int32", *v);
}

int CCMap::Add(std::string_view key, int value) {
    // A missing key counts as 0, and 2147483000 + 1000 stops at 2147483647. An int64 loaded from
    // JSON is stored back as int32.
    const int sum = ClampedSum(GetInt(key), value);
    Put(key, Value(int32_t(sum)));
    return sum;
}

float CCMap::Add(std::string_view key, float value) {
    float current = 0;
    // Integers are refused: a JSON 1 is held as int64 and throws, while 1.0 is a double and
    // passes. The throw comes before Put, leaving the entry unchanged.
    if (const Value* v = Find(key); v && !std::holds_alternative<std::monostate>(*v)) {
        if (auto* f = std::get_if<float>(v))
            current = *f;
        else if (auto* d = std::get_if<double>(v))
            current = static_cast<float>(*d);
        else
            Mismatch(key, "float", *v);
    }
    const float sum = current + value;
    Put(key, Value(sum));
    return sum;
}

bool CCMap::Delete(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

CCMap CCMap::QueryMap(std::string_view key) const {
    const Value* v = Find(key);
    if (!v || std::holds_alternative<std::monostate>(*v)) return {};
    if (auto* j = std::get_if<eng::OrderedJson>(v)) {
        // An array is also a JSON node, so it falls through to Mismatch. The returned map is a
        // copy; edits to it reach this one only when stored again.
        if (j->is_object()) return FromJson(*j);
    } else if (auto* a = std::get_if<std::any>(v)) {
        if (auto* m = std::any_cast<CCMap>(a)) return *m;
    }
    Mismatch(key, "object", *v);
}
