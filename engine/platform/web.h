#pragma once
// The browser's side of the engine: nothing of this runs natively.
//
// StartPlatform() (called by Engine::Init) installs, in the browser:
//  - the JavaScript twin of the Java bridge (JavaBridge::Current()), when the host page provides
//    its object `window.fizzlebrookHost`: CallStatic(className, method, args) calls
//    host[method](...args); the host answers with
//    `fizzlebrook.sendMessage(nodeName, method, text)`, delivered to that node on the main loop
//    at the start of the next frame, as the Java runtime's answers are;
//  - the storage notices (engine/platform/storage.h).
// The page's own script (engine/platform/web/) loads the data folder, the arguments and the
// resources before main runs.
#include <cstdint>
#include <functional>
#include <string>

namespace eng::platform {

/// Installs the browser's services. Nothing natively.
void StartPlatform();

/// Shares a picture with the browser's share sheet where there is one, else saves it as a
/// download. False natively (no share sheet), or when the file cannot be read.
bool ShareImage(const std::string& title, const std::string& text, const std::string& url,
                const std::string& imagePath);

/// A replay opened from the page's address has been watched: the page drops the replay from its
/// address and starts again on the player's own data folder. False natively (nothing done).
bool LeaveReplay();
/// The page's own address without its fragment ("" natively): what a replay link starts with.
std::string PageAddress();

/// What the page's script may ask of the running game: `state` answers Module.fizz.state()
/// (a JSON text; "null" while unset), `setAutoplay` is fizzlebrook.setAutoplay(on). The game
/// fills them in before it starts; natively they are kept and nothing calls them.
struct PageCalls {
    std::function<std::string()> state;
    std::function<void(bool on)> setAutoplay;
};
void SetPageCalls(PageCalls calls);
}  // namespace eng::platform
