/*
 * Division, reduction, modular helpers, inverses and gcds against OpenSSL BIGNUM: seeded operands
 * of many word counts, divisors that sit just at or beside powers of two, numerators one short of
 * a multiple, and the fixed examples and misuse.
 */
#include <gtest/gtest.h>

#include "bn_oracle.h"
#include "crypto/modarith.h"

using namespace mptest;

namespace {

BnCtx ctx;

/* Divisors that stress the reciprocal: powers of two, one either side, single top bits. */
Mp awkwardDivisor(Operands &gen, size_t nw)
{
    Mp d(mp_make_sized(nw));
    size_t bits = 1 + gen.below(64 * nw);
    uint64_t kind = gen.below(6);
    if (kind > 2)
        return gen.nonzero(nw);
    mp_set_bit(d.get(), bits - 1, 1); // 2^k, then 2^k - 1 or 2^k + 1
    if (kind == 1 && bits > 1)
        mp_sub_integer_into(d.get(), d.get(), 1);
    if (kind == 2)
        mp_add_integer_into(d.get(), d.get(), 1);
    return d;
}

void checkDivmod(const mp_number *n, const mp_number *d)
{
    Bn N = toBn(n), D = toBn(d), q = bnNew(), r = bnNew();
    BN_div(q.get(), r.get(), N.get(), D.get(), ctx);
    Mp mq(mp_make_sized(n->nw)), mr(mp_make_sized(d->nw));
    mp_divmod_into(n, d, mq.get(), mr.get());
    ASSERT_TRUE(sameValue(mq.get(), q.get())) << "quotient of " << hexOf(N.get()) << " / " << hexOf(D.get());
    ASSERT_TRUE(sameValue(mr.get(), r.get())) << "remainder of " << hexOf(N.get()) << " / " << hexOf(D.get());
}

TEST(ModArith, DivisionAgreesWithOracle)
{
    Operands gen(20);
    for (int i = 0; i < 4000; i++) {
        size_t nn = gen.size(), dn = gen.size();
        Mp d = gen.below(3) ? gen.nonzero(dn) : awkwardDivisor(gen, dn);
        Mp n = gen.value(nn);
        checkDivmod(n.get(), d.get());
        if (HasFatalFailure())
            return;
    }
}

TEST(ModArith, DivisionAtMultiplesOfTheDivisor)
{
    // n = q*d + e for e in {-1, 0, 1, d - 1}: the quotient estimate must land on both sides.
    Operands gen(21);
    for (int i = 0; i < 1500; i++) {
        size_t dn = gen.size(), qn = gen.size();
        Mp d = gen.below(2) ? gen.nonzero(dn) : awkwardDivisor(gen, dn);
        Mp q = gen.value(qn);
        Mp n(mp_mul(q.get(), d.get()));
        switch (gen.below(4)) {
        case 0: mp_sub_integer_into(n.get(), n.get(), 1); break;
        case 1: mp_add_integer_into(n.get(), n.get(), 1); break;
        case 2: {
            Mp t(mp_add(n.get(), d.get()));
            mp_sub_integer_into(n.get(), t.get(), 1);
        } break;
        default: break;
        }
        checkDivmod(n.get(), d.get());
        if (HasFatalFailure())
            return;
    }
}

TEST(ModArith, DivisionOfLargeOperands)
{
    Operands gen(22);
    for (auto [nn, dn] :
         {std::pair<size_t, size_t>{600, 300}, {300, 300}, {300, 1}, {301, 150}, {512, 256}, {257, 256}}) {
        for (int i = 0; i < 6; i++) {
            Mp n = gen.value(nn, true), d = gen.value(dn, true);
            checkDivmod(n.get(), d.get());
        }
    }
}

TEST(ModArith, DivisionOutputsMayBeAbsentOrNarrow)
{
    Mp n(mp_from_hex("123456789abcdef0123456789abcdef")), d(mp_from_integer(1000003));
    Mp r(mp_make_sized(1)), q(mp_make_sized(1));
    mp_divmod_into(n.get(), d.get(), nullptr, r.get());
    mp_divmod_into(n.get(), d.get(), q.get(), nullptr);
    Bn want_q = bnNew(), want_r = bnNew();
    BN_div(want_q.get(), want_r.get(), toBn(n.get()).get(), toBn(d.get()).get(), ctx);
    EXPECT_TRUE(sameValue(r.get(), want_r.get()));
    BN_mask_bits(want_q.get(), 64); // the quotient is cut to its one word
    EXPECT_TRUE(sameValue(q.get(), want_q.get()));
}

TEST(ModArith, ModularHelpersAgreeWithOracle)
{
    Operands gen(23);
    for (int i = 0; i < 2000; i++) {
        size_t mn = gen.size();
        Mp m = gen.nonzero(mn);
        Mp x = gen.value(gen.size()), y = gen.value(gen.size());
        Bn X = toBn(x.get()), Y = toBn(y.get()), M = toBn(m.get()), want = bnNew();

        Mp mul(mp_modmul(x.get(), y.get(), m.get()));
        BN_mod_mul(want.get(), X.get(), Y.get(), M.get(), ctx);
        ASSERT_TRUE(sameValue(mul.get(), want.get()));
        EXPECT_EQ(mul->nw, mn);

        Mp add(mp_modadd(x.get(), y.get(), m.get()));
        BN_add(want.get(), X.get(), Y.get());
        BN_nnmod(want.get(), want.get(), M.get(), ctx);
        ASSERT_TRUE(sameValue(add.get(), want.get()));

        Mp sub(mp_modsub(x.get(), y.get(), m.get()));
        BN_sub(want.get(), X.get(), Y.get());
        BN_nnmod(want.get(), want.get(), M.get(), ctx);
        ASSERT_TRUE(sameValue(sub.get(), want.get()))
            << hexOf(X.get()) << " - " << hexOf(Y.get()) << " mod " << hexOf(M.get());

        uint32_t k = static_cast<uint32_t>(gen.word());
        if (k == 0)
            k = 1;
        Bn kk = bnNew();
        BN_set_word(kk.get(), k);
        BN_nnmod(want.get(), X.get(), kk.get(), ctx);
        ASSERT_EQ(mp_mod_known_integer(x.get(), k), BN_get_word(want.get())) << k;
    }
}

TEST(ModArith, InverseModuloPowersOfTwo)
{
    Operands gen(24);
    for (int i = 0; i < 1500; i++) {
        Mp x = gen.odd(gen.size());
        size_t p = 1 + gen.below(64 * x->nw + 200);
        Mp inv(mp_invert_mod_2to(x.get(), p));
        ASSERT_EQ(inv->nw, (p + 63) / 64);
        Mp prod(mp_mul(x.get(), inv.get()));
        mp_reduce_mod_2to(prod.get(), p);
        ASSERT_TRUE(mp_eq_integer(prod.get(), 1)) << "x=" << hexOf(x.get()) << " p=" << p;
        ASSERT_EQ(mp_get_nbits(inv.get()) <= p, true);
    }
}

TEST(ModArith, InverseAgreesWithOracle)
{
    Operands gen(25);
    for (int i = 0; i < 2000; i++) {
        size_t mn = gen.smallSize();
        Mp m = gen.odd(mn);
        Mp x = gen.value(gen.below(2) ? mn : gen.size());
        Bn X = toBn(x.get()), M = toBn(m.get()), want = bnNew();
        Mp inv(mp_invert(x.get(), m.get()));
        EXPECT_EQ(inv->nw, mn);
        if (BN_mod_inverse(want.get(), X.get(), M.get(), ctx)) {
            ASSERT_TRUE(sameValue(inv.get(), want.get()));
        }
    }
}

TEST(ModArith, GcdAndBezoutCoefficientsAgreeWithOracle)
{
    Operands gen(26);
    for (int i = 0; i < 2000; i++) {
        Mp a = gen.value(gen.smallSize()), b = gen.value(gen.smallSize());
        if (gen.below(3) == 0) { // give them a common factor with powers of two in it
            Mp f = gen.nonzero(1 + gen.below(2));
            mp_lshift_fixed_into(f.get(), f.get(), gen.below(5));
            a.reset(mp_mul(a.get(), f.get()));
            b.reset(mp_mul(b.get(), f.get()));
        }
        Bn A = toBn(a.get()), B = toBn(b.get()), g = bnNew();
        BN_gcd(g.get(), A.get(), B.get(), ctx);
        size_t w = std::max(a->nw, b->nw);
        Mp gcd(mp_make_sized(w)), ca(mp_make_sized(w)), cb(mp_make_sized(w));
        mp_gcd_into(a.get(), b.get(), gcd.get(), ca.get(), cb.get());
        ASSERT_TRUE(sameValue(gcd.get(), g.get()));
        Mp g2(mp_gcd(a.get(), b.get()));
        ASSERT_TRUE(sameValue(g2.get(), g.get()));
        EXPECT_EQ(mp_coprime(a.get(), b.get()), BN_is_one(g.get()) ? 1u : 0u);
        if (BN_is_zero(A.get()) || BN_is_zero(B.get()))
            continue; // no non-negative coefficients exist
        // A*a - B*b = gcd, with 0 < A <= b/g... and 0 <= B < a
        Bn lhs = bnNew(), t = bnNew();
        BN_mul(lhs.get(), toBn(ca.get()).get(), A.get(), ctx);
        BN_mul(t.get(), toBn(cb.get()).get(), B.get(), ctx);
        BN_sub(lhs.get(), lhs.get(), t.get());
        ASSERT_EQ(BN_cmp(lhs.get(), g.get()), 0) << "a=" << hexOf(A.get()) << " b=" << hexOf(B.get())
                                                 << " A=" << hexOf(ca.get()) << " B=" << hexOf(cb.get());
        ASSERT_LE(BN_cmp(toBn(ca.get()).get(), B.get()), 0);
        ASSERT_LT(BN_cmp(toBn(cb.get()).get(), A.get()), 0);
    }
}

TEST(ModArith, FixedExamples)
{
    auto n = [](uint64_t v) { return Mp(mp_from_integer(v)); };
    Mp seven = n(7), five = n(5), three = n(3), m13 = n(13);
    Mp q(mp_div(seven.get(), seven.get())), r(mp_mod(seven.get(), seven.get()));
    EXPECT_TRUE(mp_eq_integer(q.get(), 1));
    EXPECT_TRUE(mp_eq_integer(r.get(), 0));
    Mp small(mp_mod(five.get(), m13.get()));
    EXPECT_TRUE(mp_eq_integer(small.get(), 5));
    Mp s1(mp_modsub(three.get(), five.get(), seven.get())),
        s2(mp_modsub(five.get(), five.get(), seven.get()));
    EXPECT_TRUE(mp_eq_integer(s1.get(), 5));
    EXPECT_TRUE(mp_eq_integer(s2.get(), 0));
    Mp inv(mp_invert(three.get(), seven.get()));
    EXPECT_TRUE(mp_eq_integer(inv.get(), 5));
    Mp inv2(mp_invert_mod_2to(three.get(), 8));
    EXPECT_TRUE(mp_eq_integer(inv2.get(), 171));
    Mp g(mp_gcd(n(12).get(), n(18).get()));
    EXPECT_TRUE(mp_eq_integer(g.get(), 6));
    EXPECT_EQ(mp_coprime(n(35).get(), n(12).get()), 1u);
    EXPECT_EQ(mp_coprime(n(0).get(), five.get()), 0u);
    // gcd(0, b) is b even when b is wider than the zero operand
    Mp wide(mp_from_hex("10000000000000001"));
    EXPECT_EQ(mp_coprime(n(0).get(), wide.get()), 0u);
    Mp gw(mp_gcd(n(0).get(), wide.get()));
    EXPECT_TRUE(mp_cmp_eq(gw.get(), wide.get()));
}

TEST(ModArithDeathTest, MisuseIsFatal)
{
    Mp n(mp_from_integer(5)), zero(mp_new(128)), even(mp_from_integer(4));
    EXPECT_DEATH(mp_div(n.get(), zero.get()), "!mp_eq_integer\\(d, 0\\)");
    EXPECT_DEATH(mp_invert_mod_2to(even.get(), 64), "x->w\\[0\\] & 1");
    EXPECT_DEATH(mp_invert_mod_2to(n.get(), 0), "p > 0");
}

} // namespace
