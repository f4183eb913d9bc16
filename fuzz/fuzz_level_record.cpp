// An arbitrary level record ("level" + N of "sceneInfo"): ReadLevelRecord either refuses it
// (CCMapTypeError naming the field) or gives fields within their ranges, and a board filled from
// an accepted record holds only ball numbers from 2 to 2048, whose scores and merges stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/random.h"
#include "framework/cc_config.h"
#include "level/combine_manager.h"
#include "level/level_record.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_level_record: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CCMap info;
    try {
        info = ReadLevelRecord(CCMap::Parse(text));
    } catch (const CCMapParseError&) {
        return 0;
    } catch (const CCMapTypeError&) {
        return 0;
    }
    const int minPower = info.GetInt("minBallPower"), maxPower = info.GetInt("maxBallPower");
    if (minPower < 1 || maxPower <= minPower || (1 << (maxPower - 1)) > CCConfig::MaxBallNumber)
        Fail("accepted ball powers " + std::to_string(minPower) + " .. " + std::to_string(maxPower));
    if (info.GetInt("step") < 1 || info.GetInt("score") < 1) Fail("accepted a level without steps or target");

    eng::Random::Seed(static_cast<uint32_t>(size));
    CombineManager board;
    for (int n : board.AddBalls(CCConfig::MaxBallCount, minPower, maxPower)) {
        if (n < 2 || n > CCConfig::MaxBallNumber || (n & (n - 1)) != 0)
            Fail("a ball numbered " + std::to_string(n));
        for (int count = 2; count <= 12; ++count) {
            const int merged = board.GetResultNumber(n, count);
            if (merged < n || merged > CCConfig::MaxBallNumber)
                Fail("a merge gave " + std::to_string(merged));
            if (board.GetResultScore(n, count) < 0) Fail("a merge scored below 0");
        }
    }
    return 0;
}
