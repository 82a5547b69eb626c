/*
 * The core Windows import export (windows_import_fixture.h).
 */
#include "app/verification/windowsimport/windows_import_fixture.h"

#include "app/verification/core/registry_export.h"

#include <cstdint>
#include <vector>

namespace app::verification {

namespace {

constexpr std::uint32_t socks5Method = 2;
constexpr std::uint32_t httpMethod = 3;
constexpr std::uint32_t socksPort = 0x438;

// The five sessions and the host keys; only the Unicode session's escaped name varies.
std::vector<RegistrySection> fixtureSections(std::string_view cafeName)
{
    const std::string proxy(proxyHost);
    return {
        {sessionSectionPath("Registry%20Work"),
         {{"HostName", std::string(registryWorkHost)},
          {"Protocol", std::string("ssh")},
          {"PublicKeyFile", std::string("C:\\Keys\\fixture.qkf")},
          {"AutoWrapMode", 0u},
          {"NoRemoteResize", 0u},
          {"WindowBorder", 0x10u},
          {"AddressFamily", 2u},
          {"TryAgent", 0u},
          {"NoPTY", 1u},
          {"Compression", 1u},
          {"TCPNoDelay", 0u},
          {"TCPKeepalives", 1u},
          {"PingInterval", 2u},
          {"PingIntervalSecs", 3u},
          {"TerminalType", std::string("xterm-256color")},
          {"ProxyPassword", std::string(plantedPassword)}}},
        {sessionSectionPath(cafeName),
         {{"HostName", std::string(cafeHost)}, {"Protocol", std::string("telnet")}}},
        {sessionSectionPath("Default%20Settings"), {{"HostName", std::string()}, {"RemoteQTitleAction", 1u}}},
        {sessionSectionPath("Proxy%20work"), {{"HostName", proxy}, {"ProxyMethod", httpMethod}}},
        {sessionSectionPath("Supported%20proxy"),
         {{"HostName", std::string(supportedProxyHost)},
          {"ProxyMethod", socks5Method},
          {"ProxyHost", proxy},
          {"ProxyPort", socksPort},
          {"ProxyDNS", 2u},
          {"ProxyLocalhost", 1u}}},
        {"HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys",
         {{"rsa2@22:" + std::string(knownHost), std::string(plantedHostKey)}}},
    };
}

} // namespace

const std::string &windowsImportFixture()
{
    static const std::string text = registryExport(fixtureSections("Caf%C3%A9"), {.finalLineFeed = false});
    return text;
}

std::string legacyNameExport()
{
    return registryExport(fixtureSections("Caf%E9"),
                          {.finalLineFeed = false, .encoding = RegistryTextEncoding::utf16LittleEndian});
}

} // namespace app::verification
