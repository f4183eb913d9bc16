/*
 * Keeps the reasons for being away as one set of bits and derives both the pause notice and the
 * audio suspension from it. OnWindowEvent and the page's away call both go through SetAway, which
 * notifies the engine only when the set changes between empty and non-empty. The host's audio
 * switch is a separate input that UpdateAudio combines with the bits. The page's entry points do
 * nothing until the engine is initialized.
 */
#include "engine/platform/lifecycle.h"

#include <SDL.h>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's side (engine/platform/web/life.js defines Module.fizzLife); it tells a host page.
EM_JS(void, fizz_js_life_away, (int away), {
    if (Module.fizzLife) Module.fizzLife.away(!!away);
});
EM_JS(void, fizz_js_life_audio, (int suspended), {
    if (Module.fizzLife) Module.fizzLife.audio(!!suspended);
});
EM_JS(void, fizz_js_life_back, (int leave), {
    if (Module.fizzLife) Module.fizzLife.back(!!leave);
});
EM_JS(void, fizz_js_life_ready, (), {
    if (Module.fizzLife) Module.fizzLife.ready();
});
#endif

namespace eng::platform {
namespace {

struct LifeState {
    unsigned away = 0;  // Away bits
    bool hostAudio = true;
    bool audioSuspended = false;
    bool ready = false;
    std::function<void(const std::string&)> notice;
};

LifeState& L() {
    return RunState<LifeState>();
}

// Sound plays only with no away bit set and the host switch on, so coming back while the host has
// it off stays silent. The stored flag makes a call that changes nothing return early.
void UpdateAudio() {
    const bool suspend = L().away != 0 || !L().hostAudio;
    if (suspend == L().audioSuspended) return;
    L().audioSuspended = suspend;
    audio::SetSuspended(suspend);
#ifdef __EMSCRIPTEN__
    fizz_js_life_audio(suspend ? 1 : 0);
#endif
}

}  // namespace

// With Hidden set, adding Unfocused takes the bits from 1 to 3 and sends no notice; clearing
// Hidden leaves 2, still away; clearing Unfocused gives 0 and sends the one return notice.
void SetAway(Away why, bool on) {
    const unsigned before = L().away;
    if (on)
        L().away |= unsigned(why);
    else
        L().away &= ~unsigned(why);
    const bool wasAway = before != 0, isAway = L().away != 0;
    // Runs before the pause notice, so components hear of it with the audio state already updated.
    UpdateAudio();
    if (wasAway == isAway) return;
    Log::Info(isAway ? "app: away (paused)" : "app: back");
#ifdef __EMSCRIPTEN__
    fizz_js_life_away(isAway ? 1 : 0);
#endif
    Engine::NotifyPause(isAway);
}

void OnWindowEvent(uint8_t event) {
    switch (event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SetAway(Away::Hidden, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            SetAway(Away::Hidden, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetAway(Away::Unfocused, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetAway(Away::Unfocused, true);
            break;
        default:
            break;
    }
}

bool IsAway() {
    return L().away != 0;
}

bool IsAway(Away why) {
    return (L().away & unsigned(why)) != 0;
}

void SetHostAudio(bool on) {
    L().hostAudio = on;
    UpdateAudio();
}

bool HostAudio() {
    return L().hostAudio;
}

bool AudioSuspended() {
    return L().audioSuspended;
}

void AnswerBack(bool leave) {
#ifdef __EMSCRIPTEN__
    fizz_js_life_back(leave ? 1 : 0);
#else
    if (leave) {
        Log::Info("app: the back action leaves the game");
        Engine::Quit();
    }
#endif
}

void SayReady() {
    // Later calls in the same run stop here, so the page hears it once.
    if (L().ready) return;
    L().ready = true;
    Log::Info("app: ready for input");
#ifdef __EMSCRIPTEN__
    fizz_js_life_ready();
#endif
}

void SetPlayerNotice(std::function<void(const std::string&)> show) {
    L().notice = std::move(show);
}

void TellPlayer(const std::string& text) {
    Log::Info("app: tells the player: " + text);
    if (L().notice) L().notice(text);
}

}  // namespace eng::platform

#ifdef __EMSCRIPTEN__
// Called by the page (life.js) between frames: why is an Away bit, on 1 or 0.
extern "C" EMSCRIPTEN_KEEPALIVE void fizz_life_away(int why, int on) {
    if (!eng::Engine::initialized()) return;
    // The mask may carry several reasons: 5 sets or clears Hidden and Host, while 8 matches none
    // and is ignored.
    for (unsigned bit = 1; bit <= 4; bit <<= 1)  // only the reasons there are
        if (unsigned(why) & bit) eng::platform::SetAway(static_cast<eng::platform::Away>(bit), on != 0);
}
extern "C" EMSCRIPTEN_KEEPALIVE void fizz_life_audio(int on) {
    if (!eng::Engine::initialized()) return;
    eng::platform::SetHostAudio(on != 0);
}
// The page's storage went away under the game (fizzlebrook_pre.js says it once a run).
extern "C" EMSCRIPTEN_KEEPALIVE void fizz_storage_paused() {
    if (!eng::Engine::initialized()) return;
    eng::platform::TellPlayer(eng::platform::StoragePausedTip);
}
#endif
