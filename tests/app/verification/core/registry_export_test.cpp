/*
 * registryExport and its write: the exact text of a small export with and without its final line
 * feed or its header, dwords in lower-case hexadecimal (or damaged text as it stands), quoting that the import reads back to the
 * same strings, UTF-16LE behind its mark decoding as the UTF-8 form does, and a rewrite that
 * leaves nothing of a longer earlier file.
 */
#include "../../../kit/kit_test_support.h"

#include "app/verification/core/registry_export.h"

#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using app::verification::registryExport;
using app::verification::RegistryExportForm;
using app::verification::RegistrySection;
using app::verification::RegistryTextEncoding;
using app::verification::sessionSectionPath;

constexpr std::string_view command = R"(printf "%s\n" 'C:\Keys\' "\"quoted\"" \\share)";

std::vector<RegistrySection> sshSession(std::uint32_t port)
{
    return {{sessionSectionPath("Caf%C3%A9"),
             {{"HostName", std::string("caf\xC3\xA9.example.com")},
              {"PortNumber", port},
              {"RemoteCommand", std::string(command)}}}};
}

kit::WindowsSessionImport decoded(const std::string &bytes)
{
    return kit::WindowsSessionImport::decode(bytes, kit::WindowsSessionEncoding::utf8, {}, {});
}

TEST(RegistryExport, WritesTheHeaderThenEachSectionWithTheLastLineFeedAsAsked)
{
    const std::vector<RegistrySection> sections{
        {sessionSectionPath("Rekey"), {{"HostName", std::string("example.com")}, {"RekeyTime", 0u}}},
        {"HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys",
         {{"rsa2@22:host", std::string("v")}}}};
    const std::string lines = "Windows Registry Editor Version 5.00\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Rekey]\n"
                              "\"HostName\"=\"example.com\"\n"
                              "\"RekeyTime\"=dword:00000000\n"
                              "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys]\n"
                              "\"rsa2@22:host\"=\"v\"";
    EXPECT_EQ(registryExport(sections), lines + "\n");
    EXPECT_EQ(registryExport(sections, {.finalLineFeed = false}), lines);
    EXPECT_EQ(registryExport({}, {.finalLineFeed = false}), "Windows Registry Editor Version 5.00\n");
    std::string apart = lines;
    apart.insert(apart.find("[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys]"), "\n");
    EXPECT_EQ(registryExport(sections, {.sectionsApart = true}), apart + "\n");
    // Without the header the sections continue another export's text.
    EXPECT_EQ(registryExport(sections, {.finalLineFeed = false, .header = false}),
              lines.substr(lines.find('[')));
}

TEST(RegistryExport, DwordsAreEightLowerCaseDigitsThatImportAsThePort)
{
    for (const auto &[port, digits] :
         {std::pair{22u, "00000016"}, {2222u, "000008ae"}, {0xFFFFFFFFu, "ffffffff"}}) {
        const std::string text = registryExport(sshSession(port));
        EXPECT_NE(text.find(std::string("\"PortNumber\"=dword:") + digits + "\n"), std::string::npos) << text;
    }
    for (const std::uint32_t port : {22u, 2222u}) {
        const kit::WindowsSessionImport import = decoded(registryExport(sshSession(port)));
        ASSERT_EQ(import.archive.profiles().size(), 1u);
        EXPECT_EQ(import.archive.profiles().front().port, port);
    }
}

TEST(RegistryExport, DwordTextStandsAsWrittenAndItsSessionIsSkipped)
{
    std::vector<RegistrySection> sections = sshSession(22);
    sections.push_back({sessionSectionPath("Damaged"),
                        {{"TermWidth", app::verification::DwordText{"DISPOSABLE_BAD_SIZE"}}}});
    const std::string text = registryExport(sections);
    EXPECT_TRUE(text.ends_with("\"TermWidth\"=dword:DISPOSABLE_BAD_SIZE\n")) << text;
    const kit::WindowsSessionImport import = decoded(text);
    EXPECT_EQ(import.archive.profiles().size(), 1u);
    EXPECT_EQ(import.skippedCount, 1u);
}

TEST(RegistryExport, QuotedStringsReadBackAsWritten)
{
    const std::string text = registryExport(sshSession(22));
    EXPECT_NE(text.find(R"("RemoteCommand"="printf \"%s\\n\" 'C:\\Keys\\' \"\\\"quoted\\\"\" \\\\share")"),
              std::string::npos)
        << text;

    const kit::WindowsSessionImport import = decoded(text);
    ASSERT_EQ(import.archive.profiles().size(), 1u);
    const kit::ConnectionProfile &profile = import.archive.profiles().front();
    EXPECT_EQ(profile.name, "Caf\xC3\xA9");
    EXPECT_EQ(profile.host, "caf\xC3\xA9.example.com");
    ASSERT_TRUE(profile.connection && profile.connection->remoteCommand);
    EXPECT_EQ(*profile.connection->remoteCommand, command);
}

TEST(RegistryExport, Utf16LittleEndianCarriesItsMarkAndDecodesAsUtf8Does)
{
    std::vector<RegistrySection> sections = sshSession(2222);
    // A character outside the first plane takes two UTF-16 units.
    sections.front().values.back().data = std::string(command) + " # \xF0\x9F\x98\x80";
    const std::string utf8 = registryExport(sections);
    const std::string utf16 = registryExport(sections, {.encoding = RegistryTextEncoding::utf16LittleEndian});

    ASSERT_GE(utf16.size(), 4u);
    EXPECT_EQ(utf16.substr(0, 4), std::string("\xFF\xFEW\0", 4)) << "the mark, then 'W' low byte first";
    EXPECT_EQ(kit::WindowsSessionImport::readRegistry(utf16, kit::WindowsSessionEncoding::utf8).sections(),
              kit::WindowsSessionImport::readRegistry(utf8, kit::WindowsSessionEncoding::utf8).sections());
    const auto fromUtf16 = decoded(utf16).archive.profiles();
    const auto fromUtf8 = decoded(utf8).archive.profiles();
    ASSERT_EQ(fromUtf16.size(), 1u);
    ASSERT_EQ(fromUtf8.size(), 1u);
    kit::ConnectionProfile sameId = fromUtf16.front();
    sameId.id = fromUtf8.front().id;
    EXPECT_EQ(sameId, fromUtf8.front());
}

TEST(RegistryExport, TheWriteReplacesALongerEarlierFile)
{
    kit_test::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "sessions.REG";
    app::verification::writeRegistryExport(file, std::string(4096, 'x'));
    const std::string text = registryExport(sshSession(22), {.finalLineFeed = false});
    app::verification::writeRegistryExport(file, text);

    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_THROW(app::verification::writeRegistryExport(folder.path() / "missing" / "a.reg", text),
                 std::system_error);
}

} // namespace
