#pragma once
// The seeded generators of the game. --seed makes a run repeatable.
//
// Random is the game's own chance: pieces, merges, the wind. Looks (particles, shakes) draw from
// Cosmetic, a stream of its own seeded with it, so however many sparks a frame emits (which may
// depend on what is drawn, the window, the frame rate) the game that follows is the same.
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

/// The same interface over a second generator, for what only looks different.
class Cosmetic {
  public:
    static void Seed(uint32_t seed);
    static int Range(int min, int max);
    static float Range(float min, float max);
    static float Value();
};

}  // namespace eng
