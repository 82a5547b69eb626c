/*
 * The Windows export of a proxied session, byte for byte: fifteen lines joined by line feeds
 * with none after the last, dwords as eight lower-case hexadecimal digits, the method numbers
 * (6 for the jump host, not its code) and the jump user in place of the proxy user.
 */
#include "app/verification/forwarding/proxy_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using kit::ProxyMethod;

kit::ProxyOptions route(ProxyMethod method, std::int64_t port, std::optional<std::string> jumpUser = {})
{
    kit::ProxyOptions proxy;
    proxy.method = method;
    proxy.host = "elsewhere.example";
    proxy.port = port;
    proxy.jumpUsername = std::move(jumpUser);
    return proxy;
}

std::string expectedExport(const std::string &name, const std::string &method, const std::string &proxyPort,
                           const std::string &user)
{
    return "Windows Registry Editor Version 5.00\n"
           "\n"
           "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\" +
           name +
           "]\n"
           "\"HostName\"=\"127.0.0.1\"\n"
           "\"PortNumber\"=dword:000008ae\n"
           "\"UserName\"=\"test\"\n"
           "\"PublicKeyFile\"=\"C:\\\\TestKeys\\\\destination.qkf\"\n"
           "\"CloseOnExit\"=dword:00000000\n"
           "\"TryAgent\"=dword:00000000\n"
           "\"ProxyMethod\"=dword:" +
           method +
           "\n"
           "\"ProxyHost\"=\"127.0.0.1\"\n"
           "\"ProxyPort\"=dword:" +
           proxyPort +
           "\n"
           "\"ProxyLocalhost\"=dword:00000001\n"
           "\"ProxyUsername\"=\"" +
           user +
           "\"\n"
           "\"ProxyPassword\"=\"abandoned-imported-relay-codewrd\"";
}

TEST(WindowsProxyExport, EachRouteIsWrittenByteForByte)
{
    const struct {
        kit::ProxyOptions proxy;
        std::string expected;
    } cases[] = {
        {route(ProxyMethod::http, 3128),
         expectedExport("WindowsProxy3", "00000003", "00000c38", "krdsxbphm-fhwyuyl-xlqoi-kapn")},
        {route(ProxyMethod::socks5, 2222),
         expectedExport("WindowsProxy2", "00000002", "000008ae", "krdsxbphm-fhwyuyl-xlqoi-kapn")},
        {route(ProxyMethod::sshJump, 65535, "hfjo-hvuymiz-wqug"),
         expectedExport("WindowsProxy6", "00000006", "0000ffff", "hfjo-hvuymiz-wqug")},
    };
    for (const auto &c : cases) {
        const std::string written = app::verification::windowsProxyExport(c.proxy, 2222);
        EXPECT_EQ(written, c.expected);
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 14);
    }
}

TEST(WindowsProxyExport, MethodNumbers)
{
    EXPECT_EQ(app::verification::windowsProxyMethodNumber(ProxyMethod::sshJump), 6u);
    EXPECT_EQ(app::verification::windowsProxyMethodNumber(ProxyMethod::http), 3u);
    EXPECT_EQ(app::verification::windowsProxyMethodNumber(ProxyMethod::socks5), 2u);
    EXPECT_EQ(app::verification::windowsProxyMethodNumber(ProxyMethod::socks4), 1u);
    EXPECT_EQ(app::verification::windowsProxyMethodNumber(ProxyMethod::none), 0u);
}

} // namespace
