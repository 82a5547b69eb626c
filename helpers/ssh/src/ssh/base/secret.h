/*
 * SecretBytes: the one byte buffer for keys, IVs, shared secrets and plaintext payloads. Its
 * storage is wiped with OPENSSL_cleanse whenever it is released: on destruction, reset and growth.
 * Bytes is the plain buffer for public values (blobs, name lists, ciphertext).
 */
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ssh {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline ByteView as_bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}
inline std::string_view as_text(ByteView b) {
  return {reinterpret_cast<const char *>(b.data()), b.size()};
}

// Wipes every block it hands back, so a vector growing with it leaves no copy behind.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U> &) {}
  T *allocate(size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T *p, size_t n) {
    OPENSSL_cleanse(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U> &) const { return true; }
};

class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(ByteView v) : bytes_(v.begin(), v.end()) {}
  explicit SecretBytes(size_t n) : bytes_(n, 0) {}
  SecretBytes(const SecretBytes &) = default;
  SecretBytes(SecretBytes &&other) noexcept : bytes_(std::move(other.bytes_)) { other.clear(); }
  SecretBytes &operator=(const SecretBytes &other) {
    if (this != &other) {
      clear();
      bytes_ = other.bytes_;
    }
    return *this;
  }
  SecretBytes &operator=(SecretBytes &&other) noexcept {
    if (this != &other) {
      clear();
      bytes_.swap(other.bytes_);
    }
    return *this;
  }
  ~SecretBytes() { clear(); }

  uint8_t *data() { return bytes_.data(); }
  const uint8_t *data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  uint8_t &operator[](size_t i) { return bytes_[i]; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }
  ByteView view() const { return {bytes_.data(), bytes_.size()}; }
  std::span<uint8_t> span() { return {bytes_.data(), bytes_.size()}; }

  void clear() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
    bytes_.clear();
  }
  // Shrinking wipes the tail that is given up.
  void resize(size_t n) {
    if (n < bytes_.size()) OPENSSL_cleanse(bytes_.data() + n, bytes_.size() - n);
    bytes_.resize(n, 0);
  }
  void reserve(size_t n) { bytes_.reserve(n); }
  void append(ByteView v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }
  void push_back(uint8_t b) { bytes_.push_back(b); }
  // Drops the first n bytes, wiping what moved.
  void erase_front(size_t n) {
    size_t old = bytes_.size();
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
    OPENSSL_cleanse(bytes_.data() + bytes_.size(), old - bytes_.size());
  }

 private:
  std::vector<uint8_t, WipingAllocator<uint8_t>> bytes_;
};

}  // namespace ssh
