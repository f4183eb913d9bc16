#include "engine/core/random.h"

#include <cmath>
#include <cstdint>
#include <random>

#include "engine/core/engine.h"

namespace eng {
namespace {
struct Generators {
    std::mt19937 game{12345u};
    std::mt19937 looks{54321u};
};
std::mt19937& Game() {
    return RunState<Generators>().game;
}
std::mt19937& Looks() {
    return RunState<Generators>().looks;
}

// The standard distributions are free to differ between standard libraries, and they do (the
// browser build's libc++ draws other numbers than GNU libstdc++ from the same engine). These two
// are spelled out, with the very steps of GNU libstdc++, so a seed plays the same everywhere and
// the native game keeps the sequences it always had.

// An int in [0, range) by Lemire's multiply-and-reject (libstdc++'s way for a 32-bit engine).
uint32_t Below(std::mt19937& gen, uint32_t range) {
    uint64_t product = uint64_t(gen()) * range;
    uint32_t low = uint32_t(product);
    if (low < range) {
        const uint32_t threshold = uint32_t(-range) % range;
        while (low < threshold) {
            product = uint64_t(gen()) * range;
            low = uint32_t(product);
        }
    }
    return uint32_t(product >> 32);
}

// A float in [0, 1): one 32-bit draw over 2^32 (generate_canonical<float, 24>).
float Canonical(std::mt19937& gen) {
    float v = float(gen()) / 4294967296.0f;
    return v >= 1.0f ? std::nextafter(1.0f, 0.0f) : v;
}

int RangeOf(std::mt19937& gen, int min, int max) {
    if (min >= max) return min;
    // Every span of two ints fits in 32 bits; the whole 2^32 span cannot occur (max > min).
    const uint32_t span = uint32_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(Below(gen, span)));
}

float RangeOf(std::mt19937& gen, float min, float max) {
    if (min >= max) return min;
    const float top = std::nextafter(max, max + 1.0f);
    float v = Canonical(gen) * (top - min) + min;
    return v > max ? max : v;
}
}  // namespace

void Random::Seed(uint32_t seed) {
    Game().seed(seed);
    Cosmetic::Seed(seed);
}
int Random::Range(int min, int max) {
    return RangeOf(Game(), min, max);
}
float Random::Range(float min, float max) {
    return RangeOf(Game(), min, max);
}
float Random::Value() {
    return Range(0.0f, 1.0f);
}

// Its own sequence for a seed (not the game's numbers over again).
void Cosmetic::Seed(uint32_t seed) {
    Looks().seed(seed ^ 0x9e3779b9u);
}
int Cosmetic::Range(int min, int max) {
    return RangeOf(Looks(), min, max);
}
float Cosmetic::Range(float min, float max) {
    return RangeOf(Looks(), min, max);
}
float Cosmetic::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace eng
