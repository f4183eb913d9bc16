#pragma once
// A folder for one fuzzing process, removed when the process exits. It lives in memory
// (/dev/shm) where there is such a place, since the store's fsync on every save would otherwise
// hold a fuzzer to a few dozen runs a second.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzzsupport {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& name) : path_(Base() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    static std::filesystem::path Base() {
        std::error_code ec;
        if (::access("/dev/shm", W_OK) == 0 && std::filesystem::is_directory("/dev/shm", ec))
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }
    std::filesystem::path path_;
};

}  // namespace fuzzsupport
