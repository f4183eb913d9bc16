#include "engine/platform/device_feel.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

EM_JS(void, fizz_js_vibrate, (int ms), {
    if (typeof navigator != = "undefined" && navigator.vibrate) {
        try {
            navigator.vibrate(ms);
        } catch (e) {
        }
    }
});
EM_JS(int, fizz_js_reduced_motion, (), {
    return typeof matchMedia == = "function" && matchMedia("(prefers-reduced-motion: reduce)").matches ? 1
                                                                                                       : 0;
});
#endif

namespace eng::platform {

namespace {
int vibrations = 0;
}

void Vibrate(int ms) {
    ++vibrations;
#ifdef __EMSCRIPTEN__
    fizz_js_vibrate(ms);
#else
    (void)ms;
#endif
}

int VibrationsAsked() {
    return vibrations;
}

bool PrefersReducedMotion() {
#ifdef __EMSCRIPTEN__
    return fizz_js_reduced_motion() != 0;
#else
    return false;
#endif
}

}  // namespace eng::platform
