#pragma once
// Where the player's data folder lasts. Natively it is a real folder. In the browser it is an
// IndexedDB-backed folder: the page loads it before the game starts, and every completed save is
// flushed to IndexedDB (SavedToDisk, which StartPlatform installs as Prefs' saved hook, so
// Prefs::Save calls it after its atomic write). Where the
// browser refuses its storage the platform calls Prefs::RefuseSaving, as for an unreadable store;
// where one flush fails it calls Prefs::ReportSaveFailure, and the game tells the player as for any
// failed save (once a run; the next save tries again). Where the storage goes away under a running
// game (another tab deletes or upgrades the database) the saves are kept in the in-memory folder,
// the player is told once (platform::StoragePausedTip), and every file is written again once the
// database opens.

namespace eng::platform {

/// After each atomic write of Prefs (Prefs::SetSavedHook): the browser flushes the folder to
/// IndexedDB. Nothing to do natively.
void SavedToDisk();

}  // namespace eng::platform
