#pragma once
// The preferences store: string / int / float by key, one JSON file (prefs.json) in the user's
// data folder. Save() writes atomically (a fresh temp file in the data folder, never following a
// link, written, synced, renamed over the store, then the folder synced) so a crash never leaves
// half a file.
//
// Damaged files never cost the player what the file held:
// - a file that does not parse is copied to the backups folder (SetAside), reported, and the
//   store starts empty; a top-level key whose value nests deeper than MaxJsonDepth is dropped
//   (the file backed up first) and the other keys are kept;
//   a top-level key stored more than once is read as its last copy, every copy is kept
//   (GetJsonCopies) for the caller that can tell which one loads, and the file is backed up first;
// - a file that exists but cannot be read (permissions, a folder, FIFO or link in its place, a
//   read error, longer than MaxFileBytes) is reported and never replaced: the store runs on
//   defaults and refuses to save.
// Any platform can refuse saving the same way (RefuseSaving, e.g. browser storage denied), and
// report a save that failed after the write (ReportSaveFailure, e.g. a browser flush refused);
// the game tells the player once a run that progress cannot be saved. A failed save keeps the
// store in memory, and the next Save tries again.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Prefs {
  public:
    /// Data folder: --data-dir, else $XDG_DATA_HOME/fizzlebrook, else ~/.local/share/fizzlebrook.
    static void SetDataDir(const std::filesystem::path& dir);
    static std::filesystem::path DataDir();
    static std::filesystem::path FilePath();
    /// Where set-aside copies of damaged files and records go: DataDir()/backups.
    static std::filesystem::path BackupDir();

    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetInt(const std::string& key, int value);
    /// An integer outside the int range reads as the nearest int.
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float fallback = 0);
    static bool HasKey(const std::string& key);
    /// The stored value of `key` as compact JSON text (any type); "" when absent.
    static std::string GetJsonText(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    /// Every copy of a top-level key the file held more than once, in file order, as JSON text;
    /// otherwise just GetJsonText (nothing when absent).
    static std::vector<std::string> GetJsonCopies(const std::string& key);
    /// Writes the store to disk atomically. False (and an error line) when it could not, or when
    /// saving is refused. A failed write is reported (ReportSaveFailure); the next Save tries again.
    static bool Save();
    /// The longest store read or written: a longer prefs.json is an unreadable store, and a store
    /// that would grow past it is not saved (a failed save). The player's record with its purchase
    /// notes is a few kilobytes.
    static constexpr size_t MaxFileBytes = size_t(8) << 20;
    /// Forgets the in-memory copy (and a refusal that came from reading the file); the next read
    /// loads the file again.
    /// Everything here (the folder, the loaded copy, a refusal and its listener) belongs to one run
    /// of the engine: the next Init reads the file again and its platform decides about saving anew.
    static void Reload();

    /// From now on Save() writes nothing and returns false; `reason` says why (logged). The
    /// refusal listener hears of it at once.
    static void RefuseSaving(const std::string& reason);
    /// Called by RefuseSaving and by every failed save (the game tells the player); one listener,
    /// empty for none.
    static void SetRefusalListener(std::function<void()> listener);
    /// Called after every completed write (a save, a backup): where the data folder is a copy the
    /// platform must flush (the browser's IndexedDB), the platform installs its flush here. Kept
    /// through Close; null for none.
    static void SetSavedHook(void (*hook)());
    /// Why saving is refused; "" while saves are allowed.
    static std::string SavingRefused();
    /// A save that failed: logged, kept as SaveFailure until a save succeeds, and the listener
    /// hears of it. Save calls it; a platform whose own flush fails calls it too.
    static void ReportSaveFailure(const std::string& reason);
    /// Why the last save failed; "" once one has succeeded (or none failed).
    static std::string SaveFailure();

    /// Whether a backup's text still loads as a good store or record.
    using BackupCheck = std::function<bool(std::string_view)>;
    /// Keeps `content` as a new file in BackupDir() named "<name>.<UTC time>.<n>.bak", n counting
    /// the backups of that name in the order they were made, never overwriting an earlier one.
    /// Kept of each name: the newest MaxBackups by that order (never the one just written among
    /// those removed), and the newest one that `loads` (when given) whatever else rotates. Gives
    /// the file's path, or an empty path (and an error line, once a run for a backups path that
    /// is a link or not a folder, never followed) when it could not be written.
    static std::filesystem::path SetAside(std::string_view name, std::string_view content,
                                          const BackupCheck& loads = {});
    static constexpr int MaxBackups = 10;
};

}  // namespace eng
