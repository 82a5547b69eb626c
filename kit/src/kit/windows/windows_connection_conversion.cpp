/*
 * The connection, SSH, Telnet, Rlogin and proxy settings of a Windows session
 * (windows_session_conversion.h), read in a fixed order whatever the protocol. The preference
 * lists and forwardings go through windows_order_import.h and windows_forwarding_import.h. The
 * proxy password is only tested for being set; proxy user names stay only for a jump host.
 */
#include "kit/windows/windows_session_conversion.h"

#include "kit/base/profile_error.h"
#include "kit/records/ssh_host_key_pins.h"
#include "kit/records/ssh_rekey_limits.h"
#include "kit/text/unicode_text.h"
#include "kit/windows/windows_forwarding_import.h"
#include "kit/windows/windows_order_import.h"

#include <functional>
#include <vector>

namespace kit::windows_conversion {

namespace {

constexpr std::int64_t maximumPingMinutes = 1440;
constexpr std::int64_t maximumPingSeconds = 86400;
constexpr std::size_t maximumPinsTextBytes = 4096;
constexpr std::size_t pinBytes = 50;

void note(WindowsSettingsReader &reader, std::string message)
{
    reader.sessionNotices.push_back(std::move(message));
}

// `read` as it is, or the setting's own sentence for any of its failures.
template <typename T>
T orUnsupported(std::string_view name, const std::function<T()> &read)
{
    try {
        return read();
    } catch (const ProfileError &) {
        throwUnsupportedValue(name);
    }
}

void readAddressFamily(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    auto family = reader.integer("AddressFamily");
    if (!family)
        return;
    static constexpr std::array families{AddressFamily::backendDefault, AddressFamily::ipv4,
                                         AddressFamily::ipv6};
    if (*family < 0 || *family > 2)
        throwUnsupportedValue("AddressFamily");
    options.addressFamily = families[static_cast<std::size_t>(*family)];
    if (*family == 0)
        note(reader,
             "AddressFamily Automatic uses the backend default on this computer, which can inherit a saved "
             "backend preference. Review Connection before connecting.");
}

void readAgent(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    if (auto agent = reader.boolean("TryAgent"))
        options.agentAuthentication = *agent ? AgentAuthentication::enabled : AgentAuthentication::disabled;
    options.agentForwarding = reader.boolean("AgentFwd");
    if (options.agentForwarding == true)
        note(reader,
             "AgentFwd enables server access to local-agent signing after Open for SSH shells/commands. "
             "Windows Brisnel is not migrated; Environment agent is the initial source on this computer. "
             "Review SSH \u2192 Auth and choose/start Kestrune agent if needed. SFTP companions never "
             "forward an agent.");
    if (auto noPTY = reader.boolean("NoPTY"))
        options.allocatePTY = !*noPTY;
}

void readSessionMode(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    auto noShell = reader.boolean("SshNoShell");
    auto command = reader.string("RemoteCommand");
    if (noShell == true) {
        options.sshSessionMode = SSHSessionMode::forwardingOnly;
        options.remoteCommand = command;
        note(reader,
             "SshNoShell imports as forwarding only: no remote shell or PTY opens. Configure supported "
             "tunnels on this computer before Open. Any RemoteCommand is retained but inactive; review SSH "
             "settings before connecting.");
    } else if (command && !command->empty()) {
        options.sshSessionMode = SSHSessionMode::command;
        options.remoteCommand = command;
        note(reader,
             "RemoteCommand is imported as plain profile data, including in future exports. It executes on "
             "the server only after Open. Review it on Connection \u2192 SSH and remove secrets before "
             "connecting or exporting.");
    } else if (command || noShell) {
        options.sshSessionMode = SSHSessionMode::shell;
    }
}

void readForwardings(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    auto list = reader.string("PortForwardings");
    if (!list || list->empty())
        return;
    bool localAll = reader.boolean("LocalPortAcceptAll").value_or(false);
    bool remoteAll = reader.boolean("RemotePortAcceptAll").value_or(false);
    options.forwardings = WindowsForwardingImport::parse(*list, localAll, remoteAll);
    note(reader,
         "PortForwardings imported as " + std::to_string(options.forwardings.size()) +
             " rule(s). Default-source accept-all policies are captured per rule as both-family or "
             "explicit-family binds, not separate global controls. Review SSH \u2192 Tunnels before Open. "
             "Wildcard local sources require LocalPortAcceptAll; listeners start only after Open, never "
             "during import.");
}

void readRekey(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    auto minutes = reader.integer("RekeyTime");
    if (minutes) {
        if (*minutes < 0 || *minutes > SSHRekeyLimits::maximumMinutes)
            throwUnsupportedValue("RekeyTime");
        options.sshRekeyMinutes = std::to_string(*minutes);
    }
    auto data = reader.string("RekeyBytes");
    if (data) {
        orUnsupported<std::optional<std::uint64_t>>("RekeyBytes",
                                                    [&] { return SSHRekeyLimits::dataBytes(data); });
        options.sshRekeyData = data;
    }
    if (minutes || data)
        note(reader,
             "RekeyTime/RekeyBytes retain the supported time/data limits. 0 disables that client trigger; "
             "keeping a data limit is recommended and servers may still rekey. Data K/M/G suffixes use "
             "powers of 1024. Dormant choices, including Default Settings, apply only after SSH selection. "
             "Missing fields inherit this computer\u2019s saved backend preferences rather than "
             "materializing Windows defaults. Review SSH \u2192 Kex before Open. Import opens no connection "
             "and changes no cached trust. KEX ordering, when present, is reviewed separately.");
}

using OrderParser = std::vector<std::string> (*)(std::string_view);

// One preference list: its order through `parse`, with the notice for a present or an absent list.
void readOrder(WindowsSettingsReader &reader, std::string_view name, OrderParser parse,
               std::optional<std::vector<std::string>> &order, std::string_view presentNotice,
               std::string_view absentNotice)
{
    auto text = reader.string(name);
    if (text)
        order = orUnsupported<std::vector<std::string>>(name, [&] { return parse(*text); });
    note(reader, std::string(text ? presentNotice : absentNotice));
}

// One SSH policy switch: "<name> imports as Enabled." or "Disabled." with `presentTail`, or the
// notice of its absence.
void readPolicy(WindowsSettingsReader &reader, std::string_view name, std::optional<bool> &policy,
                std::string_view presentTail, std::string_view absentNotice)
{
    policy = reader.boolean(name);
    if (policy)
        note(reader, std::string(name) + " imports as " + (*policy ? "Enabled" : "Disabled") + ". " +
                         std::string(presentTail));
    else
        note(reader, std::string(absentNotice));
}

void readAlgorithms(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    readOrder(
        reader, "KEX", &WindowsKexImport::parse, options.sshKexOrder,
        "KEX ordering retains Morva 0.85\u2019s effective algorithm-group order and warning marker. Older "
        "partial lists receive Morva 0.85\u2019s missing-group insertion; its two legacy default lists "
        "receive the upstream safety upgrade. Review the entire completed list and warning marker under SSH "
        "\u2192 Kex before Open. Algorithms below the marker require upstream warning acceptance; they are "
        "not disabled. Dormant non-SSH and Default Settings choices apply only after SSH selection. Omitted "
        "KEX inherits this computer\u2019s saved backend preferences. Import opens no connection, grants no "
        "warning acceptance and changes no cached trust. GSSAPI is not migrated. HostKey and Cipher ordering "
        "are reviewed separately.",
        "KEX omitted: ordering and warning threshold inherit this computer\u2019s saved backend preferences, "
        "not synthesized Windows defaults or BugDHGEx2 policy. Review SSH \u2192 Kex before Open; import "
        "opens no connection and changes no cached trust.");
    readOrder(
        reader, "HostKey", &WindowsHostKeyOrderImport::parse, options.sshHostKeyOrder,
        "HostKey ordering retains Morva 0.85\u2019s effective family order and warning marker. Older partial "
        "lists receive its missing-family insertion, including Ed448; review the complete list under SSH "
        "\u2192 Host keys before Open. Below-marker families warn rather than being disabled. Cached-key "
        "promotion follows the separately reviewed PreferKnownHostKeys policy; certificate precedence "
        "remains "
        "upstream. Fingerprint pins remain required. Non-SSH and Default Settings choices stay dormant until "
        "SSH selection. Import opens no connection, accepts no warning and grants no trust; cached host-key "
        "entries are not imported.",
        "HostKey omitted: family order and warning threshold inherit this computer\u2019s saved backend "
        "preferences, not synthesized Windows defaults. Fingerprint pins remain independent and required. "
        "Review SSH \u2192 Host keys before Open; import grants no trust and opens no connection.");

    readPolicy(
        reader, "PreferKnownHostKeys", options.sshPreferKnownHostKeys,
        "Enabled promotes cached-key algorithms ahead of uncached families; Disabled follows family order "
        "within upstream certificate handling. Family order and warning thresholds stay independent; "
        "fingerprint pins remain required and mismatches still reject. Unknown/changed-key verification and "
        "authentication are unchanged. Dormant non-SSH and Default Settings choices apply only after SSH "
        "selection. Review SSH \u2192 Host keys before Open; Backend default restores inheritance. Import "
        "opens no connection, accepts no warning and grants no trust; host-key caches and CAs are not "
        "imported.",
        "PreferKnownHostKeys omitted: inherit this computer\u2019s saved backend preference rather than "
        "synthesize Windows defaults. Review SSH \u2192 Host keys before Open. Family order, warnings and "
        "required fingerprint pins remain independent; import opens no connection and grants no trust.");
    readPolicy(
        reader, "SSH2DES", options.ssh2DES,
        "Enabled permits legacy single-DES in SSH-2; it does not force selection. Disabled omits single-DES "
        "even if the backend enables it. Cipher order and warning thresholds remain independent; fingerprint "
        "pins remain required and mismatches reject. Trust, certificates and authentication are unchanged. "
        "Dormant non-SSH and Default Settings choices apply only after SSH selection. Review SSH \u2192 "
        "Cipher before Open; Backend default restores inheritance. Import opens no connection, accepts no "
        "warning and grants no trust; host-key caches and CAs are not imported.",
        "SSH2DES omitted: inherit this computer\u2019s saved backend single-DES preference rather than "
        "synthesize Windows defaults. Review SSH \u2192 Cipher before Open. Cipher order, warnings and "
        "required fingerprint pins remain independent; import opens no connection and grants no trust.");

    readOrder(
        reader, "Cipher", &WindowsCipherOrderImport::parse, options.sshCipherOrder,
        "Cipher ordering retains Morva 0.85\u2019s effective family order and warning marker. Older partial "
        "lists receive its missing-family insertion; review the complete list under SSH \u2192 Cipher before "
        "Open. Below-marker families warn rather than being disabled. Reordering does not enable single-DES "
        "in "
        "SSH-2: the separately reviewed SSH2DES policy controls availability. Variants, MACs and "
        "strict-KEX/Terrapin policy remain upstream. Non-SSH and Default Settings choices stay dormant until "
        "SSH selection. Pins, host-key checks and authentication remain independent. Import opens no "
        "connection, accepts no warning and grants no trust.",
        "Cipher omitted: family order and warning threshold inherit this computer\u2019s saved backend "
        "preferences, not synthesized Windows defaults. Review SSH \u2192 Cipher before Open. The separately "
        "reviewed SSH2DES policy controls single-DES availability; other security defaults stay with the "
        "backend; import opens no connection and grants no trust.");
}

void readTransport(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    options.compression = reader.boolean("Compression");
    options.tcpNoDelay = reader.boolean("TCPNoDelay");
    options.tcpKeepalives = reader.boolean("TCPKeepalives");

    const std::string_view pingName = "PingInterval/PingIntervalSecs";
    auto minutes =
        orUnsupported<std::optional<std::int64_t>>(pingName, [&] { return reader.integer("PingInterval"); });
    auto seconds = orUnsupported<std::optional<std::int64_t>>(
        pingName, [&] { return reader.integer("PingIntervalSecs"); });
    if (minutes || seconds) {
        auto m = minutes.value_or(0);
        auto s = seconds.value_or(0);
        if (m < 0 || m > maximumPingMinutes || s < 0 || s > maximumPingSeconds ||
            m * 60 + s > maximumPingSeconds)
            throwUnsupportedValue(pingName);
        options.keepaliveSeconds = m * 60 + s;
    }
    options.terminalType = reader.string("TerminalType");
}

void readHostKeyPins(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    auto text = reader.string("SSHManualHostKeys");
    if (!text || text->empty())
        return;
    const std::string_view name = "SSHManualHostKeys";
    if (text->size() > maximumPinsTextBytes)
        throwUnsupportedValue(name);
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        auto end = text->find(',', start);
        parts.push_back(std::string_view(*text).substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (parts.size() > SSHHostKeyPins::maximumPins)
        throwUnsupportedValue(name);
    std::string joined;
    for (auto part : parts) {
        if (part.size() != pinBytes)
            throwUnsupportedValue(name);
        joined.append(joined.empty() ? "" : "\n").append(part);
    }
    orUnsupported<std::vector<std::string>>(name, [&] { return SSHHostKeyPins::parse(joined); });
    options.hostKeyPinsText = joined;
    note(reader,
         "SSHManualHostKeys imported as required SHA-256 fingerprints. For SSH terminal and SFTP connections "
         "these bypass the normal host-key cache and trust prompt; a mismatch rejects the connection. Review "
         "SSH \u2192 Host keys against a trusted source before Open. Dormant pins apply if SSH is selected "
         "later; import opens no connection and changes no cached trust.");
}

void readPlaintextProtocols(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    options.rloginLocalUsername = reader.string("LocalUserName");
    if (options.rloginLocalUsername)
        note(
            reader,
            "LocalUserName is retained only for Rlogin, separately from the remote UserName. Explicit "
            "empty remains empty; an omitted value inherits this computer\u2019s backend preference. Dormant "
            "choices, including Default Settings, apply only after Rlogin selection. Review Connection "
            "\u2192 Rlogin before Open; Rlogin is unencrypted.");
    options.telnetPassive = reader.boolean("PassiveTelnet");
    options.telnetRFCEnvironment = reader.boolean("RFCEnviron");
    if (options.telnetPassive || options.telnetRFCEnvironment)
        note(reader,
             "PassiveTelnet/RFCEnviron preferences are retained, including in Default Settings, but apply "
             "only when Telnet is selected. Review Connection \u2192 Telnet before Open. Omitted preferences "
             "inherit this computer\u2019s backend defaults; keyboard and general environment-variable "
             "settings are separate.");
}

} // namespace

ConnectionOptions connectionOptions(WindowsSettingsReader &reader, std::string_view destination,
                                    const std::set<std::string> &sessionNames)
{
    ConnectionOptions options;
    readAddressFamily(reader, options);
    readAgent(reader, options);
    readSessionMode(reader, options);
    readForwardings(reader, options);
    readRekey(reader, options);
    readAlgorithms(reader, options);
    readTransport(reader, options);
    readHostKeyPins(reader, options);
    readPlaintextProtocols(reader, options);
    options.proxy = proxyOptions(reader, destination, sessionNames);
    options.validate();
    return options;
}

} // namespace kit::windows_conversion
