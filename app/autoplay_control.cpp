#include "app/autoplay_control.h"

#include "engine/core/node.h"
#include "level/autoplayer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
bool g_on = false;
}

void SetAutoplay(bool on) {
    g_on = on;
    Autoplayer* bot = Autoplayer::Attach();
    bot->SetEnabled(on);
}

bool AutoplayOn() {
    return g_on;
}

#ifdef __EMSCRIPTEN__
// The page's switch (fizzlebrook.setAutoplay): a test taps its way into a level and lets the
// autoplayer play it. While on, the autoplayer holds the pointer, so taps reach nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void fizz_set_autoplay(int on) {
    SetAutoplay(on != 0);
}
#endif
