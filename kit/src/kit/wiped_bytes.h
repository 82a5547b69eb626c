/*
 * WipedBytes: a byte buffer for anything that may carry a secret (authentication answers and the
 * event-channel frames around them). Its allocator overwrites every block with zeros before it
 * frees it, so growth and destruction leave nothing behind; wipe() and eraseFront() zero what is
 * dropped while the buffer lives. Used by the helper event channel and its messages.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string.h> // explicit_bzero
#include <vector>

namespace kit {

// Zeroes bytes in a way the optimiser may not drop.
inline void secureZero(void *data, std::size_t size)
{
    if (size)
        explicit_bzero(data, size);
}

template <typename T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n) { return static_cast<T *>(::operator new(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept
    {
        secureZero(p, n * sizeof(T));
        ::operator delete(p);
    }

    friend bool operator==(const WipingAllocator &, const WipingAllocator &) { return true; }
};

using WipedBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

inline WipedBytes wipedCopy(std::span<const std::uint8_t> bytes)
{
    return WipedBytes(bytes.begin(), bytes.end());
}

// Zeroes the contents and empties the buffer.
inline void wipe(WipedBytes &bytes)
{
    secureZero(bytes.data(), bytes.size());
    bytes.clear();
}

// Removes the first `count` bytes; the positions the rest moved away from are zeroed.
inline void eraseFront(WipedBytes &bytes, std::size_t count)
{
    if (count == 0)
        return;
    std::size_t rest = bytes.size() - count;
    if (rest)
        memmove(bytes.data(), bytes.data() + count, rest);
    secureZero(bytes.data() + rest, count);
    bytes.resize(rest);
}

} // namespace kit
