#include "engine/platform/device_feel.h"

#include "engine/core/engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// (No === or !== here: clang-format would split them, and the page's script would not parse.)
EM_JS(void, fizz_js_vibrate, (int ms), {
    if (navigator.vibrate) navigator.vibrate(ms);
});
EM_JS(int, fizz_js_reduced_motion, (),
      { return window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0; });
#endif

namespace eng::platform {

namespace {
struct Feel {
    int vibrations = 0;
};
}  // namespace

void Vibrate(int ms) {
    ++RunState<Feel>().vibrations;
#ifdef __EMSCRIPTEN__
    fizz_js_vibrate(ms);
#else
    (void)ms;
#endif
}

int VibrationsAsked() {
    return RunState<Feel>().vibrations;
}

bool PrefersReducedMotion() {
#ifdef __EMSCRIPTEN__
    return fizz_js_reduced_motion() != 0;
#else
    return false;
#endif
}

}  // namespace eng::platform
