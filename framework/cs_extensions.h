#pragma once
// Enumeration texts, sign helpers and the flat JSON text handed to the platform SDK.
//
// Enum keys are the declared value names alone: EnumToString(CCConfig::MsgKey::UPDATE_COIN) is
// "UPDATE_COIN", whichever enumeration it comes from. The names come from each enum's
// EnumTraits table (enum_traits.h).
#include <any>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/enum_traits.h"

/// An argument failure that names the offending parameter.
class ArgumentError : public std::invalid_argument {
  public:
    ArgumentError(const std::string& message, std::string paramName)
        : std::invalid_argument(message), paramName_(std::move(paramName)) {}
    const std::string& paramName() const { return paramName_; }

  private:
    std::string paramName_;
};

/// A text that names no value of an enumeration.
class EnumParseError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

/// The flat table ToJsonData writes, in its own order.
using JsonDataTable = std::vector<std::pair<std::string, std::any>>;

class CSExtensions {
  public:
    /// The database-null marker: written as a single space by ToJsonData.
    struct DbNull {};

    // --- enumerations ---------------------------------------------------------------------------

    /// The declared name of `t`; a value without a name gives its number in decimal.
    template <NamedEnum T>
    static std::string EnumToString(T t) {
        if (auto e = Find(t)) return std::string(e->name);
        return std::to_string(EnumToInt(t));
    }
    /// The value with number `index`, declared or not.
    template <NamedEnum T>
    static T IntToEnum(int index) {
        return static_cast<T>(index);
    }
    /// The value named by `text`, or with the number written in `text`. Throws EnumParseError.
    template <NamedEnum T>
    static T IntToEnum(std::string_view text) {
        return Parse<T>(text);
    }
    /// Like IntToEnum(text); a failure is rethrown as a new EnumParseError with the same message.
    template <NamedEnum T>
    static T StringToEnum(std::string_view str) {
        try {
            return Parse<T>(str);
        } catch (const std::exception& e) {
            throw EnumParseError(e.what());
        }
    }
    template <class T>
    requires std::is_enum_v<T>
    static int EnumToInt(T t) { return static_cast<int>(static_cast<std::underlying_type_t<T>>(t)); }
    /// The description declared with the value; else its name when nameInstead; else none.
    /// None when the value has no name.
    template <NamedEnum T>
    static std::optional<std::string> GetDescription(T value, bool nameInstead) {
        auto e = Find(value);
        if (!e) return std::nullopt;
        if (!e->description.empty()) return std::string(e->description);
        if (nameInstead) return std::string(e->name);
        return std::nullopt;
    }
    /// Number → getText(value) for every declared value of T, in declaration order. A type that
    /// is not a named enumeration throws ArgumentError("传入的参数必须是枚举类型！", "enumType").
    template <class T>
    static std::map<int, std::string> EnumToDictionary(const std::function<std::string(T)>& getText) {
        if constexpr (NamedEnum<T>) {
            std::map<int, std::string> out;
            for (const auto& e : EnumTraits<T>::entries) out.emplace(EnumToInt(e.value), getText(e.value));
            return out;
        } else {
            throw ArgumentError("传入的参数必须是枚举类型！", "enumType");
        }
    }

    // --- objects --------------------------------------------------------------------------------

    /// Whether `obj`'s class implements the interface I (a checked cast; null gives false).
    template <class I, class T>
    static bool IsRealizedInterface(const T* obj) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const I*>(obj) != nullptr;
        else
            return obj && std::is_base_of_v<I, T>;
    }

    // --- numbers --------------------------------------------------------------------------------

    /// -1, 0 or 1 by the sign.
    static int Normalize(int v) { return (v > 0) - (v < 0); }
    /// 1 when greater than 0, -1 when less than 0, otherwise (0, -0, NaN) 0.
    static int Normalize(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

    // --- SDK records ----------------------------------------------------------------------------

    /// {"key":"value",...}: every value as a JSON string (texts, numbers, bools), nothing escaped;
    /// an empty text or DbNull is written as one space; each backslash written before a non-empty
    /// value is turned into "/". An empty table gives "{}". A value without a text form (an empty
    /// std::any, an unknown object) makes the whole call log the fault and return "".
    static std::string ToJsonData(const JsonDataTable& hashTable);

  private:
    template <class T>
    static const EnumEntry<T>* Find(T t) {
        for (const auto& e : EnumTraits<T>::entries)
            if (e.value == t) return &e;
        return nullptr;
    }
    template <class T>
    static T Parse(std::string_view text) {
        std::string_view s = Trim(text);
        for (const auto& e : EnumTraits<T>::entries)
            if (e.name == s) return e.value;
        int n = 0;
        const char* first = s.data();
        if (!s.empty() && s.front() == '+') ++first;
        auto res = std::from_chars(first, s.data() + s.size(), n);
        if (!s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size()) return static_cast<T>(n);
        throw EnumParseError("Requested value '" + std::string(text) + "' was not found.");
    }
    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    }
};
