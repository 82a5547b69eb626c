/*
 * The registry export reader: files written by python3's codecs in every form of text an export
 * comes in, the typed values, the line errors with their numbers (also for continued values and
 * for syntax characters that a combining mark turns into other characters), and every limit at
 * its boundary.
 */
#include "kit/windows/windows_registry.h"

#include "kit_test_support.h"
#include "python_encoded.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;
using kit_test::pythonEncoded;

namespace {

using E = WindowsSessionEncoding;
using Unsupported = WindowsRegistry::Unsupported;
using Entries = std::map<std::string, WindowsRegistry::Entry>;

const std::string header = "Windows Registry Editor Version 5.00\r\n";
const std::string legacyEncoding =
    "Choose the Windows legacy encoding used by this export, or use a Unicode Registry export.";
const std::string incomplete = "The Registry export is incomplete.";
const std::string unsupportedHeader = "This is not a supported Windows Registry export.";
const std::string tooManySettings = "The Registry export contains too many settings.";
const std::string duplicateSections = "The Registry export contains duplicate sections or too many sections.";
const std::string duplicateNames = "The Registry export contains duplicate setting names.";
const std::string deletion = "Choose an export of saved sessions, without Registry deletion records.";

std::string lineError(int line)
{
    return "Invalid Registry export syntax at line " + std::to_string(line) +
           ". Existing sessions have been preserved.";
}

std::vector<WindowsRegistry::Section> sectionsOf(const std::string &bytes, E encoding = E::utf8,
                                                 const WindowsRegistry::MalformedDWORDRecovery &recover = {})
{
    return WindowsRegistry(bytes, encoding, recover).sections();
}

std::string errorOf(const std::string &bytes, E encoding = E::utf8)
{
    return profileErrorOf([&] { WindowsRegistry(bytes, encoding); });
}

// The one value of a file holding the header, one section and `line`.
WindowsRegistry::Value valueOf(const std::string &line,
                               const WindowsRegistry::MalformedDWORDRecovery &recover = {})
{
    auto sections = sectionsOf(header + "[S]\r\n" + line + "\r\n", E::utf8, recover);
    if (sections.size() != 1 || sections[0].entries.size() != 1)
        throw std::runtime_error("not one value: " + line);
    return sections[0].entries.begin()->second.value;
}

std::string repeated(const std::string &piece, std::size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(WindowsRegistry, AnExportIsReadIntoSectionsAndTypedValues)
{
    const std::string file = "; exported\r\n"
                             "\r\n"
                             "REGEDIT4  \r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Morva\\Sessions\\Web%20Server]\r\n"
                             "\"HostName\"=\"web.example\"\r\n"
                             "\"LogFileName\"=\"C:\\\\Logs\\\\session.log\"\r\n"
                             "\"Quote\"=\"say \\\"hi\\\"\"  \r\n"
                             "\"PortNumber\"=dword:00000016\r\n"
                             "\"Blob\"=hex:01,02,\\\r\n"
                             "    03\r\n"
                             "\"Multi\"=hex(7):\r\n"
                             "\"Tail\"=hex:0a,\r\n"
                             "@=\"default\"\r\n"
                             "\"\"=\"empty name\"\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Morva\\SshHostKeys]\r\n"
                             "\"Port\"  =\t\"22\"";
    const auto sections = sectionsOf(file);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].path, "HKEY_CURRENT_USER\\Software\\Morva\\Sessions\\Web%20Server");
    const Entries expected{
        {"hostname", {"HostName", std::string("web.example")}},
        {"logfilename", {"LogFileName", std::string("C:\\Logs\\session.log")}},
        {"quote", {"Quote", std::string("say \"hi\"")}},
        {"portnumber", {"PortNumber", std::int64_t{22}}},
        {"blob", {"Blob", Unsupported{}}},
        {"multi", {"Multi", Unsupported{}}},
        {"tail", {"Tail", Unsupported{}}},
        {"(default)", {"(Default)", std::string("default")}},
        {"", {"", std::string("empty name")}},
    };
    EXPECT_EQ(sections[0].entries, expected);
    EXPECT_EQ(sections[1].path, "HKEY_CURRENT_USER\\Software\\Morva\\SshHostKeys");
    EXPECT_EQ(sections[1].entries, (Entries{{"port", {"Port", std::string("22")}}}));
}

TEST(WindowsRegistry, EveryFormOfTextReadsTheSame)
{
    const std::string latin = header + "\r\n[HKEY_CURRENT_USER\\Software\\Morva\\Sessions\\Caf%E9]\r\n"
                                       "\"UserName\"=\"Zoë Façade\"\r\n\"Comment\"=\"naïve €5\"\r\n";
    const std::string japanese = header + "\r\n[HKEY_CURRENT_USER\\Software\\Morva\\Sessions\\東京]\r\n"
                                          "\"UserName\"=\"山田 ｶﾀｶﾅ\"\r\n";
    const auto latinSections = sectionsOf(latin);
    ASSERT_EQ(latinSections.at(0).entries.at("username").value,
              WindowsRegistry::Value(std::string("Zoë Façade")));
    const struct {
        const std::string &text;
        const char *codec;
        bool bom;
        E encoding;
    } forms[] = {
        {latin, "utf-16-le", true, E::western},  {latin, "utf-16-be", true, E::japanese},
        {latin, "utf-8", true, E::thai},         {latin, "cp1252", false, E::western},
        {japanese, "cp932", false, E::japanese}, {japanese, "utf-16-le", true, E::western},
    };
    for (const auto &form : forms)
        EXPECT_EQ(sectionsOf(pythonEncoded(form.text, form.codec, form.bom), form.encoding),
                  sectionsOf(form.text))
            << form.codec;

    // UTF-16 without its mark, read as western, decodes to text full of NULs.
    EXPECT_EQ(errorOf(pythonEncoded(latin, "utf-16-le"), E::western), legacyEncoding);
    // A page that does not fit the bytes, a NUL in UTF-8, a broken UTF-16 file.
    EXPECT_EQ(errorOf(pythonEncoded(latin, "cp1252"), E::utf8), legacyEncoding);
    EXPECT_EQ(errorOf(pythonEncoded(latin, "cp1252"), E::japanese), legacyEncoding);
    EXPECT_EQ(errorOf(header + std::string("[S]\r\n\"a\"=\"\0\"", 12)), legacyEncoding);
    EXPECT_EQ(errorOf(pythonEncoded(latin, "utf-16-le", true) + "x"), legacyEncoding);
}

TEST(WindowsRegistry, TheHeaderIsExactAfterTrimming)
{
    const std::pair<std::string, std::string> cases[] = {
        {"REGEDIT4", "(no error)"},
        {"  REGEDIT4  \t", "(no error)"},
        {"Windows Registry Editor Version 5.00", "(no error)"},
        {"; first a comment\n\n;another\nREGEDIT4", "(no error)"},
        {"regedit4", unsupportedHeader},
        {"REGEDIT 4", unsupportedHeader},
        {"Windows Registry Editor Version 5.0", unsupportedHeader},
        {"windows registry editor version 5.00", unsupportedHeader},
        {"[S]\nREGEDIT4", unsupportedHeader},
        {"REGEDIT4\\", unsupportedHeader},
        {"", incomplete},
        {"; only\n; comments\n", incomplete},
    };
    for (const auto &[text, sentence] : cases)
        EXPECT_EQ(errorOf(text), sentence) << text;
}

TEST(WindowsRegistry, DwordsAreSignedThirtyTwoBitPatterns)
{
    const std::pair<std::string, std::int64_t> numbers[] = {
        {"dword:00000016", 22},         {"DWORD:FFFFFFFF", -1}, {"dword:80000000", -2147483648},
        {"dword:7fffffff", 2147483647}, {"dword:1", 1},         {"Dword:aBc", 0xabc},
    };
    for (const auto &[data, number] : numbers)
        EXPECT_EQ(valueOf("\"Port\"=" + data), WindowsRegistry::Value(number)) << data;

    const std::string malformed[] = {"dword:",   "dword:123456789", "dword:0000000000", "dword:12g4",
                                     "dword:-1", "dword: 12",       "dword:0x16",       "dword:1\u0301"};
    for (const auto &data : malformed) {
        EXPECT_EQ(errorOf(header + "[S]\r\n\"Port\"=" + data), lineError(3)) << data;
        std::vector<std::pair<std::string, std::string>> asked;
        const auto tolerate = [&](std::string_view path, std::string_view name) {
            asked.emplace_back(path, name);
            return true;
        };
        auto sections = sectionsOf(header + "[Sessions\\Web]\r\n\"PortNumber\"=" + data, E::utf8, tolerate);
        EXPECT_EQ(sections.at(0).entries.at("portnumber").value, WindowsRegistry::Value(Unsupported{}))
            << data;
        EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"Sessions\\Web", "PortNumber"}}));
    }
    // The recovery is asked only about malformed dwords, and may refuse.
    int calls = 0;
    const auto refuse = [&](std::string_view, std::string_view) { return ++calls, false; };
    EXPECT_EQ(valueOf("\"Port\"=dword:00000016", refuse), WindowsRegistry::Value(std::int64_t{22}));
    EXPECT_EQ(profileErrorOf([&] { WindowsRegistry(header + "[S]\r\n@=dword:", E::utf8, refuse); }),
              lineError(3));
    EXPECT_EQ(calls, 1);
}

TEST(WindowsRegistry, BinaryValuesMatchTheWholeForm)
{
    for (const char *data :
         {"hex:", "hex:0a", "hex:0a,", "hex:0A,ff,00", "HEX(7):", "hex(2):41,00", "hex(ffff0001):00,"})
        EXPECT_EQ(valueOf(std::string("\"Bin\"=") + data), WindowsRegistry::Value(Unsupported{})) << data;
    for (const char *data : {"hex:0a, 0b", "hex:0a,,0b", "hex:0a,,", "hex:a", "hex:0ab", "hex:,",
                             "hex()::", "hex(7)", "hex(g):", "hex :0a", "str:abc", "hex:0g", "x", "\"a\" b"})
        EXPECT_EQ(errorOf(header + "[S]\r\n\"Bin\"=" + data), lineError(3)) << data;
}

TEST(WindowsRegistry, QuotedTextsHaveTwoEscapes)
{
    EXPECT_EQ(valueOf("\"Log\"=\"C:\\\\Logs\\\\session.log\""),
              WindowsRegistry::Value(std::string("C:\\Logs\\session.log")));
    EXPECT_EQ(valueOf("\"a\\\"b\"=\"\""), WindowsRegistry::Value(std::string()));
    EXPECT_EQ(sectionsOf(header + "[S]\n\"a\\\"b\\\\\"=\"x\"")[0].entries.begin()->second.name, "a\"b\\");
    // An escape other than the two, a backslash last, a missing closing quote.
    for (const char *line : {"\"a\"=\"x\\ny\"", "\"a\"=\"x\\", "\"a\"=\"x", "\"a", "\"a\\\"=\"x\"", "a=\"x\"",
                             "\"a\" \"b\"=\"x\""})
        EXPECT_EQ(errorOf(header + "[S]\r\n" + line), lineError(3)) << line;
}

TEST(WindowsRegistry, ACombiningMarkMakesAnotherCharacter)
{
    const std::string acute = "\u0301";
    // A quote or backslash with a mark is text, not syntax.
    EXPECT_EQ(valueOf("\"a\"=\"x\"" + acute + "y\""),
              WindowsRegistry::Value(std::string("x\"" + acute + "y")));
    EXPECT_EQ(valueOf("\"a\"=\"x\\" + acute + "\""), WindowsRegistry::Value(std::string("x\\" + acute)));
    // A marked bracket is no section line's end; a marked "=" inside a name is part of it.
    EXPECT_EQ(sectionsOf(header + "[S]" + acute + "]")[0].path, "S]" + acute);
    EXPECT_EQ(sectionsOf(header + "[S]\n\"a=" + acute + "\"=\"x\"")[0].entries.begin()->second.name,
              "a=" + acute);
}

TEST(WindowsRegistry, MarkedSyntaxCharactersAreLineErrors)
{
    const std::string acute = "\u0301";
    const std::string lines[] = {
        // Not a comment, not a section end, not a continuation, not a name, not an equals sign.
        ";" + acute + " note",       "[S]" + acute,
        "\"bin\"=hex:01,\\" + acute, "@" + acute + "=\"x\"",
        "\"a\"=" + acute + "\"x\"",  "\"a\"" + acute + "=\"x\"",
        "\"a\"=\"" + acute,
    };
    for (const auto &line : lines)
        EXPECT_EQ(errorOf(header + "[S]\r\n" + line + "\r\n02\r\n"), lineError(3)) << line;
}

TEST(WindowsRegistry, BinaryValuesContinueAndAreReportedAtTheirLastLine)
{
    const std::string start = header + "[S]\r\n\"Blob\"=hex:01,02,\\\r\n";
    EXPECT_EQ(valueOf("\"Blob\"=hex:01,02,\\\r\n   03"), WindowsRegistry::Value(Unsupported{}));
    EXPECT_EQ(valueOf("\"Blob\"=HEX(3):01,\\\r\n 02,\\\r\n\t03,"), WindowsRegistry::Value(Unsupported{}));
    // The joined line is checked: an error in the second line is reported there.
    EXPECT_EQ(errorOf(start + "   0x3\r\n"), lineError(4));
    EXPECT_EQ(errorOf(start + "  03,\\\r\n  zz\r\n[T]\r\n"), lineError(5));
    // The next line joins whatever it is: a comment breaks the value, a blank line ends it.
    EXPECT_EQ(errorOf(start + "; note\r\n"), lineError(4));
    EXPECT_EQ(errorOf(start + "\r\n"), "(no error)");
    // Ending on a continuation, without even an empty line after it.
    EXPECT_EQ(errorOf(header + "[S]\r\n\"Blob\"=hex:01,\\"), incomplete);
    EXPECT_EQ(errorOf(header + "[S]\r\n\"Blob\"=hex:01,\\\r\n"), "(no error)");
    // Only a line holding "=hex" (any case) may continue: a quoted value ending in a backslash fails.
    EXPECT_EQ(errorOf(header + "[S]\r\n\"Path\"=\"C:\\\r\n\\Logs\"\r\n"), lineError(3));
    EXPECT_EQ(errorOf(header + "[S]\r\n\"a\"=dword:1\\\r\n"), lineError(3));
    EXPECT_EQ(valueOf("\"Blob\"=HeX:01,\\\r\n02"), WindowsRegistry::Value(Unsupported{}));
    // A mark at the start of the next line joins the held text's last character: "=hex" ending
    // there is broken, an earlier one stays.
    EXPECT_EQ(errorOf(header + "[S]\r\n\"a\"=hex\\\r\n\u0301\\\r\n00\r\n"), lineError(4));
    EXPECT_EQ(errorOf(header + "[S]\r\n\"a\"=hex:01,\\\r\n\u0301\\\r\n00\r\n"), lineError(5));
    EXPECT_EQ(errorOf(header + "[S]\r\n\"a\"=hex:\\\r\n\\\r\n\\\r\n01\r\n"), "(no error)");
    // A quoted value whose name holds "=hex" continues too.
    EXPECT_EQ(valueOf("\"a=hex\"=\"x\\\r\ny\""), WindowsRegistry::Value(std::string("xy")));
}

TEST(WindowsRegistry, DeletionsAreRefused)
{
    EXPECT_EQ(errorOf(header + "[S]\r\n\"Port\"=-\r\n"), deletion);
    EXPECT_EQ(errorOf(header + "[S]\r\n\"Port\"= - \r\n"), deletion);
    EXPECT_EQ(errorOf(header + "[-HKEY_CURRENT_USER\\Software]\r\n"), lineError(2));
    EXPECT_EQ(errorOf(header + "[S]\r\n\"Port\"=\"-\"\r\n\"Other\"=--\r\n"), lineError(4));
}

TEST(WindowsRegistry, NamesAndPathsAreUniqueRegardlessOfCase)
{
    EXPECT_EQ(errorOf(header + "[HKEY_CURRENT_USER\\A]\r\n[hkey_current_user\\a]\r\n"), duplicateSections);
    EXPECT_EQ(errorOf(header + "[\u00c9t\u00c9]\r\n[\u00e9t\u00e9]\r\n"), duplicateSections);
    EXPECT_EQ(errorOf(header + "[S]\r\n\"Port\"=dword:1\r\n\"PORT\"=\"x\"\r\n"), duplicateNames);
    EXPECT_EQ(errorOf(header + "[S]\r\n@=\"x\"\r\n\"(default)\"=\"y\"\r\n"), duplicateNames);
    const auto sections =
        sectionsOf(header + "[A]\r\n\"Port\"=dword:1\r\n[B]\r\n\"Port\"=dword:2\r\n[a\\b]\r\n");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].entries.at("port").value, WindowsRegistry::Value(std::int64_t{2}));
    EXPECT_EQ(sections[2].path, "a\\b");
}

TEST(WindowsRegistry, LineErrorsCountEveryLine)
{
    // CR LF, a lone CR and LF each end one line; blank lines, comments and the header count.
    EXPECT_EQ(errorOf("; c\r\rREGEDIT4\n\r\n[S]\r\"a\"=\"x\"\n\nbad"), lineError(8));
    const std::pair<std::string, int> cases[] = {
        {"\"a\"=\"x\"", 2}, // before any section
        {"[S]\r\n\"a\"", 3}, // no "="
        {"[S]\r\n\"a\" x=\"y\"", 3},
        {"[S]\r\n\"a\"=", 3}, // no value
        {"[S]\r\n\"a\tb\"=\"x\"", 3}, // a control character in the name
        {"[S]\r\n\"a\u200bb\"=\"x\"", 3}, // a format character in the name
        {"[]", 2},
        {"[S", 2},
        {"[S]x", 2},
        {"[S]\r\n\r\n\r\nname=\"x\"", 5},
    };
    for (const auto &[body, line] : cases)
        EXPECT_EQ(errorOf(header + body), lineError(line)) << body;
    // White space around "=" and the data.
    EXPECT_EQ(valueOf("\"a\" \t = \t\"x\" "), WindowsRegistry::Value(std::string("x")));
    EXPECT_EQ(valueOf("\"a\"=\"x\"\u2028"), WindowsRegistry::Value(std::string("x")));
    EXPECT_EQ(errorOf(header + "[S]\r\n\"a\"=\"x\"\u2028y"), lineError(3));
}

TEST(WindowsRegistry, SizeAndLineLimits)
{
    // 10 MiB exactly, in comment lines of 100 bytes.
    const std::size_t tenMiB = 10 * 1024 * 1024;
    std::string file = header;
    const std::string comment = ";" + std::string(97, 'x') + "\r\n";
    file += repeated(comment, (tenMiB - file.size()) / comment.size());
    file += ";" + std::string(tenMiB - file.size() - 1, 'y');
    ASSERT_EQ(file.size(), tenMiB);
    EXPECT_EQ(errorOf(file), "(no error)");
    EXPECT_EQ(errorOf(file + "y"), "Choose a Registry export smaller than 10 MB.");

    // 200,000 lines each ending in a break are 200,001 lines; the last break dropped, they pass.
    const std::string lines = header + repeated("\n", 199998);
    EXPECT_EQ(errorOf(lines), "(no error)");
    EXPECT_EQ(errorOf(lines + "[S]"), "(no error)");
    EXPECT_EQ(errorOf(lines + "\n"), "The Registry export has too many lines.");
    // A lone CR ends a line, CR LF ends one.
    EXPECT_EQ(errorOf(header + repeated("\r", 199998)), "(no error)");
    EXPECT_EQ(errorOf(header + repeated("\r", 199998) + "\r\n"), "The Registry export has too many lines.");

    // 65,536 bytes a line, joined continuations included, counted after trimming.
    const std::string fill = std::string(65536 - 3, 'z');
    EXPECT_EQ(errorOf(header + "\n\n;" + fill + "xx  \n"), "(no error)");
    EXPECT_EQ(errorOf(header + "\n\n;" + fill + "xxx\n"), lineError(4));
    const std::string blob = "\"b\"=hex:" + repeated("00,", 10000); // 30,008 bytes
    EXPECT_EQ(errorOf(header + "[S]\n" + blob + "\\\n" + repeated("00,", 11842) + "\\\n" + "00"),
              "(no error)");
    EXPECT_EQ(errorOf(header + "[S]\n" + blob + "\\\n" + repeated("00,", 11842) + "\\\n" + "00,"),
              lineError(5));
}

TEST(WindowsRegistry, SectionAndSettingLimits)
{
    std::string sections = header;
    for (int i = 0; i < 20000; ++i)
        sections += "[K" + std::to_string(i) + "]\n";
    EXPECT_EQ(sectionsOf(sections).size(), 20000u);
    EXPECT_EQ(errorOf(sections + "[Last]\n"), duplicateSections);

    std::string section = header + "[S]\n";
    for (int i = 0; i < 4096; ++i)
        section += "\"v" + std::to_string(i) + "\"=dword:1\n";
    EXPECT_EQ(sectionsOf(section).at(0).entries.size(), 4096u);
    EXPECT_EQ(errorOf(section + "\"more\"=dword:1\n"), tooManySettings);
    // A full section refuses even a repeated name with the limit's sentence, as counted first.
    EXPECT_EQ(errorOf(section + "\"v0\"=dword:1\n"), tooManySettings);

    // 100,000 settings in all: 25 sections of 4,000.
    std::string many = header;
    for (int s = 0; s < 25; ++s) {
        many += "[S" + std::to_string(s) + "]\n";
        for (int i = 0; i < 4000; ++i)
            many += "\"v" + std::to_string(i) + "\"=hex:\n";
    }
    EXPECT_EQ(errorOf(many), "(no error)");
    EXPECT_EQ(errorOf(many + "[T]\n@=hex:\n"), tooManySettings);

    // Names of 512 bytes; the byte count is UTF-8's (é is two).
    const std::string name512 = std::string(510, 'n') + "\u00e9";
    EXPECT_EQ(sectionsOf(header + "[S]\n\"" + name512 + "\"=\"x\"").at(0).entries.begin()->second.name,
              name512);
    EXPECT_EQ(errorOf(header + "[S]\n\n\"" + name512 + "n\"=\"x\""), lineError(4));
}
