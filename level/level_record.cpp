/*
 * Copies a raw level record into a new map one field at a time, so entries it does not ask for are
 * left behind. RecordInt and RecordText do the lookups and throw CCMapTypeError at the first bad
 * field, so a caller gets a full set of checked values or no map.
 */
#include "level/level_record.h"

#include <bit>
#include <cstdint>
#include <string>

#include "framework/cc_config.h"

namespace {

// A whole number of the record within min .. max.
int RecordInt(const CCMap& record, const char* key, int64_t min, int64_t max) {
    const CCMap::Value* v = record.Find(key);
    if (!v) throw CCMapTypeError(std::string("missing \"") + key + "\"");
    int64_t n = 0;
    // Both integer widths are accepted and widened to 64 bits; a number stored as a double or a
    // text is refused.
    if (auto* i = std::get_if<int64_t>(v))
        n = *i;
    else if (auto* i = std::get_if<int32_t>(v))
        n = *i;
    else
        throw CCMapTypeError(std::string("\"") + key + "\" is " + CCMap::TypeName(*v) + ", not an integer");
    // Checking before the cast matters: 4294967297 would otherwise narrow to 1 and pass as valid.
    if (n < min || n > max)
        throw CCMapTypeError(std::string("\"") + key + "\" is " + std::to_string(n) + ", outside " +
                             std::to_string(min) + " .. " + std::to_string(max));
    return static_cast<int>(n);
}

std::string RecordText(const CCMap& record, const char* key) {
    const CCMap::Value* v = record.Find(key);
    if (!v) throw CCMapTypeError(std::string("missing \"") + key + "\"");
    if (auto* s = std::get_if<std::string>(v)) return *s;
    throw CCMapTypeError(std::string("\"") + key + "\" is " + CCMap::TypeName(*v) + ", not a text");
}

// Ball numbers are 2^power for minBallPower <= power < maxBallPower, from 2 up to MaxBallNumber.
constexpr int MaxBallPower = std::countr_zero(unsigned(CCConfig::MaxBallNumber)) + 1;

}  // namespace

CCMap ReadLevelRecord(const CCMap& record) {
    CCMap data;
    data.Set("score", RecordInt(record, "score", 1, 100000000));
    data.Set("step", RecordInt(record, "step", 1, 999));
    const int minPower = RecordInt(record, "minBallPower", 1, MaxBallPower - 1);
    data.Set("minBallPower", minPower);
    // The lower bound follows the power just read, so at least one ball size remains: 3 with 3
    // fails as outside 4 .. 12.
    data.Set("maxBallPower", RecordInt(record, "maxBallPower", minPower + 1, MaxBallPower));
    data.Set("detail", RecordText(record, "detail"));
    data.Set("reward", RecordInt(record, "reward", 0, 1000000));
    for (const char* task : {"task2", "task3", "task4"}) data.Set(task, RecordInt(record, task, 0, 999));
    return data;
}
