#pragma once
// A folder for one fuzzing process, removed when the process exits. It lives in memory
// (/dev/shm) where there is such a place, since the store's fsync on every save would otherwise
// hold a fuzzer to a few dozen runs a second.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& name) : path_(Base() / (name + "-" + std::to_string(::getpid()))) {
        RemoveStale(name);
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
    // Folders of earlier processes that crashed (a crash skips the destructor): "<name>-<pid>" of
    // a pid that is gone.
    static void RemoveStale(const std::string& name) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Base(), ec)) {
            const std::string f = e.path().filename().string();
            if (f.rfind(name + "-", 0) != 0) continue;
            const long pid = std::strtol(f.c_str() + name.size() + 1, nullptr, 10);
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(e.path(), ec);
        }
    }
    static std::filesystem::path Base() {
        std::error_code ec;
        if (::access("/dev/shm", W_OK) == 0 && std::filesystem::is_directory("/dev/shm", ec))
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }
    std::filesystem::path path_;
};

}  // namespace fuzzsupport
