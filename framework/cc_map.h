#pragma once
// CCMap: the JSON-shaped key-value record of data files, saved records and running values.
// Keys keep the order in which they were added.
//
// Values follow the JSON model: integers loaded from JSON are int64, fractions double, texts,
// bools, null, and nested objects/arrays stay JSON nodes. The game's own writes store int32
// (Set of an int, Add), float, texts, or any other object unchanged (in a std::any).
//
// Reads are strict: Query<int> of an int64 fails with CCMapTypeError; a missing key or null reads
// as the type's default (0, "", a null node). GetInt reads either integer width, as the records'
// int getters need.
//
// Whole numbers follow one rule everywhere: they clamp to the int range, never wrap. An int64
// beyond it reads as INT32_MAX or INT32_MIN, and Add saturates (ClampedSum).
#include <any>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/json.h"

/// a + b kept within the int range (a sum beyond it is the nearest end, never a wrap).
constexpr int ClampedSum(int a, int b) {
    const int64_t sum = int64_t(a) + int64_t(b);
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
}

/// A stored value of another type than the one asked for.
class CCMapTypeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A text that is not a JSON object.
class CCMapParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CCMap {
  public:
    using Value = std::variant<std::monostate, int32_t, int64_t, float, double, bool, std::string,
                               eng::OrderedJson, std::any>;
    using Entry = std::pair<std::string, Value>;

    CCMap() = default;

    /// A JSON object text as a map. Throws CCMapParseError for anything else.
    static CCMap Parse(std::string_view json);
    /// A JSON object node as a map. Throws CCMapParseError when the node is not an object.
    static CCMap FromJson(const eng::OrderedJson& object);
    /// The text resource "Data/" + jsonName, parsed; none when there is no such resource.
    /// A malformed text throws CCMapParseError.
    static std::optional<CCMap> Read(const std::string& jsonName);
    /// Compact JSON, members in order. Nested CCMaps (held as objects) are written as objects;
    /// other held objects as null.
    static std::string Stringify(const CCMap& data);
    eng::OrderedJson ToJson() const;

    /// The value under `key` as T (see the class comment). Throws CCMapTypeError on a mismatch.
    template <class T>
    T Query(std::string_view key) const;
    /// Stores `value` (an int as int32, a float as float, a text as text, ...); returns it.
    template <class T>
    T Set(std::string_view key, T value);
    const char* Set(std::string_view key, const char* value) {
        Put(key, std::string(value ? value : ""));
        return value;
    }
    /// int64 (clamped to the int range) or int32; 0 when missing or null; anything else throws.
    int GetInt(std::string_view key) const;
    /// int64 or int32 as it is (for clock values); 0 when missing or null; anything else throws.
    int64_t GetInt64(std::string_view key) const;
    /// GetInt + value, clamped to the int range, stored as int32.
    int Add(std::string_view key, int value);
    /// The float (or a double loaded from JSON) + value, stored as float; 0 when missing.
    float Add(std::string_view key, float value);
    /// False when the key was not there.
    bool Delete(std::string_view key);

    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    const Value* Find(std::string_view key) const;
    /// A nested JSON object as a map (a data file's record); an empty map when missing or null.
    CCMap QueryMap(std::string_view key) const;
    void Clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    /// "int32", "int64", "float", "double", "bool", "string", "json", "null" or "object".
    static const char* TypeName(const Value& v);

  private:
    Value* FindMutable(std::string_view key);
    void Put(std::string_view key, Value v);
    [[noreturn]] static void Mismatch(std::string_view key, const char* wanted, const Value& v);

    std::vector<Entry> entries_;
};

template <class T>
T CCMap::Query(std::string_view key) const {
    const Value* v = Find(key);
    if (!v || std::holds_alternative<std::monostate>(*v)) return T{};
    if constexpr (std::is_same_v<T, int>) {
        if (auto* p = std::get_if<int32_t>(v)) return *p;
        Mismatch(key, "int32", *v);
    } else if constexpr (std::is_same_v<T, long> || std::is_same_v<T, long long>) {
        if (auto* p = std::get_if<int64_t>(v)) return static_cast<T>(*p);
        Mismatch(key, "int64", *v);
    } else if constexpr (std::is_same_v<T, float>) {
        if (auto* p = std::get_if<float>(v)) return *p;
        Mismatch(key, "float", *v);
    } else if constexpr (std::is_same_v<T, double>) {
        if (auto* p = std::get_if<double>(v)) return *p;
        Mismatch(key, "double", *v);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto* p = std::get_if<bool>(v)) return *p;
        Mismatch(key, "bool", *v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* p = std::get_if<std::string>(v)) return *p;
        Mismatch(key, "string", *v);
    } else if constexpr (std::is_same_v<T, eng::OrderedJson>) {
        if (auto* p = std::get_if<eng::OrderedJson>(v)) return *p;
        Mismatch(key, "json", *v);
    } else {
        if (auto* a = std::get_if<std::any>(v))
            if (auto* p = std::any_cast<T>(a)) return *p;
        Mismatch(key, "object", *v);
    }
}

template <class T>
T CCMap::Set(std::string_view key, T value) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                  std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, eng::OrderedJson>) {
        Put(key, Value(value));
    } else if constexpr (std::is_same_v<T, long> || std::is_same_v<T, long long>) {
        Put(key, Value(static_cast<int64_t>(value)));
    } else if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::nullptr_t>) {
        Put(key, Value(std::monostate{}));
    } else if constexpr (std::is_same_v<T, eng::Json>) {
        Put(key, Value(eng::OrderedJson::parse(value.dump())));
    } else {
        Put(key, Value(std::any(value)));
    }
    return value;
}
