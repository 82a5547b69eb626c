/*
 * SSH wire forms of mp_number: the SSH-2 writer against OpenSSL's MPI encoding (the same bytes for
 * non-negative numbers), round trips of both forms, and tables of the readers' acceptances and
 * refusals with the error state each leaves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strbuf.h"
#include "bn_oracle.h"
#include "crypto/mpint_wire.h"

using namespace mptest;

namespace {

using Bytes = std::vector<uint8_t>;

struct StrbufFree {
    void operator()(strbuf *sb) const { strbuf_free(sb); }
};
using Strbuf = std::unique_ptr<strbuf, StrbufFree>;

Bytes written(void (*put)(BinarySink *, const mp_number *), const mp_number *x)
{
    Strbuf sb(strbuf_new());
    put(BinarySink_UPCAST(sb.get()), x);
    return Bytes(sb->bytes, sb->bytes + sb->len);
}

struct ReadResult {
    std::string hex;
    BinarySourceError err;
    size_t words;
};

/* Bytes for a reader, with the value (as hex) and error state it must give. */
struct ReadCase {
    Bytes data;
    const char *hex;
    BinarySourceError err;
};

ReadResult readOne(mp_number *(*get)(BinarySource *), const Bytes &data)
{
    BinarySource src;
    BinarySource_init(&src, data.data(), data.size());
    Mp x(get(&src));
    return {hexOf(x.get()), src.err, x->nw};
}

TEST(MpWire, Ssh2WriterMatchesTheOracle)
{
    Operands gen(60);
    for (int i = 0; i < 2000; i++) {
        Mp x = gen.value(gen.size());
        Bn X = toBn(x.get());
        Bytes want(static_cast<size_t>(BN_bn2mpi(X.get(), nullptr)));
        BN_bn2mpi(X.get(), want.data());
        ASSERT_EQ(written(BinarySink_put_mp_ssh2, x.get()), want) << hexOf(X.get());
    }
}

TEST(MpWire, BothFormsReadBackWhatTheyWrite)
{
    Operands gen(61);
    for (int i = 0; i < 2000; i++) {
        Mp x = gen.value(1 + gen.below(60));
        using Put = void (*)(BinarySink *, const mp_number *);
        using Get = mp_number *(*)(BinarySource *);
        for (auto [put, get] : {std::pair<Put, Get>{BinarySink_put_mp_ssh2, BinarySource_get_mp_ssh2},
                                {BinarySink_put_mp_ssh1, BinarySource_get_mp_ssh1}}) {
            Bytes data = written(put, x.get());
            BinarySource src;
            BinarySource_init(&src, data.data(), data.size());
            Mp back(get(&src));
            ASSERT_EQ(src.err, BSE_NO_ERROR);
            ASSERT_EQ(src.pos, data.size());
            ASSERT_TRUE(mp_cmp_eq(back.get(), x.get()));
        }
    }
}

TEST(MpWire, WritersFixedExamples)
{
    Mp x7f(mp_from_integer(0x7F)), x80(mp_from_integer(0x80)), zero(mp_new(192)), five(mp_from_integer(5));
    EXPECT_EQ(written(BinarySink_put_mp_ssh2, x7f.get()), (Bytes{0, 0, 0, 1, 0x7F}));
    EXPECT_EQ(written(BinarySink_put_mp_ssh2, x80.get()), (Bytes{0, 0, 0, 2, 0, 0x80}));
    EXPECT_EQ(written(BinarySink_put_mp_ssh2, zero.get()), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(written(BinarySink_put_mp_ssh1, five.get()), (Bytes{0, 3, 5}));
    EXPECT_EQ(written(BinarySink_put_mp_ssh1, zero.get()), (Bytes{0, 0}));
    EXPECT_EQ(written(BinarySink_put_mp_ssh1, x80.get()), (Bytes{0, 8, 0x80}));
}

TEST(MpWire, Ssh2ReaderAcceptsOnlyTheShortestNonNegativeForm)
{
    const std::vector<ReadCase> cases = {
        {{0, 0, 0, 0}, "0", BSE_NO_ERROR},
        {{0, 0, 0, 2, 0, 0x80}, "80", BSE_NO_ERROR},
        {{0, 0, 0, 1, 0x7F}, "7f", BSE_NO_ERROR},
        {{0, 0, 0, 3, 0, 0xFF, 0}, "ff00", BSE_NO_ERROR},
        {{0, 0, 0, 1, 0x80}, "0", BSE_INVALID}, // negative
        {{0, 0, 0, 2, 0xFF, 0xFF}, "0", BSE_INVALID}, // negative
        {{0, 0, 0, 1, 0}, "0", BSE_INVALID}, // zero must be empty
        {{0, 0, 0, 2, 0, 0x7F}, "0", BSE_INVALID}, // redundant leading zero
        {{0, 0, 0, 3, 0, 0, 0x80}, "0", BSE_INVALID}, // two leading zeros
        {{0, 0, 0, 5, 1, 2}, "0", BSE_OUT_OF_DATA}, // string runs short
        {{0, 0, 1}, "0", BSE_OUT_OF_DATA}, // length runs short
    };
    for (const ReadCase &c : cases) {
        ReadResult r = readOne(BinarySource_get_mp_ssh2, c.data);
        EXPECT_EQ(r.hex, c.hex);
        EXPECT_EQ(r.err, c.err) << c.hex;
        if (c.err != BSE_NO_ERROR) {
            EXPECT_EQ(r.words, 1u);
        }
    }
    Bytes nine = {0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(readOne(BinarySource_get_mp_ssh2, nine).words, 2u);
}

TEST(MpWire, Ssh1ReaderAcceptsCountsAtLeastTheBitLength)
{
    const std::vector<ReadCase> cases = {
        {{0, 16, 0, 5}, "5", BSE_NO_ERROR}, // a generous count is accepted
        {{0, 0}, "0", BSE_NO_ERROR},        {{0, 9, 1, 0xFF}, "1ff", BSE_NO_ERROR},
        {{0, 2, 5}, "0", BSE_INVALID}, // 5 has three bits
        {{0, 8, 0x80}, "80", BSE_NO_ERROR}, {{0, 7, 0x80}, "0", BSE_INVALID},
        {{0, 16, 5}, "0", BSE_OUT_OF_DATA}, {{0}, "0", BSE_OUT_OF_DATA},
    };
    for (const ReadCase &c : cases) {
        ReadResult r = readOne(BinarySource_get_mp_ssh1, c.data);
        EXPECT_EQ(r.hex, c.hex);
        EXPECT_EQ(r.err, c.err) << c.hex;
    }
}

TEST(MpWire, ReadersKeepAnEarlierError)
{
    Bytes data = {0, 0, 0, 1, 0x80, 0, 0, 0, 1, 0x05};
    BinarySource src;
    BinarySource_init(&src, data.data(), data.size());
    Mp bad(BinarySource_get_mp_ssh2(&src)), next(BinarySource_get_mp_ssh2(&src));
    EXPECT_EQ(src.err, BSE_INVALID);
    EXPECT_TRUE(mp_eq_integer(next.get(), 0)) << "a reader after an error returns zero";

    Bytes short_then_bad = {0, 0, 0, 9};
    BinarySource_init(&src, short_then_bad.data(), short_then_bad.size());
    Mp first(BinarySource_get_mp_ssh2(&src));
    EXPECT_EQ(src.err, BSE_OUT_OF_DATA);
}

TEST(MpWireDeathTest, Ssh1RefusesNumbersOf65536BitsOrMore)
{
    Mp big(mp_power_2(65535));
    EXPECT_DEATH(written(BinarySink_put_mp_ssh1, big.get()), "bits < 0x10000");
    Mp fits(mp_power_2(65534));
    EXPECT_EQ(written(BinarySink_put_mp_ssh1, fits.get()).size(), 2u + 8192u);
}

} // namespace
