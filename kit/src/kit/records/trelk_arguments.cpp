/*
 * The connection helper's argument list (connection_profile.h): a serial line's device and
 * framing, or for the network protocols the switches in their fixed order with the host last
 * but for a remote command; and the SFTP console's list from the same pieces. Forwarding
 * options come from port_forwarding.cpp, pins from ssh_host_key_pins.cpp. These lists are the
 * contract the helper programs parse.
 */
#include "kit/records/connection_profile.h"

#include "kit/base/argument_list.h"
#include "kit/base/profile_error.h"
#include "kit/records/ssh_host_key_pins.h"

namespace kit {

namespace {

using Arguments = ArgumentList;

// "-serial", the device, "-sercfg" and baud,data bits,parity,stop bits,flow.
Arguments serialArguments(const ConnectionProfile &p)
{
    SerialOptions s = p.serialOptions();
    std::string config = std::to_string(p.baud) + "," + std::to_string(s.dataBits) + "," +
                         std::string(argument(s.parity)) + "," + std::to_string(s.stopBits) + "," +
                         std::string(argument(s.flowControl));
    return {std::string(argument(p.kind)), p.host, "-sercfg", config};
}

Arguments networkArguments(const ConnectionProfile &p)
{
    const bool ssh = p.kind == ConnectionKind::ssh;
    const ConnectionOptions o = p.connectionOptions(); // absent options read as the defaults
    const bool forwardingOnly = o.sshSessionMode == SSHSessionMode::forwardingOnly;

    Arguments out{std::string(argument(p.kind)), "-P", std::to_string(p.port)};
    if (auto family = argument(o.addressFamily))
        out.emplace_back(*family);
    if (ssh) {
        if (o.agentForwarding)
            out.emplace_back(*o.agentForwarding ? "-A" : "-a");
        appendArguments(out, SSHHostKeyPins::arguments(o.hostKeyPinsText));
        for (const auto &rule : o.forwardings)
            appendArguments(out, rule.arguments());
        out.emplace_back(o.allocatePTY && !forwardingOnly ? "-t" : "-T");
        if (forwardingOnly)
            out.emplace_back("-N");
        if (auto agent = argument(o.agentAuthentication))
            out.emplace_back(*agent);
    }
    if (!p.username.empty()) {
        out.emplace_back("-l");
        out.push_back(p.username);
    }
    if (ssh)
        appendArguments(out, p.sshIdentityArguments());
    out.push_back(p.host);
    // One space before the command keeps it a single argument that no option parser takes.
    if (ssh && o.sshSessionMode == SSHSessionMode::command && o.remoteCommand)
        out.push_back(" " + *o.remoteCommand);
    return out;
}

} // namespace

Arguments ConnectionProfile::sshIdentityArguments() const
{
    Arguments out;
    if (!privateKeyPath.empty())
        appendArguments(out, {"-i", privateKeyPath});
    if (connection && connection->userCertificatePath && !connection->userCertificatePath->empty())
        appendArguments(out, {"-cert", *connection->userCertificatePath});
    return out;
}

Arguments ConnectionProfile::sftpLoginArguments() const
{
    const ConnectionOptions o = connectionOptions(); // absent options read as the defaults
    Arguments out = SSHHostKeyPins::arguments(o.hostKeyPinsText);
    if (auto family = argument(o.addressFamily))
        out.emplace_back(*family);
    if (auto agent = argument(o.agentAuthentication))
        out.emplace_back(*agent);
    if (!username.empty())
        appendArguments(out, {"-l", username});
    appendArguments(out, sshIdentityArguments());
    return out;
}

Arguments ConnectionProfile::sftpConsoleArguments() const
{
    const ConnectionProfile p = validated(false);
    if (p.kind != ConnectionKind::ssh)
        throw ProfileError("Select SSH in Configuration before opening an SFTP console.");
    Arguments out{"-P", std::to_string(p.port)};
    appendArguments(out, p.sftpLoginArguments());
    out.push_back(p.host);
    return out;
}

Arguments ConnectionProfile::trelkArguments() const
{
    ConnectionProfile p = validated(false);
    return p.kind == ConnectionKind::serial ? serialArguments(p) : networkArguments(p);
}

} // namespace kit
