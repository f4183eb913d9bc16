/*
 * Runs `frame` until it returns false and then `finished`: natively in a blocking loop, under
 * Emscripten through a heap-held Loop that carries both callbacks to Step, which the browser calls
 * for each frame.
 */
#include "engine/platform/main_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <memory>
#endif

namespace eng::platform {

#ifndef __EMSCRIPTEN__
bool HostPacesFrames() {
    return false;
}

int RunMainLoop(std::function<bool()> frame, std::function<int()> finished) {
    while (frame()) {
    }
    return finished();
}
#else
namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<int()> finished;
};

void Step(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    // The browser would go on calling Step after `frame` has returned false, so the loop is
    // cancelled before `finished` runs.
    emscripten_cancel_main_loop();
    std::unique_ptr<Loop> done(loop);
    emscripten_force_exit(done->finished());
}
}  // namespace

bool HostPacesFrames() {
    return true;
}

int RunMainLoop(std::function<bool()> frame, std::function<int()> finished) {
    // fps 0: the browser's animation frames; simulate_infinite_loop: main's caller never resumes.
    emscripten_set_main_loop_arg(Step, new Loop{std::move(frame), std::move(finished)}, 0, 1);
    return 0;  // not reached
}
#endif

}  // namespace eng::platform
