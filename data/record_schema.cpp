#include "data/record_schema.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/charconv.h"
#include "engine/core/json.h"
#include "framework/cc_config.h"

namespace {

enum class Kind { Int, Text, ListText };

struct Field {
    Kind kind = Kind::Int;
    int64_t min = 0, max = INT32_MAX;
    bool stamp = false;  // a clock value: 64-bit, and a negative 32-bit one is an old wrapped one
};

bool IsLevelScoreKey(std::string_view key) {
    // "level" + N + "score", N a level number in decimal
    constexpr std::string_view head = "level", tail = "score";
    // The length test demands at least one character between head and tail, so "levelscore" fails
    // here and n.front() below has something to read.
    if (key.size() <= head.size() + tail.size() || !key.starts_with(head) || !key.ends_with(tail))
        return false;
    const std::string_view n = key.substr(head.size(), key.size() - head.size() - tail.size());
    // Nine digits at most keeps N within an int. A leading zero is refused, so "level0score" and
    // "level012score" count as unknown keys and go unchecked.
    if (n.size() > 9 || n.front() == '0') return false;
    for (char c : n)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<Field> UserField(std::string_view key) {
    static constexpr std::string_view counts[] = {
        "coin", "gold", "score", "bomb", "wind", "scoreUp", "hp", "mp", "ph",
    };
    static constexpr std::string_view stamps[] = {"interInternalTime", "refreshDateOfSign", "lastHealTime",
                                                  "lastSignIn"};
    if (key == "id") return Field{Kind::Int, INT32_MIN, INT32_MAX};
    if (key == "name") return Field{Kind::Text};
    if (key == "creditedPurchases") return Field{Kind::ListText};
    for (auto k : counts)
        if (key == k) return Field{};
    for (auto k : stamps)
        if (key == k) return Field{Kind::Int, 0, MaxRecordStamp, true};
    if (key == "hasPlayedLevel") return Field{Kind::Int, 0, CCConfig::LimitLevel};
    if (key.size() == 9 && key.starts_with("signDate") && key[8] >= '0' && key[8] <= '6')
        return Field{Kind::Int, 0, 1};
    if (IsLevelScoreKey(key)) return Field{};
    return std::nullopt;
}

std::optional<Field> SceneField(std::string_view key) {
    if (key == "id") return Field{Kind::Int, INT32_MIN, INT32_MAX};
    if (key == "name") return Field{Kind::Text};
    return std::nullopt;
}

const char* Article(const CCMap::Value& v) {
    // The cases are positions in the CCMap::Value variant, as are the 3 (float) and 4 (double)
    // tested in Check, so reordering its alternatives means changing both places.
    switch (v.index()) {
        case 3:
        case 4:
            return "a fraction";
        case 5:
            return "a true/false value";
        case 6:
            return "a text";
        case 7:
            return "a JSON object or list";
        default:
            return "a whole number";
    }
}

// What is wrong with `v` for `field`; none when it fits (a missing key reads as the default and
// fits). A whole number out of range is kept as the nearest end of the range (`clamped`); any
// other fault resets the key to its default.
std::optional<std::string> Check(const Field& field, const CCMap::Value& v, std::optional<int64_t>& clamped) {
    if (std::holds_alternative<std::monostate>(v)) return std::string("holds null");
    if (field.kind != Kind::Int) {
        const std::string* text = std::get_if<std::string>(&v);
        if (!text) return std::string("holds ") + Article(v) + ", not a text";
        // A list kept as its JSON text (the purchase ledger's notes); empty is an empty list.
        if (field.kind == Kind::ListText && !text->empty() && !eng::ParseJson(*text, false).is_array())
            return "is not the JSON text of a list";
        return std::nullopt;
    }
    int64_t n = 0;
    if (auto* p = std::get_if<int64_t>(&v))
        n = *p;
    else if (auto* p = std::get_if<int32_t>(&v))
        n = *p;
    else if (v.index() == 3 || v.index() == 4) {
        // 1.5, 2.0, 1e308, 99999999999999999999 all load as fractions; say which number it was
        char buf[32];
        const double d = v.index() == 3 ? double(std::get<float>(v)) : std::get<double>(v);
        const auto end = eng::ToChars(buf, buf + sizeof buf, d).ptr;
        const bool whole = std::isfinite(d) && std::floor(d) == d;  // 2.0, 1e308: still not an integer
        return "holds " + std::string(buf, end) + (whole ? " (written with a fraction or an exponent)" : "") +
               ", not a whole number";
    } else
        return std::string("holds ") + Article(v) + ", not a whole number";
    if (n < field.min || n > field.max) {
        clamped = std::clamp(n, field.min, field.max);
        return std::to_string(n) + " is outside " + std::to_string(field.min) + " .. " +
               std::to_string(field.max) + ", kept as " + std::to_string(*clamped);
    }
    return std::nullopt;
}

template <class Schema>
std::vector<RecordFault> Repair(CCMap& record, Schema schema, std::string_view defaultText) {
    std::vector<RecordFault> faults;
    std::vector<std::pair<std::string, Field>> reset;
    std::vector<std::pair<std::string, int64_t>> clamp, unwrap;
    for (const auto& [key, value] : record) {
        auto field = schema(key);
        if (!field) continue;
        // A clock value an older version stored as a 32-bit number after 2038 wrapped below 0: it
        // is read as the moment it meant.
        if (const auto* n = std::get_if<int64_t>(&value); field->stamp && n && *n < 0 && *n >= INT32_MIN) {
            unwrap.emplace_back(key, *n + (int64_t(1) << 32));
            continue;
        }
        if (const auto* n = std::get_if<int32_t>(&value); field->stamp && n && *n < 0) {
            unwrap.emplace_back(key, int64_t(*n) + (int64_t(1) << 32));
            continue;
        }
        std::optional<int64_t> clamped;
        if (auto fault = Check(*field, value, clamped)) {
            faults.push_back({key, *fault});
            if (clamped)
                clamp.emplace_back(key, *clamped);
            else
                reset.emplace_back(key, *field);
        }
    }
    for (const auto& [key, n] : unwrap) record.Set(key, n);
    for (const auto& [key, n] : clamp) {
        if (n >= INT32_MIN && n <= INT32_MAX)
            record.Set(key, int32_t(n));
        else
            record.Set(key, n);
    }
    // The default of each key: the default record's value, else 0 or "" (what a missing key reads).
    const CCMap defaults = CCMap::Parse(defaultText);
    for (const auto& [key, field] : reset) {
        if (field.kind != Kind::Int)
            record.Set(key, defaults.Has(key) ? defaults.Query<std::string>(key) : std::string());
        else
            record.Set(key, defaults.Has(key) ? defaults.GetInt(key) : 0);
    }
    return faults;
}

}  // namespace

std::vector<RecordFault> RepairUserRecord(CCMap& record) {
    return Repair(record, UserField, CCConfig::USER_DATA);
}

std::vector<RecordFault> RepairSceneRecord(CCMap& record) {
    return Repair(record, SceneField, CCConfig::SCENE_DATA);
}

std::string DescribeFaults(const std::vector<RecordFault>& faults) {
    std::string out;
    for (const auto& f : faults) {
        // The separator goes in front of each entry but the first, so one fault has no stray "; "
        // and an empty list gives an empty string.
        if (!out.empty()) out += "; ";
        out += "\"" + f.key + "\" " + f.fault;
    }
    return out;
}
