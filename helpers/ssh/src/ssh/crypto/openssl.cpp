/*
 * Provider loading, fetch caches and small one-shot helpers over libcrypto (see openssl.h).
 */
#include "ssh/crypto/openssl.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace ssh {
namespace {

bool load_providers() {
  // Loading legacy alone would hide the default algorithms, so both are loaded explicitly.
  bool ok_default = OSSL_PROVIDER_load(nullptr, "default") != nullptr;
  bool ok_legacy = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
  return ok_default && ok_legacy;
}

std::mutex fetch_lock;

}  // namespace

bool legacy_provider_loaded() {
  static const bool loaded = load_providers();
  return loaded;
}

const EVP_CIPHER *fetch_cipher(const char *name) {
  legacy_provider_loaded();
  std::lock_guard<std::mutex> guard(fetch_lock);
  // Never destroyed: fetched algorithms live for the process.
  static auto *cache = new std::map<std::string, EVP_CIPHER *>;
  auto [it, inserted] = cache->try_emplace(name, nullptr);
  if (inserted) it->second = EVP_CIPHER_fetch(nullptr, name, nullptr);
  return it->second;
}

const EVP_MD *fetch_digest(const char *name) {
  legacy_provider_loaded();
  std::lock_guard<std::mutex> guard(fetch_lock);
  static auto *cache = new std::map<std::string, EVP_MD *>;
  auto [it, inserted] = cache->try_emplace(name, nullptr);
  if (inserted) it->second = EVP_MD_fetch(nullptr, name, nullptr);
  return it->second;
}

void random_bytes(std::span<uint8_t> out) {
  // RAND_bytes fails only when the system's random source is broken: nothing safe remains.
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) abort();
}

Bytes digest(const EVP_MD *md, ByteView data) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  if (!md || EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1) return {};
  out.resize(len);
  return out;
}

std::string base64_padded(ByteView data) {
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), data.data(),
                          static_cast<int>(data.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

SecretBytes base64_lines(ByteView data, size_t width) {
  SecretBytes encoded(4 * ((data.size() + 2) / 3) + 1);
  int n = EVP_EncodeBlock(encoded.data(), data.data(), static_cast<int>(data.size()));
  encoded.resize(static_cast<size_t>(n));
  SecretBytes out;
  for (size_t at = 0; at < encoded.size(); at += width) {
    out.append(encoded.view().subspan(at, std::min(width, encoded.size() - at)));
    out.push_back('\n');
  }
  return out;
}

std::string base64_unpadded(ByteView data) {
  std::string out = base64_padded(data);
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

std::optional<SecretBytes> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > (1u << 30)) return std::nullopt;
  for (char c : text)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return std::nullopt;
  SecretBytes out(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char *>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes; drop them, and refuse '=' anywhere but the end.
  size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') pad++;
  if (text.substr(0, text.size() - pad).find('=') != std::string_view::npos) return std::nullopt;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

BignumPtr bignum_from(ByteView magnitude) {
  return BignumPtr(BN_bin2bn(magnitude.data(), static_cast<int>(magnitude.size()), nullptr));
}

SecretBytes bignum_bytes(const BIGNUM *n) {
  SecretBytes out(static_cast<size_t>(BN_num_bytes(n)));
  BN_bn2bin(n, out.data());
  return out;
}

bool equal_constant_time(ByteView a, ByteView b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace ssh
