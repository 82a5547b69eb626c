/*
 * Test support for the multiprecision tests: owning wrappers for mp_number and OpenSSL BIGNUM
 * (the independent oracle), conversions between them, and a seeded generator of awkward operands
 * (all-ones and zero words, top bits set, single bits) of a chosen word count.
 */
#pragma once

#include <openssl/bn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/memory.h"
#include "crypto/mpint.h"

namespace mptest {

struct MpFree {
    void operator()(mp_number *x) const { mp_free(x); }
};
using Mp = std::unique_ptr<mp_number, MpFree>;

struct BnFree {
    void operator()(BIGNUM *x) const { BN_clear_free(x); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct BnCtx {
    BN_CTX *ctx = BN_CTX_new();
    ~BnCtx() { BN_CTX_free(ctx); }
    operator BN_CTX *() const { return ctx; }
};

inline Bn bnNew() { return Bn(BN_new()); }

inline Bn toBn(const mp_number *x)
{
    std::vector<uint8_t> le(mp_max_bytes(x));
    for (size_t i = 0; i < le.size(); i++)
        le[i] = mp_get_byte(x, i);
    return Bn(BN_lebin2bn(le.data(), static_cast<int>(le.size()), nullptr));
}

/* An mp_number of exactly nw words holding bn (which must fit). */
inline Mp toMp(const BIGNUM *bn, size_t nw)
{
    std::vector<uint8_t> le(nw * 8);
    EXPECT_GE(BN_bn2lebinpad(bn, le.data(), static_cast<int>(le.size())), 0) << "value too wide";
    Mp x(mp_from_bytes_le(le.data(), le.size()));
    return x;
}

inline std::string hexOf(const BIGNUM *bn)
{
    char *s = BN_bn2hex(bn);
    std::string r(s);
    OPENSSL_free(s);
    return r;
}

inline std::string hexOf(const mp_number *x)
{
    char *s = mp_get_hex(x);
    std::string r(s);
    sfree(s);
    return r;
}

/* x as an OpenSSL value equals bn. */
inline ::testing::AssertionResult sameValue(const mp_number *x, const BIGNUM *bn)
{
    Bn got = toBn(x);
    if (BN_cmp(got.get(), bn) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << hexOf(got.get()) << " want " << hexOf(bn);
}

/* Seeded source of operands with the word patterns that break carry and borrow handling. */
class Operands {
public:
    explicit Operands(uint64_t seed) : rng_(seed) {}

    uint64_t word()
    {
        switch (rng_() % 8) {
        case 0: return ~uint64_t{0};
        case 1: return 0;
        case 2: return uint64_t{1} << (rng_() % 64);
        case 3: return ~uint64_t{0} >> (rng_() % 64);
        default: return rng_();
        }
    }

    /* A value of nw words; with `full` its top word is nonzero. */
    Mp value(size_t nw, bool full = false)
    {
        Mp x(mp_make_sized(nw));
        int style = static_cast<int>(rng_() % 4);
        for (size_t i = 0; i < nw; i++)
            x->w[i] = style == 0 ? ~uint64_t{0} : style == 1 ? rng_() : word();
        if (rng_() % 8 == 0 && nw > 1)
            x->w[nw - 1] = 0; // a shorter value in a wider integer
        if (full && x->w[nw - 1] == 0)
            x->w[nw - 1] = rng_() | 1;
        return x;
    }

    /* An odd value of nw words with a nonzero top word. */
    Mp odd(size_t nw)
    {
        Mp x = value(nw, true);
        x->w[0] |= 1;
        return x;
    }

    /* A nonzero value of up to nw words. */
    Mp nonzero(size_t nw)
    {
        Mp x = value(nw);
        if (mp_eq_integer(x.get(), 0))
            x->w[rng_() % nw] = rng_() | 1;
        return x;
    }

    uint64_t below(uint64_t n) { return rng_() % n; }

    /* A word count to try, biased towards the sizes where the algorithms change behaviour. */
    size_t size()
    {
        static const size_t interesting[] = {1, 2, 3, 4, 5, 8, 16, 23, 24, 25, 32, 47, 48, 49, 64};
        return rng_() % 4 == 0 ? 1 + rng_() % 70
                               : interesting[rng_() % (sizeof interesting / sizeof *interesting)];
    }

    /* Mostly a few words, sometimes any of size(): for the operations that cost n^2 word steps. */
    size_t smallSize() { return rng_() % 8 == 0 ? size() : 1 + rng_() % 8; }

private:
    std::mt19937_64 rng_;
};

} // namespace mptest
