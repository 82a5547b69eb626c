/*
 * Provider loading, fetch caches and small one-shot helpers over libcrypto (see openssl.h).
 */
#include "ssh/crypto/openssl.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace ssh {
namespace {

bool loadProviders()
{
    // Loading legacy alone would hide the default algorithms, so both are loaded explicitly.
    bool ok_default = OSSL_PROVIDER_load(nullptr, "default") != nullptr;
    bool ok_legacy = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
    return ok_default && ok_legacy;
}

std::mutex fetch_lock;

} // namespace

bool legacyProviderLoaded()
{
    static const bool loaded = loadProviders();
    return loaded;
}

const EVP_CIPHER *fetchCipher(const char *name)
{
    legacyProviderLoaded();
    std::lock_guard<std::mutex> guard(fetch_lock);
    // Never destroyed: fetched algorithms live for the process.
    static auto *cache = new std::map<std::string, EVP_CIPHER *>;
    auto [it, inserted] = cache->try_emplace(name, nullptr);
    if (inserted)
        it->second = EVP_CIPHER_fetch(nullptr, name, nullptr);
    return it->second;
}

const EVP_MD *fetchDigest(const char *name)
{
    legacyProviderLoaded();
    std::lock_guard<std::mutex> guard(fetch_lock);
    static auto *cache = new std::map<std::string, EVP_MD *>;
    auto [it, inserted] = cache->try_emplace(name, nullptr);
    if (inserted)
        it->second = EVP_MD_fetch(nullptr, name, nullptr);
    return it->second;
}

void randomBytes(std::span<uint8_t> out)
{
    // RAND_bytes fails only when the system's random source is broken: nothing safe remains.
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        abort();
}

Bytes digest(const EVP_MD *md, ByteView data)
{
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    if (!md || EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1)
        return {};
    out.resize(len);
    return out;
}

BignumPtr bignumFrom(ByteView magnitude)
{
    return BignumPtr(BN_bin2bn(magnitude.data(), static_cast<int>(magnitude.size()), nullptr));
}

SecretBytes bignumBytes(const BIGNUM *n)
{
    SecretBytes out(static_cast<size_t>(BN_num_bytes(n)));
    BN_bn2bin(n, out.data());
    return out;
}

bool equalConstantTime(ByteView a, ByteView b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace ssh
