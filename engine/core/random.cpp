#include "engine/core/random.h"

#include <cmath>
#include <random>

namespace eng {
namespace {
std::mt19937& Gen() {
    static std::mt19937 g(12345u);
    return g;
}
}  // namespace

void Random::Seed(uint32_t seed) {
    Gen().seed(seed);
}

int Random::Range(int min, int max) {
    if (min >= max) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Gen());
}

float Random::Range(float min, float max) {
    if (min >= max) return min;
    std::uniform_real_distribution<float> d(min, std::nextafter(max, max + 1.0f));
    float v = d(Gen());
    return v > max ? max : v;
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace eng
