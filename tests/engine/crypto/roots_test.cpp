/*
 * Integer n-th roots and modular square roots. Roots are checked by their defining inequalities and
 * remainders; square roots against OpenSSL's Legendre symbol, on primes with one and with many
 * factors of two in p - 1 (the NIST P-224 prime has 96).
 */
#include <gtest/gtest.h>

#include "bn_oracle.h"
#include "crypto/modarith.h"
#include "crypto/modsqrt.h"
#include "crypto/montgomery.h"

using namespace mptest;

namespace {

BnCtx ctx;

Bn bnPow(const BIGNUM *x, unsigned n)
{
    Bn r = bnNew(), e = bnNew();
    BN_set_word(e.get(), n);
    BN_exp(r.get(), x, e.get(), ctx);
    return r;
}

void checkRoot(const mp_number *y, unsigned n)
{
    Mp rem(mp_make_sized(y->nw));
    Mp root(mp_nthroot(y, n, rem.get()));
    size_t top = 64 * y->nw / n;
    EXPECT_EQ(root->nw, std::max<size_t>(1, (top + 63) / 64));
    Bn Y = toBn(y), R = toBn(root.get()), R1 = bnNew(), want_rem = bnNew();
    Bn low = bnPow(R.get(), n);
    BN_add(R1.get(), R.get(), BN_value_one());
    Bn high = bnPow(R1.get(), n);
    ASSERT_LE(BN_cmp(low.get(), Y.get()), 0) << "root " << hexOf(R.get()) << " too big, n=" << n;
    ASSERT_GT(BN_cmp(high.get(), Y.get()), 0) << "root " << hexOf(R.get()) << " too small, n=" << n;
    BN_sub(want_rem.get(), Y.get(), low.get());
    ASSERT_TRUE(sameValue(rem.get(), want_rem.get()));
}

TEST(Roots, NthRootsSatisfyTheirBounds)
{
    Operands gen(40);
    for (int i = 0; i < 1000; i++) {
        size_t nw = gen.below(8) == 0 ? 1 + gen.below(25) : 1 + gen.below(4);
        unsigned n = 1 + static_cast<unsigned>(gen.below(7));
        Mp y = gen.value(nw);
        checkRoot(y.get(), n);
        if (HasFatalFailure())
            return;
    }
}

TEST(Roots, NthRootsOfExactPowersAndTheirNeighbours)
{
    Operands gen(41);
    for (int i = 0; i < 300; i++) {
        unsigned n = 2 + static_cast<unsigned>(gen.below(5));
        Mp r = gen.value(1 + gen.below(3));
        Mp y(mp_copy(r.get()));
        for (unsigned k = 1; k < n; k++)
            y.reset(mp_mul(y.get(), r.get()));
        checkRoot(y.get(), n);
        if (!mp_eq_integer(y.get(), 0)) {
            mp_sub_integer_into(y.get(), y.get(), 1);
            checkRoot(y.get(), n);
        }
        if (HasFatalFailure())
            return;
    }
}

TEST(Roots, NthRootFixedExamples)
{
    for (auto [y, root, rem] : {std::tuple{1000u, 10u, 0u}, {1001u, 10u, 1u}}) {
        Mp x(mp_from_integer(y)), r(mp_make_sized(1));
        Mp got(mp_nthroot(x.get(), 3, r.get()));
        EXPECT_TRUE(mp_eq_integer(got.get(), root));
        EXPECT_TRUE(mp_eq_integer(r.get(), rem));
    }
}

struct SqrtFree {
    void operator()(modsqrt_state *s) const { modsqrt_free(s); }
};

/* The smallest z with Legendre symbol -1 modulo p. */
Mp nonresidue(const BIGNUM *p)
{
    Bn z = bnNew();
    for (BN_ULONG k = 2;; k++) {
        BN_set_word(z.get(), k);
        if (BN_kronecker(z.get(), p, ctx) == -1)
            return Mp(mp_from_integer(k));
    }
}

void checkSqrtModulo(const BIGNUM *P, Operands &gen, int rounds)
{
    size_t nw = static_cast<size_t>((BN_num_bits(P) + 63) / 64);
    Mp p = toMp(P, nw), z = nonresidue(P);
    std::unique_ptr<modsqrt_state, SqrtFree> sc(modsqrt_new(p.get(), z.get()));
    for (int i = 0; i < rounds; i++) {
        Mp x = gen.value(nw);
        if (i % 5 == 0) // squares are as common as non-squares
            x.reset(mp_modmul(x.get(), x.get(), p.get()));
        Bn X = toBn(x.get()), reduced = bnNew();
        BN_nnmod(reduced.get(), X.get(), P, ctx);
        bool square = BN_is_zero(reduced.get()) || BN_kronecker(reduced.get(), P, ctx) == 1;
        unsigned success = 7;
        Mp r(mp_modsqrt(sc.get(), x.get(), &success));
        ASSERT_EQ(success, square ? 1u : 0u) << hexOf(X.get()) << " mod " << hexOf(P);
        if (square) {
            Mp r2(mp_modmul(r.get(), r.get(), p.get()));
            ASSERT_TRUE(sameValue(r2.get(), reduced.get()));
        }
    }
}

TEST(Roots, ModularSquareRootsAgreeWithLegendreSymbol)
{
    Operands gen(42);
    const char *named[] = {
        "ffffffffffffffffffffffffffffffff000000000000000000000001", // P-224: e = 96
        "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed", // 2^255 - 19: e = 2
        "ffffffff00000001000000000000000000000000ffffffffffffffffffffffff", // P-256: e = 1
        "d",
        "11",
        "61", // 13, 17 (e = 4), 97 (e = 5)
    };
    for (const char *hex : named) {
        BIGNUM *raw = nullptr;
        BN_hex2bn(&raw, hex);
        Bn P(raw);
        checkSqrtModulo(P.get(), gen, 150);
    }
    for (int bits : {64, 65, 128, 192, 521, 1024}) {
        Bn P = bnNew();
        BN_generate_prime_ex(P.get(), bits, 0, nullptr, nullptr, nullptr);
        checkSqrtModulo(P.get(), gen, bits > 600 ? 20 : 150);
    }
}

TEST(Roots, ModularSquareRootFixedExamples)
{
    Mp p(mp_from_integer(13)), z(mp_from_integer(2));
    std::unique_ptr<modsqrt_state, SqrtFree> sc(modsqrt_new(p.get(), z.get()));
    unsigned success = 9;
    Mp ten(mp_from_integer(10)), five(mp_from_integer(5)), zero(mp_from_integer(0));
    Mp r(mp_modsqrt(sc.get(), ten.get(), &success));
    EXPECT_EQ(success, 1u);
    EXPECT_TRUE(mp_eq_integer(r.get(), 6) || mp_eq_integer(r.get(), 7));
    Mp no(mp_modsqrt(sc.get(), five.get(), &success));
    EXPECT_EQ(success, 0u);
    Mp root0(mp_modsqrt(sc.get(), zero.get(), &success));
    EXPECT_EQ(success, 1u);
    EXPECT_TRUE(mp_eq_integer(root0.get(), 0));
}

} // namespace
