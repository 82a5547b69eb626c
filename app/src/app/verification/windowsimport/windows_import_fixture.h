/*
 * The registry export of the core Windows import checks, also written by their review captures:
 * five sessions (one that matches the seeded name and carries explicit connection preferences,
 * a Windows key path and a proxy password without a proxy; a percent-escaped UTF-8 name over
 * Telnet; the Default Settings entry; an HTTP proxy without its host, which is skipped; a complete
 * SOCKS 5 proxy) and a host-key section that belongs to trust import. The planted secrets are
 * named here so that the text and the leak checks cannot drift apart.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app::verification {

// Must never reach a notice: the proxy password and the host-key value the export plants.
inline constexpr std::string_view plantedPassword = "THROWAWAY_CONCEAL_KEEP_OUT_OF_LOG";
inline constexpr std::string_view plantedHostKey = "GDQJYABRHW_YIYW_CHR_HBEJR";
// How much of each the leak checks search for.
inline constexpr std::size_t passwordLeakPrefix = 17;
inline constexpr std::size_t hostKeyLeakPrefix = 19;

// The host names by role: the matching session's, the Unicode session's, the proxy's (twice),
// the supported-proxy session's and the known host's; the seeded session has one of its own.
inline constexpr std::string_view registryWorkHost = "registry-work.example.com";
inline constexpr std::string_view cafeHost = "cafe.example.com";
inline constexpr std::string_view proxyHost = "proxy.example.com";
inline constexpr std::string_view supportedProxyHost = "supported-proxy.example.com";
inline constexpr std::string_view knownHost = "known-host.example.com";
inline constexpr std::string_view seededHost = "seeded-work.example.com";

// The export as UTF-8 text, without a final line feed.
const std::string &windowsImportFixture();

// The same text with the Unicode session's name escaped as the Windows 1252 byte "Caf%E9",
// stored as UTF-16LE behind its byte-order mark.
std::string legacyNameExport();

} // namespace app::verification
