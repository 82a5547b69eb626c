/*
 * Montgomery contexts and modular powers against OpenSSL BIGNUM: products, sums, differences,
 * inverses and fixed-window powers for odd moduli of many word counts, through import and export,
 * with the fixed examples and the even modulus that must abort.
 */
#include <gtest/gtest.h>

#include "bn_oracle.h"
#include "crypto/modarith.h"
#include "crypto/montgomery.h"

using namespace mptest;

namespace {

BnCtx ctx;

struct MontyFree {
    void operator()(montgomery_context *mc) const { monty_free(mc); }
};
using Monty = std::unique_ptr<montgomery_context, MontyFree>;

TEST(Montgomery, OperationsAgreeWithOracle)
{
    Operands gen(30);
    for (int i = 0; i < 1000; i++) {
        size_t mn = gen.smallSize();
        Mp m = gen.odd(mn);
        Monty mc(monty_new(m.get()));
        Bn M = toBn(m.get());
        ASSERT_TRUE(mp_cmp_eq(monty_modulus(mc.get()), m.get()));
        Bn r_mod_m = bnNew();
        BN_one(r_mod_m.get());
        BN_lshift(r_mod_m.get(), r_mod_m.get(), static_cast<int>(64 * mn));
        BN_nnmod(r_mod_m.get(), r_mod_m.get(), M.get(), ctx);
        ASSERT_TRUE(sameValue(monty_identity(mc.get()), r_mod_m.get()));

        for (int k = 0; k < 5; k++) {
            Mp x = gen.value(gen.size()), y = gen.value(gen.size());
            Bn X = toBn(x.get()), Y = toBn(y.get()), want = bnNew();
            Mp mx(monty_import(mc.get(), x.get())), my(monty_import(mc.get(), y.get()));
            ASSERT_EQ(mx->nw, mn);
            BN_mod_mul(want.get(), X.get(), r_mod_m.get(), M.get(), ctx);
            ASSERT_TRUE(sameValue(mx.get(), want.get()));

            Mp prod(monty_mul(mc.get(), mx.get(), my.get()));
            Mp plain(monty_export(mc.get(), prod.get()));
            BN_mod_mul(want.get(), X.get(), Y.get(), M.get(), ctx);
            ASSERT_TRUE(sameValue(plain.get(), want.get()));

            Mp sum(monty_add(mc.get(), mx.get(), my.get()));
            monty_export_into(mc.get(), plain.get(), sum.get());
            BN_mod_add(want.get(), X.get(), Y.get(), M.get(), ctx);
            ASSERT_TRUE(sameValue(plain.get(), want.get()));

            Mp diff(monty_sub(mc.get(), mx.get(), my.get()));
            monty_export_into(mc.get(), plain.get(), diff.get());
            BN_mod_sub(want.get(), X.get(), Y.get(), M.get(), ctx);
            ASSERT_TRUE(sameValue(plain.get(), want.get()));

            Bn inv = bnNew();
            if (BN_mod_inverse(inv.get(), X.get(), M.get(), ctx)) {
                Mp mi(monty_invert(mc.get(), mx.get()));
                monty_export_into(mc.get(), plain.get(), mi.get());
                ASSERT_TRUE(sameValue(plain.get(), inv.get()));
            }
        }
    }
}

TEST(Montgomery, PowersAgreeWithOracle)
{
    Operands gen(31);
    for (int i = 0; i < 1500; i++) {
        size_t mn = gen.below(5) == 0 ? gen.size() : 1 + gen.below(8);
        Mp m = gen.odd(mn);
        Mp base = gen.value(gen.below(2) ? mn : gen.size());
        Mp e = gen.value(gen.below(3) == 0 ? gen.size() : 1 + gen.below(4));
        Mp r(mp_modpow(base.get(), e.get(), m.get()));
        ASSERT_EQ(r->nw, mn);
        Bn want = bnNew();
        BN_mod_exp(want.get(), toBn(base.get()).get(), toBn(e.get()).get(), toBn(m.get()).get(), ctx);
        ASSERT_TRUE(sameValue(r.get(), want.get())) << mn << " words";
    }
}

TEST(Montgomery, LargePowers)
{
    Operands gen(32);
    for (size_t mn : {32u, 64u}) {
        Mp m = gen.odd(mn), base = gen.value(mn), e = gen.value(mn);
        Mp r(mp_modpow(base.get(), e.get(), m.get()));
        Bn want = bnNew();
        BN_mod_exp(want.get(), toBn(base.get()).get(), toBn(e.get()).get(), toBn(m.get()).get(), ctx);
        ASSERT_TRUE(sameValue(r.get(), want.get()));
    }
}

TEST(Montgomery, FixedExamples)
{
    Mp two(mp_from_integer(2)), ten(mp_from_integer(10)), m1000(mp_from_integer(1001));
    // 2^10 mod 1001 = 23 (an odd stand-in for the even 1000)
    Mp r(mp_modpow(two.get(), ten.get(), m1000.get()));
    EXPECT_TRUE(mp_eq_integer(r.get(), 23));
    Mp zero(mp_new(256)), m(mp_from_hex("fffffffffffffffffffffffffffffff1"));
    Mp one(mp_modpow(ten.get(), zero.get(), m.get()));
    EXPECT_TRUE(mp_eq_integer(one.get(), 1));
    Mp mod_one(mp_from_integer(1));
    Mp z(mp_modpow(ten.get(), ten.get(), mod_one.get()));
    EXPECT_TRUE(mp_eq_integer(z.get(), 0));
}

TEST(MontgomeryDeathTest, EvenModulusIsFatal)
{
    Mp two(mp_from_integer(2)), ten(mp_from_integer(10)), m1000(mp_from_integer(1000));
    EXPECT_DEATH(mp_modpow(two.get(), ten.get(), m1000.get()), "modulus->w\\[0\\] & 1");
    EXPECT_DEATH(monty_new(m1000.get()), "m->w\\[0\\] & 1");
    Mp m(mp_from_integer(1001)), wide(mp_new(128));
    Monty mc(monty_new(m.get()));
    EXPECT_DEATH(monty_mul(mc.get(), wide.get(), m.get()), "x->nw <= mc->rw");
    EXPECT_DEATH(monty_mul(mc.get(), m.get(), wide.get()), "y->nw <= mc->rw");
    Mp wider(mp_new(192));
    EXPECT_DEATH(monty_export(mc.get(), wider.get()), "x->nw <= 2 ?\\* ?mc->rw");
}

} // namespace
