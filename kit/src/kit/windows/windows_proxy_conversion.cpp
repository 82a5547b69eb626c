/*
 * The proxy or SSH jump host of a Windows session (windows_session_conversion.h), called by the
 * connection conversion. Credentials never survive: the password is only tested for being set,
 * the user name of an HTTP or SOCKS proxy is dropped, and the notices name neither value.
 */
#include "kit/windows/windows_session_conversion.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

namespace kit::windows_conversion {

namespace {

std::optional<ProxyMethod> socksVersion(WindowsSettingsReader &reader)
{
    auto version = reader.integer("ProxySOCKSVersion");
    if (!version || *version == 5)
        return ProxyMethod::socks5;
    if (*version == 4)
        return ProxyMethod::socks4;
    throwUnsupportedValue("ProxySOCKSVersion");
}

// The method of ProxyMethod, else of the older ProxyType; nothing when the export names neither.
std::optional<ProxyMethod> methodOf(WindowsSettingsReader &reader)
{
    if (auto method = reader.integer("ProxyMethod")) {
        static constexpr std::array<std::pair<std::int64_t, ProxyMethod>, 5> methods{{
            {0, ProxyMethod::none},
            {1, ProxyMethod::socks4},
            {2, ProxyMethod::socks5},
            {3, ProxyMethod::http},
            {6, ProxyMethod::sshJump},
        }};
        for (const auto &[number, m] : methods)
            if (number == *method)
                return m;
        throwUnsupportedValue("ProxyMethod");
    }
    auto type = reader.integer("ProxyType");
    if (!type)
        return std::nullopt;
    switch (*type) {
    case 0: return ProxyMethod::none;
    case 1: return ProxyMethod::http;
    case 2: return socksVersion(reader);
    default: throwUnsupportedValue("ProxyType");
    }
}

void readExclusions(WindowsSettingsReader &reader, ProxyOptions &proxy)
{
    auto list = reader.string("ProxyExcludeList");
    if (!list)
        return;
    if (list->find(':') != std::string::npos)
        throwUnsupportedValue("ProxyExcludeList");
    proxy.excludeHosts = *list;
    std::string patterns;
    try {
        patterns = proxy.exclusionList();
    } catch (const ProfileError &) {
        throw ProfileError(
            "ProxyExcludeList uses unsupported or excessive host/IP patterns; review and simplify it "
            "before migrating this session.");
    }
    proxy.excludeHosts = patterns;
    std::size_t count = 0;
    for (std::size_t start = 0; start <= patterns.size();) {
        auto end = std::min(patterns.find(',', start), patterns.size());
        count += end > start;
        start = end + 1;
    }
    reader.sessionNotices.push_back(
        "ProxyExcludeList imported as " + std::to_string(count) +
        " direct-routing pattern(s). Full entries match exactly; * at one end matches a "
        "prefix/suffix. Review Connection \u2192 Proxy before Open; import opens no "
        "connection.");
}

// A destination the jump host cannot be trusted to route: empty, local or with a user or port.
bool isAmbiguousDestination(std::string_view destination)
{
    auto d = text::lowercased(text::trimWhitespaceAndNewlines(destination));
    return d.empty() || d == "localhost" || d.starts_with("localhost:") || d.starts_with("127.") ||
           d.starts_with('[') || d.find_first_of("@:") != std::string::npos;
}

void convertJumpHost(WindowsSettingsReader &reader, ProxyOptions &proxy, std::string_view destination,
                     const std::set<std::string> &sessionNames, std::int64_t dns, const std::string &username,
                     bool hasPassword)
{
    if (sessionNames.contains(text::lowercased(proxy.host)))
        throw ProfileError(
            "ProxyHost refers to a saved Morva session. Recreate that SSH jump host in Configuration "
            "\u2192 Connection \u2192 Proxy.");
    if (dns == 0 || (proxy.excludeHosts && !proxy.excludeHosts->empty()))
        throw ProfileError(
            "This SSH jump host uses local DNS or an exclusion list. Review its routing and recreate "
            "it in Connection \u2192 Proxy.");
    if (!proxy.includeLocalhost && isAmbiguousDestination(destination))
        throw ProfileError(
            "This SSH jump host has a localhost bypass or an ambiguous destination. Review its routing "
            "and recreate it in Connection \u2192 Proxy.");
    proxy.includeLocalhost = true;
    if (!username.empty())
        proxy.jumpUsername = username;
    reader.leadingNotices.push_back(
        "Uses " + proxy.host + " on port " + std::to_string(proxy.port) +
        " as the SSH jump host. Choose a Linux QKF under Connection \u2192 Proxy \u2192 "
        "Jump host private key if needed. If ProxyHost referred to a saved Morva session "
        "outside this export, confirm its actual endpoint and credentials before "
        "connecting.");
    if (hasPassword)
        reader.leadingNotices.push_back(
            "ProxyPassword is omitted. Kestrune requests the jump host credential if needed.");
}

} // namespace

std::optional<ProxyOptions> proxyOptions(WindowsSettingsReader &reader, std::string_view destination,
                                         const std::set<std::string> &sessionNames)
{
    auto method = methodOf(reader);
    if (!method)
        return std::nullopt;
    ProxyOptions proxy;
    proxy.method = *method;
    if (*method == ProxyMethod::none)
        return proxy;

    auto host = reader.string("ProxyHost");
    if (!host || host->empty())
        throw ProfileError(
            "ProxyMethod requires an explicit proxy hostname before this session can be migrated.");
    const std::string username = reader.string("ProxyUsername").value_or("");
    const bool hasPassword = !reader.string("ProxyPassword").value_or("").empty();
    const bool hasCredentials = !username.empty() || hasPassword;
    if (*method == ProxyMethod::socks4 && hasCredentials)
        throw ProfileError("SOCKS4 ProxyUsername or ProxyPassword needs manual configuration.");
    readExclusions(reader, proxy);

    proxy.host = *host;
    proxy.port = reader.integer("ProxyPort").value_or(80);
    proxy.includeLocalhost = reader.boolean("ProxyLocalhost").value_or(false);
    const auto dns = reader.integer("ProxyDNS").value_or(1);
    if (dns < 0 || dns > 2)
        throwUnsupportedValue("ProxyDNS");

    const std::string label(rawValue(*method));
    if (*method == ProxyMethod::sshJump)
        convertJumpHost(reader, proxy, destination, sessionNames, dns, username, hasPassword);
    else if (hasCredentials)
        reader.leadingNotices.push_back(
            "ProxyUsername and ProxyPassword values are omitted. Kestrune prompts if the " + label +
            " proxy at " + proxy.host + ", port " + std::to_string(proxy.port) + ", requests credentials.");

    if (dns == 1) {
        const bool socks4 = *method == ProxyMethod::socks4;
        proxy.remoteDNS = !socks4;
        reader.sessionNotices.push_back(
            "ProxyDNS Automatic is converted to " + std::string(socks4 ? "local" : "proxy-side") +
            " DNS for " + label +
            ", matching its upstream default. Review Connection \u2192 Proxy before "
            "connecting.");
    } else {
        proxy.remoteDNS = dns == 2;
    }
    proxy.validate();
    return proxy;
}

} // namespace kit::windows_conversion
