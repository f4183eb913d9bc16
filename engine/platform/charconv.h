#pragma once
// Floating-point std::to_chars / std::from_chars, also where the standard library lacks them (the
// libc++ of older Emscripten releases has only the integer forms). Same results: the shortest
// text that reads back as the same value (fixed or scientific, whichever is shorter, fixed on a
// tie), or the shortest fixed text; reading accepts what std::from_chars accepts in general form.
//
//   char buf[32];
//   auto res = eng::ToChars(buf, buf + sizeof buf, 0.1f);   // "0.1"
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace eng {

#if defined(__cpp_lib_to_chars)
template <class F>
std::to_chars_result ToChars(char* first, char* last, F v) {
    return std::to_chars(first, last, v);
}
template <class F>
std::to_chars_result ToChars(char* first, char* last, F v, std::chars_format fmt) {
    return std::to_chars(first, last, v, fmt);
}
template <class F>
std::from_chars_result FromChars(const char* first, const char* last, F& v) {
    return std::from_chars(first, last, v);
}
#else
namespace detail {
template <class F>
F ReadBack(const char* text) {
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// The shortest text of v printed with `spec` ("%.*g" or "%.*f") at rising precision.
template <class F>
int Shortest(char* out, size_t size, F v, const char* spec, int from) {
    const int most = std::is_same_v<F, float> ? 9 : 17;
    int n = 0;
    for (int p = from; p <= most + 330; ++p) {
        n = std::snprintf(out, size, spec, p, double(v));
        if (n < 0 || size_t(n) >= size) return -1;
        if (ReadBack<F>(out) == v || v != v) break;
    }
    return n;
}

inline std::to_chars_result Copy(char* first, char* last, const char* text, int n) {
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size_t(n));
    return {first + n, std::errc()};
}
}  // namespace detail

template <class F>
std::to_chars_result ToChars(char* first, char* last, F v, std::chars_format fmt) {
    static_assert(std::is_floating_point_v<F>);
    char fixed[400], sci[64];
    int nf = detail::Shortest(fixed, sizeof fixed, v, "%.*f", 0);
    if (fmt == std::chars_format::fixed) return detail::Copy(first, last, fixed, nf);
    int ns = detail::Shortest(sci, sizeof sci, v, "%.*e", 0);
    if (ns < 0) return detail::Copy(first, last, fixed, nf);
    // "%e" writes at least two exponent digits, as std::to_chars does.
    if (fmt == std::chars_format::scientific || (nf < 0 || ns < nf))
        return detail::Copy(first, last, sci, ns);
    return detail::Copy(first, last, fixed, nf);
}

template <class F>
std::to_chars_result ToChars(char* first, char* last, F v) {
    return ToChars(first, last, v, std::chars_format::general);
}

template <class F>
std::from_chars_result FromChars(const char* first, const char* last, F& v) {
    static_assert(std::is_floating_point_v<F>);
    // std::from_chars takes no leading space, no '+' and no hexadecimal prefix.
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
        return {first, std::errc::invalid_argument};
    char buf[128];
    size_t n = size_t(last - first) < sizeof buf - 1 ? size_t(last - first) : sizeof buf - 1;
    std::memcpy(buf, first, n);
    buf[n] = '\0';
    const char* digits = buf[0] == '-' ? buf + 1 : buf;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) n = size_t(digits - buf) + 1;
    buf[n] = '\0';
    char* end = nullptr;
    F r = std::is_same_v<F, float> ? F(std::strtof(buf, &end)) : F(std::strtod(buf, &end));
    if (end == buf) return {first, std::errc::invalid_argument};
    v = r;
    return {first + (end - buf), std::errc()};
}
#endif

}  // namespace eng
