// The floating-point text conversions the browser build uses in place of std::to_chars and
// std::from_chars give the standard library's results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/core/charconv.h"

namespace {

// A null format picks the overload without one, which writes the shortest text that reads back as
// the same value. Neither call adds a terminator, so the string is cut at the returned pointer.
template <class F>
std::string Std(F v, const std::chars_format* fmt) {
    char buf[512];
    auto r = fmt ? std::to_chars(buf, buf + sizeof buf, v, *fmt) : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class F>
std::string Ours(F v, const std::chars_format* fmt) {
    // The fixed form needs the room: the largest double has 309 digits before the point, and the
    // smallest has over 320 places after it.
    char buf[512];
    auto r = fmt ? eng::fallback::ToChars(buf, buf + sizeof buf, v, *fmt)
                 : eng::fallback::ToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

// Values written by the game (prices, scores, record floats), edges, and random bit patterns.
template <class F, class Bits>
void ExpectSameTexts() {
    const std::chars_format fixed = std::chars_format::fixed, sci = std::chars_format::scientific;
    std::vector<F> values = {F(0),
                             F(-0.0),
                             F(0.1),
                             F(0.99),
                             F(1.5),
                             F(100),
                             F(1e-4),
                             F(1e6),
                             F(123.456),
                             F(3.4e38),
                             F(1e-10),
                             F(7),
                             F(-2.25),
                             F(1e-38),
                             std::numeric_limits<F>::max(),
                             std::numeric_limits<F>::denorm_min(),
                             std::numeric_limits<F>::infinity()};
    // The constant seed gives the same patterns on every run, so a mismatch can be reproduced. For
    // float, the cast keeps the low 32 bits of each 64-bit draw.
    std::mt19937_64 g(7);
    for (int i = 0; i < 3000; ++i) {
        Bits b = Bits(g());
        F v;
        std::memcpy(&v, &b, sizeof v);
        // NaN patterns are skipped, while infinities stay in.
        if (!std::isnan(v)) values.push_back(v);
    }
    for (F v : values) {
        // A mismatch leaves this function at once, so one bad value does not flood the output with
        // thousands of failures.
        ASSERT_EQ(Ours(v, nullptr), Std(v, nullptr)) << "shortest form";
        ASSERT_EQ(Ours(v, &fixed), Std(v, &fixed)) << "fixed form";
        ASSERT_EQ(Ours(v, &sci), Std(v, &sci)) << "scientific form";
    }
}

TEST(CharconvFallback, WritesTheStandardLibrarysTexts) {
    ExpectSameTexts<float, uint32_t>();
    ExpectSameTexts<double, uint64_t>();
}

// The standard parser supplies the expected results. "12.5x" stops after four characters, "1e"
// after one because the exponent has no digits, and "+1" is refused for its leading plus sign.
TEST(CharconvFallback, ReadsWhatFromCharsReadsAndStopsWhereItStops) {
    const char* cases[] = {"12.5",  "12.5x", "-0.25", "1e3", "1e",  "inf",   "-nan",   ".5",    "5.", "0x1p3",
                           "-0x10", " 1",    "+1",    "",    "abc", "1e-50", "3.4e39", "00012", "-"};
    for (const char* text : cases) {
        const char* end = text + std::strlen(text);
        // Both start at -1 because a failed standard conversion leaves its output untouched. For
        // "abc" the comparison below therefore demands that the fallback leaves -1 in place too.
        float a = -1, b = -1;
        auto ra = std::from_chars(text, end, a);
        auto rb = eng::fallback::FromChars(text, end, b);
        EXPECT_EQ(rb.ptr - text, ra.ptr - text) << '"' << text << '"';
        EXPECT_EQ(rb.ec, ra.ec) << '"' << text << '"';
        // NaN never equals itself, so for "-nan" only the stopping point and the error code are
        // compared.
        if (!std::isnan(a)) {
            EXPECT_EQ(b, a) << '"' << text << '"';
        }
    }
}

}  // namespace
