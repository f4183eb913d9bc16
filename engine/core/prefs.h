#pragma once
// The preferences store: string / int / float by key, one JSON file (prefs.json) in the user's
// data folder. Save() writes atomically (temp file, fsync, rename) so a crash never leaves half a
// file. A file that does not parse is reported, kept aside as prefs.json.corrupt, and the store
// starts empty.
#include <filesystem>
#include <string>

namespace eng {

class Prefs {
  public:
    /// Data folder: --data-dir, else $XDG_DATA_HOME/fizzlebrook, else ~/.local/share/fizzlebrook.
    static void SetDataDir(const std::filesystem::path& dir);
    static std::filesystem::path DataDir();
    static std::filesystem::path FilePath();

    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float fallback = 0);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    /// Writes the store to disk atomically. False (and an error line) when it could not.
    static bool Save();
    /// Forgets the in-memory copy; the next read loads the file again.
    static void Reload();
};

}  // namespace eng
