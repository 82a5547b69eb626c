/*
 * SecretBytes: the one byte buffer for anything that may carry a secret (keys, IVs, shared
 * secrets, passwords, authentication answers, plaintext payloads and the frames around them). Its
 * storage is wiped whenever it is released: on destruction, clear, shrinking and growth, and by
 * eraseFront for the positions the rest moved away from. secureZero wipes any other memory.
 */
#pragma once

#include "bytes/bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string.h> // explicit_bzero
#include <vector>

namespace common {

// Zeroes bytes in a way the optimiser may not drop.
inline void secureZero(void *data, std::size_t size)
{
    if (size)
        explicit_bzero(data, size);
}

// Wipes every block it hands back, so a vector growing with it leaves no copy behind.
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U> &)
    {
    }
    T *allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T *p, std::size_t n)
    {
        secureZero(p, n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipingAllocator<U> &) const
    {
        return true;
    }
};

class SecretBytes {
public:
    using value_type = std::uint8_t;

    SecretBytes() = default;
    explicit SecretBytes(ByteView v) : bytes_(v.begin(), v.end()) {}
    explicit SecretBytes(std::size_t n) : bytes_(n, 0) {}
    SecretBytes(const SecretBytes &) = default;
    SecretBytes(SecretBytes &&other) noexcept : bytes_(std::move(other.bytes_)) { other.clear(); }
    SecretBytes &operator=(const SecretBytes &other)
    {
        if (this != &other) {
            clear();
            bytes_ = other.bytes_;
        }
        return *this;
    }
    SecretBytes &operator=(SecretBytes &&other) noexcept
    {
        if (this != &other) {
            clear();
            bytes_.swap(other.bytes_);
        }
        return *this;
    }
    ~SecretBytes() { clear(); }

    std::uint8_t *data() { return bytes_.data(); }
    const std::uint8_t *data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::uint8_t &operator[](std::size_t i) { return bytes_[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    // Contiguous, so a SecretBytes is also a ByteView wherever one is asked for.
    std::uint8_t *begin() { return bytes_.data(); }
    std::uint8_t *end() { return bytes_.data() + bytes_.size(); }
    const std::uint8_t *begin() const { return bytes_.data(); }
    const std::uint8_t *end() const { return bytes_.data() + bytes_.size(); }
    ByteView view() const { return {bytes_.data(), bytes_.size()}; }
    std::span<std::uint8_t> span() { return {bytes_.data(), bytes_.size()}; }

    void clear()
    {
        secureZero(bytes_.data(), bytes_.size());
        bytes_.clear();
    }
    // Shrinking wipes the tail that is given up.
    void resize(std::size_t n)
    {
        if (n < bytes_.size())
            secureZero(bytes_.data() + n, bytes_.size() - n);
        bytes_.resize(n, 0);
    }
    void reserve(std::size_t n) { bytes_.reserve(n); }
    void append(ByteView v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }
    void push_back(std::uint8_t b) { bytes_.push_back(b); }
    // Equal contents (not in constant time: for frames and answers, never for MAC or tag checks).
    friend bool operator==(const SecretBytes &a, const SecretBytes &b) { return a.bytes_ == b.bytes_; }

    // Drops the first n bytes, wiping what moved.
    void eraseFront(std::size_t n)
    {
        std::size_t old = bytes_.size();
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
        secureZero(bytes_.data() + bytes_.size(), old - bytes_.size());
    }

private:
    std::vector<std::uint8_t, WipingAllocator<std::uint8_t>> bytes_;
};

} // namespace common
