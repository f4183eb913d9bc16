// Arbitrary text through CCMap: Parse either gives a map or throws CCMapParseError; a parsed map
// stringifies to text that parses again and stringifies to the same text; typed reads either
// answer or throw CCMapTypeError.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/cc_map.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b = "") {
    std::fprintf(stderr, "fuzz_ccmap: %s\n  first:  %s\n  second: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// Runs a read that may only fail with CCMapTypeError (anything else escapes and is a finding).
template <class F>
void TypedRead(F&& read) {
    try {
        read();
    } catch (const CCMapTypeError&) {
    }
}

// Every strict read of every key.
void ReadAll(const CCMap& m, int depth) {
    for (const auto& entry : m) {
        const std::string& key = entry.first;  // a plain name: lambdas cannot capture bindings
        (void)CCMap::TypeName(entry.second);
        TypedRead([&] { (void)m.GetInt(key); });
        TypedRead([&] { (void)m.Query<int>(key); });
        TypedRead([&] { (void)m.Query<long long>(key); });
        TypedRead([&] { (void)m.Query<float>(key); });
        TypedRead([&] { (void)m.Query<double>(key); });
        TypedRead([&] { (void)m.Query<bool>(key); });
        TypedRead([&] { (void)m.Query<std::string>(key); });
        TypedRead([&] { (void)m.Query<eng::OrderedJson>(key); });
        if (depth < 4) TypedRead([&] { ReadAll(m.QueryMap(key), depth + 1); });
    }
}

// The record writes the game makes on top of loaded values (counters, float sums).
void WriteAll(CCMap m) {
    for (const auto& entry : CCMap(m)) {
        const std::string& key = entry.first;
        TypedRead([&] { m.Add(key, 1); });
        TypedRead([&] { m.Add(key, 0.5f); });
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
