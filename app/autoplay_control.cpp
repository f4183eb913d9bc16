/*
 * Passes the switch to the attached Autoplayer and remembers the last value requested here.
 */
#include "app/autoplay_control.h"

#include "engine/core/node.h"
#include "level/autoplayer.h"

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
