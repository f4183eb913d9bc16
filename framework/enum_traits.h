#pragma once
// Names of enumeration values. Each enum of the game keeps a table of its values beside its
// declaration, so its keys ("UPDATE_COIN", "BALL") can be written and read back:
//
//   enum class TimerType : int { NONE, COMMON, MAIN, GAME };
//   template <>
//   struct EnumTraits<TimerType> {
//       static constexpr EnumEntry<TimerType> entries[] = {
//           FIZZ_ENUM_ENTRY(TimerType, NONE), FIZZ_ENUM_ENTRY(TimerType, COMMON), ...};
//   };
//
// CSExtensions (cs_extensions.h) turns values into names and back through these tables.
#include <string_view>
#include <type_traits>

/// One declared value of an enumeration: its value, its declared name, an optional description.
template <class E>
struct EnumEntry {
    E value;
    std::string_view name;
    std::string_view description{};
};

/// Specialise beside each enum with a `static constexpr EnumEntry<E> entries[]` in declaration
/// order. The primary template is left undefined on purpose.
template <class E>
struct EnumTraits;

/// An enumeration with a name table.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::entries;
};

/// `{E::V, "V"}`: the name is spelled once, so it cannot drift from the value.
#define FIZZ_ENUM_ENTRY(E, V) \
    EnumEntry<E> {            \
        E::V, #V              \
    }
/// The same with a description text.
#define FIZZ_ENUM_ENTRY_D(E, V, DESC) \
    EnumEntry<E> {                    \
        E::V, #V, DESC                \
    }
