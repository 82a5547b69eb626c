/*
 * bcrypt-pbkdf (see bcrypt_pbkdf.h). libcrypto offers Blowfish only with its own key schedule,
 * so the state is seeded here with the hexadecimal digits of pi (which is what Blowfish's
 * initial P-array and S-boxes are), computed once with libcrypto's big numbers, and every
 * block encryption is libcrypto's BF_encrypt over that state.
 */
// BF_encrypt is deprecated in OpenSSL 3 but remains the only access to the bare block function.
#undef OPENSSL_NO_DEPRECATED
#include "ssh/keys/bcrypt_pbkdf.h"

#include <openssl/blowfish.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "ssh/crypto/openssl.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace ssh {
namespace {

constexpr size_t stateWords = 18 + 4 * 256;
constexpr size_t hashBytes = 32; // one bcryptHash output
constexpr size_t maxOutput = 1024;

// The first stateWords 32-bit words of pi's fraction, by Machin's formula
// pi = 16 atan(1/5) - 4 atan(1/239) in fixed point with guard bits.
std::array<uint32_t, stateWords> computePiWords()
{
    constexpr int scaleBits = static_cast<int>(stateWords) * 32 + 64;
    BN_CTX *ctx = BN_CTX_new();
    auto arctan_inverse = [&](BN_ULONG x) {
        // sum over k of (-1)^k / ((2k+1) x^(2k+1)), scaled by 2^scaleBits
        BIGNUM *sum = BN_new(), *power = BN_new(), *term = BN_new();
        BN_one(power);
        BN_lshift(power, power, scaleBits);
        BN_div_word(power, x);
        for (BN_ULONG k = 0; !BN_is_zero(power); k++) {
            BN_copy(term, power);
            BN_div_word(term, 2 * k + 1);
            if (k % 2)
                BN_sub(sum, sum, term);
            else
                BN_add(sum, sum, term);
            BN_div_word(power, x * x);
        }
        BN_free(power);
        BN_free(term);
        return sum;
    };
    BIGNUM *a = arctan_inverse(5), *b = arctan_inverse(239);
    BN_mul_word(a, 16);
    BN_mul_word(b, 4);
    BIGNUM *pi = BN_new();
    BN_sub(pi, a, b);
    // Drop the guard bits and the integer part 3, leaving stateWords words of fraction.
    BN_rshift(pi, pi, 64);
    BN_mask_bits(pi, static_cast<int>(stateWords) * 32);
    std::array<uint8_t, stateWords * 4> bytes{};
    BN_bn2binpad(pi, bytes.data(), static_cast<int>(bytes.size()));
    std::array<uint32_t, stateWords> words{};
    for (size_t i = 0; i < stateWords; i++)
        words[i] = uint32_t{bytes[4 * i]} << 24 | uint32_t{bytes[4 * i + 1]} << 16 |
                   uint32_t{bytes[4 * i + 2]} << 8 | bytes[4 * i + 3];
    BN_free(a);
    BN_free(b);
    BN_free(pi);
    BN_CTX_free(ctx);
    return words;
}

const std::array<uint32_t, stateWords> &piWords()
{
    static const auto words = computePiWords();
    return words;
}

// Wipes the Blowfish state when done with it.
struct State {
    BF_KEY key{};
    State()
    {
        const auto &w = piWords();
        std::copy_n(w.begin(), 18, key.P);
        std::copy_n(w.begin() + 18, 4 * 256, key.S);
    }
    ~State() { OPENSSL_cleanse(&key, sizeof key); }
};

// The next big-endian word of a cyclic byte stream.
uint32_t streamWord(ByteView data, size_t &pos)
{
    uint32_t w = 0;
    for (int i = 0; i < 4; i++) {
        w = w << 8 | data[pos];
        pos = (pos + 1) % data.size();
    }
    return w;
}

// The schedule step: key XORed into P, then P and S replaced by the chained encryption of the
// (optional) salt stream.
void expand(State &s, ByteView salt, ByteView key)
{
    size_t kpos = 0;
    for (auto &p : s.key.P)
        p ^= streamWord(key, kpos);
    size_t spos = 0;
    BF_LONG block[2] = {0, 0};
    auto next = [&](BF_LONG *out) {
        if (!salt.empty()) {
            block[0] ^= streamWord(salt, spos);
            block[1] ^= streamWord(salt, spos);
        }
        BF_encrypt(block, &s.key);
        out[0] = block[0];
        out[1] = block[1];
    };
    for (size_t i = 0; i < 18; i += 2)
        next(&s.key.P[i]);
    for (size_t i = 0; i < 4 * 256; i += 2)
        next(&s.key.S[i]);
}

void bcryptHash(ByteView sha2pass, ByteView sha2salt, std::span<uint8_t, hashBytes> out)
{
    State s;
    expand(s, sha2salt, sha2pass);
    for (int i = 0; i < 64; i++) {
        expand(s, {}, sha2salt);
        expand(s, {}, sha2pass);
    }
    static constexpr char magic[] = "OxychromaticBlowfishSwatDynamite";
    BF_LONG words[8];
    size_t pos = 0;
    for (auto &w : words)
        w = streamWord(asBytes({magic, hashBytes}), pos);
    for (int round = 0; round < 64; round++)
        for (size_t b = 0; b < 8; b += 2)
            BF_encrypt(&words[b], &s.key);
    // The output words are stored little-endian.
    for (size_t i = 0; i < 8; i++)
        for (size_t j = 0; j < 4; j++)
            out[4 * i + j] = static_cast<uint8_t>(words[i] >> (8 * j));
    OPENSSL_cleanse(words, sizeof words);
}

} // namespace

bool bcryptPbkdf(ByteView passphrase, ByteView salt, uint32_t rounds, std::span<uint8_t> out)
{
    if (rounds < 1 || out.empty() || out.size() > maxOutput || salt.empty() || salt.size() > (1u << 20))
        return false;
    const EVP_MD *sha512 = fetchDigest("SHA512");
    SecretBytes sha2pass(digest(sha512, passphrase));
    if (sha2pass.empty())
        return false;
    const size_t stride = (out.size() + hashBytes - 1) / hashBytes;
    const size_t amount = (out.size() + stride - 1) / stride;
    SecretBytes count_salt(salt);
    count_salt.resize(salt.size() + 4);
    std::array<uint8_t, hashBytes> tmp{}, acc{};
    for (uint32_t block = 1; block <= stride; block++) {
        for (int i = 0; i < 4; i++)
            count_salt[salt.size() + static_cast<size_t>(i)] = static_cast<uint8_t>(block >> (24 - 8 * i));
        SecretBytes sha2salt(digest(sha512, count_salt.view()));
        bcryptHash(sha2pass.view(), sha2salt.view(), tmp);
        acc = tmp;
        for (uint32_t r = 1; r < rounds; r++) {
            sha2salt = SecretBytes(digest(sha512, tmp));
            bcryptHash(sha2pass.view(), sha2salt.view(), tmp);
            for (size_t i = 0; i < hashBytes; i++)
                acc[i] ^= tmp[i];
        }
        // Output bytes are spread across the key with the stride, block by block.
        for (size_t i = 0; i < amount; i++) {
            size_t dest = i * stride + (block - 1);
            if (dest >= out.size())
                break;
            out[dest] = acc[i];
        }
    }
    OPENSSL_cleanse(tmp.data(), tmp.size());
    OPENSSL_cleanse(acc.data(), acc.size());
    return true;
}

} // namespace ssh
