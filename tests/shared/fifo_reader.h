/*
 * A FIFO planted at a path for checks that a writer refuses it, and a stand-in reader that frees
 * a writer stuck opening one, so a call that waits fails its test instead of hanging the run.
 * Shared by the engine's and the application's session-log tests.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

inline bool makeFifo(const std::string &path) { return mkfifo(path.c_str(), 0600) == 0; }

// While it lives, a call that blocks opening the FIFO for writing is let go after a while by a
// reader opening the other end (kept open until the end, so the writer never meets a closed
// pipe). Call returned() once the call under test is back; neededReader() then says whether it
// waited.
class FifoReaderIfBlocked {
public:
    explicit FifoReaderIfBlocked(const std::string &fifo)
        : thread_([this, fifo] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!returned_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; }))
                  readerFd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          })
    {
    }
    FifoReaderIfBlocked(const FifoReaderIfBlocked &) = delete;
    FifoReaderIfBlocked &operator=(const FifoReaderIfBlocked &) = delete;
    ~FifoReaderIfBlocked()
    {
        returned();
        if (readerFd_ >= 0)
            close(readerFd_);
    }

    void returned()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        returned_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    bool neededReader() const { return readerFd_ >= 0; }

private:
    std::mutex mutex_;
    std::condition_variable returned_;
    bool done_ = false;
    int readerFd_ = -1;
    std::thread thread_;
};

} // namespace test_support
