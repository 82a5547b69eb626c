/*
 * OutputQueue: bytes waiting for a non-blocking descriptor (the terminal, a socket, a serial
 * line). Its owner watches the descriptor for POLLOUT while the queue is not empty and pauses its
 * own producers while the queue is above its high-water mark.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace helper {

class OutputQueue {
public:
    static constexpr std::size_t highWater = 256 * 1024;

    void append(std::string_view bytes)
    {
        buffer_.append(bytes);
        appended_ += bytes.size();
    }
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

    // The position of the next byte appended, counting every byte the queue still holds or wrote.
    std::uint64_t position() const { return appended_; }
    // Drops the unwritten bytes appended at `from` or later, but for the rest of a line the
    // descriptor has taken part of: what remains then ends at a line's end or before `from`.
    void dropFrom(std::uint64_t from);

private:
    std::string buffer_;
    std::size_t head_ = 0;
    std::uint64_t appended_ = 0;
};

} // namespace helper
