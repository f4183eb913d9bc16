#pragma once
// The one seeded generator of the game. --seed makes a run repeatable.
#include <cstdint>

namespace eng {

class Random {
  public:
    static void Seed(uint32_t seed);
    /// Integer in [min, max): the upper bound is excluded; min >= max gives min.
    static int Range(int min, int max);
    /// Float in [min, max]: both bounds included.
    static float Range(float min, float max);
    /// Float in [0, 1].
    static float Value();
};

}  // namespace eng
