/*
 * The Windows code pages of registry exports: the table, decoding checked against python3's
 * codecs byte by byte and on sample texts of every script, the byte-order marks, and the
 * refusals (ill-formed UTF-8 and UTF-16, truncated and unassigned double-byte sequences).
 */
#include "kit/windows/windows_session_encoding.h"

#include "kit/text/unicode_text.h"
#include "kit_test_support.h"
#include "python_encoded.h"
#include "../shared/test_paths.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace kit;
using kit_test::pythonEncoded;

namespace {

using E = WindowsSessionEncoding;

// Python's name for each code page.
std::string pythonCodec(E encoding)
{
    return encoding == E::utf8 ? "utf-8" : "cp" + std::to_string(rawValue(encoding));
}

// A line of each script, written in its own code page.
const std::pair<E, std::string> samples[] = {
    {E::utf8, "Grüße, 世界, 🙂"},
    {E::western, "Café Zoë – “façade” €5"},
    {E::centralEuropean, "Příliš žluťoučký kůň úpěl ďábelské ódy"},
    {E::cyrillic, "Съешь же ещё этих мягких булок"},
    {E::greek, "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία"},
    {E::turkish, "Pijamalı hasta yağız şoföre çabucak güvendi"},
    {E::hebrew, "דג סקרן שט בים מאוכזב"},
    {E::arabic, "نص حكيم له سر قاطع"},
    {E::baltic, "Įlinkdama fechtuotojo špaga sublykčiojusi"},
    {E::vietnamese, "Ti\u00ea\u0301ng Vi\u00ea\u0323t \u0111\u01b0\u01a1\u0300ng"}, // tones are marks
    {E::japanese, "いろはにほへと 東京 ｶﾀｶﾅ ①"},
    {E::simplifiedChinese, "中文简体 汉字"},
    {E::korean, "다람쥐 헌 쳇바퀴에 타고파"},
    {E::traditionalChinese, "中文繁體 漢字"},
    {E::thai, "เป็นมนุษย์สุดประเสริฐเลิศคุณค่า"},
};

std::string utf8Of(char32_t c) { return text::utf8(std::u32string(1, c)); }

} // namespace

TEST(WindowsSessionEncoding, FifteenPagesInPickerOrderByNumber)
{
    const auto cases = allCases<E>();
    ASSERT_EQ(cases.size(), 15u);
    EXPECT_EQ(cases.front(), E::utf8);
    EXPECT_EQ(cases.back(), E::thai);
    for (auto encoding : cases)
        EXPECT_EQ(enumFromRaw<E>(rawValue(encoding)), encoding);
    for (int other : {0, 1200, 1201, 20127, 28591, 65000})
        EXPECT_FALSE(enumFromRaw<E>(other)) << other;
    EXPECT_EQ(title(E::utf8), "UTF-8");
    EXPECT_EQ(title(E::japanese), "Windows 932 \u2014 Japanese");
    EXPECT_EQ(rawValue(E::thai), 874);
}

TEST(WindowsSessionEncoding, SampleTextsDecodeAsPythonEncodedThem)
{
    for (const auto &[encoding, sample] : samples) {
        const std::string bytes = pythonEncoded(sample, pythonCodec(encoding));
        EXPECT_EQ(decodeCodePage(bytes, encoding), sample) << title(encoding);
        EXPECT_EQ(decodeExportText(bytes, encoding), sample) << title(encoding);
    }
}

TEST(WindowsSessionEncoding, SingleBytePagesAgreeWithPythonOnEveryDefinedByte)
{
    // Bytes that python leaves undefined are the converter's own affair; every other byte must
    // give exactly python's character.
    const E pages[] = {E::western, E::centralEuropean, E::cyrillic, E::greek,      E::turkish,
                       E::hebrew,  E::arabic,          E::baltic,   E::vietnamese, E::thai};
    std::string command =
        "/usr/bin/python3 '" + test_support::sourceDir() + "/tests/engine/fixtures/charset_oracle.py'";
    for (auto page : pages)
        command += " python:" + pythonCodec(page);
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string table;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        table.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0);

    std::istringstream lines(table);
    for (auto page : pages) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << title(page);
        std::istringstream words(line);
        for (int byte = 0; byte < 256; ++byte) {
            std::string word;
            words >> word;
            if (word == "-")
                continue;
            EXPECT_EQ(decodeCodePage(std::string(1, static_cast<char>(byte)), page),
                      utf8Of(static_cast<char32_t>(std::stoul(word, nullptr, 16))))
                << title(page) << " byte " << byte;
        }
    }
}

TEST(WindowsSessionEncoding, ByteOrderMarksChooseUnicodeOverThePage)
{
    const std::string text = "REGEDIT4 Grüße 🙂";
    for (const char *codec : {"utf-16-le", "utf-16-be", "utf-8"})
        EXPECT_EQ(decodeExportText(pythonEncoded(text, codec, true), E::japanese), text) << codec;
    // Without a mark the page decides: UTF-16 read as western is legal, but full of NULs.
    auto western = decodeExportText(pythonEncoded("REGEDIT4", "utf-16-le"), E::western);
    ASSERT_TRUE(western);
    EXPECT_EQ(*western, std::string("R\0E\0G\0E\0D\0I\0T\0"
                                    "4\0",
                                    16));
    // Only the mark itself is dropped.
    EXPECT_EQ(decodeExportText("\xEF\xBB\xBF\xEF\xBB\xBFx", E::western), "\uFEFFx");
    EXPECT_EQ(decodeExportText("\xFF\xFE", E::western), "");
}

TEST(WindowsSessionEncoding, BrokenBytesAreRefusedNotSubstituted)
{
    const std::pair<std::string, E> refused[] = {
        // UTF-16: an odd length, a lone lead or trail surrogate, a lead before a non-trail.
        {std::string("\xFF\xFE"
                     "a\0b",
                     5),
         E::western},
        {std::string("\xFF\xFE"
                     "a\0\x3D\xD8",
                     6),
         E::western},
        {std::string("\xFF\xFE\x00\xDC"
                     "a\0",
                     6),
         E::western},
        {std::string("\xFE\xFF\xD8\x3D\x00"
                     "a",
                     6),
         E::western},
        {std::string("\xFE\xFF\xDE\x42", 4), E::western},
        // UTF-8, with or without its mark: a stray continuation, an overlong form, a surrogate.
        {"\xEF\xBB\xBF"
         "a\x80",
         E::western},
        {"\xC0\xAF", E::utf8},
        {"\xED\xA0\x80", E::utf8},
        {"caf\xE9", E::utf8},
        // Double-byte pages: a lead byte at the end, a lead before an illegal trail byte, an
        // unassigned pair (python's codecs refuse all of them too).
        {"abc\x82", E::japanese},
        {"\x81\x20", E::japanese},
        {"\x85\x40", E::japanese},
        {"\xB0", E::simplifiedChinese},
        {"\xC9", E::korean},
        {"\xA4", E::traditionalChinese},
    };
    for (const auto &[bytes, encoding] : refused)
        EXPECT_FALSE(decodeExportText(bytes, encoding)) << title(encoding) << " " << bytes.size();
}
