#pragma once
// Kinds of level objects and the level's drawing layers (back to front). Their value names are
// the registry's keys and the layer nodes' names.
#include "framework/enum_traits.h"

enum class SceneObjType : int {
    BALL = 0,
    CHOCOLATE = 1,
    BISCUITS = 2,
    FRUIT = 3,
    TASKBALL3 = 4,
    TASKBALL4 = 5,
    BLOCK = 6
};

/// A layer's sorting order is its value.
enum class LayerName : int { BACK = 0, MIDDLE = 1, BFORE = 2, BALL = 3, FORE = 4, EFFECT = 5, MASK = 6 };

template <>
struct EnumTraits<SceneObjType> {
    using E = SceneObjType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, BALL),      FIZZ_ENUM_ENTRY(E, CHOCOLATE),
                                               FIZZ_ENUM_ENTRY(E, BISCUITS),  FIZZ_ENUM_ENTRY(E, FRUIT),
                                               FIZZ_ENUM_ENTRY(E, TASKBALL3), FIZZ_ENUM_ENTRY(E, TASKBALL4),
                                               FIZZ_ENUM_ENTRY(E, BLOCK)};
};
template <>
struct EnumTraits<LayerName> {
    using E = LayerName;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, BACK),  FIZZ_ENUM_ENTRY(E, MIDDLE),
                                               FIZZ_ENUM_ENTRY(E, BFORE), FIZZ_ENUM_ENTRY(E, BALL),
                                               FIZZ_ENUM_ENTRY(E, FORE),  FIZZ_ENUM_ENTRY(E, EFFECT),
                                               FIZZ_ENUM_ENTRY(E, MASK)};
};
