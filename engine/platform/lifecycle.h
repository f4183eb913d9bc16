#pragma once
// The app's life as one set of notices, whatever the platform. The app is away while any reason
// holds: its window is hidden or minimised (natively), the page is hidden or left (the browser's
// visibilitychange and pagehide), its window has lost the focus, or the host page has paused it.
// Going away and coming back each reach every component once as OnApplicationPause(true/false)
// (Engine::NotifyPause), and every sound is suspended while away or while the host has switched
// the audio off; what the game does about it (a level in play pauses) is the game's business.
//
// The back action ends in AnswerBack: the screen on top either used it or lets it leave the
// game (the main menu). Natively leaving ends the run; in the browser a back that came from the
// browser's history leaves the page, and one that was used keeps the page's history entry.

#include <cstdint>
#include <functional>
#include <string>

namespace eng::platform {

enum class Away : unsigned {
    Hidden = 1,     ///< window minimised or hidden, page hidden or left
    Unfocused = 2,  ///< the window or page lost the focus
    Host = 4,       ///< the host page paused the game
};

/// Sets or clears one reason for being away. The app goes away when the first reason is set and
/// comes back when the last is cleared.
void SetAway(Away why, bool on);
/// An SDL window event (SDL_WINDOWEVENT_*): minimised or hidden, and a lost focus, make the app
/// away; restored or shown, and a regained focus, clear those reasons. The loop hands it on.
void OnWindowEvent(uint8_t event);
/// True while any reason holds.
bool IsAway();
/// Whether one reason holds.
bool IsAway(Away why);

/// The host page's audio switch: off suspends every sound until it is switched on again.
void SetHostAudio(bool on);
bool HostAudio();
/// True while sounds are suspended (away, or the host's audio off).
bool AudioSuspended();

/// The outcome of one back action: `leave` when the screen on top lets the back leave the game.
void AnswerBack(bool leave);

/// The game's menu takes input (once per run): a host page may now show the game as ready.
void SayReady();

/// How the platform tells the player something (the game shows it as a tip); none: logged only.
void SetPlayerNotice(std::function<void(const std::string&)> show);
void TellPlayer(const std::string& text);
/// Told once when the browser's storage went away under the game (another tab deleted or upgraded
/// it): the saves are kept in memory and written when storage is back.
inline constexpr const char* StoragePausedTip = "Saving paused; your progress is kept";

}  // namespace eng::platform
