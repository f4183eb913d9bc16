#include "engine/core/random.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace eng {
namespace {
std::mt19937& Gen() {
    static std::mt19937 g(12345u);
    return g;
}

// The standard distributions are free to differ between standard libraries, and they do (the
// browser build's libc++ draws other numbers than GNU libstdc++ from the same engine). These two
// are spelled out, with the very steps of GNU libstdc++, so a seed plays the same everywhere and
// the native game keeps the sequences it always had.

// An int in [0, range) by Lemire's multiply-and-reject (libstdc++'s way for a 32-bit engine).
uint32_t Below(uint32_t range) {
    uint64_t product = uint64_t(Gen()()) * range;
    uint32_t low = uint32_t(product);
    if (low < range) {
        const uint32_t threshold = uint32_t(-range) % range;
        while (low < threshold) {
            product = uint64_t(Gen()()) * range;
            low = uint32_t(product);
        }
    }
    return uint32_t(product >> 32);
}

// A float in [0, 1): one 32-bit draw over 2^32 (generate_canonical<float, 24>).
float Canonical() {
    float v = float(Gen()()) / 4294967296.0f;
    return v >= 1.0f ? std::nextafter(1.0f, 0.0f) : v;
}
}  // namespace

void Random::Seed(uint32_t seed) {
    Gen().seed(seed);
}

int Random::Range(int min, int max) {
    if (min >= max) return min;
    // Every span of two ints fits in 32 bits; the whole 2^32 span cannot occur (max > min).
    const uint32_t span = uint32_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(Below(span)));
}

float Random::Range(float min, float max) {
    if (min >= max) return min;
    const float top = std::nextafter(max, max + 1.0f);
    float v = Canonical() * (top - min) + min;
    return v > max ? max : v;
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace eng
