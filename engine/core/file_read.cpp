/*
 * Opens a file first and then judges the open descriptor, so the checks and the read concern the
 * same file even if its name is replaced meanwhile. The two public functions differ only in how
 * they open. Both hand the descriptor to Opened, which sorts out a failed open, and then to
 * ReadOpen, which closes it on every path.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {
namespace {

std::string Describe(int err) {
    return err == ELOOP ? "it is a symbolic link" : std::strerror(err);
}

// `text` is whole only on ok: an early refusal leaves the caller's old content, a read error the
// bytes read so far.
ReadStatus ReadOpen(int fd, size_t maxBytes, std::string& text, std::string& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return ReadStatus::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return ReadStatus::failed;
    }
    const std::string bound = "it is longer than " + std::to_string(maxBytes) + " bytes";
    if (st.st_size > 0 && size_t(st.st_size) > maxBytes) {
        error = bound;
        ::close(fd);
        return ReadStatus::tooLarge;
    }
    // A regular file never blocks; the flag only kept the open itself from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    text.clear();
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            return ReadStatus::failed;
        }
        // Checked before appending, so `text` never outgrows the bound: with maxBytes 100000,
        // 65536 bytes fit, but 40000 more are refused.
        if (text.size() + size_t(n) > maxBytes) {
            error = bound;
            ::close(fd);
            text.clear();
            return ReadStatus::tooLarge;
        }
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return ReadStatus::ok;
}

// Relies on errno from the caller's open. For absent, `error` stays untouched.
ReadStatus Opened(int fd, size_t maxBytes, std::string& text, std::string& error) {
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::absent;
        error = Describe(errno);
        return ReadStatus::failed;
    }
    return ReadOpen(fd, maxBytes, text, error);
}

}  // namespace

ReadStatus ReadBoundedFile(const std::filesystem::path& file, size_t maxBytes, FollowLinks follow,
                           std::string& text, std::string& error) {
    // O_NOFOLLOW concerns only the last part of the path; links among its folders are still
    // followed.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow == FollowLinks::no ? O_NOFOLLOW : 0);
    return Opened(::open(file.c_str(), flags), maxBytes, text, error);
}

ReadStatus ReadBoundedFileAt(int dirFd, const char* name, size_t maxBytes, std::string& text,
                             std::string& error) {
    return Opened(::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW), maxBytes, text,
                  error);
}

}  // namespace eng
