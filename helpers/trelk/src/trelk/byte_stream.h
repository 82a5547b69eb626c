/*
 * ByteStream: a connected descriptor (a TCP socket or a serial line) in the event loop: reads
 * while the terminal keeps up and hands the bytes to its owner, writes through a queue, and
 * reports the end. A reset or a read or write error is fatal ("Network error: ..." or the
 * owner's sentence); end of file is the peer's normal close. Used by every backend.
 */
#pragma once

#include "helper/event_loop.h"
#include "helper/output_queue.h"
#include "trelk/backend.h"
#include "trelk/urgent_byte_taker.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace trelk {

class ByteStream {
public:
    struct Handlers {
        std::function<void(std::string_view)> data;
        std::function<void()> closed;
        std::function<void(unsigned char)> urgent; // TCP urgent byte; empty: not taken
        std::function<std::string(int error)> errorSentence;
    };

    ByteStream(helper::EventLoop &loop, BackendHost &host, int fd, Handlers handlers);
    ~ByteStream();
    ByteStream(const ByteStream &) = delete;
    ByteStream &operator=(const ByteStream &) = delete;

    int fd() const { return fd_; }
    void write(std::string_view bytes);
    bool outputFull() const { return output_.full(); }
    // Watches for what is due now: input unless the terminal is full, output while queued.
    void updateInterest();

private:
    void service(short revents);
    void readSome();

    helper::EventLoop &loop_;
    BackendHost &host_;
    int fd_;
    Handlers handlers_;
    helper::OutputQueue output_;
    std::unique_ptr<UrgentByteTaker> urgent_;
    bool closed_ = false;
};

} // namespace trelk
