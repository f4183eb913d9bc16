#pragma once
// Where the player's data folder lasts. Natively it is a real folder. In the browser it is an
// IndexedDB-backed folder: the page loads it before the game starts, and every completed save is
// flushed to IndexedDB (SavedToDisk, called by Prefs::Save after its atomic write).
//
//   eng::platform::OnStorageLost([] { ShowTip("Progress cannot be saved"); });
#include <functional>

namespace eng::platform {

/// False when saves cannot last (the browser refused its storage, or a flush failed).
bool StorageAvailable();

/// Prefs::Save calls this after each atomic write: the browser flushes the folder to IndexedDB.
/// Nothing to do natively.
void SavedToDisk();

/// `fn` runs once on the main loop, at the first frame where saves are known not to last (at
/// once if that is known already). A later call replaces the earlier function.
void OnStorageLost(std::function<void()> fn);

}  // namespace eng::platform
