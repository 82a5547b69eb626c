/*
 * The pinned-session registry export: the exact text for a pinned profile (escapes, pins joined by
 * one comma, the dwords), the defaults and the close-on-exit rule, the refusal of values that
 * would break a line, and the text read back by the Windows session import as built.
 */
#include "app/verification/hostkeys/pinned_session_export.h"

#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/verification/hostkeys/host_key_pin_snapshots.h"

#include "kit/base/profile_error.h"
#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace app::verification;

const std::string pinA = "SHA256:" + std::string(42, 'B') + "A";
const std::string pinB = "SHA256:" + std::string(42, 'C') + "A";

// The scenario's pinned profile with its own command; its name is not the export's.
kit::ConnectionProfile pinned(std::string command)
{
    kit::ConnectionProfile profile = pinnedProfile({.port = 22,
                                                    .privateKeyPath = "/tmp/pin fixture/key",
                                                    .fingerprint = pinB,
                                                    .folder = "/tmp/pin fixture"},
                                                   pinA + "\n" + pinB);
    profile.name = "Any name";
    kit::ConnectionOptions options = profile.connectionOptions();
    options.remoteCommand = std::move(command);
    profile.setConnectionOptions(options);
    return profile;
}

constexpr char header[] = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Pinned%20server]\n";

std::string dwordLine(const char *name, const char *digits)
{
    return "\"" + std::string(name) + "\"=dword:" + digits + "\n";
}

TEST(PinnedSessionExport, ThePinnedProfileIsWrittenExactly)
{
    // The command holds a backslash before a double quote: three backslashes, then the quote.
    EXPECT_EQ(windowsPinnedRegistry(pinned("printf '%s\\\"\\n' x")),
              std::string(header) + "\"HostName\"=\"127.0.0.1\"\n\"Protocol\"=\"ssh\"\n" +
                  "\"PublicKeyFile\"=\"/tmp/pin fixture/key\"\n" +
                  "\"RemoteCommand\"=\"printf '%s\\\\\\\"\\\\n' x\"\n" + "\"SSHManualHostKeys\"=\"" + pinA +
                  "," + pinB + "\"\n" + "\"UserName\"=\"test\"\n" + dwordLine("PortNumber", "00000016") +
                  dwordLine("CloseOnExit", "00000000") + dwordLine("TryAgent", "00000000") +
                  dwordLine("NoPTY", "00000001"));
}

TEST(PinnedSessionExport, NoOptionsGiveEmptyValuesAndAnyKindIsWrittenAsSSH)
{
    const kit::ConnectionProfile plain("Telnet box", kit::ConnectionKind::telnet, "box.example.com", 65535,
                                       "", "", 9600);
    const std::string text = windowsPinnedRegistry(plain);
    EXPECT_NE(text.find("\"Protocol\"=\"ssh\"\n\"PublicKeyFile\"=\"\"\n\"RemoteCommand\"=\"\"\n"
                        "\"SSHManualHostKeys\"=\"\"\n\"UserName\"=\"\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(dwordLine("PortNumber", "0000ffff")), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(dwordLine("NoPTY", "00000001"))) << text;
}

TEST(PinnedSessionExport, OnlyNeverCloseOnExitGivesZero)
{
    const struct {
        std::optional<kit::CloseOnExit> close;
        const char *digits;
    } cases[] = {
        {kit::CloseOnExit::never, "00000000"},
        {kit::CloseOnExit::clean, "00000001"},
        {kit::CloseOnExit::always, "00000001"},
        {std::nullopt, "00000001"},
    };
    for (const auto &c : cases) {
        kit::ConnectionProfile profile = pinned("true");
        profile.closeOnExit = c.close;
        EXPECT_NE(windowsPinnedRegistry(profile).find(dwordLine("CloseOnExit", c.digits)), std::string::npos)
            << c.digits;
    }
}

TEST(PinnedSessionExport, AValueThatWouldBreakALineIsRefused)
{
    using Edit = std::function<void(kit::ConnectionProfile &)>;
    const auto command = [](std::string text) {
        return [text](kit::ConnectionProfile &p) {
            kit::ConnectionOptions options = p.connectionOptions();
            options.remoteCommand = text;
            p.setConnectionOptions(options);
        };
    };
    const auto pins = [](std::string text) {
        return [text](kit::ConnectionProfile &p) {
            kit::ConnectionOptions options = p.connectionOptions();
            options.hostKeyPinsText = text;
            p.setConnectionOptions(options);
        };
    };
    const struct {
        const char *name;
        Edit edit;
    } cases[] = {
        {"CR in the host", [](kit::ConnectionProfile &p) { p.host = "127.0.0.1\r\"Protocol\"=\"raw\""; }},
        {"LF in the user name", [](kit::ConnectionProfile &p) { p.username = "test\n\"TryAgent\"=dword:1"; }},
        {"LF in the key path", [](kit::ConnectionProfile &p) { p.privateKeyPath = "/tmp/key\n"; }},
        {"CR in the command", command("true\r")},
        {"LF in the command", command("true\nfalse")},
        {"CR between the pins", pins(pinA + "\r\n" + pinB)},
    };
    for (const auto &c : cases) {
        kit::ConnectionProfile profile = pinned("true");
        c.edit(profile);
        try {
            windowsPinnedRegistry(profile);
            ADD_FAILURE() << c.name << " was written";
        } catch (const kit::ProfileError &error) {
            EXPECT_STREQ(error.what(), multiLineValue) << c.name;
        }
    }
}

TEST(PinnedSessionExport, TheImportReadsTheSessionBackWithItsPinsAndCommand)
{
    const kit::ConnectionProfile profile = pinned("printf '%s\\\"\\n' x");
    const kit::WindowsSessionImport decoded = kit::WindowsSessionImport::decode(
        windowsPinnedRegistry(profile), kit::WindowsSessionEncoding::utf8, {}, {});
    ASSERT_EQ(decoded.archive.profiles().size(), 1u);
    EXPECT_EQ(decoded.skippedCount, 0u);
    const kit::ConnectionProfile &read = decoded.archive.profiles().front();
    EXPECT_EQ(read.name, "Pinned server");
    EXPECT_EQ(read.host, profile.host);
    EXPECT_EQ(read.port, profile.port);
    EXPECT_EQ(read.username, profile.username);
    EXPECT_EQ(read.privateKeyPath, profile.privateKeyPath);
    EXPECT_EQ(read.closeOnExit, profile.closeOnExit);
    EXPECT_EQ(read.connectionOptions().remoteCommand, profile.connectionOptions().remoteCommand);
    EXPECT_EQ(read.connectionOptions().hostKeyPinsText, pinA + "\n" + pinB);
    // Every option of the pinned shape arrives: the scenario compares them all after its import.
    EXPECT_EQ(read.connectionOptions(), profile.connectionOptions());
}

} // namespace
