/*
 * NamedClipboardBank: the name rule at its byte boundary with multi-byte names, the per-text,
 * name-count and total limits at each edge, replacement within the total, and refusals that
 * leave the bank unchanged.
 */
#include "kit/records/named_clipboard_bank.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using kit::NamedClipboardBank;
using kit_test::profileErrorOf;

namespace {

const std::string nameSentence = "Enter a named clipboard of 1–128 UTF-8 bytes without control "
                                 "characters or leading/trailing whitespace. Names are saved as "
                                 "profile metadata.";
const std::string textSentence = "Named clipboard contents exceed 4 MiB. Nothing was copied.";
const std::string countSentence = "The 32 named clipboards are in use. Reuse an existing name, or "
                                  "quit and reopen Kestrune to clear them. Nothing was copied.";
const std::string totalSentence = "Named clipboards exceed the 16 MiB memory limit. Copy a smaller "
                                  "selection or quit and reopen Kestrune to clear them. Nothing "
                                  "was copied.";
const std::string ok = "(no error)";

// `count` copies of `character`.
std::string repeated(const std::string &character, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += character;
    return s;
}

} // namespace

TEST(NamedClipboardBank, NameRule)
{
    struct Case {
        std::string name;
        bool required;
        std::string expected;
    };
    const Case cases[] = {
        {repeated("a", 128), true, ok},
        {repeated("a", 129), true, nameSentence},
        {repeated("€", 42) + "aa", true, ok}, // 128 bytes in 44 characters
        {repeated("€", 43), true, nameSentence}, // 129 bytes in 43 characters
        {repeated("😀", 32), true, ok}, // 128 bytes of four-byte characters
        {repeated("😀", 32) + "a", true, nameSentence},
        {"inner space", true, ok},
        {"trailing ", true, nameSentence},
        {"\nleading", true, nameSentence},
        {"inner\ttab", true, nameSentence},
        {"zero\u200Djoiner", true, nameSentence},
        {"\u00A0no-break", true, nameSentence},
        {"", true, nameSentence},
        {"", false, ok},
    };
    for (const Case &c : cases)
        EXPECT_EQ(profileErrorOf([&] { NamedClipboardBank::validateName(c.name, c.required); }), c.expected)
            << c.name << " required=" << c.required;
}

TEST(NamedClipboardBank, WritesAndReadsByExactName)
{
    NamedClipboardBank bank;
    EXPECT_EQ(bank.read("never written"), std::nullopt);
    bank.write("first", "Clip");
    bank.write("second", "Clip");
    bank.write("other", "clip");
    EXPECT_EQ(bank.read("Clip"), "second");
    EXPECT_EQ(bank.read("clip"), "other");
    // The same look, other bytes: precomposed and combining forms are two clipboards.
    bank.write("composed", "caf\u00E9");
    EXPECT_EQ(bank.read("cafe\u0301"), std::nullopt);
    EXPECT_EQ(profileErrorOf([&] { bank.write("x", ""); }), nameSentence);
    EXPECT_EQ(profileErrorOf([&] { bank.read(""); }), nameSentence);
}

TEST(NamedClipboardBank, TextLimitAtItsBoundary)
{
    NamedClipboardBank bank;
    std::string most(NamedClipboardBank::maximumClipboardBytes, 'x');
    EXPECT_EQ(profileErrorOf([&] { bank.write(most, "big"); }), ok);
    // One byte more, here as the last byte of a two-byte character.
    std::string over = std::string(NamedClipboardBank::maximumClipboardBytes - 1, 'x') + "é";
    EXPECT_EQ(profileErrorOf([&] { bank.write(over, "big"); }), textSentence);
    EXPECT_EQ(bank.read("big")->size(), NamedClipboardBank::maximumClipboardBytes);
}

TEST(NamedClipboardBank, ThirtyTwoNamesAndReuse)
{
    NamedClipboardBank bank;
    for (int i = 0; i < 32; ++i)
        bank.write("text", "名前" + std::to_string(i));
    EXPECT_EQ(profileErrorOf([&] { bank.write("text", "名前32"); }), countSentence);
    EXPECT_EQ(bank.read("名前32"), std::nullopt);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(profileErrorOf([&] { bank.write("again", "名前" + std::to_string(i)); }), ok);
}

TEST(NamedClipboardBank, TotalLimitCountsTheReplacedText)
{
    NamedClipboardBank bank;
    const std::size_t quarter = NamedClipboardBank::maximumClipboardBytes;
    for (const char *name : {"a", "b", "c", "d"})
        bank.write(std::string(quarter, 'x'), name); // exactly 16 MiB in all
    EXPECT_EQ(profileErrorOf([&] { bank.write("1", "e"); }), totalSentence);
    EXPECT_EQ(bank.read("e"), std::nullopt);

    bank.write(std::string(quarter - 10, 'y'), "a"); // shorter: 10 bytes free
    EXPECT_EQ(profileErrorOf([&] { bank.write(std::string(11, 'z'), "e"); }), totalSentence);
    EXPECT_EQ(profileErrorOf([&] { bank.write(std::string(10, 'z'), "e"); }), ok);
    // Growing "a" back needs room beyond its own old size.
    EXPECT_EQ(profileErrorOf([&] { bank.write(std::string(quarter, 'y'), "a"); }), totalSentence);
    EXPECT_EQ(bank.read("a")->size(), quarter - 10);
    bank.write("", "e");
    EXPECT_EQ(profileErrorOf([&] { bank.write(std::string(quarter, 'y'), "a"); }), ok);
}
