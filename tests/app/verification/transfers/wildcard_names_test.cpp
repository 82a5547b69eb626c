/*
 * The literal-name suites' names and bytes against their UTF-8 bytes written out by hand, and
 * each source against its decoy read as a pattern: a name mistyped by one character would still
 * pass the suites while no longer proving that nothing was expanded.
 */
#include "app/verification/transfers/wildcard_names.h"

#include <fnmatch.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

namespace wildcard = app::verification::wildcard;

std::string hex(std::string_view bytes)
{
    std::ostringstream text;
    for (const char byte : bytes)
        text << (text.tellp() ? " " : "") << std::hex << std::setw(2) << std::setfill('0')
             << int(std::uint8_t(byte));
    return text.str();
}

struct Spelled {
    std::string_view name;
    std::string_view bytes;
};

TEST(WildcardNames, EveryNameAndByteStringIsExactlyItsBytes)
{
    const Spelled table[] = {
        {wildcard::remoteRoot, "72 65 6d 6f 74 65 2a 3f 5b 5d 5c 20 ce ba"},
        {wildcard::localRoot, "6c 6f 63 61 6c 2a 3f 5b 5d 5c 20 ce ba"},
        {wildcard::secondFile, "74 77 6f 5b 3f 5d 2a 5c 3f 20 3b 24 27 ce ba"},
        {wildcard::leafPath,
         "6e 65 73 74 65 64 2a 3f 5b 5d 5c 2f 6c 65 61 66 2a cc 81 3f 5b 61 62 5d 5c 20 3b 24 27 ce ba"},
        {wildcard::hiddenFile, "2e 68 69 64 64 65 6e 2a 3f 5b 61 62 5d"},
        {wildcard::secondBytes, "53 45 43 4f 4e 44 5f 4c 49 54 45 52 41 4c 2a 3f 5b 5d 5c ce ba 0a"},
        {wildcard::download::firstFile, "6f 6e 65 2a 3f 5b 61 62 5d 20 3b 24 27 ce ba 5c"},
        {wildcard::download::decoyFile, "6f 6e 65 58 58 61 20 3b 24 27 ce ba 5c"},
        {wildcard::download::folder, "66 6f 6c 64 65 72 2a 3f 5b 61 62 5d 5c 20 3b 24 27 ce ba 5c"},
        {wildcard::download::decoyFolder, "66 6f 6c 64 65 72 58 58 61 5c 20 3b 24 27 ce ba 5c"},
        {wildcard::download::targetSuffix, "2a 3f 5b 78 79 5d 5c 20 ce ba"},
        {wildcard::upload::firstFile, "6f 6e 65 2a cc 81 3f 5b 61 62 5d 5c 20 3b 24 27 ce ba"},
        {wildcard::upload::decoyFile, "6f 6e 65 58 cc 81 59 61 5c 20 3b 24 27 ce ba"},
        {wildcard::upload::folder, "66 6f 6c 64 65 72 2a cc 81 3f 5b 61 62 5d 5c 20 3b 24 27 ce ba"},
        {wildcard::upload::missingSource, "6d 69 73 73 69 6e 67 2a 3f 5b 61 62 5d"},
        {wildcard::upload::missingDecoy, "6d 69 73 73 69 6e 67 58 58 61"},
        {wildcard::upload::remoteDecoy, "73 61 76 65 64 2d 66 69 6c 65 58 58 61 5c 20 ce ba"},
        {wildcard::upload::targetSuffix, "2a 3f 5b 61 62 5d 5c 20 ce ba"},
    };
    for (const Spelled &row : table)
        EXPECT_EQ(hex(row.name), row.bytes);
}

TEST(WildcardNames, TheLengthsThatAreEasiestToMiscount)
{
    EXPECT_EQ(wildcard::localRoot.size(), 13u);
    EXPECT_EQ(wildcard::remoteRoot.size(), 14u);
    EXPECT_EQ(wildcard::leafPath.size(), 31u);
    EXPECT_EQ(wildcard::secondBytes.size(), 22u);
    EXPECT_EQ(wildcard::download::decoyBytes, "DECOY_MUST_NOT_DOWNLOAD");
    EXPECT_EQ(wildcard::download::decoyBytes.size(), 23u);
    EXPECT_EQ(wildcard::upload::decoyBytes.size(), 15u);
    EXPECT_EQ(wildcard::patternSize, 128u * 1024 + 1);
    EXPECT_EQ(wildcard::upload::layoutSource, "/tmp/disposable-source*?[]\\ \u03ba");
    EXPECT_EQ(wildcard::upload::layoutSource.size(), 30u);
    EXPECT_EQ(wildcard::upload::layoutDestination.size(), 35u);
}

bool selects(std::string_view pattern, std::string_view name)
{
    return ::fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), FNM_NOESCAPE) == 0;
}

TEST(WildcardNames, EachSourceReadAsAPatternSelectsItsDecoyAndNotItself)
{
    const std::string uploadTarget = "saved-file" + std::string(wildcard::upload::targetSuffix);
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {wildcard::download::firstFile, wildcard::download::decoyFile},
        {wildcard::download::folder, wildcard::download::decoyFolder},
        {wildcard::upload::firstFile, wildcard::upload::decoyFile},
        {wildcard::upload::missingSource, wildcard::upload::missingDecoy},
        {uploadTarget, wildcard::upload::remoteDecoy},
    };
    for (const auto &[source, decoy] : pairs) {
        EXPECT_TRUE(selects(source, decoy)) << source;
        EXPECT_FALSE(selects(source, source)) << source;
    }
}

} // namespace
