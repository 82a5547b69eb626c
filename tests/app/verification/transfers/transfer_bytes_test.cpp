/*
 * The transfer fixtures' byte pattern and digest: 131,072 bytes are 522 whole runs of 0 to 250
 * and then 0 to 49, the values 251 to 255 never occur, and the digest is the one python's
 * hashlib gives for the same bytes, so a copy cut short by a byte differs.
 */
#include "app/verification/transfers/transfer_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <sstream>

namespace {

using app::verification::bytePattern;
using app::verification::digestOf;

std::string hex(const kit::Sha256Digest &digest)
{
    std::ostringstream text;
    for (const std::uint8_t byte : digest)
        text << std::hex << std::setw(2) << std::setfill('0') << int(byte);
    return text.str();
}

TEST(TransferBytes, ThePatternRepeatsZeroTo250AndEndsWhereItsSizeFalls)
{
    const std::string payload = bytePattern(131072);
    ASSERT_EQ(payload.size(), 131072u);
    for (std::size_t i = 0; i < 50; ++i)
        EXPECT_EQ(std::uint8_t(payload[131022 + i]), i) << i;
    EXPECT_EQ(std::uint8_t(payload[250]), 250);
    EXPECT_EQ(std::uint8_t(payload[251]), 0);
    EXPECT_EQ(std::ranges::max(payload, {}, [](char c) { return std::uint8_t(c); }), char(250));
    EXPECT_TRUE(bytePattern(0).empty());
}

TEST(TransferBytes, TheDigestMatchesAnIndependentOneAndSeesAMissingByte)
{
    const std::string payload = bytePattern(131072);
    EXPECT_EQ(hex(digestOf(payload)), "feb1e4409d009e0ec502eaabe321f86b5197a881e9b765252ec8a75d6957596d");
    EXPECT_EQ(hex(digestOf("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_NE(digestOf(payload.substr(0, payload.size() - 1)), digestOf(payload));
}

} // namespace
