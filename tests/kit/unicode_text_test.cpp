/*
 * The Unicode rules of unicode_text.h: the two trims, grapheme counts, NFC and display order.
 */
#include "kit/text/unicode_text.h"

#include <gtest/gtest.h>

using namespace kit::text;

TEST(UnicodeText, IllFormedUtf8ReadsAsReplacementCharacters)
{
    EXPECT_EQ(scalars("a\xff"
                      "b"),
              U"a\ufffdb");
    EXPECT_EQ(scalars("\xe2\x82"), U"\ufffd"); // truncated sequence
}

TEST(UnicodeText, BlanksAreTabAndSpaceSeparatorsOnly)
{
    EXPECT_EQ(trimBlanks("\t \u3000 name \u00a0"), "name");
    EXPECT_EQ(trimBlanks(" a b "), "a b");
    EXPECT_EQ(trimBlanks("  "), "");
    EXPECT_EQ(trimBlanks("\nname\n"), "\nname\n"); // line breaks are not blanks
}

TEST(UnicodeText, WhitespaceAndNewlinesIncludeLineBreaks)
{
    EXPECT_EQ(trimWhitespaceAndNewlines("\n\r\u0085\u2028 x y\t\u2029"), "x y");
    EXPECT_EQ(trimWhitespaceAndNewlines("\u200dx"), "\u200dx"); // a format character is not space
}

TEST(UnicodeText, SplitsAtEveryLineBreakUntrimmed)
{
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(splitAtNewlines("a\nb\rc\u000bd\u000ce\u0085f\u2028g\u2029h"),
              (Pieces{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(splitAtNewlines(" a \r\n\tb"), (Pieces{" a ", "", "\tb"}));
    EXPECT_EQ(splitAtNewlines(""), (Pieces{""}));
    EXPECT_EQ(splitAtNewlines("\n"), (Pieces{"", ""}));
    // Neither a tab, a no-break space nor a format character breaks a line.
    EXPECT_EQ(splitAtNewlines("a\tb\u00a0c\u200dd"), (Pieces{"a\tb\u00a0c\u200dd"}));
}

TEST(UnicodeText, GraphemesCountWhatReadersSeeAsCharacters)
{
    EXPECT_EQ(graphemeCount(""), 0u);
    EXPECT_EQ(graphemeCount("abc"), 3u);
    EXPECT_EQ(graphemeCount("e\u0301"), 1u); // e with a combining accent
    EXPECT_EQ(graphemeCount("\U0001F468\u200d\U0001F469\u200d\U0001F467"), 1u); // one family
    EXPECT_EQ(graphemeCount("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 2u); // two flags
    EXPECT_EQ(graphemeCount("\r\n"), 1u);
}

TEST(UnicodeText, GraphemePrefixCutsBetweenWholeCharacters)
{
    const std::string family = "\U0001F468\u200d\U0001F469\u200d\U0001F467";
    EXPECT_EQ(graphemePrefix("abc", 2), "ab");
    EXPECT_EQ(graphemePrefix("abc", 3), "abc");
    EXPECT_EQ(graphemePrefix("abc", 9), "abc");
    EXPECT_EQ(graphemePrefix("abc", 0), "");
    EXPECT_EQ(graphemePrefix("e\u0301x", 1), "e\u0301");
    EXPECT_EQ(graphemePrefix(family + "z", 1), family);
    EXPECT_EQ(graphemePrefix(std::string(300, 'a'), 200), std::string(200, 'a'));
}

TEST(UnicodeText, GraphemesSplitIntoWholeCharacters)
{
    using Clusters = std::vector<std::string_view>;
    const std::string family = "\U0001F468\u200d\U0001F469\u200d\U0001F467";
    EXPECT_EQ(graphemes(""), Clusters{});
    EXPECT_EQ(graphemes("a\r\nb\r"), (Clusters{"a", "\r\n", "b", "\r"}));
    EXPECT_EQ(graphemes("\\\u0301\"x"), (Clusters{"\\\u0301", "\"", "x"}));
    EXPECT_EQ(graphemes(family + "\r\n;"), (Clusters{family, "\r\n", ";"}));
    // A mark after a line break or a control starts a cluster of its own.
    EXPECT_EQ(graphemes("\n\u0301\t"), (Clusters{"\n", "\u0301", "\t"}));
}

TEST(UnicodeText, LowerCaseIsFullAndLocaleFree)
{
    EXPECT_EQ(lowercased("HKEY_Current_USER\\Sessions"), "hkey_current_user\\sessions");
    EXPECT_EQ(lowercased("\u00c9T\u00c9 \u0394"), "\u00e9t\u00e9 \u03b4");
    EXPECT_EQ(lowercased("I\u0130"), "ii\u0307"); // no Turkish dotless rule
    EXPECT_EQ(lowercased(""), "");
}

TEST(UnicodeText, DisplayOrderIgnoresCaseAndComparesNumbers)
{
    EXPECT_LT(compareForDisplay("usb-2", "usb-10"), 0);
    EXPECT_LT(compareForDisplay("ttyS9", "ttyS10"), 0);
    EXPECT_EQ(compareForDisplay("Name", "name"), 0);
    EXPECT_LT(compareForDisplay("apple", "Banana"), 0);
}

TEST(UnicodeText, WhiteSpacePropertyAnywhere)
{
    for (const char *s : {"a b", "a\u00a0b", "a\u2028b", "a\u3000b", "\u0085", "a\tb", "a\u200ab"})
        EXPECT_TRUE(containsWhiteSpace(s)) << s;
    for (const char *s : {"", "ab", "a\u200bb", "a\u180eb", "caf\u00e9"}) // ZWSP is Cf, not space
        EXPECT_FALSE(containsWhiteSpace(s)) << s;
}

TEST(UnicodeText, NfcComposesAndComparesCanonically)
{
    EXPECT_EQ(nfc("cafe\u0301"), "caf\u00e9");
    EXPECT_EQ(nfc("\u212b"), "\u00c5"); // the angstrom sign is a letter A with ring
    EXPECT_EQ(nfc("plain"), "plain");
    EXPECT_EQ(nfc("a\xff"), "a\ufffd");
    EXPECT_TRUE(canonicallyEqual("cafe\u0301", "caf\u00e9"));
    EXPECT_FALSE(canonicallyEqual("Caf\u00e9", "caf\u00e9"));
    EXPECT_FALSE(canonicallyEqual("\ufb01", "fi")); // compatibility forms stay apart
}
