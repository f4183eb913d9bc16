#pragma once
// Reading a whole file that comes from outside the program (the store, a script, a template, a
// level record) without trusting what is at its name: it must be a regular file (a FIFO, a
// device such as /dev/zero or a folder is refused before anything is read; the open never
// blocks), and it may not be longer than the caller's bound (checked against its size and again
// while reading, since /proc files say 0).
//
//   std::string text, error;
//   switch (ReadBoundedFile(path, 16 << 20, FollowLinks::yes, text, error)) { ... }
#include <cstddef>
#include <filesystem>
#include <string>

namespace eng {

/// The bound for scripts, templates, scenes, data files and level records.
inline constexpr size_t MaxInputFileBytes = size_t(16) << 20;

enum class ReadStatus { ok, absent, failed, tooLarge };
/// `no` where the file is ours (the store and its backups): a link at its name is refused.
enum class FollowLinks { no, yes };

/// Reads `file` whole into `text`. `error` says why it could not (also for tooLarge).
ReadStatus ReadBoundedFile(const std::filesystem::path& file, size_t maxBytes, FollowLinks follow,
                           std::string& text, std::string& error);
/// The same for `name` in the folder open as `dirFd` (a link at that name is never followed).
ReadStatus ReadBoundedFileAt(int dirFd, const char* name, size_t maxBytes, std::string& text,
                             std::string& error);

}  // namespace eng
