/*
 * The peer-text filter and its unsafe-scalar test, the one control class of kit's records, the
 * helpers and the application: categories Cc and Cf, the bidirectional controls among them. Every
 * such character is removed or marked in each form, lines survive only where asked, ill-formed
 * UTF-8 is one replacement per maximal sequence, and a cut falls on a scalar boundary.
 */
#include "text/peer_text.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

// The two forms the callers use: the library's marking one and the display filter's removing one.
const PeerTextForm marked{.unsafe = "?", .illFormed = "?"};
const PeerTextForm removed{};

TEST(PeerText, UnsafeScalarsAreCategoriesCcAndCf)
{
    // C0 controls and DEL, C1 controls (next line, 8-bit CSI), formatting, past the first plane too.
    const char32_t unsafe[] = {U'\0',     U'\t',     U'\n',     U'\r',         U'\x1b',      U'\x7f',
                               U'\u0085', U'\u009b', U'\u00ad', U'\u061c',     U'\u200b',    U'\u200d',
                               U'\u200e', U'\u2060', U'\ufeff', U'\U000110bd', U'\U000e0001'};
    for (char32_t c : unsafe)
        EXPECT_TRUE(isUnsafeDisplayScalar(c)) << std::hex << static_cast<unsigned>(c);
    // The embeddings, overrides and isolates, each of them.
    for (char32_t c = U'\u202a'; c <= U'\u202e'; ++c)
        EXPECT_TRUE(isUnsafeDisplayScalar(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c = U'\u2066'; c <= U'\u2069'; ++c)
        EXPECT_TRUE(isUnsafeDisplayScalar(c)) << std::hex << static_cast<unsigned>(c);
    // Spaces, separators, letters, private use and the replacement character are shown.
    const char32_t safe[] = {U' ',      U'a',      U'\u00a0', U'\u00e9', U'\u05d0',    U'\u2028',
                             U'\u2029', U'\u3000', U'\ue000', U'\ufffd', U'\U0001f600'};
    for (char32_t c : safe)
        EXPECT_FALSE(isUnsafeDisplayScalar(c)) << std::hex << static_cast<unsigned>(c);
    // Names as the records and the host-key dialog refuse them.
    for (const char *name : {"a\tb", "a\nb", "\u202D", "\u2069", "x\u200E", "\x7f", "a\u200db"})
        EXPECT_TRUE(containsUnsafeDisplayScalar(name)) << name;
    for (const char *name :
         {"", "host.example", "[::1]", "h\u00F6st", "\u2028", "plain text \u00e9", "\xff\xfe"})
        EXPECT_FALSE(containsUnsafeDisplayScalar(name)) << name;
}

TEST(PeerText, UnsafeScalarsAreMarkedOrRemovedInEveryForm)
{
    struct Case {
        const char *what;
        std::string in, marked, removed;
        bool unsafe; // an ill-formed sequence is replaced, not unsafe
    } cases[] = {
        {"a right-to-left override", "\u202Eevil", "?evil", "evil", true},
        {"embeddings and isolates", "\u202Aa\u202Bb\u202Cc\u202Dd\u2066e\u2067f\u2068g\u2069",
         "?a?b?c?d?e?f?g?", "abcdefg", true},
        {"a left-to-right mark and a zero-width space", "x\u200Ey\u200Bz", "x?y?z", "xyz", true},
        {"ESC and an 8-bit CSI",
         "\x1b[2J\xc2\x9b"
         "1m",
         "?[2J?1m", "[2J1m", true},
        {"TAB, LF and CR on one line", "a\tb\nc\rd", "a?b?c?d", "abcd", true},
        {"a byte order mark and a soft hyphen", "\uFEFFsoft\u00AD", "?soft?", "soft", true},
        {"separators and other scripts stay", "\u2028\u05D0\u00E9", "\u2028\u05D0\u00E9",
         "\u2028\u05D0\u00E9", false},
        {"an ill-formed sequence and a stray byte", "a\xE2\x82z\x80", "a?z?", "a\uFFFDz\uFFFD", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cleanPeerText(c.in, marked), c.marked);
        EXPECT_EQ(cleanPeerText(c.in, removed), c.removed);
        EXPECT_EQ(containsUnsafeDisplayScalar(c.in), c.unsafe);
    }
}

TEST(PeerText, LinesKeepTabAndLineFeedAndDropCarriageReturns)
{
    PeerTextForm lines = marked;
    lines.lines = true;
    EXPECT_EQ(cleanPeerText("one\r\n\ttwo\u202E\x1b", lines), "one\n\ttwo??");
}

TEST(PeerText, ACutFallsOnAScalarBoundary)
{
    PeerTextForm bytes = marked;
    bytes.maxBytes = 5;
    bytes.cutMark = "...";
    EXPECT_EQ(cleanPeerText("\u00E9\u00E9\u00E9", bytes), "\u00E9\u00E9...");
    EXPECT_EQ(cleanPeerText("\u00E9\u00E9", bytes), "\u00E9\u00E9");
    PeerTextForm scalars = removed;
    scalars.maxScalars = 3;
    // Removed scalars do not count; what stands for an ill-formed one does.
    EXPECT_EQ(cleanPeerText("\u202Ea\u202Eb\xff"
                            "cd",
                            scalars),
              "ab\uFFFD");
}

} // namespace
