// Arbitrary text through CCMap: Parse either gives a map or throws CCMapParseError; a parsed map
// stringifies to text that parses again and stringifies to the same text; typed reads either
// answer or throw CCMapTypeError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "framework/cc_map.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b = "") {
    std::fprintf(stderr, "fuzz_ccmap: %s\n  first:  %s\n  second: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// Every strict read of every key; only CCMapTypeError may come out.
void ReadAll(const CCMap& m, int depth) {
    for (const auto& [key, value] : m) {
        (void)CCMap::TypeName(value);
        try { (void)m.GetInt(key); } catch (const CCMapTypeError&) {}
        try { (void)m.Query<int>(key); } catch (const CCMapTypeError&) {}
        try { (void)m.Query<long long>(key); } catch (const CCMapTypeError&) {}
        try { (void)m.Query<float>(key); } catch (const CCMapTypeError&) {}
        try { (void)m.Query<double>(key); } catch (const CCMapTypeError&) {}
        try { (void)m.Query<bool>(key); } catch (const CCMapTypeError&) {}
        try { (void)m.Query<std::string>(key); } catch (const CCMapTypeError&) {}
        try { (void)m.Query<eng::OrderedJson>(key); } catch (const CCMapTypeError&) {}
        if (depth < 4) {
            try {
                ReadAll(m.QueryMap(key), depth + 1);
            } catch (const CCMapTypeError&) {
            }
        }
    }
}

// The record writes the game makes on top of loaded values (counters, float sums).
void WriteAll(CCMap m) {
    for (const auto& entry : CCMap(m)) {
        const std::string& key = entry.first;
        try { m.Add(key, 1); } catch (const CCMapTypeError&) {}
        try { m.Add(key, 0.5f); } catch (const CCMapTypeError&) {}
    }
    const std::string text = CCMap::Stringify(m);
    try {
        (void)CCMap::Parse(text);
    } catch (const CCMapParseError& e) {
        Fail("a record with the game's writes does not parse back", text, e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CCMap map;
    try {
        map = CCMap::Parse(text);
    } catch (const CCMapParseError&) {
        return 0;
    }
    ReadAll(map, 0);

    const std::string once = CCMap::Stringify(map);
    CCMap again;
    try {
        again = CCMap::Parse(once);
    } catch (const CCMapParseError& e) {
        Fail("stringified map does not parse", once, e.what());
    }
    if (again.size() != map.size()) Fail("round trip changed the number of keys", once);
    const std::string twice = CCMap::Stringify(again);
    if (once != twice) Fail("round trip is not stable", once, twice);

    WriteAll(map);
    return 0;
}
