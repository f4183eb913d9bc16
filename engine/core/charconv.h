#pragma once
// Floating-point std::to_chars / std::from_chars, also where the standard library lacks them (the
// libc++ of older Emscripten releases has only the integer forms). The same texts as GNU
// libstdc++ for the default form (the shortest text that reads back as the same value, fixed or
// scientific, whichever is shorter), chars_format::fixed and ::scientific; an explicit
// chars_format::general follows printf's %g rule, which libstdc++ does not always. Reading
// accepts what std::from_chars accepts in its general form.
//
//   char buf[32];
//   auto res = eng::ToChars(buf, buf + sizeof buf, 0.1f);   // "0.1"
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace eng {

// The equivalents over snprintf / strtod, compiled everywhere (and checked against the standard
// library's where it has them).
namespace fallback {
namespace detail {
template <class F>
F ReadBack(const char* text) {
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// The shortest text of v printed with `spec` ("%.*e" or "%.*f") at rising precision.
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

// `shorter`: the form std::to_chars(first, last, v) picks (the shorter of the two, fixed on a tie);
// otherwise the form `fmt` asks for (general: scientific when the exponent is below -4 or not
// below the number of significant digits, as printf's %g).
template <class F>
std::to_chars_result Format(char* first, char* last, F v, std::chars_format fmt, bool shorter) {
    static_assert(std::is_floating_point_v<F>);
    char fixed[400], sci[64];
    int nf = detail::Shortest(fixed, sizeof fixed, v, "%.*f", 0);
    if (fmt == std::chars_format::fixed) return detail::Copy(first, last, fixed, nf);
    int ns = detail::Shortest(sci, sizeof sci, v, "%.*e", 0);
    if (ns < 0) return detail::Copy(first, last, fixed, nf);
    if (fmt == std::chars_format::scientific) return detail::Copy(first, last, sci, ns);
    if (shorter)
        return nf >= 0 && nf <= ns ? detail::Copy(first, last, fixed, nf)
                                   : detail::Copy(first, last, sci, ns);
    const char* e = std::strchr(sci, 'e');
    const char* dot = std::strchr(sci, '.');
    const int exponent = e ? std::atoi(e + 1) : 0;
    const int digits = dot && dot < e ? int(e - dot) : 1;  // "d.ddd": the dot stands for the first digit
    if (exponent < -4 || exponent >= digits) return detail::Copy(first, last, sci, ns);
    nf = std::snprintf(fixed, sizeof fixed, "%.*f", digits - 1 - exponent, double(v));
    return detail::Copy(first, last, fixed, nf);
}

template <class F>
std::to_chars_result ToChars(char* first, char* last, F v, std::chars_format fmt) {
    return Format(first, last, v, fmt, false);
}

template <class F>
std::to_chars_result ToChars(char* first, char* last, F v) {
    return Format(first, last, v, std::chars_format::general, true);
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
    errno = 0;
    F r = std::is_same_v<F, float> ? F(std::strtof(buf, &end)) : F(std::strtod(buf, &end));
    if (end == buf) return {first, std::errc::invalid_argument};
    // Too small or too large for F: std::from_chars leaves the value alone.
    if (errno == ERANGE &&
        (r == 0 || r == std::numeric_limits<F>::infinity() || r == -std::numeric_limits<F>::infinity()))
        return {first + (end - buf), std::errc::result_out_of_range};
    v = r;
    return {first + (end - buf), std::errc()};
}
}  // namespace fallback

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
using fallback::FromChars;
using fallback::ToChars;
#endif

}  // namespace eng
