/*
 * The random seed file: written in place without truncation (so a longer earlier seed keeps its
 * tail), read back in pieces of at most 512 bytes, created 0600 with the root made on demand,
 * and never reached through a link.
 */
#include "storage/random_seed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage_fixture.h"

namespace storage_test {
namespace {

struct Pieces {
    std::string bytes;
    std::vector<size_t> sizes;

    static void take(void *ctx, const void *data, size_t len)
    {
        auto *self = static_cast<Pieces *>(ctx);
        self->bytes.append(static_cast<const char *>(data), len);
        self->sizes.push_back(len);
    }
};

std::string pattern(size_t len, char seed)
{
    std::string s(len, '\0');
    for (size_t i = 0; i < len; i++)
        s[i] = static_cast<char>(seed + i * 7);
    return s;
}

using RandomSeed = StorageTest;

TEST_F(RandomSeed, WritesInPlaceAndReadsInPieces)
{
    const std::string first = pattern(1300, 'a'), second = pattern(700, 'z');
    ASSERT_TRUE(write_random_seed(first.data(), first.size()));
    EXPECT_EQ(permissions(root_), 0700u);
    EXPECT_EQ(permissions(root_ / "randomseed"), 0600u);
    ASSERT_TRUE(write_random_seed(second.data(), second.size()));
    EXPECT_EQ(readFile(root_ / "randomseed"), second + first.substr(700));

    Pieces pieces;
    read_random_seed(Pieces::take, &pieces);
    EXPECT_EQ(pieces.bytes, second + first.substr(700));
    for (size_t size : pieces.sizes)
        EXPECT_LE(size, 512u);
}

TEST_F(RandomSeed, ShortWriteIsContinuedAndItsFailureReported)
{
    /* The kernel takes only the first 1000 bytes; the write of the rest then fails. */
    const std::string seed = pattern(1300, 'q');
    const fs::path report = tmp_ / "report";
    const int written =
        withFileSizeLimit(1000, report, [&] { return write_random_seed(seed.data(), seed.size()) ? 0 : 1; });
    EXPECT_EQ(written, 1);
    EXPECT_EQ(readFile(root_ / "randomseed"), seed.substr(0, 1000));
    EXPECT_EQ(readFile(report), "Unable to write random seed: write returned 'File too large'");
}

TEST_F(RandomSeed, MissingOrUnsafeSeedsAreNotRead)
{
    Pieces pieces;
    read_random_seed(Pieces::take, &pieces);
    EXPECT_TRUE(pieces.sizes.empty());

    writeFile(tmp_ / "outside", "secret");
    fs::create_directories(root_);
    fs::create_symlink(tmp_ / "outside", root_ / "randomseed");
    read_random_seed(Pieces::take, &pieces);
    EXPECT_TRUE(pieces.sizes.empty());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_random_seed("new", 3));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Unable to write random seed: open(\""), std::string::npos) << report;
    EXPECT_EQ(readFile(tmp_ / "outside"), "secret");
}

TEST_F(RandomSeed, OverrideNamesTheFile)
{
    setenv("MORVARANDOMSEED", (tmp_ / "seed").c_str(), 1);
    ASSERT_TRUE(write_random_seed("abc", 3));
    EXPECT_EQ(readFile(tmp_ / "seed"), "abc");
    EXPECT_FALSE(fs::exists(root_));
}

} // namespace
} // namespace storage_test
