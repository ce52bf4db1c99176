// What the project's C++20 needs from a standard library that predates parts of it: the browser
// build's toolchain ships libc++ 13, whose coroutine support is still in <experimental/coroutine>.
// Native builds (GCC 12's libstdc++) take the standard headers unchanged.
// Include this in place of <coroutine>.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
// The compiler looks the coroutine traits up in std::experimental when <coroutine> is missing; the
// names the engine spells std:: are the same types.
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#error "no coroutine support in this standard library"
#endif

// Floating-point std::from_chars (libc++ 13 has only the integer forms): the same contract over
// strtod — no leading blanks or '+', no hex prefix, "inf"/"nan" read, the end pointer past the number,
// out of range answered with result_out_of_range. Only compiled with such a library.
#include <charconv>
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const bool starts = p != last && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' ||
                                      *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N');
    const bool hex = p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (!starts) return {first, errc::invalid_argument};
    const std::string text(first, hex ? p + 1 : last);  // "0x1" reads as the 0 it starts with
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc{}};
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
    double v = 0;
    from_chars_result r = from_chars(first, last, v, format);
    if (r.ec == errc{}) value = static_cast<float>(v);
    return r;
}
}  // namespace std
#endif

// Stack traces for crash reports where the C library has them; elsewhere (the browser) none.
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#else
inline int backtrace(void**, int) { return 0; }
inline void backtrace_symbols_fd(void* const*, int, int) {}
#endif
