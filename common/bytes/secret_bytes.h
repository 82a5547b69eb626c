/*
 * SecretBytes: the one byte buffer for anything that may carry a secret (keys, IVs, shared
 * secrets, passwords, authentication answers, plaintext payloads and the frames around them). Its
 * storage is wiped whenever it is released: on destruction, clear, shrinking and growth, and by
 * eraseFront for the positions the rest moved away from. secureZero wipes any other memory.
 */
#pragma once

#include "bytes/bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string.h> // explicit_bzero

namespace common {

// Zeroes bytes in a way the optimiser may not drop.
inline void secureZero(void *data, std::size_t size)
{
    if (size)
        explicit_bzero(data, size);
}

// A growable byte buffer of its own: every copy into it is one memcpy (a vector with a custom
// allocator copies element by element), and every block it gives up is wiped first.
class SecretBytes {
public:
    using value_type = std::uint8_t;

    SecretBytes() = default;
    explicit SecretBytes(ByteView v) { append(v); }
    explicit SecretBytes(std::size_t n) { resize(n); }
    SecretBytes(const SecretBytes &other) { append(other.view()); }
    SecretBytes(SecretBytes &&other) noexcept { take(other); }
    SecretBytes &operator=(const SecretBytes &other)
    {
        if (this != &other) {
            clear();
            append(other.view());
        }
        return *this;
    }
    SecretBytes &operator=(SecretBytes &&other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~SecretBytes() { release(); }

    std::uint8_t *data() { return data_; }
    const std::uint8_t *data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t &operator[](std::size_t i) { return data_[i]; }
    std::uint8_t operator[](std::size_t i) const { return data_[i]; }
    // Contiguous, so a SecretBytes is also a ByteView wherever one is asked for.
    std::uint8_t *begin() { return data_; }
    std::uint8_t *end() { return data_ + size_; }
    const std::uint8_t *begin() const { return data_; }
    const std::uint8_t *end() const { return data_ + size_; }
    ByteView view() const { return {data_, size_}; }
    std::span<std::uint8_t> span() { return {data_, size_}; }

    void clear()
    {
        secureZero(data_, size_);
        size_ = 0;
    }
    // Growing adds zeros; shrinking wipes the tail that is given up.
    void resize(std::size_t n)
    {
        if (n < size_)
            secureZero(data_ + n, size_ - n);
        else if (n > size_)
            std::memset(grownTo(n) + size_, 0, n - size_);
        size_ = n;
    }
    void reserve(std::size_t n) { grownTo(n); }
    void append(ByteView v)
    {
        if (v.empty())
            return;
        std::memcpy(grownTo(size_ + v.size()) + size_, v.data(), v.size());
        size_ += v.size();
    }
    void push_back(std::uint8_t b) { append(ByteView(&b, 1)); }
    // Equal contents (not in constant time: for frames and answers, never for MAC or tag checks).
    friend bool operator==(const SecretBytes &a, const SecretBytes &b)
    {
        return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
    }

    // Drops the first n bytes, wiping what moved.
    void eraseFront(std::size_t n)
    {
        n = std::min(n, size_);
        if (n == 0)
            return;
        std::memmove(data_, data_ + n, size_ - n);
        secureZero(data_ + size_ - n, n);
        size_ -= n;
    }

private:
    // The storage with room for n bytes; a move to a larger block wipes the old one.
    std::uint8_t *grownTo(std::size_t n)
    {
        if (n <= capacity_)
            return data_;
        std::size_t capacity = std::max(n, capacity_ * 2);
        auto *grown = static_cast<std::uint8_t *>(::operator new(capacity));
        if (size_)
            std::memcpy(grown, data_, size_);
        std::size_t size = size_;
        release();
        data_ = grown, size_ = size, capacity_ = capacity;
        return data_;
    }
    void release()
    {
        if (data_) {
            secureZero(data_, capacity_);
            ::operator delete(data_);
        }
        data_ = nullptr, size_ = capacity_ = 0;
    }
    void take(SecretBytes &other)
    {
        data_ = other.data_, size_ = other.size_, capacity_ = other.capacity_;
        other.data_ = nullptr, other.size_ = other.capacity_ = 0;
    }

    std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
};

} // namespace common
