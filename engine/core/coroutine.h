#pragma once
// <coroutine> where the standard library has it; otherwise (the libc++ of older Emscripten
// releases) the same names taken from <experimental/coroutine>, where clang looks for them.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
