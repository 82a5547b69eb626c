/*
 * Small owning wrappers for libcrypto objects, provider loading (the legacy provider brings DES,
 * Blowfish and RC4), random bytes and one-shot digests. Everything cryptographic in the
 * library goes through libcrypto; these are the shared entry points.
 */
#pragma once

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ssh/base/bytes.h"

namespace ssh {

struct EvpPkeyFree {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct EvpPkeyCtxFree {
    void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
};
struct EvpMdCtxFree {
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
};
struct EvpCipherCtxFree {
    void operator()(EVP_CIPHER_CTX *p) const { EVP_CIPHER_CTX_free(p); }
};
struct EvpMacCtxFree {
    void operator()(EVP_MAC_CTX *p) const { EVP_MAC_CTX_free(p); }
};
struct BignumFree {
    void operator()(BIGNUM *p) const { BN_clear_free(p); }
};

using PkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, EvpPkeyCtxFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, EvpCipherCtxFree>;
using MacCtxPtr = std::unique_ptr<EVP_MAC_CTX, EvpMacCtxFree>;
using BignumPtr = std::unique_ptr<BIGNUM, BignumFree>;

// Loads the default and legacy providers once; false when the legacy one is missing.
bool legacyProviderLoaded();

// Fetches a cipher by libcrypto name (after loading providers); null when unavailable.
const EVP_CIPHER *fetchCipher(const char *name);
const EVP_MD *fetchDigest(const char *name);

void randomBytes(std::span<uint8_t> out);

// Digest of data; empty on failure.
Bytes digest(const EVP_MD *md, ByteView data);

BignumPtr bignumFrom(ByteView magnitude);
// Big-endian magnitude of a non-negative number.
SecretBytes bignumBytes(const BIGNUM *n);

// Constant-time equality of two equal-length byte ranges (false when lengths differ).
bool equalConstantTime(ByteView a, ByteView b);

} // namespace ssh
