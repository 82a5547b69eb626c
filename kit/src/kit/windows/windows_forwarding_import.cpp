/*
 * Reading a Windows forwarding list (windows_forwarding_import.h): entries of
 * [family marker] direction source [= destination], checked one by one and against the listeners
 * accepted before them on the same side.
 */
#include "kit/windows/windows_forwarding_import.h"

#include "kit/base/profile_error.h"
#include "text/peer_text.h"

#include <algorithm>
#include <arpa/inet.h>
#include <tuple>

namespace kit {

namespace {

constexpr std::size_t maximumBytes = 16384;
constexpr std::size_t maximumRules = 32;

ProfileError unsupportedList()
{
    return ProfileError("PortForwardings requires at most 32 rules with supported numeric source binds or "
                        "default-source policies and numeric ports. Service-name, escaped or "
                        "arbitrary-interface rules need a separate migration workflow.");
}

std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool isDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A bind written as an address: only the four literal ones.
ForwardingBind literalBind(const std::string &host)
{
    for (auto bind : numericForwardingBinds)
        if (host == rawValue(bind))
            return bind;
    throw unsupportedList();
}

ForwardingBind bareBind(char direction, char marker, bool localAcceptAll, bool remoteAcceptAll)
{
    using B = ForwardingBind;
    if (direction == 'R')
        return remoteAcceptAll ? B::allBoth : B::loopbackBoth;
    if (marker == '4')
        return localAcceptAll ? B::allIPv4 : B::loopbackIPv4;
    if (marker == '6')
        return localAcceptAll ? B::allIPv6 : B::loopbackIPv6;
    return localAcceptAll ? B::allBoth : B::loopbackBoth;
}

bool isIPv6Bind(ForwardingBind bind)
{
    return bind == ForwardingBind::loopbackIPv6 || bind == ForwardingBind::allIPv6;
}

bool isAddressLiteral(const std::string &host, int family)
{
    unsigned char address[16];
    return ::inet_pton(family, host.c_str(), address) == 1;
}

bool sharesListener(const PortForwarding &a, const PortForwarding &b)
{
    const auto side = [](ForwardingKind kind) { return kind == ForwardingKind::remote; };
    if (side(a.kind) != side(b.kind) || a.sourcePort != b.sourcePort)
        return false;
    auto familiesA = listenerFamilies(a.bind);
    auto familiesB = listenerFamilies(b.bind);
    return std::any_of(familiesA.begin(), familiesA.end(), [&](AddressFamily f) {
        return std::find(familiesB.begin(), familiesB.end(), f) != familiesB.end();
    });
}

} // namespace

std::int64_t WindowsForwardingImport::numericPort(std::string_view text)
{
    if (text.size() > 10 || !isDigits(text))
        throw unsupportedList();
    auto port = std::stoll(std::string(text));
    if (port < 1 || port > 65535)
        throw unsupportedList();
    return port;
}

std::pair<std::string, std::int64_t> WindowsForwardingImport::endpoint(std::string_view text)
{
    std::string_view host;
    std::string_view port;
    auto close = text.find(']');
    if (text.starts_with('[') && close != std::string_view::npos) {
        if (close + 1 >= text.size() || text[close + 1] != ':')
            throw unsupportedList();
        host = text.substr(1, close - 1);
        if (host.find(':') == std::string_view::npos || host.find('[') != std::string_view::npos)
            throw unsupportedList();
        port = text.substr(close + 2);
    } else {
        auto parts = splitAt(text, ':');
        if (parts.size() != 2)
            throw unsupportedList();
        host = parts[0];
        port = parts[1];
    }
    if (host.empty())
        throw unsupportedList();
    return {std::string(host), numericPort(port)};
}

std::vector<PortForwarding> WindowsForwardingImport::parse(std::string_view value, bool localAcceptAll,
                                                           bool remoteAcceptAll)
{
    if (value.size() > maximumBytes || value.find('\\') != std::string_view::npos ||
        common::containsUnsafeDisplayScalar(value))
        throw unsupportedList();
    if (value.empty())
        return {};
    auto entries = splitAt(value, ',');
    if (entries.back().empty())
        entries.pop_back(); // one trailing comma
    if (entries.empty() || entries.size() > maximumRules ||
        std::any_of(entries.begin(), entries.end(), [](std::string_view e) { return e.empty(); }))
        throw unsupportedList();

    std::vector<PortForwarding> rules;
    for (auto entry : entries) {
        auto parts = splitAt(entry, '=');
        if (parts.size() > 2)
            throw unsupportedList();
        std::string_view key = parts[0];
        std::string_view destination = parts.size() == 2 ? parts[1] : std::string_view{};
        char marker = 0;
        if (!key.empty() && (key[0] == 'A' || key[0] == '4' || key[0] == '6')) {
            marker = key[0];
            key.remove_prefix(1);
        }
        if (key.empty() || (key[0] != 'L' && key[0] != 'R' && key[0] != 'D'))
            throw unsupportedList();
        const char direction = key[0];
        const std::string_view source = key.substr(1);

        PortForwarding rule;
        if (isDigits(source)) {
            rule.sourcePort = numericPort(source);
            rule.bind = bareBind(direction, marker, localAcceptAll, remoteAcceptAll);
        } else {
            auto [host, port] = endpoint(source);
            rule.bind = literalBind(host);
            rule.sourcePort = port;
        }
        if (direction != 'R' &&
            ((marker == '4' && isIPv6Bind(rule.bind)) || (marker == '6' && !isIPv6Bind(rule.bind))))
            throw unsupportedList();

        if (direction == 'D' || (direction == 'L' && destination == "D")) {
            if (direction == 'D' && !destination.empty())
                throw unsupportedList();
            rule.kind = ForwardingKind::dynamic;
        } else {
            rule.kind = direction == 'L' ? ForwardingKind::local : ForwardingKind::remote;
            std::tie(rule.destinationHost, rule.destinationPort) = endpoint(destination);
            if (direction == 'R' && (marker == '4' || marker == '6') &&
                !isAddressLiteral(rule.destinationHost, marker == '4' ? AF_INET : AF_INET6))
                throw ProfileError("PortForwardings has a forced remote destination family without a "
                                   "compatible IP literal. Per-rule hostname-family migration needs "
                                   "separate review.");
        }
        if (rule.kind != ForwardingKind::remote && allowsOtherHosts(rule.bind) && !localAcceptAll)
            throw ProfileError("PortForwardings uses a wildcard local source without LocalPortAcceptAll. "
                               "Review that listening policy separately before migration.");
        rule.validate();
        if (std::any_of(rules.begin(), rules.end(),
                        [&](const PortForwarding &r) { return sharesListener(r, rule); }))
            throw ProfileError("PortForwardings has overlapping or duplicate listeners. Review that session "
                               "separately.");
        rules.push_back(std::move(rule));
    }
    return rules;
}

} // namespace kit
