/*
 * Proxy bypass rules (proxy_exclusion.h).
 */
#include "route/proxy_exclusion.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>

namespace route {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool matches(const std::string &pattern, const std::string &host)
{
    std::string p = lower(pattern), h = lower(host);
    if (!p.empty() && p.front() == '*')
        return h.size() >= p.size() - 1 && h.ends_with(p.substr(1));
    if (!p.empty() && p.back() == '*')
        return h.starts_with(p.substr(0, p.size() - 1));
    return p == h; // a plain pattern excludes only exactly that host, never a longer name
}

} // namespace

bool isLocalhost(const std::string &host)
{
    std::string h = lower(host);
    if (h == "localhost" || h == "localhost.")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, h.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool proxyApplies(const ProxySettings &proxy, const std::string &host)
{
    if (proxy.kind == ProxyKind::none)
        return false;
    if (!proxy.includeLocalhost && isLocalhost(host))
        return false;
    return std::none_of(proxy.exclusions.begin(), proxy.exclusions.end(),
                        [&](const std::string &pattern) { return matches(pattern, host); });
}

} // namespace route
