/*
 * mp_number against OpenSSL BIGNUM: every arithmetic, logic, shift and comparison operation on
 * thousands of seeded operands of many word counts (the Karatsuba boundary included) with results
 * truncated to the destination, plus the fixed examples and the misuse that must abort.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "bn_oracle.h"

using namespace mptest;

namespace {

BnCtx ctx;

/* v modulo 2^bits, always non-negative. */
Bn mod2k(const BIGNUM *v, size_t bits)
{
    Bn m = bnNew(), r = bnNew();
    BN_one(m.get());
    BN_lshift(m.get(), m.get(), static_cast<int>(bits));
    BN_nnmod(r.get(), v, m.get(), ctx);
    return r;
}

/* BIGNUM has no bitwise operations: the oracle builds them bit by bit. */
std::function<void(BIGNUM *, const BIGNUM *, const BIGNUM *)> bitwise(bool (*f)(bool, bool))
{
    return [f](BIGNUM *r, const BIGNUM *a, const BIGNUM *b) {
        BN_zero(r);
        int n = std::max(BN_num_bits(a), BN_num_bits(b));
        for (int i = 0; i < n; i++)
            if (f(BN_is_bit_set(a, i), BN_is_bit_set(b, i)))
                BN_set_bit(r, i);
    };
}

struct BinaryOp {
    const char *name;
    std::function<void(mp_number *, const mp_number *, const mp_number *)> mp;
    std::function<void(BIGNUM *, const BIGNUM *, const BIGNUM *)> bn;
};

const std::vector<BinaryOp> kBinaryOps = {
    {"add", mp_add_into, [](BIGNUM *r, const BIGNUM *a, const BIGNUM *b) { BN_add(r, a, b); }},
    {"sub", mp_sub_into, [](BIGNUM *r, const BIGNUM *a, const BIGNUM *b) { BN_sub(r, a, b); }},
    {"mul", mp_mul_into, [](BIGNUM *r, const BIGNUM *a, const BIGNUM *b) { BN_mul(r, a, b, ctx); }},
    {"and", mp_and_into, bitwise([](bool x, bool y) { return x && y; })},
    {"or", mp_or_into, bitwise([](bool x, bool y) { return x || y; })},
    {"xor", mp_xor_into, bitwise([](bool x, bool y) { return x != y; })},
    {"bic", mp_bic_into, bitwise([](bool x, bool y) { return x && !y; })},
};

TEST(MpInt, BinaryOperationsAgreeWithOracleAtEveryDestinationSize)
{
    Operands gen(1);
    for (const BinaryOp &op : kBinaryOps) {
        int rounds = std::string(op.name) == "mul" ? 3000 : 1000;
        for (int i = 0; i < rounds; i++) {
            size_t an = gen.size(), bn = gen.size();
            Mp a = gen.value(an), b = gen.value(bn);
            // The destination is sometimes narrower than the full result, sometimes wider.
            size_t rn = gen.below(3) == 0 ? 1 + gen.below(an + bn + 2) : an + bn;
            Mp r(mp_make_sized(rn));
            op.mp(r.get(), a.get(), b.get());
            Bn want = bnNew();
            op.bn(want.get(), toBn(a.get()).get(), toBn(b.get()).get());
            ASSERT_TRUE(sameValue(r.get(), mod2k(want.get(), 64 * rn).get()))
                << op.name << " sizes " << an << "," << bn << "->" << rn;
        }
    }
}

TEST(MpInt, LargeAndUnbalancedProductsAgreeWithOracle)
{
    // Deep Karatsuba recursion, lopsided operands and truncated destinations at 300 words.
    Operands gen(11);
    const std::vector<std::array<size_t, 3>> shapes = {
        {300, 300, 600}, {300, 300, 300}, {300, 300, 301}, {1, 300, 301},   {300, 23, 323},
        {300, 25, 200},  {24, 24, 48},    {24, 24, 30},    {150, 300, 450}, {97, 301, 150},
    };
    for (auto [an, bn, rn] : shapes) {
        for (int i = 0; i < 20; i++) {
            Mp a = gen.value(an, true), b = gen.value(bn, true), r(mp_make_sized(rn));
            mp_mul_into(r.get(), a.get(), b.get());
            Bn want = bnNew();
            BN_mul(want.get(), toBn(a.get()).get(), toBn(b.get()).get(), ctx);
            ASSERT_TRUE(sameValue(r.get(), mod2k(want.get(), 64 * rn).get()))
                << an << "x" << bn << "->" << rn;
        }
    }
}

TEST(MpInt, InPlaceOperandsGiveTheSameResult)
{
    Operands gen(2);
    for (int i = 0; i < 300; i++) {
        size_t n = gen.size();
        Mp a = gen.value(n), b = gen.value(n), expect(mp_make_sized(n)), inplace(mp_copy(a.get()));
        mp_sub_into(expect.get(), a.get(), b.get());
        mp_sub_into(inplace.get(), inplace.get(), b.get());
        ASSERT_TRUE(mp_cmp_eq(expect.get(), inplace.get()));
        Mp b2(mp_copy(b.get()));
        mp_sub_into(b2.get(), a.get(), b2.get());
        ASSERT_TRUE(mp_cmp_eq(expect.get(), b2.get()));
    }
}

TEST(MpInt, NewIntegersHaveTheStatedSizes)
{
    Operands gen(3);
    for (int i = 0; i < 500; i++) {
        size_t an = gen.size(), bn = gen.size();
        Mp a = gen.value(an), b = gen.value(bn);
        Bn A = toBn(a.get()), B = toBn(b.get());
        Mp sum(mp_add(a.get(), b.get())), prod(mp_mul(a.get(), b.get())), diff(mp_sub(a.get(), b.get()));
        EXPECT_EQ(sum->nw, std::max(an, bn) + 1);
        EXPECT_EQ(prod->nw, an + bn);
        EXPECT_EQ(diff->nw, std::max(an, bn));
        Bn s = bnNew(), p = bnNew(), d = bnNew();
        BN_add(s.get(), A.get(), B.get());
        BN_mul(p.get(), A.get(), B.get(), ctx);
        BN_sub(d.get(), A.get(), B.get());
        ASSERT_TRUE(sameValue(sum.get(), s.get()));
        ASSERT_TRUE(sameValue(prod.get(), p.get()));
        ASSERT_TRUE(sameValue(diff.get(), mod2k(d.get(), 64 * diff->nw).get()));

        Mp lo(mp_min(a.get(), b.get())), hi(mp_max(a.get(), b.get()));
        EXPECT_EQ(lo->nw, std::min(an, bn));
        EXPECT_EQ(hi->nw, std::max(an, bn));
        bool a_small = BN_cmp(A.get(), B.get()) <= 0;
        ASSERT_TRUE(sameValue(lo.get(), a_small ? A.get() : B.get()));
        ASSERT_TRUE(sameValue(hi.get(), a_small ? B.get() : A.get()));
    }
}

TEST(MpInt, ComparisonsAgreeWithOracle)
{
    Operands gen(4);
    for (int i = 0; i < 3000; i++) {
        size_t an = gen.size();
        Mp a = gen.value(an);
        // Half the time b is a with one word changed, so long equal prefixes are common.
        Mp b = gen.below(2) ? gen.value(gen.size()) : Mp(mp_copy(a.get()));
        if (b->nw == an && gen.below(2))
            b->w[gen.below(an)] ^= gen.word();
        int c = BN_cmp(toBn(a.get()).get(), toBn(b.get()).get());
        ASSERT_EQ(mp_cmp_hs(a.get(), b.get()), c >= 0 ? 1u : 0u);
        ASSERT_EQ(mp_cmp_eq(a.get(), b.get()), c == 0 ? 1u : 0u);
        uint64_t n = gen.word();
        Bn N = bnNew();
        BN_set_word(N.get(), n);
        int cn = BN_cmp(toBn(a.get()).get(), N.get());
        ASSERT_EQ(mp_hs_integer(a.get(), n), cn >= 0 ? 1u : 0u);
        ASSERT_EQ(mp_eq_integer(a.get(), n), cn == 0 ? 1u : 0u);
    }
}

TEST(MpInt, ConditionalOperationsFollowTheirFlag)
{
    Operands gen(5);
    for (int i = 0; i < 1000; i++) {
        size_t n = gen.size();
        Mp a = gen.value(n), b = gen.value(n);
        unsigned flag = static_cast<unsigned>(gen.below(2)) | 2; // only the low bit counts
        Mp r(mp_make_sized(n)), want(mp_make_sized(n));
        mp_cond_add_into(r.get(), a.get(), b.get(), flag);
        (flag & 1) ? mp_add_into(want.get(), a.get(), b.get()) : mp_copy_into(want.get(), a.get());
        ASSERT_TRUE(mp_cmp_eq(r.get(), want.get()));
        mp_cond_sub_into(r.get(), a.get(), b.get(), flag);
        (flag & 1) ? mp_sub_into(want.get(), a.get(), b.get()) : mp_copy_into(want.get(), a.get());
        ASSERT_TRUE(mp_cmp_eq(r.get(), want.get()));
        mp_select_into(r.get(), a.get(), b.get(), flag);
        ASSERT_TRUE(mp_cmp_eq(r.get(), (flag & 1) ? b.get() : a.get()));

        Mp x(mp_copy(a.get())), y(mp_copy(b.get()));
        mp_cond_swap(x.get(), y.get(), flag);
        ASSERT_TRUE(mp_cmp_eq(x.get(), (flag & 1) ? b.get() : a.get()));
        ASSERT_TRUE(mp_cmp_eq(y.get(), (flag & 1) ? a.get() : b.get()));
        mp_cond_clear(x.get(), flag);
        ASSERT_TRUE((flag & 1) ? mp_eq_integer(x.get(), 0) : mp_cmp_eq(x.get(), a.get()));
    }
}

TEST(MpInt, IntegerOperandsAgreeWithOracle)
{
    Operands gen(6);
    for (int i = 0; i < 2000; i++) {
        size_t n = gen.size();
        Mp a = gen.value(n);
        Bn A = toBn(a.get());
        uint64_t k = gen.word();
        uint32_t small = static_cast<uint32_t>(gen.word());
        Mp r(mp_make_sized(n + 1));
        Bn want = bnNew();

        mp_add_integer_into(r.get(), a.get(), k);
        BN_copy(want.get(), A.get());
        BN_add_word(want.get(), k);
        ASSERT_TRUE(sameValue(r.get(), want.get()));

        mp_sub_integer_into(r.get(), a.get(), k);
        BN_copy(want.get(), A.get());
        BN_sub_word(want.get(), k);
        ASSERT_TRUE(sameValue(r.get(), mod2k(want.get(), 64 * (n + 1)).get()));

        mp_mul_integer_into(r.get(), a.get(), small);
        BN_copy(want.get(), A.get());
        BN_mul_word(want.get(), small);
        ASSERT_TRUE(sameValue(r.get(), want.get()));
    }
}

TEST(MpInt, ShiftsAgreeWithOracle)
{
    Operands gen(7);
    for (int i = 0; i < 3000; i++) {
        size_t n = gen.size();
        Mp x = gen.value(n);
        Bn X = toBn(x.get());
        size_t bits = gen.below(3) == 0 ? 64 * gen.below(n + 2) : gen.below(64 * n + 130);
        Bn left = bnNew(), right = bnNew();
        BN_lshift(left.get(), X.get(), static_cast<int>(bits));
        BN_rshift(right.get(), X.get(), static_cast<int>(bits));

        Mp lf(mp_lshift_fixed(x.get(), bits)), rf(mp_rshift_fixed(x.get(), bits));
        EXPECT_EQ(lf->nw, n + (bits + 63) / 64);
        EXPECT_EQ(rf->nw, bits / 64 < n ? n - bits / 64 : 1u);
        ASSERT_TRUE(sameValue(lf.get(), left.get())) << n << " words << " << bits;
        ASSERT_TRUE(sameValue(rf.get(), right.get())) << n << " words >> " << bits;

        Mp rs(mp_rshift_safe(x.get(), bits));
        EXPECT_EQ(rs->nw, n);
        ASSERT_TRUE(sameValue(rs.get(), right.get())) << n << " words >> " << bits << " (safe)";

        // Into a destination of another size, and in place.
        size_t rn = 1 + gen.below(2 * n + 2);
        Mp r(mp_make_sized(rn));
        mp_lshift_safe_into(r.get(), x.get(), bits);
        ASSERT_TRUE(sameValue(r.get(), mod2k(left.get(), 64 * rn).get())) << "safe << " << bits;
        mp_lshift_fixed_into(r.get(), x.get(), bits);
        ASSERT_TRUE(sameValue(r.get(), mod2k(left.get(), 64 * rn).get())) << "fixed << " << bits;
        mp_rshift_safe_into(r.get(), x.get(), bits);
        ASSERT_TRUE(sameValue(r.get(), mod2k(right.get(), 64 * rn).get())) << "safe >> " << bits;
        Mp inplace(mp_copy(x.get()));
        mp_rshift_fixed_into(inplace.get(), inplace.get(), bits);
        ASSERT_TRUE(sameValue(inplace.get(), right.get()));
        mp_copy_into(inplace.get(), x.get());
        mp_lshift_fixed_into(inplace.get(), inplace.get(), bits);
        ASSERT_TRUE(sameValue(inplace.get(), mod2k(left.get(), 64 * n).get()));
    }
}

TEST(MpInt, BitsAndBytesAgreeWithOracle)
{
    Operands gen(8);
    for (int i = 0; i < 2000; i++) {
        size_t n = gen.size();
        Mp x = gen.value(n);
        Bn X = toBn(x.get());
        ASSERT_EQ(mp_get_nbits(x.get()), static_cast<size_t>(BN_num_bits(X.get())));
        size_t bit = gen.below(64 * n + 64);
        ASSERT_EQ(mp_get_bit(x.get(), bit), BN_is_bit_set(X.get(), static_cast<int>(bit)) ? 1u : 0u);
        Mp y(mp_copy(x.get()));
        size_t p = gen.below(64 * n + 10);
        mp_reduce_mod_2to(y.get(), p);
        Bn masked = mod2k(X.get(), p);
        ASSERT_TRUE(sameValue(y.get(), masked.get()));
        if (bit < 64 * n) {
            unsigned v = static_cast<unsigned>(gen.below(2));
            mp_set_bit(y.get(), bit, v);
            (v ? BN_set_bit : BN_clear_bit)(masked.get(), static_cast<int>(bit));
            ASSERT_TRUE(sameValue(y.get(), masked.get()));
        }
    }
}

TEST(MpInt, BytesRoundTripBothWays)
{
    Operands gen(9);
    for (size_t len = 0; len < 80; len++) {
        std::vector<uint8_t> be(len);
        for (auto &b : be)
            b = static_cast<uint8_t>(gen.word());
        std::vector<uint8_t> le(be.rbegin(), be.rend());
        Mp x(mp_from_bytes_be(be.data(), len)), y(mp_from_bytes_le(le.data(), len));
        EXPECT_EQ(x->nw, len ? (len + 7) / 8 : 1u);
        ASSERT_TRUE(mp_cmp_eq(x.get(), y.get()));
        Bn want(BN_bin2bn(be.data(), static_cast<int>(len), nullptr));
        ASSERT_TRUE(sameValue(x.get(), want.get()));
        for (size_t i = 0; i < len; i++)
            ASSERT_EQ(mp_get_byte(x.get(), i), le[i]);
        EXPECT_EQ(mp_get_byte(x.get(), 8 * x->nw + 3), 0);
    }
}

TEST(MpInt, TextFormsAgreeWithOracle)
{
    Operands gen(10);
    for (int i = 0; i < 800; i++) {
        size_t n = gen.below(4) == 0 ? gen.size() : 1 + gen.below(4);
        Mp x = gen.value(n);
        Bn X = toBn(x.get());
        char *dec = mp_get_decimal(x.get());
        char *want = BN_bn2dec(X.get());
        ASSERT_STREQ(dec, want);
        Mp back(mp_from_decimal(dec));
        ASSERT_TRUE(sameValue(back.get(), X.get()));
        EXPECT_EQ(back->nw, strlen(dec) * 196 / 3776 + 1);
        OPENSSL_free(want);
        sfree(dec);

        std::string hex = hexOf(x.get()), upper = hex;
        for (char &c : upper)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        char *up = mp_get_hex_uppercase(x.get());
        EXPECT_EQ(up, upper);
        sfree(up);
        std::string oracle = hexOf(X.get()); // whole bytes, upper case, "0" for zero
        if (oracle.size() > 1 && oracle[0] == '0')
            oracle.erase(0, 1);
        ASSERT_EQ(upper, oracle);
        Mp parsed(mp_from_hex(hex.c_str()));
        ASSERT_TRUE(mp_cmp_eq(parsed.get(), x.get()));
    }
}

TEST(MpInt, FixedExamples)
{
    Mp zero(mp_new(1)), ff(mp_from_integer(255)), max(mp_from_integer(~uint64_t{0}));
    EXPECT_EQ(hexOf(zero.get()), "0");
    EXPECT_EQ(hexOf(ff.get()), "ff");
    char *up = mp_get_hex_uppercase(ff.get());
    EXPECT_STREQ(up, "FF");
    sfree(up);
    for (auto [x, text] : {std::pair{zero.get(), "0"}, {max.get(), "18446744073709551615"}}) {
        char *d = mp_get_decimal(x);
        EXPECT_STREQ(d, text);
        sfree(d);
    }

    Mp one(mp_from_integer(1)), top(mp_from_integer(uint64_t{1} << 63)), p64(mp_power_2(64));
    EXPECT_EQ(mp_get_nbits(zero.get()), 0u);
    EXPECT_EQ(mp_get_nbits(one.get()), 1u);
    EXPECT_EQ(mp_get_nbits(top.get()), 64u);
    EXPECT_EQ(p64->nw, 2u);
    EXPECT_EQ(mp_get_nbits(p64.get()), 65u);

    Mp two(mp_from_integer(2)), d(mp_sub(one.get(), two.get()));
    EXPECT_EQ(d->nw, 1u);
    EXPECT_EQ(mp_get_integer(d.get()), ~uint64_t{0});
    Mp s(mp_add(max.get(), max.get()));
    EXPECT_EQ(s->nw, 2u);
    EXPECT_EQ(hexOf(s.get()), "1fffffffffffffffe");

    Mp none(mp_from_bytes_be(nullptr, 0));
    EXPECT_EQ(none->nw, 1u);
    EXPECT_TRUE(mp_eq_integer(none.get(), 0));
    const uint8_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Mp nine_bytes(mp_from_bytes_be(nine, 9));
    EXPECT_EQ(nine_bytes->nw, 2u);
    EXPECT_EQ(hexOf(nine_bytes.get()), "10203040506070809");

    Mp two_words(mp_from_hex("123456789abcdef0123"));
    Mp gone(mp_rshift_fixed(two_words.get(), 128));
    EXPECT_EQ(gone->nw, 1u);
    EXPECT_TRUE(mp_eq_integer(gone.get(), 0));
}

TEST(MpInt, DumpWritesEveryByteWithPrefixAndSuffix)
{
    Mp x(mp_from_hex("1abc0000000000000000ff")), small(mp_new(8));
    mp_copy_integer_into(small.get(), 0x2a);
    char *text = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&text, &len);
    mp_dump(fp, "x=", x.get(), ";");
    mp_dump(fp, "", small.get(), "\n");
    fclose(fp);
    EXPECT_STREQ(text, "x=0x00000000001ABC0000000000000000FF;0x000000000000002A\n");
    free(text);
}

TEST(MpInt, HexReaderTakesEveryCharacterAsANibble)
{
    Mp x(mp_from_hex("Ff0aG"));
    EXPECT_EQ(hexOf(x.get()), "ff0a7"); // 'G' is 0x47: its low four bits
    Mp empty(mp_from_hex(""));
    EXPECT_EQ(empty->nw, 1u);
    Mp long_hex(mp_from_hex("10000000000000000"));
    EXPECT_EQ(long_hex->nw, 2u);
}

TEST(MpInt, DecimalReaderNeverAbortsOnOtherCharacters)
{
    Mp x(mp_from_decimal("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"));
    EXPECT_EQ(x->nw, 1u);
}

TEST(MpInt, ResizeCopiesAndShrinkDropsTopZeroWords)
{
    Mp x(mp_from_hex("1234567890abcdef1234567890abcdef"));
    mp_number *wide = mp_resize(mp_copy(x.get()), 300);
    EXPECT_EQ(wide->nw, 5u);
    EXPECT_TRUE(mp_cmp_eq(wide, x.get()));
    Mp tight(mp_unsafe_copy(wide));
    EXPECT_EQ(tight->nw, 2u);
    mp_unsafe_shrink(wide);
    EXPECT_EQ(wide->nw, 2u);
    mp_free(wide);
    mp_number *narrow = mp_resize(mp_copy(x.get()), 64);
    EXPECT_EQ(hexOf(narrow), "1234567890abcdef");
    mp_free(narrow);
    Mp zero(mp_new(640));
    mp_unsafe_shrink(zero.get());
    EXPECT_EQ(zero->nw, 1u);
}

TEST(MpIntDeathTest, MisuseIsFatal)
{
    EXPECT_DEATH(mp_new(0), "assertion failed: nw");
    Mp x(mp_new(64)), y(mp_new(128));
    EXPECT_DEATH(mp_set_bit(x.get(), 64, 1), "word < x->nw");
    EXPECT_DEATH(mp_cond_swap(x.get(), y.get(), 1), "x0->nw == x1->nw");
    Mp big(mp_from_integer(~uint64_t{0}));
    EXPECT_DEATH(mp_mul_integer_into(big.get(), big.get(), 2), "!carry");
}

} // namespace
