/*
 * Random integers and Miller-Rabin: generator use and ranges with scripted byte sources, and the
 * test's verdicts on primes from OpenSSL, Carmichael numbers, strong pseudoprimes and products of
 * two primes at the sizes DSA uses, with the table of rounds and the misuse that aborts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bn_oracle.h"
#include "crypto/millerrabin.h"
#include "crypto/random.h"

using namespace mptest;

namespace {

BnCtx ctx;

/* Scripted generators: a fixed fill byte, or a seeded stream; both count what they hand out. */
size_t g_bytes_used = 0;
uint8_t g_fill = 0;
std::mt19937_64 g_stream(1);

void fillGen(void *buf, size_t len)
{
    memset(buf, g_fill, len);
    g_bytes_used += len;
}

void streamGen(void *buf, size_t len)
{
    for (size_t i = 0; i < len; i++)
        static_cast<uint8_t *>(buf)[i] = static_cast<uint8_t>(g_stream());
    g_bytes_used += len;
}

TEST(Random, BitsUseWholeBytesAndMaskTheFirst)
{
    for (size_t bits : {0u, 1u, 7u, 8u, 9u, 12u, 63u, 64u, 65u, 200u}) {
        g_fill = 0xFF;
        g_bytes_used = 0;
        Mp x(mp_random_bits_fn(bits, fillGen));
        EXPECT_EQ(g_bytes_used, (bits + 7) / 8) << bits;
        EXPECT_EQ(mp_get_nbits(x.get()), bits) << "all-ones bytes keep exactly the asked bits";
        EXPECT_EQ(x->nw, std::max<size_t>(1, ((bits + 7) / 8 + 7) / 8));
    }
}

TEST(Random, UptoReducesTheWideDraw)
{
    Operands gen(50);
    for (int i = 0; i < 300; i++) {
        Mp limit = gen.nonzero(gen.smallSize());
        g_stream.seed(static_cast<uint64_t>(i));
        Mp r(mp_random_upto_fn(limit.get(), streamGen));
        // The same bytes again, reduced by the oracle.
        g_stream.seed(static_cast<uint64_t>(i));
        std::vector<uint8_t> bytes(8 * limit->nw + 16);
        streamGen(bytes.data(), bytes.size());
        Bn wide(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr)), want = bnNew();
        BN_nnmod(want.get(), wide.get(), toBn(limit.get()).get(), ctx);
        ASSERT_TRUE(sameValue(r.get(), want.get()));
        EXPECT_EQ(r->nw, limit->nw);
    }
}

TEST(Random, RangeStaysWithinItsBounds)
{
    Mp lo(mp_from_integer(2)), p(mp_from_hex("fffffffffffffffffffffffffffffff1"));
    Mp hi(mp_copy(p.get()));
    mp_sub_integer_into(hi.get(), hi.get(), 1);
    for (uint8_t fill : {0x00, 0xFF, 0x80}) {
        g_fill = fill;
        Mp r(mp_random_in_range_fn(lo.get(), hi.get(), fillGen));
        EXPECT_TRUE(mp_hs_integer(r.get(), 2));
        EXPECT_FALSE(mp_cmp_hs(r.get(), hi.get()));
    }
    for (int i = 0; i < 2000; i++) {
        Mp r(mp_random_in_range_fn(lo.get(), hi.get(), random_read));
        ASSERT_TRUE(mp_hs_integer(r.get(), 2));
        ASSERT_FALSE(mp_cmp_hs(r.get(), hi.get()));
        EXPECT_EQ(r->nw, hi->nw);
    }
    // A range of width one has one value.
    Mp five(mp_from_integer(5)), six(mp_from_integer(6));
    Mp only(mp_random_in_range_fn(five.get(), six.get(), random_read));
    EXPECT_TRUE(mp_eq_integer(only.get(), 5));
}

TEST(Random, SystemSourceFillsTheBuffer)
{
    uint8_t a[64] = {}, b[64] = {};
    random_read(a, sizeof a);
    random_read(b, sizeof b);
    EXPECT_NE(memcmp(a, b, sizeof a), 0);
}

struct MrFree {
    void operator()(miller_rabin *mr) const { miller_rabin_free(mr); }
};
using Mr = std::unique_ptr<miller_rabin, MrFree>;

Mp mpOf(const BIGNUM *bn) { return toMp(bn, static_cast<size_t>((BN_num_bits(bn) + 63) / 64)); }

unsigned roundsPassed(const mp_number *p, unsigned rounds)
{
    Mr mr(miller_rabin_new(p));
    unsigned passed = 0;
    for (unsigned i = 0; i < rounds; i++)
        passed += miller_rabin_test_random(mr.get());
    return passed;
}

Bn randomPrime(int bits)
{
    Bn p = bnNew();
    BN_generate_prime_ex(p.get(), bits, 0, nullptr, nullptr, nullptr);
    return p;
}

TEST(MillerRabin, PrimesPassEveryRound)
{
    Mp small(mp_from_integer(7919));
    EXPECT_EQ(roundsPassed(small.get(), 50), 50u);
    for (int bits : {64, 160, 224, 256, 512, 1024, 2048}) {
        Bn p = randomPrime(bits);
        Mp mp = mpOf(p.get());
        EXPECT_EQ(roundsPassed(mp.get(), bits > 1024 ? 3 : 10), bits > 1024 ? 3u : 10u) << bits;
    }
}

TEST(MillerRabin, CompositesFailRandomRounds)
{
    // Carmichael numbers fool Fermat's test but not this one.
    Mp c561(mp_from_integer(561));
    EXPECT_LT(roundsPassed(c561.get(), 200), 100u);
    for (uint64_t carmichael : {41041ull, 825265ull, 321197185ull, 5394826801ull}) {
        Mp c(mp_from_integer(carmichael));
        EXPECT_LT(roundsPassed(c.get(), 40), 20u) << carmichael;
    }
    // A large Carmichael number (6k+1)(12k+1)(18k+1) and products of two primes at DSA sizes.
    std::vector<Bn> composites;
    for (uint64_t k = uint64_t{1} << 52;; k++) {
        Bn f[3] = {bnNew(), bnNew(), bnNew()};
        const uint64_t mult[3] = {6, 12, 18};
        bool all_prime = true;
        for (int j = 0; j < 3 && all_prime; j++) {
            BN_set_word(f[j].get(), k);
            BN_mul_word(f[j].get(), mult[j]);
            BN_add_word(f[j].get(), 1);
            all_prime = BN_check_prime(f[j].get(), ctx, nullptr) == 1;
        }
        if (!all_prime)
            continue;
        Bn c = bnNew();
        BN_mul(c.get(), f[0].get(), f[1].get(), ctx);
        BN_mul(c.get(), c.get(), f[2].get(), ctx);
        composites.push_back(std::move(c));
        break;
    }
    for (int bits : {80, 112, 128, 512}) {
        Bn a = randomPrime(bits), b = randomPrime(bits), c = bnNew();
        BN_mul(c.get(), a.get(), b.get(), ctx);
        composites.push_back(std::move(c));
    }
    for (size_t i = 0; i < composites.size(); i++) {
        Mp mc = mpOf(composites[i].get());
        // (6k+1)(12k+1)(18k+1) lets close to a quarter of all bases through; the others almost none.
        EXPECT_LE(roundsPassed(mc.get(), 40), i == 0 ? 20u : 0u) << hexOf(composites[i].get());
    }
}

/* The strong-probable-prime verdict for base w, and whether w^((p-1)/2) = -1, computed from
 * OpenSSL's modular powers. */
miller_rabin_result oracleRound(const BIGNUM *p, const BIGNUM *w)
{
    Bn pm1 = bnNew(), d = bnNew(), x = bnNew(), half = bnNew();
    BN_sub(pm1.get(), p, BN_value_one());
    int s = 0;
    while (!BN_is_bit_set(pm1.get(), s))
        s++;
    BN_rshift(d.get(), pm1.get(), s);
    BN_mod_exp(x.get(), w, d.get(), p, ctx);
    bool passed = BN_is_one(x.get());
    for (int j = 0; j < s && !passed; j++) {
        passed = BN_cmp(x.get(), pm1.get()) == 0;
        BN_mod_sqr(x.get(), x.get(), p, ctx);
    }
    BN_rshift1(half.get(), pm1.get());
    BN_mod_exp(x.get(), w, half.get(), p, ctx);
    return {passed ? 1u : 0u, BN_cmp(x.get(), pm1.get()) == 0 ? 1u : 0u};
}

TEST(MillerRabin, RoundsAgreeWithOracle)
{
    Operands gen(51);
    std::vector<Bn> candidates;
    for (uint64_t n : {561ull, 2047ull, 1373653ull, 25326001ull, 3215031751ull, 7919ull, 65537ull})
        candidates.push_back(Bn(BN_new())), BN_set_word(candidates.back().get(), n);
    for (int bits : {64, 160, 255, 512}) {
        candidates.push_back(randomPrime(bits));
        Bn c = bnNew();
        BN_mul(c.get(), randomPrime(bits / 2).get(), randomPrime(bits / 2).get(), ctx);
        candidates.push_back(std::move(c));
    }
    for (const Bn &P : candidates) {
        Mp p = mpOf(P.get());
        Mr mr(miller_rabin_new(p.get()));
        for (int i = 0; i < 40; i++) {
            Mp w = gen.value(p->nw);
            if (i < 5) // the small bases that catch most composites
                w.reset(mp_from_integer(2 + static_cast<uint64_t>(i)));
            Bn W = toBn(w.get());
            BN_nnmod(W.get(), W.get(), P.get(), ctx);
            if (BN_is_zero(W.get()))
                continue;
            miller_rabin_result got = miller_rabin_test(mr.get(), w.get());
            miller_rabin_result want = oracleRound(P.get(), W.get());
            ASSERT_EQ(got.passed, want.passed) << hexOf(P.get()) << " base " << hexOf(W.get());
            ASSERT_EQ(got.potential_primitive_root, want.potential_primitive_root);
        }
    }
}

TEST(MillerRabin, ChosenBasesGiveBothFlags)
{
    // 2047 = 23 * 89 is a strong pseudoprime to base 2 but not to base 3.
    Mp n2047(mp_from_integer(2047)), two(mp_from_integer(2)), three(mp_from_integer(3));
    Mr mr(miller_rabin_new(n2047.get()));
    EXPECT_EQ(miller_rabin_test(mr.get(), two.get()).passed, 1u);
    EXPECT_EQ(miller_rabin_test(mr.get(), three.get()).passed, 0u);

    // Modulo 7919, 7 is a non-residue (its (p-1)/2-th power is -1) and 4 is a square.
    Mp p(mp_from_integer(7919)), seven(mp_from_integer(7)), four(mp_from_integer(4));
    Mr mp(miller_rabin_new(p.get()));
    miller_rabin_result r7 = miller_rabin_test(mp.get(), seven.get());
    miller_rabin_result r4 = miller_rabin_test(mp.get(), four.get());
    EXPECT_EQ(r7.passed, 1u);
    EXPECT_EQ(r7.potential_primitive_root, 1u);
    EXPECT_EQ(r4.passed, 1u);
    EXPECT_EQ(r4.potential_primitive_root, 0u);
}

TEST(MillerRabin, PotentialPrimitiveRootsHaveHalfOrderPowerMinusOne)
{
    Bn P = randomPrime(256), exp = bnNew(), pm1 = bnNew(), got = bnNew();
    BN_sub(pm1.get(), P.get(), BN_value_one());
    BN_rshift1(exp.get(), pm1.get());
    Mp p = mpOf(P.get());
    Mr mr(miller_rabin_new(p.get()));
    for (int i = 0; i < 10; i++) {
        Mp w(miller_rabin_find_potential_primitive_root(mr.get()));
        ASSERT_TRUE(w);
        BN_mod_exp(got.get(), toBn(w.get()).get(), exp.get(), P.get(), ctx);
        EXPECT_EQ(BN_cmp(got.get(), pm1.get()), 0);
    }
    Bn a = randomPrime(128), b = randomPrime(128), c = bnNew();
    BN_mul(c.get(), a.get(), b.get(), ctx);
    Mp composite = mpOf(c.get());
    Mr mc(miller_rabin_new(composite.get()));
    EXPECT_EQ(miller_rabin_find_potential_primitive_root(mc.get()), nullptr);
}

TEST(MillerRabin, RoundsNeededFollowTheTable)
{
    const std::vector<std::pair<size_t, unsigned>> cases = {
        {4096, 2}, {1300, 2}, {1299, 3}, {1024, 3}, {850, 3},  {849, 4},  {650, 4}, {649, 5}, {550, 5},
        {549, 6},  {450, 6},  {449, 7},  {400, 7},  {399, 8},  {350, 8},  {349, 9}, {300, 9}, {299, 12},
        {250, 12}, {249, 15}, {200, 15}, {199, 18}, {150, 18}, {149, 27}, {1, 27},
    };
    for (auto [bits, rounds] : cases)
        EXPECT_EQ(miller_rabin_checks_needed(bits), rounds) << bits;
}

TEST(MillerRabinDeathTest, EvenOrTinyCandidatesAreFatal)
{
    Mp one(mp_from_integer(1)), even(mp_from_integer(1000));
    EXPECT_DEATH(miller_rabin_new(one.get()), "mp_hs_integer\\(p, 2\\)");
    EXPECT_DEATH(miller_rabin_new(even.get()), "mp_get_bit\\(p, 0\\) == 1");
}

} // namespace
