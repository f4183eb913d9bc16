#pragma once
// A full disk for this process: no file may grow (the limit holds for root too), and a write that
// would grow one fails with EFBIG instead of raising SIGXFSZ.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace testsupport {

inline void FillDisk(const std::filesystem::path& = {}) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{0, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &r);
}

inline void EmptyDisk(const std::filesystem::path& = {}) {
    rlimit r{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &r);
}

}  // namespace testsupport
