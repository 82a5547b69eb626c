/*
 * The rekey limits' export sections against their exact text: the dwords as eight lower-case
 * digits, the rekey lines after close-on-exit with the one further line feed (an empty line for
 * a section without them), and quoting that the Windows import reads back unchanged.
 */
#include "app/verification/windowsimport/windows_rekey_import.h"

#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

namespace {

using app::verification::LoginFixture;
using app::verification::windows_rekey::section;

const std::string sessionsKey = "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\";

LoginFixture fixtureWith(std::string key, std::string fingerprint)
{
    return {
        .port = 22, .privateKeyPath = std::move(key), .fingerprint = std::move(fingerprint), .folder = {}};
}

std::string sshLines(const std::string &name, const std::string &key, const std::string &pin)
{
    return "\n" + sessionsKey + name + "]\n" +
           "\"HostName\"=\"127.0.0.1\"\n"
           "\"Protocol\"=\"ssh\"\n"
           "\"PortNumber\"=dword:00000016\n"
           "\"UserName\"=\"test\"\n"
           "\"PublicKeyFile\"=\"" +
           key +
           "\"\n"
           "\"SSHManualHostKeys\"=\"" +
           pin +
           "\"\n"
           "\"TryAgent\"=dword:00000000\n"
           "\"NoPTY\"=dword:00000001\n"
           "\"RemoteCommand\"=\"head -c 98304 /dev/zero; sleep 0.6; printf 'MIGRATED_%s_OK\\\\n' REKEY\"\n"
           "\"CloseOnExit\"=dword:00000000\n";
}

TEST(WindowsRekeySection, LinesAsLaidOut)
{
    const LoginFixture fixture = fixtureWith("/tmp/k/user", "ssh-ed25519 255 SHA256:abc");
    const std::string common = sshLines("Data", "/tmp/k/user", "ssh-ed25519 255 SHA256:abc");
    EXPECT_EQ(section(fixture, "Data", {{"RekeyTime", 0u}, {"RekeyBytes", std::string("16k")}}, "ssh", "0.6"),
              common + "\"RekeyTime\"=dword:00000000\n\"RekeyBytes\"=\"16k\"\n");
    EXPECT_EQ(section(fixture, "Missing", {}, "ssh", "0.6"),
              sshLines("Missing", "/tmp/k/user", "ssh-ed25519 255 SHA256:abc") + "\n");
    EXPECT_EQ(section(fixture, "Default%20Settings", {{"RekeyBytes", std::string("16K")}}, "raw", ""),
              "\n" + sessionsKey +
                  "Default%20Settings]\n\"HostName\"=\"127.0.0.1\"\n\"Protocol\"=\"raw\"\n"
                  "\"CloseOnExit\"=dword:00000000\n\"RekeyBytes\"=\"16K\"\n");
}

TEST(WindowsRekeySection, QuotedValuesReadBackUnchanged)
{
    const std::string key = "/tmp/k/a\\b\"c";
    const LoginFixture fixture = fixtureWith(key, "SHA256:" + std::string(43, 'A'));
    const std::string text = section(fixture, "Data", {{"RekeyBytes", std::string("16k")}}, "ssh", "0.6");
    EXPECT_NE(text.find("\"PublicKeyFile\"=\"/tmp/k/a\\\\b\\\"c\"\n"), std::string::npos) << text;

    const kit::WindowsSessionImport imported = kit::WindowsSessionImport::decode(
        "Windows Registry Editor Version 5.00\n" + text, kit::WindowsSessionEncoding::utf8);
    ASSERT_EQ(imported.archive.profiles().size(), 1u);
    const kit::ConnectionProfile &profile = imported.archive.profiles().front();
    EXPECT_EQ(profile.privateKeyPath, key);
    EXPECT_EQ(profile.connectionOptions().remoteCommand,
              "head -c 98304 /dev/zero; sleep 0.6; printf 'MIGRATED_%s_OK\\n' REKEY");
    EXPECT_EQ(profile.connectionOptions().sshRekeyData, "16k");
}

} // namespace
