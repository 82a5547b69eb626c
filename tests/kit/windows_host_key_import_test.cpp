/*
 * WindowsHostKeyImport::decode on small exports: entry numbers in name order (code points of the
 * NFC form) over taken and skipped entries, identities made ambiguous by a trailing dot, an escape
 * or a value of another kind, the 256-value limit, other sections, and the whole-import errors.
 */
#include "kit/windows/windows_host_key_import.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;

namespace {

const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string section = "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys]\r\n";
const std::string sessions =
    "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Web]\r\n\"HostName\"=\"web\"\r\n";
const std::string nothingFound =
    "No supported valid cached host keys were found. RSA, Ed25519, Ed448, NIST ECDSA "
    "and legacy SSH-2 DSA keys are supported.";
const std::string tooMany =
    "Review at most 256 cached host keys per import. Split this export into smaller files.";
const std::string good = "\"0x1,0x2\"";

std::string skipped(int n)
{
    return "Entry " + std::to_string(n) + " skipped: unsupported, malformed or duplicate host key.";
}

std::string value(const std::string &name, const std::string &data = good)
{
    return "\"" + name + "\"=" + data + "\r\n";
}

WindowsHostKeyImport decode(
    const std::string &text, const std::function<bool(const ImportedHostKey &)> &validate =
                                 [](const ImportedHostKey &) { return true; })
{
    return WindowsHostKeyImport::decode(text, WindowsSessionEncoding::utf8, validate);
}

std::vector<std::string> idsOf(const WindowsHostKeyImport &result)
{
    std::vector<std::string> ids;
    for (const ImportedHostKey &key : result.keys)
        ids.push_back(key.id());
    return ids;
}

} // namespace

TEST(WindowsHostKeyImport, EntriesAreNumberedInNameOrderWhetherTakenOrSkipped)
{
    std::vector<std::string> asked;
    const auto result = decode(header + section + value("ssh-ed25519@22:c") + value("ssh-ed25519@22:B") +
                                   value("ssh-ed25519@22:a", "\"0x1\"") + value("ssh-ed25519@22:d"),
                               [&](const ImportedHostKey &key) {
                                   asked.push_back(key.id());
                                   return key.host != "d";
                               });
    // "B" sorts before "a"; "a" does not parse, so the validator never sees it.
    EXPECT_EQ(asked, (std::vector<std::string>{"ssh-ed25519@22:B", "ssh-ed25519@22:c", "ssh-ed25519@22:d"}));
    EXPECT_EQ(idsOf(result), (std::vector<std::string>{"ssh-ed25519@22:B", "ssh-ed25519@22:c"}));
    EXPECT_EQ(result.notices, (std::vector<std::string>{skipped(2), skipped(4)}));
    EXPECT_EQ(result.keys[0].line(), "ssh-ed25519@22:B 0x1,0x2\n");
}

TEST(WindowsHostKeyImport, NamesSortByTheCodePointsOfTheirComposedForm)
{
    // Decomposed, "e" and U+0301 sort before "s"; composed, U+00E9 sorts after it.
    const auto result = decode(header + section + value("e\xCC\x81@22:h") + value("ssh-ed25519@22:h"));
    EXPECT_EQ(idsOf(result), std::vector<std::string>{"ssh-ed25519@22:h"});
    EXPECT_EQ(result.notices, std::vector<std::string>{skipped(2)});
}

TEST(WindowsHostKeyImport, IdentitiesThatOccurTwiceAreSkippedEverywhere)
{
    const auto result = decode(
        header + section + value("ssh-ed25519@22:dot.example") + value("ssh-ed25519@22:dot.example.") +
        value("ssh-ed25519@22:esc%2Eexample") + value("ssh-ed25519@22:esc.example") +
        value("ssh-ed25519@22:kind.example") + value("ssh-ed25519@22:kind.example.", "dword:00000001") +
        value("ssh-ed25519@22:only%2Eescaped") + value("ssh-ed25519@22:plain.example") +
        value("ssh-ed25519@022:plain.example") + value("ssh-ed448@22:plain.example"));
    // In name order: @022 (no identity), dot, dot., esc%2E, esc., kind, kind. (a dword), only%2E
    // (not canonical), plain, then ed448 (another type, so another identity).
    EXPECT_EQ(idsOf(result),
              (std::vector<std::string>{"ssh-ed25519@22:plain.example", "ssh-ed448@22:plain.example"}));
    EXPECT_EQ(result.notices, (std::vector<std::string>{skipped(1), skipped(2), skipped(3), skipped(4),
                                                        skipped(5), skipped(6), skipped(7), skipped(8)}));
}

TEST(WindowsHostKeyImport, ValuesOfOtherKindsAreSkipped)
{
    const auto result = decode(header + section + value("ssh-ed25519@22:a", "dword:00000001") +
                               value("ssh-ed25519@22:b", "hex:30,78") + value("ssh-ed25519@22:c"));
    EXPECT_EQ(idsOf(result), std::vector<std::string>{"ssh-ed25519@22:c"});
    EXPECT_EQ(result.notices, (std::vector<std::string>{skipped(1), skipped(2)}));
}

TEST(WindowsHostKeyImport, OtherSectionsAreCountedAfterTheEntryNotices)
{
    const auto result =
        decode(header + sessions + "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys\\Sub]\r\n" +
               "[hkey_current_user\\SOFTWARE\\BRACKENHOLT\\MORVA\\SSHHOSTKEYS]\r\n" +
               value("ssh-ed25519@22:a", "\"\"") + value("ssh-ed25519@22:b"));
    EXPECT_EQ(idsOf(result), std::vector<std::string>{"ssh-ed25519@22:b"});
    EXPECT_EQ(result.notices, (std::vector<std::string>{
                                  skipped(1), "2 other Registry section(s) ignored. Use Import Sessions or "
                                              "Import Host CAs for those records."}));
}

TEST(WindowsHostKeyImport, AtMost256ValuesInTheSection)
{
    std::string values;
    for (int i = 0; i < 256; ++i)
        values += value("ssh-ed25519@22:h" + std::to_string(i));
    EXPECT_EQ(decode(header + section + values).keys.size(), 256u);
    // Even when the extra value could never be a key.
    EXPECT_EQ(profileErrorOf([&] { decode(header + section + values + "\"other\"=dword:00000000\r\n"); }),
              tooMany);
}

TEST(WindowsHostKeyImport, NothingImportableFailsTheWholeImport)
{
    EXPECT_EQ(profileErrorOf([&] { decode(header + section + value("ssh-ed25519@22:a", "\"0x1\"")); }),
              nothingFound);
    EXPECT_EQ(profileErrorOf([&] { decode(header + sessions); }), nothingFound);
    EXPECT_EQ(profileErrorOf([&] { decode(header + section); }), nothingFound);
    EXPECT_EQ(profileErrorOf([&] {
                  decode(header + section + value("ssh-ed25519@22:a"), [](auto &) { return false; });
              }),
              nothingFound);
    // The reader's own sentences pass unchanged, a malformed dword included.
    EXPECT_EQ(profileErrorOf([&] { decode("REGEDIT5\r\n" + section + value("ssh-ed25519@22:a")); }),
              "This is not a supported Windows Registry export.");
    EXPECT_EQ(profileErrorOf(
                  [&] { decode(header + section + value("ssh-ed25519@22:a") + value("x", "dword:xyz")); }),
              "Invalid Registry export syntax at line 5. Existing sessions have been preserved.");
}

TEST(WindowsHostKeyImport, HostileNamesNeverReachALine)
{
    const auto result =
        decode(header + section + value("ssh-ed25519@22:a%0Aevil") + value("ssh-ed25519@22:a%0D") +
               value("ssh-ed25519@22:a b") + value("ssh-ed25519@22:a=b") + value("ssh-ed25519@22:a@b") +
               value("ssh-ed25519@22:a%20b") + value("ssh-ed25519@22:ok", "\"0x1,0x2 ssh-rsa@22:x 0x3\"") +
               value("ssh-ed25519@22:ok.example"));
    ASSERT_EQ(result.keys.size(), 1u);
    EXPECT_EQ(result.keys[0].line(), "ssh-ed25519@22:ok.example 0x1,0x2\n");
    EXPECT_EQ(result.notices.size(), 7u);
}
