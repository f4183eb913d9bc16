#pragma once
// One copy of the game per data folder: an advisory lock (flock) on the file ".lock" in the
// folder, held until the process ends. A second copy on the same folder finds it held. In the
// browser a page has its own storage, and there is nothing to lock.
#include <filesystem>
#include <string>

namespace eng::platform {

enum class LockResult {
    locked,         ///< this process holds the folder (again, for a second call)
    heldElsewhere,  ///< another process holds it
    failed,         ///< no lock could be made there (a read-only or missing folder); `error` says why
};

LockResult LockDataFolder(const std::filesystem::path& dir, std::string& error);

}  // namespace eng::platform
