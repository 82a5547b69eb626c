/*
 * ConnectionOptions::validate (connection_options.h): certificate path, pins, remote command,
 * algorithm orders, rekey limits, proxy, the forwarding rules as a set, then the transport
 * fields through TransportOverrides::validate.
 */
#include "kit/records/connection_options.h"

#include "kit/base/profile_error.h"
#include "kit/records/ssh_algorithm_orders.h"
#include "kit/records/ssh_host_key_pins.h"
#include "kit/records/ssh_rekey_limits.h"
#include "kit/text/text_checks.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <set>
#include <unordered_set>

namespace kit {

namespace {

constexpr std::size_t maximumForwardings = 32;
constexpr std::size_t maximumRemoteCommandBytes = 16384;

void checkRemoteCommand(const ConnectionOptions &c)
{
    if (c.remoteCommand) {
        bool allowed = c.remoteCommand->size() <= maximumRemoteCommandBytes;
        for (char32_t ch : text::scalars(*c.remoteCommand))
            allowed = allowed && (!common::isUnsafeDisplayScalar(ch) || ch == U'\t' || ch == U'\n');
        if (!allowed)
            throw ProfileError("Use at most 16384 UTF-8 bytes for the remote command, without "
                               "control characters other than newline or tab.");
    }
    if (c.sshSessionMode == SSHSessionMode::command &&
        (!c.remoteCommand || text::trimWhitespaceAndNewlines(*c.remoteCommand).empty()))
        throw ProfileError(
            "Enter a remote command, or choose an interactive shell or forwarding-only session.");
}

// Rule by rule: its own check, a fresh identity, and a listening key per family that no earlier
// rule formed. The key has no address, so loopback and wildcard binds of one port collide.
void checkForwardings(const std::vector<PortForwarding> &rules)
{
    if (rules.size() > maximumForwardings)
        throw ProfileError("Use at most 32 SSH port forwardings per session.");
    std::set<Uuid> identities;
    std::unordered_set<std::string> listeners;
    for (const auto &rule : rules) {
        rule.validate();
        if (!identities.insert(rule.id).second)
            throw ProfileError("Use each forwarding rule identity only once.");
        std::string side = rule.kind == ForwardingKind::remote ? "remote" : "local";
        for (auto family : listenerFamilies(rule.bind)) {
            std::string key =
                side + "|" + std::string(rawValue(family)) + "|" + std::to_string(rule.sourcePort);
            if (!listeners.insert(key).second)
                throw ProfileError("Use each listening port once per side and address family. "
                                   "Wildcard and loopback bindings can overlap.");
        }
    }
}

} // namespace

void ConnectionOptions::validate() const
{
    if (userCertificatePath && !userCertificatePath->empty() &&
        !text::isAbsolutePathText(*userCertificatePath))
        throw ProfileError("Choose an absolute user-certificate file path of at most 4096 UTF-8 "
                           "bytes without control characters.");
    SSHHostKeyPins::parse(hostKeyPinsText);
    checkRemoteCommand(*this);
    SSHCipherOrder.validate(sshCipherOrder);
    SSHHostKeyOrder.validate(sshHostKeyOrder);
    SSHKexOrder.validate(sshKexOrder);
    SSHRekeyLimits::minutes(sshRekeyMinutes);
    SSHRekeyLimits::dataBytes(sshRekeyData);
    if (proxy)
        proxy->validate();
    checkForwardings(forwardings);
    // Every transport field's own check, after those above (which it repeats, and which passed).
    transportFields().validate();
}

} // namespace kit
