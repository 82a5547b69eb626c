/*
 * A file-size limit for one scope, so that the next write past it fails as on a full disk.
 * Shared by the engine's, the kit's and the application's tests.
 */
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace test_support {

// While it lives, files can grow to `bytes` only: a longer write fails with EFBIG (SIGXFSZ is
// ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    struct rlimit saved_;
    void (*oldHandler_)(int);
};

} // namespace test_support
