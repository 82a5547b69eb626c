/*
 * Reading and starting the session's port-forwarding rules (ssh_forwarding_rules.h).
 */
#include "trelk/ssh_forwarding_rules.h"

#include "helper/helper_exit.h"

#include <algorithm>
#include <charconv>

namespace trelk {

namespace {

struct OptionForm {
    std::string_view option;
    ssh::ForwardKind kind;
    std::size_t fields; // with the listening address; one fewer without it
    std::string_view form;
};

constexpr OptionForm optionForms[] = {
    {"-L", ssh::ForwardKind::local, 4, "[address:]port:host:port"},
    {"-R", ssh::ForwardKind::remote, 4, "[address:]port:host:port"},
    {"-D", ssh::ForwardKind::dynamic, 2, "[address:]port"},
};

struct Field {
    std::string text;
    bool bracketed = false;
};

// Splits at colons, keeping a bracketed field ("[::1]") whole. Nothing for a stray bracket.
std::optional<std::vector<Field>> splitFields(std::string_view text)
{
    std::vector<Field> fields;
    std::size_t at = 0;
    for (;;) {
        Field field;
        if (at < text.size() && text[at] == '[') {
            std::size_t close = text.find(']', at);
            if (close == std::string_view::npos)
                return std::nullopt;
            field = {std::string(text.substr(at + 1, close - at - 1)), true};
            at = close + 1;
            if (at < text.size() && text[at] != ':')
                return std::nullopt;
        } else {
            std::size_t colon = std::min(text.find(':', at), text.size());
            field.text = text.substr(at, colon - at);
            at = colon;
            if (field.text.find_first_of("[]") != std::string::npos)
                return std::nullopt;
        }
        fields.push_back(std::move(field));
        if (at >= text.size())
            return fields;
        ++at; // the colon
    }
}

std::optional<std::uint16_t> portOf(const Field &field, bool zeroAllowed)
{
    const std::string &t = field.text;
    unsigned value = 0;
    if (field.bracketed || t.empty() || t.size() > 5 ||
        t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::from_chars(t.data(), t.data() + t.size(), value);
    if (value > 65535 || (value == 0 && !zeroAllowed))
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool hostUsable(const Field &field)
{
    return !field.text.empty() && field.text.size() <= 255 && field.text.find('\0') == std::string::npos;
}

const OptionForm &formOf(std::string_view option)
{
    for (const OptionForm &form : optionForms)
        if (form.option == option)
            return form;
    throw helper::FatalError("Unknown port-forwarding option " + std::string(option) + ".");
}

// Local and dynamic rules listen here, remote ones on the server: a rule of either group
// replaces one of the same group that listens at the same place.
bool sameListener(const ForwardingRule &a, const ForwardingRule &b)
{
    const auto remote = [](const ForwardingRule &r) { return r.kind == ssh::ForwardKind::remote; };
    return remote(a) == remote(b) && a.bind == b.bind && a.port == b.port;
}

// One entry of the stored PortForwardings map as the engine's loader gives it: the key is
// [4|6](L|R)[address:]port and the value host:port, or "D" for a dynamic rule. A family digit
// on a rule without an address picks that family's loopback or, accepting all, its wildcard.
ForwardingRule storedRule(const std::string &key, const std::string &value, bool localAcceptAll,
                          bool remoteAcceptAll)
{
    std::string_view listener = key;
    char family = 0;
    if (!listener.empty() && (listener[0] == '4' || listener[0] == '6')) {
        family = listener[0];
        listener.remove_prefix(1);
    }
    const char side = listener.empty() ? 0 : listener[0];
    const bool dynamic = side == 'L' && value == "D";
    const std::string option = dynamic ? "-D" : side == 'L' ? "-L" : "-R";
    std::optional<ForwardingRule> rule;
    try {
        if (side == 'L' || side == 'R')
            rule =
                parseForwardingRule(option, std::string(listener.substr(1)) + (dynamic ? "" : ":" + value));
    } catch (const helper::FatalError &) {
    }
    if (!rule)
        throw helper::FatalError("Cannot read the stored port forwarding " + key + "=" + value +
                                 " of Default Settings.");
    if (family && !rule->bind) {
        const bool all = rule->kind == ssh::ForwardKind::remote ? remoteAcceptAll : localAcceptAll;
        rule->bind = family == '4' ? (all ? "0.0.0.0" : "127.0.0.1") : (all ? "::" : "::1");
    }
    return *rule;
}

} // namespace

ForwardingRule parseForwardingRule(std::string_view option, std::string_view text)
{
    const OptionForm &form = formOf(option);
    auto refuse = [&]() -> helper::FatalError {
        return helper::FatalError("Cannot read the port forwarding " + std::string(option) + " " +
                                  std::string(text) + ": expected " + std::string(form.form) + ".");
    };
    std::optional<std::vector<Field>> fields = splitFields(text);
    if (!fields || (fields->size() != form.fields && fields->size() != form.fields - 1))
        throw refuse();

    ForwardingRule rule;
    rule.kind = form.kind;
    std::size_t at = 0;
    if (fields->size() == form.fields)
        rule.bind = (*fields)[at++].text;
    std::optional<std::uint16_t> port = portOf((*fields)[at++], true);
    if (!port)
        throw refuse();
    rule.port = *port;
    if (form.kind == ssh::ForwardKind::dynamic)
        return rule;

    const Field &host = (*fields)[at++];
    std::optional<std::uint16_t> hostPort = portOf((*fields)[at], false);
    if (!hostUsable(host) || !hostPort)
        throw refuse();
    rule.host = host.text;
    rule.hostPort = *hostPort;
    return rule;
}

ForwardingSettings ForwardingSettings::resolve(const helper::CommandLine &line,
                                               const std::optional<kit::TransportOverrides> &transport,
                                               const helper::StoredDefaults &defaults)
{
    ForwardingSettings s;
    s.localAcceptAll = defaults.flag(CONF_LocalPortAcceptAll);
    s.remoteAcceptAll = defaults.flag(CONF_RemotePortAcceptAll);
    if (transport && transport->localPortAcceptAll)
        s.localAcceptAll = *transport->localPortAcceptAll;
    std::vector<ForwardingRule> session;
    for (const auto &[option, text] : line.forwardings)
        session.push_back(parseForwardingRule(option, text));
    for (const auto &[key, value] : defaults.map(CONF_PortForwardings)) {
        ForwardingRule stored = storedRule(key, value, s.localAcceptAll, s.remoteAcceptAll);
        if (std::none_of(session.begin(), session.end(),
                         [&](const ForwardingRule &r) { return sameListener(r, stored); }))
            s.rules.push_back(std::move(stored));
    }
    s.rules.insert(s.rules.end(), session.begin(), session.end());
    return s;
}

std::unique_ptr<ssh::Forwarding> startForwarding(ssh::Connection &connection,
                                                 const ForwardingSettings &settings)
{
    if (settings.rules.empty())
        return nullptr;
    auto forwarding = std::make_unique<ssh::Forwarding>(connection, settings.localAcceptAll);
    for (const ForwardingRule &rule : settings.rules) {
        // No address: the library's "" means the loopbacks, or every interface with accept-all.
        // For the server, "localhost" is its loopbacks and "" every address (RFC 4254 7.1).
        switch (rule.kind) {
        case ssh::ForwardKind::local:
            forwarding->addLocal(rule.bind.value_or(""), rule.port, rule.host, rule.hostPort);
            break;
        case ssh::ForwardKind::dynamic: forwarding->addDynamic(rule.bind.value_or(""), rule.port); break;
        case ssh::ForwardKind::remote:
            forwarding->addRemote(rule.bind.value_or(settings.remoteAcceptAll ? "" : "localhost"), rule.port,
                                  rule.host, rule.hostPort);
            break;
        }
    }
    return forwarding;
}

} // namespace trelk
