/*
 * Strict Base64: known encodings both ways, each refused form, and the same rules for the forms
 * in wiped memory.
 */
#include "bytes/base64.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(Base64, RoundTripsAndRefusesMalformedText)
{
    const std::pair<const char *, const char *> known[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
    };
    for (auto [plain, coded] : known) {
        std::string_view p(plain);
        std::vector<std::uint8_t> bytes(p.begin(), p.end());
        EXPECT_EQ(base64Encode(bytes), coded);
        EXPECT_EQ(base64Decode(coded), bytes) << coded;
    }
    for (const char *bad : {"Zg", "Zg=", "Z===", "Zg=a", "Zm9v YmFy", "Zm-v", "=Zm9"})
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
}

TEST(Base64, SecretFormsFollowTheSameRules)
{
    const Bytes bytes = {0xff, 0x00, 0x7f, 0x80};
    EXPECT_EQ(asText(base64EncodeSecret(bytes)), base64Encode(bytes));
    EXPECT_EQ(base64EncodeUnpadded(bytes), "/wB/gA");
    auto secret = base64DecodeSecret("/wB/gA==");
    ASSERT_TRUE(secret);
    EXPECT_EQ(Bytes(secret->begin(), secret->end()), bytes);
    for (const char *bad : {"/wB/gA=", "/wB/g===", "/wB/gA=\n"})
        EXPECT_EQ(base64DecodeSecret(bad), std::nullopt) << bad;
}

} // namespace
