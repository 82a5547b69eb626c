/*
 * OutputQueue: bytes waiting for a non-blocking descriptor (the terminal, a socket, a serial
 * line). Its owner watches the descriptor for POLLOUT while the queue is not empty and pauses its
 * own producers while the queue is above its high-water mark.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helper {

class OutputQueue {
public:
    static constexpr std::size_t highWater = 256 * 1024;

    void append(std::string_view bytes) { buffer_.append(bytes); }
    bool empty() const { return buffer_.size() == head_; }
    std::size_t size() const { return buffer_.size() - head_; }
    bool full() const { return size() >= highWater; }
    void clear()
    {
        buffer_.clear();
        head_ = 0;
    }

    // Writes what the descriptor takes now. Returns 0, or the errno of a failed write.
    int flush(int fd);

private:
    std::string buffer_;
    std::size_t head_ = 0;
};

} // namespace helper
