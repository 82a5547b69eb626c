/*
 * ProxyOptions checks: the exclusion list and its normal form, the host, port, jump-host address,
 * user name and key path rules in their order, the five transport-line fields, and the jump key
 * file check on real files.
 */
#include "kit/records/proxy_options.h"

#include "kit_test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;

namespace {

const std::string exclusionBytesError =
    "Use at most 1024 ASCII bytes of comma-separated host/IP patterns, without control characters.";
const std::string patternError = "Use at most 32 host/IP patterns of 253 bytes each, with * only at one end.";
const std::string hostError = "Enter a proxy host of 1\u2013253 ASCII letters, numbers, dots, dashes or "
                              "an unbracketed IP address.";
const std::string portError = "Choose a proxy port from 1 to 65535.";
const std::string jumpHostError = "Enter the jump host port separately. Use an unbracketed address for IPv6.";
const std::string jumpUserError =
    "Use at most 128 ASCII characters for the jump host username, without spaces or |.";
const std::string jumpKeyError = "Choose an absolute jump host private-key path of at most 4096 UTF-8 "
                                 "bytes without control characters.";
const std::string keyFileError = "The jump host private-key file cannot be read. Choose an existing "
                                 "QKF file under Connection \u2192 Proxy.";

ProxyOptions proxy(ProxyMethod method, std::string host = "proxy.example", std::int64_t port = 1080)
{
    ProxyOptions p;
    p.method = method;
    p.host = std::move(host);
    p.port = port;
    return p;
}

ProxyOptions excluding(std::string patterns)
{
    ProxyOptions p;
    p.excludeHosts = std::move(patterns);
    return p;
}

std::string repeated(const std::string &piece, int times, const std::string &separator)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += (i ? separator : "") + piece;
    return out;
}

} // namespace

TEST(ProxyOptions, ExclusionListNormalForm)
{
    const std::pair<std::optional<std::string>, std::string> normal[] = {
        {std::nullopt, ""},
        {"", ""},
        {"  , ", ""},
        {"*.lan, 10.*", "*.lan,10.*"},
        {"a b,,c", "a,b,c"},
        {"*", "*"},
        {"::1 fe80::*", "::1,fe80::*"},
        {repeated("h", 32, ","), repeated("h", 32, ",")},
        {std::string(253, 'a'), std::string(253, 'a')},
    };
    for (const auto &[input, list] : normal) {
        ProxyOptions p;
        p.excludeHosts = input;
        EXPECT_EQ(p.exclusionList(), list) << input.value_or("(absent)");
    }
    const std::pair<std::string, std::string> refused[] = {
        {"*foo*", patternError},
        {"f*o", patternError},
        {"**", patternError},
        {repeated("h", 33, " "), patternError},
        {std::string(254, 'a'), patternError},
        {"host_name", exclusionBytesError},
        {"a\tb", exclusionBytesError},
        {"caf\u00e9", exclusionBytesError},
        {"a;b", exclusionBytesError},
        {std::string(1025, ' '), exclusionBytesError},
    };
    for (const auto &[input, sentence] : refused)
        EXPECT_EQ(profileErrorOf([&] { excluding(input).exclusionList(); }), sentence) << input;
    EXPECT_EQ(excluding(std::string(1024, ' ')).exclusionList(), "");
}

TEST(ProxyOptions, ValidationRulesInOrder)
{
    struct Case {
        const char *what;
        ProxyOptions p;
        std::string sentence;
    };
    auto with = [](ProxyOptions p, auto change) {
        change(p);
        return p;
    };
    const Case cases[] = {
        {"new record", ProxyOptions(), "(no error)"},
        {"none, empty host", proxy(ProxyMethod::none, ""), "(no error)"},
        {"backend default, port 0", proxy(ProxyMethod::backendDefault, "", 0), portError},
        {"none, port 0", proxy(ProxyMethod::none, "", 0), portError},
        {"port 65536", proxy(ProxyMethod::socks4, "p", 65536), portError},
        {"port 65535", proxy(ProxyMethod::socks4, "p", 65535), "(no error)"},
        {"http, empty host", proxy(ProxyMethod::http, ""), hostError},
        {"socks5, empty host", proxy(ProxyMethod::socks5, ""), hostError},
        {"jump, empty host", proxy(ProxyMethod::sshJump, ""), hostError},
        {"leading dash", proxy(ProxyMethod::http, "-proxy"), hostError},
        {"bracketed", proxy(ProxyMethod::socks5, "[::1]"), hostError},
        {"space", proxy(ProxyMethod::socks5, "a b"), hostError},
        {"254 bytes", proxy(ProxyMethod::socks5, std::string(254, 'a')), hostError},
        {"253 bytes", proxy(ProxyMethod::socks5, std::string(253, 'a')), "(no error)"},
        {"underscore", proxy(ProxyMethod::socks5, "my_proxy"), "(no error)"},
        {"socks5 ::1", proxy(ProxyMethod::socks5, "::1"), "(no error)"},
        {"jump ::1", proxy(ProxyMethod::sshJump, "::1"), "(no error)"},
        {"jump with port", proxy(ProxyMethod::sshJump, "example:2222"), jumpHostError},
        {"http with port", proxy(ProxyMethod::http, "example:2222"), "(no error)"},
        {"host before port", proxy(ProxyMethod::http, "", 0), hostError},
        {"exclusions first", with(proxy(ProxyMethod::http, ""), [](auto &p) { p.excludeHosts = "a*b"; }),
         patternError},
        {"jump user with space", with(ProxyOptions(), [](auto &p) { p.jumpUsername = "ops team"; }),
         jumpUserError},
        {"jump user with bar", with(ProxyOptions(), [](auto &p) { p.jumpUsername = "a|b"; }), jumpUserError},
        {"jump user 129", with(ProxyOptions(), [](auto &p) { p.jumpUsername = std::string(129, 'u'); }),
         jumpUserError},
        {"jump user empty", with(ProxyOptions(), [](auto &p) { p.jumpUsername = ""; }), "(no error)"},
        {"jump user 128", with(ProxyOptions(), [](auto &p) { p.jumpUsername = std::string(128, '~'); }),
         "(no error)"},
        {"relative key", with(ProxyOptions(), [](auto &p) { p.jumpPrivateKeyPath = "keys/id.qkf"; }),
         jumpKeyError},
        {"key with tab", with(ProxyOptions(), [](auto &p) { p.jumpPrivateKeyPath = "/k\tey"; }),
         jumpKeyError},
        {"key 4097 bytes",
         with(ProxyOptions(), [](auto &p) { p.jumpPrivateKeyPath = "/" + std::string(4096, 'k'); }),
         jumpKeyError},
        {"key 4096 bytes",
         with(ProxyOptions(), [](auto &p) { p.jumpPrivateKeyPath = "/" + std::string(4095, 'k'); }),
         "(no error)"},
        {"empty key", with(ProxyOptions(), [](auto &p) { p.jumpPrivateKeyPath = ""; }), "(no error)"},
        {"user before key",
         with(ProxyOptions(),
              [](auto &p) {
                  p.jumpUsername = "a b";
                  p.jumpPrivateKeyPath = "k";
              }),
         jumpUserError},
    };
    for (const auto &c : cases)
        EXPECT_EQ(profileErrorOf([&] { c.p.validate(); }), c.sentence) << c.what;
}

TEST(ProxyOptions, EncodedFields)
{
    using Fields = std::array<std::string, 5>;
    EXPECT_EQ(ProxyOptions().encodedFields(), (Fields{"-1", "", "8080", "1", "0"}));

    auto p = proxy(ProxyMethod::none, "ignored", 3128);
    p.remoteDNS = false;
    p.includeLocalhost = true;
    EXPECT_EQ(p.encodedFields(), (Fields{"0", "", "8080", "0", "1"}));
    p.method = ProxyMethod::http;
    EXPECT_EQ(p.encodedFields(), (Fields{"3", "ignored", "3128", "0", "1"}));
    p.method = ProxyMethod::socks4;
    EXPECT_EQ(p.encodedFields()[0], "1");
    p.method = ProxyMethod::socks5;
    EXPECT_EQ(p.encodedFields()[0], "2");
    // A jump host always sends both flags set.
    p.method = ProxyMethod::sshJump;
    EXPECT_EQ(p.encodedFields(), (Fields{"4", "ignored", "3128", "1", "1"}));
}

TEST(ProxyOptions, JumpKeyFileMustBeAReadableRegularFile)
{
    kit_test::TemporaryFolder folder;
    auto key = folder / "id.qkf";
    kit_test::writeFile(key, "key");
    // Readable from here, but not paths of this computer: an imported Windows name, and the same
    // key behind a leading "//".
    const std::string windowsName = "C:\\Keys\\fixture.qkf";
    kit_test::writeFile(folder / windowsName, "planted");
    const kit_test::CurrentFolder inFolder(folder.path());
    std::filesystem::create_symlink(key, folder / "link-to-key");
    std::filesystem::create_symlink(folder.path(), folder / "link-to-folder");

    auto jump = [](std::optional<std::string> path, ProxyMethod method = ProxyMethod::sshJump) {
        auto p = proxy(method, "jump", 22);
        p.jumpPrivateKeyPath = std::move(path);
        return p;
    };
    const std::pair<ProxyOptions, std::string> cases[] = {
        {jump(key.string()), "(no error)"},
        {jump((folder / "link-to-key").string()), "(no error)"},
        {jump((folder / "link-to-folder").string()), keyFileError},
        {jump(folder.path().string()), keyFileError},
        {jump((folder / "missing").string()), keyFileError},
        {jump(windowsName), keyFileError},
        {jump("/" + key.string()), keyFileError},
        {jump(std::nullopt), "(no error)"},
        {jump(""), "(no error)"},
        {jump((folder / "missing").string(), ProxyMethod::socks5), "(no error)"},
    };
    for (const auto &[p, sentence] : cases)
        EXPECT_EQ(profileErrorOf([&] { p.checkJumpPrivateKeyFile(); }), sentence)
            << p.jumpPrivateKeyPath.value_or("(absent)");
}
