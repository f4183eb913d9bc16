#pragma once
// Ordering for generated ids such as "uid2" / "uid10" or "BALL3" / "BALL12": shorter first, then
// by characters, so ids made by one counter sort in the order they were made.
#include <string>
#include <string_view>

struct UidLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return a.size() < b.size();
        return a < b;
    }
};
