/*
 * ByteStream: a connected descriptor (a TCP socket or a serial line) in the event loop: reads
 * while the terminal keeps up and the peer takes what it is owed, hands the bytes to its owner,
 * writes through a queue, and reports the end. A reset or a read or write error is fatal
 * ("Network error: ..." or the owner's sentence), a reset only once what the peer sent before it
 * has been read; end of file is the peer's normal close. Used by every backend.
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

    // Reading from the peer waits while this much is queued for it. The user's input already
    // waits at the queue's high-water mark, so only answers to the peer's own requests reach
    // this: a peer that echoes a long paste is still read, and so cannot stall with us.
    static constexpr std::size_t answersHeldAt = 2 * helper::OutputQueue::highWater;

    ByteStream(helper::EventLoop &loop, BackendHost &host, int fd, Handlers handlers);
    ~ByteStream();
    ByteStream(const ByteStream &) = delete;
    ByteStream &operator=(const ByteStream &) = delete;

    int fd() const { return fd_; }
    void write(std::string_view bytes);
    bool outputFull() const { return output_.full(); }
    // Watches for what is due now: input while reading goes on, output while queued.
    void updateInterest();

private:
    // Not at the end, the terminal keeping up and the peer taking its answers.
    bool reading() const;
    void service(short revents);
    void flush();
    void readSome();
    // The end of reading: the reset a write met, else the peer's close or the read's error.
    void readEnded(int error);

    helper::EventLoop &loop_;
    BackendHost &host_;
    int fd_;
    Handlers handlers_;
    helper::OutputQueue output_;
    std::unique_ptr<UrgentByteTaker> urgent_;
    bool closed_ = false;
    int resetError_ = 0; // the peer's reset, met by a write before reading reached it
    helper::Registration watched_;
};

} // namespace trelk
