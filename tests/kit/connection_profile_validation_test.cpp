/*
 * ConnectionProfile::validated: the trimmed copy, the check order from option records to the
 * protocol's own rules, the exact sentences, and the Serial and empty-host paths.
 */
#include "kit/records/connection_profile.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;

namespace {

using K = ConnectionKind;

const std::string hostError =
    "Use a host name, IP address, or device path without spaces or control characters.";
const std::string controlError = "Remove control characters from the connection details.";
const std::string loginError =
    "Enter only the host name or IP address. Use the Username field for your login.";
const std::string portError = "Choose a port from 1 to 65535.";
const std::string jumpError = "Choose SSH to connect through an SSH jump host.";
const std::string certificateError =
    "Choose the matching QKF private key for this user certificate, or clear the certificate path.";
const std::string serialPathError = "Use a serial device path beginning with /dev/.";
const std::string baudError = "Choose a baud rate from 50 to 4000000.";

ConnectionProfile profile(K kind, std::string host = "host.example", std::int64_t port = 22)
{
    return ConnectionProfile("work", kind, std::move(host), port, "me", "", 9600);
}

template <typename Change>
ConnectionProfile with(ConnectionProfile p, Change change)
{
    change(p);
    return p;
}

std::string errorOf(const ConnectionProfile &p, bool allowEmptyHost = false)
{
    return profileErrorOf([&] { p.validated(allowEmptyHost); });
}

ConnectionOptions withJumpHost()
{
    ConnectionOptions c;
    c.proxy = ProxyOptions();
    c.proxy->method = ProxyMethod::sshJump;
    c.proxy->host = "jump";
    c.proxy->port = 22;
    return c;
}

ConnectionOptions withCertificate()
{
    ConnectionOptions c;
    c.userCertificatePath = "/home/me/.ssh/id-cert.pub";
    return c;
}

} // namespace

TEST(ProfileValidation, ReturnsATrimmedCopyAndLeavesTheProfile)
{
    auto p = profile(K::ssh, " host.example\n");
    p.name = "\u3000work\t";
    p.username = "\u2028me\u0085";
    p.privateKeyPath = " /key ";
    auto copy = p.validated(false);
    EXPECT_EQ(copy.host, "host.example");
    EXPECT_EQ(copy.name, "work");
    EXPECT_EQ(copy.username, "me");
    EXPECT_EQ(copy.privateKeyPath, " /key "); // copied as stored
    EXPECT_EQ(copy.connection, std::nullopt);
    EXPECT_EQ(p.host, " host.example\n");
    copy.host = p.host;
    copy.name = p.name;
    copy.username = p.username;
    EXPECT_EQ(copy, p);
}

TEST(ProfileValidation, ChecksInOrderWithTheirSentences)
{
    struct Case {
        const char *what;
        ConnectionProfile p;
        std::string sentence;
    };
    const Case cases[] = {
        {"plain SSH", profile(K::ssh), "(no error)"},
        {"connection options first",
         with(profile(K::ssh, "-bad", 0),
              [](auto &p) {
                  p.connection = ConnectionOptions();
                  p.connection->keepaliveSeconds = -1;
              }),
         "Choose 0\u201386400 seconds between keepalives, or leave blank for backend defaults."},
        {"jump host on Raw before any host check",
         with(profile(K::raw, "-bad", 0), [](auto &p) { p.connection = withJumpHost(); }), jumpError},
        {"jump host on SSH", with(profile(K::ssh), [](auto &p) { p.connection = withJumpHost(); }),
         "(no error)"},
        {"terminal options",
         with(profile(K::ssh, ""),
              [](auto &p) {
                  p.terminal = TerminalOptions();
                  p.terminal->textPadding = 33;
              }),
         "Text padding must be between 0 and 32 points."},
        {"logging options",
         with(profile(K::ssh, ""),
              [](auto &p) {
                  p.logging = LoggingOptions();
                  p.logging->mode = SessionLogMode::raw;
              }),
         "Choose an absolute log file path, without control characters, shorter than 4096 bytes."},
        {"empty host", profile(K::ssh, " \t"), "Enter a host name or device path."},
        {"leading dash", profile(K::ssh, "-oProxyCommand=x"), hostError},
        {"control in host", profile(K::ssh, "a\u200bb"), hostError},
        {"space inside host", profile(K::ssh, "two words"), hostError},
        {"no-break space inside host", profile(K::ssh, "two\u00a0words"), hostError},
        {"RLO in name", with(profile(K::ssh), [](auto &p) { p.name = "a\u202eb"; }), controlError},
        {"tab inside username", with(profile(K::ssh), [](auto &p) { p.username = "m\te"; }), controlError},
        {"tab in key path", with(profile(K::ssh), [](auto &p) { p.privateKeyPath = "/key\t"; }),
         controlError},
        {"tabs around name and username are trimmed",
         with(profile(K::ssh),
              [](auto &p) {
                  p.name = "\twork";
                  p.username = "me\t";
              }),
         "(no error)"},
        {"certificate without key", with(profile(K::ssh), [](auto &p) { p.connection = withCertificate(); }),
         certificateError},
        {"certificate with key",
         with(profile(K::ssh),
              [](auto &p) {
                  p.connection = withCertificate();
                  p.privateKeyPath = "/key";
              }),
         "(no error)"},
        {"certificate without key on Telnet",
         with(profile(K::telnet), [](auto &p) { p.connection = withCertificate(); }), "(no error)"},
        {"login in host", profile(K::ssh, "me@host"), loginError},
        {"path in host", profile(K::raw, "host/x"), loginError},
        {"backslash in host", profile(K::rlogin, "dom\\host"), loginError},
        {"login before port", profile(K::telnet, "me@host", 0), loginError},
        {"port 0", profile(K::ssh, "h", 0), portError},
        {"port 65536", profile(K::ssh, "h", 65536), portError},
        {"port 65535", profile(K::ssh, "h", 65535), "(no error)"},
        {"dash username", with(profile(K::ssh), [](auto &p) { p.username = " -me"; }),
         "The username cannot begin with a dash."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.p), c.sentence) << c.what;
}

TEST(ProfileValidation, EmptyHostOnlyForTheDefaultSettings)
{
    EXPECT_EQ(errorOf(profile(K::ssh, ""), true), "(no error)");
    EXPECT_EQ(errorOf(profile(K::ssh, "", 0), true), portError);
    EXPECT_EQ(errorOf(profile(K::ssh, ""), false), "Enter a host name or device path.");
    EXPECT_EQ(errorOf(profile(K::serial, ""), true), "(no error)");
    EXPECT_EQ(errorOf(profile(K::serial, ""), false), "Enter a host name or device path.");
}

TEST(ProfileValidation, SerialProfiles)
{
    auto serial = [](std::string device, std::int64_t baud) {
        auto p = profile(K::serial, std::move(device), 0); // the port is not checked
        p.baud = baud;
        p.username = "-dash"; // nor is the username
        return p;
    };
    const std::tuple<ConnectionProfile, bool, std::string> cases[] = {
        {serial("/dev/ttyUSB0", 9600), false, "(no error)"},
        {serial("/dev/ttyUSB0", 50), false, "(no error)"},
        {serial("/dev/ttyUSB0", 4000000), false, "(no error)"},
        {serial("/dev/ttyUSB0", 49), false, baudError},
        {serial("/dev/ttyUSB0", 4000001), false, baudError},
        {serial("ttyUSB0", 9600), false, serialPathError},
        {serial("ttyUSB0", 9600), true, serialPathError},
        {serial("/dev/ttyUSB0", 9600), true, "(no error)"},
        {with(serial("/dev/ttyS0", 49),
              [](auto &p) {
                  p.serial = SerialOptions();
                  p.serial->dataBits = 9;
              }),
         false, "Choose 5\u20138 data bits and 1 or 2 stop bits for a Linux serial connection."},
        // A device path may hold "/", and a certificate is not a Serial matter.
        {with(serial("/dev/serial/by-id/usb-1", 9600), [](auto &p) { p.connection = withCertificate(); }),
         false, "(no error)"},
    };
    for (const auto &[p, allowEmpty, sentence] : cases)
        EXPECT_EQ(errorOf(p, allowEmpty), sentence) << p.host << " " << p.baud;
}
