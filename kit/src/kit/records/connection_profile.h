/*
 * ConnectionProfile: one saved session, what to connect to, as whom, with which key, and the four
 * optional option records that carry every other setting. Everything that opens, edits, imports or
 * exports a session works on this value; the saved-sessions file stores it in the JSON form here.
 * Its validation is connection_profile_validation.cpp, its helper arguments trelk_arguments.cpp.
 */
#pragma once

#include "kit/records/connection_options.h"
#include "kit/base/json_coding.h"
#include "kit/records/logging_options.h"
#include "kit/records/serial_options.h"
#include "kit/base/shared_enums.h"
#include "kit/records/terminal_options.h"
#include "kit/base/uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct ConnectionProfile {
    Uuid id;
    std::string name;
    ConnectionKind kind;
    std::string host; // host name or address, or for Serial the device path
    std::int64_t port;
    std::string username;
    std::string privateKeyPath; // empty: no key
    std::optional<CloseOnExit> closeOnExit = CloseOnExit::clean;
    // An absent record means its defaults; read them through the accessors below.
    std::optional<TerminalOptions> terminal;
    std::optional<LoggingOptions> logging;
    std::optional<ConnectionOptions> connection;
    std::optional<SerialOptions> serial;
    std::int64_t baud; // serial line speed, kept for every kind

    // No port takes the kind's starting port; no id makes a random one. Validates nothing.
    ConnectionProfile(std::string name, ConnectionKind kind, std::string host,
                      std::optional<std::int64_t> port, std::string username, std::string privateKeyPath,
                      std::int64_t baud, Uuid id = Uuid::random());

    // Switches protocol and carries an untouched port along to the new kind's starting port.
    void selectProtocol(ConnectionKind newKind);

    // The name, or the host when the name is only blanks (tab and Zs, not line breaks).
    std::string displayName() const;

    // The stored record, or a fresh default one. Setting makes the record present.
    TerminalOptions terminalOptions() const { return terminal.value_or(TerminalOptions{}); }
    LoggingOptions loggingOptions() const { return logging.value_or(LoggingOptions{}); }
    ConnectionOptions connectionOptions() const { return connection.value_or(ConnectionOptions{}); }
    SerialOptions serialOptions() const { return serial.value_or(SerialOptions{}); }
    void setTerminalOptions(TerminalOptions options) { terminal = std::move(options); }
    void setLoggingOptions(LoggingOptions options) { logging = std::move(options); }
    void setConnectionOptions(ConnectionOptions options) { connection = std::move(options); }
    void setSerialOptions(SerialOptions options) { serial = std::move(options); }

    // The one gate before saving, connecting, transfers, export and import: checks the whole
    // profile with its option records and returns a copy with host, name and username trimmed.
    // `allowEmptyHost` is for the Default Settings profile only. Throws ProfileError.
    ConnectionProfile validated(bool allowEmptyHost) const;

    // The connection helper's arguments after its program name, built from validated(false).
    // Throws ProfileError. No secret is ever part of it.
    std::vector<std::string> trelkArguments() const;
    // "-i" with the key path and "-cert" with the certificate path, each when set; from the
    // profile as stored. The copy and SFTP helpers take the identity in this same form.
    std::vector<std::string> sshIdentityArguments() const;
    // What the copy and SFTP helpers share after their own leading switches: one "-hostkey"
    // pair per pin, "-4"/"-6", "-agent"/"-noagent", "-l" with the user name, the identity.
    // Throws the pins' ProfileError.
    std::vector<std::string> sftpLoginArguments() const;
    // The SFTP helper's arguments: "-P" and the port, sftpLoginArguments(), the host; built from
    // validated(false), and only for SSH. Throws ProfileError.
    std::vector<std::string> sftpConsoleArguments() const;

    // Required keys must be present and of their type; missing optional keys leave the field
    // absent (a missing "closeOnExit" too); unknown keys are ignored.
    static ConnectionProfile fromJson(const Json &j, const std::string &path = {});
    Json toJson() const;

    friend bool operator==(const ConnectionProfile &, const ConnectionProfile &) = default;
};

} // namespace kit
