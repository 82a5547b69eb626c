/*
 * One Windows session to one ConnectionProfile (windows_session_conversion.h), step by step in
 * a fixed order: protocol, refused features, endpoint, serial device and line, identity, close
 * on exit, connection options, Rlogin speed, terminal options, logging, key path. The first
 * failure ends the conversion; the result has passed the profile's own validation. The one file
 * it looks at is the log file, to tell whether it is already there (imported_session_log.h).
 */
#include "kit/windows/windows_session_conversion.h"

#include "kit/base/profile_error.h"
#include "kit/records/imported_session_log.h"
#include "kit/records/session_archive.h"
#include "kit/text/text_checks.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"
#include "kit/windows/windows_session_import.h"

#include <algorithm>
#include <array>

namespace kit::windows_conversion {

namespace {

constexpr std::size_t maximumSerialLineBytes = 1024;
constexpr std::uint64_t maximumTerminalSpeed = 4000000;

ConnectionKind kindOf(WindowsSettingsReader &reader)
{
    auto protocol = text::lowercased(reader.string("Protocol").value_or("ssh"));
    for (auto kind : allCases<ConnectionKind>())
        if (text::lowercased(rawValue(kind)) == protocol)
            return kind;
    throw ProfileError("This protocol or Windows serial device needs a separate migration workflow.");
}

void refuseSeparateWorkflows(WindowsSettingsReader &reader)
{
    for (std::string_view name : {"PreConnectCommand", "LogHost", "DetachedCertificate"})
        if (auto value = reader.string(name); value && !value->empty())
            throw ProfileError(
                std::string(name) +
                " changes the connection or trust requirements and needs a separate migration workflow.");
}

void bindSerialDevice(WindowsSettingsReader &reader, ConnectionProfile &profile,
                      const std::optional<std::string> &serialDevice)
{
    if (!serialDevice || serialDevice->empty())
        throw ProfileError(
            "Windows serial devices need an explicit Linux /dev/ binding before migration; this "
            "session was skipped.");
    WindowsSessionImport::validateSerialDevice(*serialDevice);
    if (auto line = reader.string("SerialLine");
        line && (line->size() > maximumSerialLineBytes || common::containsUnsafeDisplayScalar(*line)))
        throwUnsupportedValue("SerialLine");
    profile.host = *serialDevice;
    reader.sessionNotices.push_back("Windows serial device reference replaced with your explicit Linux /dev/ "
                                    "binding. Import opens no device. "
                                    "Review Connection \u2192 Serial before Open; verify the selected "
                                    "adapter and driver support the requested "
                                    "speed/framing. No device match was inferred.");
}

// An integer of the serial group: the value or its Windows default, which must pass `accepted`.
template <typename Accepted>
std::int64_t serialMember(WindowsSettingsReader &reader, std::string_view name, std::int64_t windowsDefault,
                          Accepted accepted)
{
    auto value = reader.integer(name).value_or(windowsDefault);
    if (!accepted(value))
        throwUnsupportedValue(name);
    return value;
}

void readSerialLine(WindowsSettingsReader &reader, ConnectionProfile &profile)
{
    constexpr std::array<std::string_view, 5> group{"SerialSpeed", "SerialDataBits", "SerialStopHalfbits",
                                                    "SerialParity", "SerialFlowControl"};
    const bool serial = profile.kind == ConnectionKind::serial;
    if (!serial && std::none_of(group.begin(), group.end(), [&](auto n) { return reader.contains(n); }))
        return;
    auto within = [](std::int64_t low, std::int64_t high) {
        return [=](std::int64_t v) { return v >= low && v <= high; };
    };
    auto speed = serialMember(reader, "SerialSpeed", 9600, within(50, 4000000));
    auto dataBits = serialMember(reader, "SerialDataBits", 8, within(5, 8));
    auto halfBits =
        serialMember(reader, "SerialStopHalfbits", 2, [](std::int64_t v) { return v == 2 || v == 4; });
    auto parity = serialMember(reader, "SerialParity", 0, within(0, 2));
    auto flow = serialMember(reader, "SerialFlowControl", 1, within(0, 2));

    static constexpr std::array parities{SerialParity::none, SerialParity::odd, SerialParity::even};
    static constexpr std::array flows{SerialFlowControl::none, SerialFlowControl::xonXoff,
                                      SerialFlowControl::rtsCts};
    profile.baud = speed;
    profile.serial = SerialOptions{dataBits, halfBits / 2, parities[static_cast<std::size_t>(parity)],
                                   flows[static_cast<std::size_t>(flow)]};
    reader.sessionNotices.push_back(
        serial
            ? "Serial speed/framing are preserved using Windows defaults for omitted members: 9600 baud, 8 "
              "data "
              "bits, 1 stop bit, no parity, XON/XOFF. Review the mapped device and settings before Open; "
              "driver/hardware support is not certified."
            : "Serial speed/framing preferences are retained but inactive until Serial is selected. Missing "
              "members of an exported serial group use Windows defaults (9600 baud, 8 data bits, 1 stop bit, "
              "no "
              "parity, XON/XOFF). Review Connection \u2192 Serial and choose a real /dev/ device on this "
              "computer "
              "before Open. Windows COM device names are not mapped; active Windows serial sessions require "
              "an "
              "explicit mapping in the device-binding panel. Driver/hardware support is not certified.");
}

void readCloseOnExit(WindowsSettingsReader &reader, ConnectionProfile &profile)
{
    static constexpr std::array choices{CloseOnExit::never, CloseOnExit::clean, CloseOnExit::always};
    auto close = reader.integer("CloseOnExit");
    if (!close)
        return;
    if (*close < 0 || *close > 2)
        throwUnsupportedValue("CloseOnExit");
    profile.closeOnExit = choices[static_cast<std::size_t>(*close)];
}

bool isTerminalSpeed(std::string_view part)
{
    auto value = part.size() <= 7 ? text::decimalValue(part) : std::nullopt;
    return value && *value >= 1 && *value <= maximumTerminalSpeed;
}

void readTerminalSpeed(WindowsSettingsReader &reader, ConnectionOptions &options)
{
    auto speed = reader.string("TerminalSpeed");
    if (!speed)
        return;
    auto comma = speed->find(',');
    std::string_view text(*speed);
    if (comma == std::string::npos || !isTerminalSpeed(text.substr(0, comma)) ||
        !isTerminalSpeed(text.substr(comma + 1)))
        throwUnsupportedValue("TerminalSpeed");
    options.rloginTerminalSpeed = speed->substr(0, comma);
    reader.sessionNotices.push_back(
        "TerminalSpeed imports only the first (server-output) component, which is the only component Rlogin "
        "sends. "
        "Its second input-speed component is not retained; changing this profile to SSH/Telnet needs "
        "separate speed "
        "configuration. Review Connection \u2192 Rlogin before Open. An omitted TerminalSpeed inherits this "
        "computer\u2019s backend preference.");
}

void refuseSSHOnlyOptions(const ConnectionOptions &options)
{
    bool sshOnly = options.sshSessionMode == SSHSessionMode::command ||
                   options.sshSessionMode == SSHSessionMode::forwardingOnly ||
                   options.agentForwarding == true || !options.forwardings.empty();
    if (sshOnly)
        throw ProfileError(
            "RemoteCommand, SshNoShell, AgentFwd or PortForwardings requires an SSH session; review "
            "this connection separately.");
}

LoggingOptions loggingOptions(WindowsSettingsReader &reader,
                              const std::optional<WindowsSessionPathRepair> &repair)
{
    static constexpr std::array modes{SessionLogMode::none, SessionLogMode::printable, SessionLogMode::raw};
    static constexpr std::array clashes{ExistingLogFile::ask, ExistingLogFile::append,
                                        ExistingLogFile::overwrite};
    LoggingOptions logging;
    auto type = reader.integer("LogType").value_or(0);
    if (type < 0 || type > 2)
        throw ProfileError("LogType requires an unsupported logging mode.");
    logging.mode = modes[static_cast<std::size_t>(type)];
    logging.path = reader.string("LogFileName").value_or("");
    auto clash = reader.integer("LogFileClash").value_or(-1);
    if (clash < -1 || clash > 1)
        throwUnsupportedValue("LogFileClash");
    logging.existingFile = clashes[static_cast<std::size_t>(clash + 1)];
    logging.flushFrequently = reader.boolean("LogFlush").value_or(true);
    logging.includeHeader = reader.boolean("LogHeader").value_or(true);
    if (repair && repair->logFile) {
        logging.path = *repair->logFile;
        reader.leadingNotices.push_back(
            "Output logging will use the selected Linux path: " + logging.path +
            ". The saved existing-file policy applies when you open the session.");
    }
    if (logging.mode != SessionLogMode::none && !text::isLocalAbsolutePath(logging.path))
        throw ProfileError(
            "Active output logging needs a Linux log-file path before this session can be migrated.");
    const bool repaired = repair && repair->logFile;
    for (auto &message : reviewImportedLog(logging, repaired))
        reader.leadingNotices.push_back(std::move(message));
    return logging;
}

void carryPrivateKey(WindowsSettingsReader &reader, ConnectionProfile &profile,
                     const std::optional<WindowsSessionPathRepair> &repair)
{
    if (repair && repair->privateKey) {
        profile.privateKeyPath = *repair->privateKey;
        reader.leadingNotices.push_back("SSH will use the selected Linux private-key path: " +
                                        profile.privateKeyPath + ". Import retains only the path.");
    } else if (!profile.privateKeyPath.empty()) {
        reader.sessionNotices.push_back(
            "The private-key path is a reference only. Choose its QKF file on this computer "
            "before connecting; key contents are not imported.");
    }
}

} // namespace

ConnectionProfile convert(const std::string &name, WindowsSettingsReader &reader,
                          const std::optional<std::string> &serialDevice,
                          const std::set<std::string> &sessionNames,
                          const std::optional<WindowsSessionPathRepair> &pathRepair)
{
    const auto kind = kindOf(reader);
    refuseSeparateWorkflows(reader);
    auto host = reader.string("HostName").value_or("");
    auto port = reader.integer("PortNumber").value_or(defaultPort(kind));
    auto username = reader.string("UserName").value_or("");
    auto keyPath = reader.string("PublicKeyFile").value_or("");
    ConnectionProfile profile(name, kind, host, port, username, keyPath, 9600);

    if (kind == ConnectionKind::serial)
        bindSerialDevice(reader, profile, serialDevice);
    readSerialLine(reader, profile);
    const bool isDefaultSettings = name == SessionArchive::defaultSettingsName;
    if (isDefaultSettings)
        profile.id = SessionArchive::defaultSettingsID;
    readCloseOnExit(reader, profile);

    auto connection =
        connectionOptions(reader, isDefaultSettings ? std::string() : profile.host, sessionNames);
    if (kind == ConnectionKind::rlogin)
        readTerminalSpeed(reader, connection);
    if (kind != ConnectionKind::ssh)
        refuseSSHOnlyOptions(connection);
    profile.connection = std::move(connection);
    profile.terminal = terminalOptions(reader);
    profile.logging = loggingOptions(reader, pathRepair);
    carryPrivateKey(reader, profile, pathRepair);
    reader.markUsed("present");
    return profile.validated(isDefaultSettings);
}

} // namespace kit::windows_conversion
