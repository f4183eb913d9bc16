/*
 * Takes a non-blocking exclusive flock on a file in the data folder and keeps its descriptor open
 * in a process-wide map, so the lock lasts until the process ends; the browser build just reports
 * success.
 */
#include "engine/platform/data_lock.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#endif

namespace eng::platform {

#ifdef __EMSCRIPTEN__

LockResult LockDataFolder(const std::filesystem::path&, std::string&) {
    return LockResult::locked;
}

#else

LockResult LockDataFolder(const std::filesystem::path& dir, std::string& error) {
    static std::map<std::filesystem::path, int> held;  // kept open for the life of the process
    std::error_code ec;
    const std::filesystem::path key = std::filesystem::absolute(dir, ec).lexically_normal();
    // A second open would get its own file description, and its flock would conflict with the one
    // this process already holds.
    if (held.count(key)) return LockResult::locked;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / ".lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + file.string() + " (" + std::strerror(errno) + ")";
        return LockResult::failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // close may overwrite errno, so it is saved first.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return LockResult::heldElsewhere;
        error = "cannot lock " + file.string() + " (" + std::strerror(err) + ")";
        return LockResult::failed;
    }
    held[key] = fd;
    return LockResult::locked;
}

#endif

}  // namespace eng::platform
