/*
 * The single-byte code pages: undefined positions, decoding against the system's codecs (python3
 * and glibc iconv) with the engine's stated differences, encoding as the inverse of decoding with
 * its duplicate rules, and the generator reproducing the committed tables.
 */
#include "charset/charset.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr uint32_t UNDEF = 0xFFFFFFFF;

/* Decodes one byte alone; UNDEF when the page leaves it undefined (it yields no output). */
uint32_t decodeByte(int cs, int b)
{
    char byte = static_cast<char>(b);
    const char *in = &byte;
    int inlen = 1;
    uint32_t out[4];
    const uint32_t none[1] = {0};
    int n = charset_to_unicode(&in, &inlen, out, 4, cs, nullptr, none, 0);
    EXPECT_EQ(inlen, 0);
    EXPECT_LE(n, 1);
    return n == 1 ? out[0] : UNDEF;
}

/* Encodes one code point; -1 when the page cannot represent it. */
int encodeCp(int cs, uint32_t cp)
{
    const uint32_t *in = &cp;
    int inlen = 1;
    char out[4];
    int n = charset_from_unicode(&in, &inlen, out, 4, cs, nullptr, "", 0);
    EXPECT_EQ(inlen, 0);
    return n == 1 ? static_cast<uint8_t>(out[0]) : -1;
}

/* "81 8D-90 9D" -> {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D} */
std::set<int> byteSet(const std::string &text)
{
    std::set<int> out;
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        size_t dash = w.find('-');
        int first = std::stoi(w.substr(0, dash), nullptr, 16);
        int last = dash == std::string::npos ? first : std::stoi(w.substr(dash + 1), nullptr, 16);
        for (int b = first; b <= last; b++)
            out.insert(b);
    }
    return out;
}

std::string runCommand(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

TEST(CharsetTables, UndefinedPositionsAreThoseOfEachPage)
{
    const std::map<int, std::string> undefined = {
        {CS_ISO8859_3, "A5 AE BE C3 D0 E3 F0"},
        {CS_ISO8859_6, "A1-A3 A5-AB AE-BA BC-BE C0 DB-DF F3-FF"},
        {CS_ISO8859_7, "A4 A5 AA AE D2 FF"},
        {CS_ISO8859_8, "A1 BF-DE FB FC FF"},
        {CS_ISO8859_11, "DB-DE FC-FF"},
        {CS_CP1250, "81 83 88 90 98"},
        {CS_CP1251, "98"},
        {CS_CP1252, "81 8D 8F 90 9D"},
        {CS_CP1253, "81 88 8A 8C-90 98 9A 9C-9F AA D2 FF"},
        {CS_CP1254, "81 8D-90 9D 9E"},
        {CS_CP1255, "81 8A 8C-90 9A 9C-9F CA D9-DF FB FC FF"},
        {CS_CP1257, "81 83 88 8A 8C 90 98 9A 9C 9F A1 A5"},
        {CS_CP1258, "81 8A 8D-90 9A 9D 9E"},
        {CS_MAC_TURKISH, "F5"},
        {CS_MAC_THAI, "90 9F FC-FF"},
        {CS_MAC_SYMBOL, "80-9F FF"},
        {CS_MAC_DINGBATS, "8E-A0 F0 FF"},
        {CS_MAC_GREEK_OLD, "FF"},
        {CS_MAC_VT100, "CA F0 FC-FF"},
        {CS_MAC_VT100_OLD, "CA F0 FC-FF"},
        {CS_HP_ROMAN8, "FF"},
        {CS_DEC_MCS, "A0 A4 A6 AC-AF B4 B8 BE D0 DE F0 FE FF"},
    };
    for (int cs = CS_ISO8859_1; cs <= CS_DEC_MCS; cs++) {
        auto it = undefined.find(cs);
        std::set<int> expected = it == undefined.end() ? std::set<int>{} : byteSet(it->second);
        std::set<int> actual;
        for (int b = 0; b < 256; b++) {
            if (decodeByte(cs, b) == UNDEF)
                actual.insert(b);
        }
        EXPECT_EQ(actual, expected) << charset_to_localenc(cs);
    }
}

TEST(CharsetTables, DecodingMatchesTheSystemCodecsWithTheStatedDifferences)
{
    struct Delta {
        int byte;
        uint32_t cp;
    };
    struct Page {
        int cs;
        std::string oracle;
        std::vector<Delta> deltas;
    };
    const std::vector<Delta> old_currency = {{0xDB, 0x00A4}};
    std::vector<Delta> x11 = {{0x00, 0x0020}};
    const uint32_t x11_graphics[31] = {0x2666, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,
                                       0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA,
                                       0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C,
                                       0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};
    for (int b = 1; b < 0x20; b++)
        x11.push_back({b, x11_graphics[b - 1]});
    std::vector<Delta> vt100 = {
        {0x7F, 0x2421}, {0xA0, 0x00DD}, {0xA5, 0x00B8}, {0xB0, 0x00D7}, {0xB6, 0x00B9}, {0xB7, 0x00B2},
        {0xB8, 0x00B3}, {0xBA, 0x00A6}, {0xBD, 0x2592}, {0xC3, 0x00BD}, {0xC5, 0x00BC}, {0xC6, 0x00BE},
        {0xD2, 0x2518}, {0xD3, 0x2510}, {0xD4, 0x250C}, {0xD5, 0x2514}, {0xD7, 0x2022}, {0xDA, 0x253C},
        {0xDC, 0x00D0}, {0xDD, 0x00F0}, {0xDE, 0x00FE}, {0xDF, 0x00DE}, {0xE0, 0x00FD}, {0xE2, 0x23BA},
        {0xE3, 0x23BB}, {0xE4, 0x2500}, {0xF5, 0x23BC}, {0xF6, 0x23BD}, {0xF7, 0x251C}, {0xF8, 0x2524},
        {0xF9, 0x2534}, {0xFA, 0x252C}, {0xFB, 0x2502}, {0xCA, UNDEF},  {0xF0, UNDEF},  {0xFC, UNDEF},
        {0xFD, UNDEF},  {0xFE, UNDEF},  {0xFF, UNDEF}};
    for (int b = 0; b < 0x20; b++)
        vt100.push_back({b, 0x2400u + b});
    std::vector<Delta> vt100_old = vt100;
    vt100_old.push_back({0xDB, 0x00A4});

    std::vector<Page> pages = {
        {CS_ISO8859_1_X11, "python:iso8859_1", x11},
        {CS_ISO8859_7, "python:iso8859_7", {{0xA4, UNDEF}, {0xA5, UNDEF}, {0xAA, UNDEF}}},
        {CS_CP437, "python:cp437", {}},
        {CS_CP850, "python:cp850", {}},
        {CS_CP852, "python:cp852", {}},
        {CS_CP866, "python:cp866", {}},
        {CS_KOI8_R, "python:koi8_r", {}},
        {CS_KOI8_U, "python:koi8_u", {}},
        {CS_MAC_ROMAN, "python:mac_roman", {}},
        {CS_MAC_TURKISH, "python:mac_turkish", {{0xF5, UNDEF}}},
        {CS_MAC_CROATIAN, "python:mac_croatian", {}},
        {CS_MAC_ICELAND, "python:mac_iceland", {}},
        {CS_MAC_ROMANIAN, "python:mac_romanian", {}},
        {CS_MAC_GREEK, "python:mac_greek", {}},
        {CS_MAC_CYRILLIC, "python:mac_cyrillic", {}},
        {CS_MAC_CENTEURO, "python:mac_latin2", {}},
        {CS_MAC_ROMAN_OLD, "python:mac_roman", old_currency},
        {CS_MAC_CROATIAN_OLD, "python:mac_croatian", old_currency},
        {CS_MAC_ICELAND_OLD, "python:mac_iceland", old_currency},
        {CS_MAC_ROMANIAN_OLD, "python:mac_romanian", old_currency},
        {CS_MAC_GREEK_OLD, "python:mac_greek", {{0x9C, 0x00AD}, {0xFF, UNDEF}}},
        {CS_MAC_CYRILLIC_OLD, "python:mac_cyrillic", {{0xA2, 0x00A2}, {0xB6, 0x2022}, {0xFF, 0x00A4}}},
        {CS_MAC_UKRAINE, "python:mac_cyrillic", {{0xFF, 0x00A4}}},
        {CS_MAC_VT100, "python:mac_roman", vt100},
        {CS_MAC_VT100_OLD, "python:mac_roman", vt100_old},
        {CS_VISCII, "iconv:VISCII", {}},
        {CS_HP_ROMAN8, "python:hp_roman8", {}},
        {CS_DEC_MCS, "iconv:DEC-MCS", {}},
    };
    for (int part = 1; part <= 16; part++) {
        static const int ids[17] = {0,
                                    CS_ISO8859_1,
                                    CS_ISO8859_2,
                                    CS_ISO8859_3,
                                    CS_ISO8859_4,
                                    CS_ISO8859_5,
                                    CS_ISO8859_6,
                                    0,
                                    CS_ISO8859_8,
                                    CS_ISO8859_9,
                                    CS_ISO8859_10,
                                    CS_ISO8859_11,
                                    0,
                                    CS_ISO8859_13,
                                    CS_ISO8859_14,
                                    CS_ISO8859_15,
                                    CS_ISO8859_16};
        if (ids[part])
            pages.push_back({ids[part], "python:iso8859_" + std::to_string(part), {}});
    }
    for (int n = 0; n <= 8; n++)
        pages.push_back({CS_CP1250 + n, "python:cp" + std::to_string(1250 + n), {}});

    std::string command = "/usr/bin/python3 " + test_support::testData() + "/charset_oracle.py";
    for (const Page &p : pages)
        command += " " + p.oracle;
    std::istringstream lines(runCommand(command));

    for (const Page &p : pages) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << p.oracle;
        std::istringstream words(line);
        uint32_t expected[256];
        for (int b = 0; b < 256; b++) {
            std::string w;
            words >> w;
            expected[b] = w == "-" ? UNDEF : static_cast<uint32_t>(std::stoul(w, nullptr, 16));
        }
        for (const Delta &d : p.deltas)
            expected[d.byte] = d.cp;
        for (int b = 0; b < 256; b++)
            EXPECT_EQ(decodeByte(p.cs, b), expected[b])
                << charset_to_localenc(p.cs) << " byte " << std::hex << b;
    }
}

TEST(CharsetTables, PagesWithoutASystemCodecHoldTheVendorMappings)
{
    struct Case {
        int cs, byte;
        uint32_t cp;
    };
    const Case cases[] = {
        {CS_MAC_THAI, 0x80, 0x00AB},     {CS_MAC_THAI, 0xA1, 0x0E01},     {CS_MAC_THAI, 0xFB, 0x00A9},
        {CS_MAC_THAI, 0x83, 0x0E48}, /* a presentation variant keeps its base character */
        {CS_MAC_THAI, 0x92, 0x0E31},     {CS_MAC_THAI, 0x7F, 0x007F},     {CS_MAC_THAI, 0x01, 0x0001},
        {CS_MAC_SYMBOL, 0x41, 0x0391},   {CS_MAC_SYMBOL, 0x61, 0x03B1},   {CS_MAC_SYMBOL, 0xA0, 0x20AC},
        {CS_MAC_SYMBOL, 0xF0, 0xF8FF},   {CS_MAC_SYMBOL, 0xE2, 0x00AE},   {CS_MAC_SYMBOL, 0x7F, 0x007F},
        {CS_MAC_DINGBATS, 0x21, 0x2701}, {CS_MAC_DINGBATS, 0x80, 0x2768}, {CS_MAC_DINGBATS, 0xFE, 0x27BE},
        {CS_MAC_DINGBATS, 0x7F, 0x007F},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeByte(c.cs, c.byte), c.cp)
            << charset_to_localenc(c.cs) << " byte " << std::hex << c.byte;
}

TEST(CharsetTables, EncodingInvertsDecodingAndPicksOneByteForDuplicates)
{
    /* Pages where several bytes decode alike, and which of them encoding gives back. */
    const std::map<int, bool> keeps_highest = {{CS_ISO8859_1_X11, true},
                                               {CS_MAC_THAI, true},
                                               {CS_MAC_SYMBOL, false},
                                               {CS_MAC_CYRILLIC_OLD, false},
                                               {CS_VISCII, false}};
    for (int cs = CS_ISO8859_1; cs <= CS_DEC_MCS; cs++) {
        std::map<uint32_t, std::vector<int>> bytes_of;
        for (int b = 0; b < 256; b++) {
            uint32_t cp = decodeByte(cs, b);
            if (cp != UNDEF)
                bytes_of[cp].push_back(b);
        }
        auto rule = keeps_highest.find(cs);
        for (const auto &[cp, bytes] : bytes_of) {
            if (bytes.size() > 1) {
                ASSERT_NE(rule, keeps_highest.end()) << charset_to_localenc(cs) << " duplicates";
            }
            int expected = bytes.size() == 1 || !rule->second ? bytes.front() : bytes.back();
            EXPECT_EQ(encodeCp(cs, cp), expected) << charset_to_localenc(cs) << std::hex << cp;
        }
        for (uint32_t cp = 0; cp <= 0x10000; cp++) {
            if (!bytes_of.count(cp)) {
                ASSERT_EQ(encodeCp(cs, cp), -1) << charset_to_localenc(cs) << std::hex << cp;
            }
        }
    }
    EXPECT_EQ(encodeCp(CS_ISO8859_1_X11, 0x20), 0x20);
    EXPECT_EQ(encodeCp(CS_MAC_THAI, 0x0E48), 0xE8);
    EXPECT_EQ(encodeCp(CS_MAC_SYMBOL, 0x00AE), 0xD2);
    EXPECT_EQ(encodeCp(CS_MAC_CYRILLIC_OLD, 0x2022), 0xA5);
    EXPECT_EQ(encodeCp(CS_ISO8859_15, 0x20AC), 0xA4);
    EXPECT_EQ(encodeCp(CS_ISO8859_1, 0x20AC), -1);
}

TEST(CharsetTables, GeneratorReproducesTheCommittedTables)
{
    char dir[] = "/tmp/kestrune-sbcs-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string out = std::string(dir) + "/sbcs_tables.cpp";
    runCommand("/usr/bin/python3 " + test_support::sourceDir() +
               "/tools/charset/generate_sbcs.py"
               " --output " +
               out);
    std::string generated = readFile(out);
    EXPECT_FALSE(generated.empty());
    EXPECT_TRUE(generated == readFile(test_support::sourceDir() + "/engine/src/charset/sbcs_tables.cpp"));
    std::remove(out.c_str());
    rmdir(dir);
}
