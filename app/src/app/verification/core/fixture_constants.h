/*
 * The values the verification scenarios share with the outside fixture driver: the fixed
 * credentials of the run's own loopback servers and the prefixes of the fixture folders, built on
 * the system's one temporary root. tests/verification/fixture_constants.py holds the same values
 * and the driver's tests compare the two. They open only servers that live as long as one run and
 * accept only "test" from 127.0.0.1; nothing prints them, and the scenarios search their output
 * for them as leaks.
 */
#pragma once

#include <tidewell/agent_folder.h>

namespace app::verification {

// Folder prefixes; the driver's mkdtemp adds the random suffix.
inline constexpr char kHostKeysFixturePrefix[] = TIDEWELL_TEMPORARY_ROOT "/tidewell-hostkeys-";
inline constexpr char kCertificatesFixturePrefix[] = TIDEWELL_TEMPORARY_ROOT "/tidewell-certificates-";
inline constexpr char kAgentCrashFixturePrefix[] = TIDEWELL_TEMPORARY_ROOT "/tidewell-agent-crash-";
inline constexpr char kTelnetFixturePrefix[] = TIDEWELL_TEMPORARY_ROOT "/tidewell-telnet-";
inline constexpr char kRloginFixturePrefix[] = TIDEWELL_TEMPORARY_ROOT "/tidewell-rlogin-";
inline constexpr char kFinalOutputFixturePrefix[] = TIDEWELL_TEMPORARY_ROOT "/tidewell-final-output-";
inline constexpr char kSerialBreakFixturePrefix[] = TIDEWELL_TEMPORARY_ROOT "/kestrune-break-";
inline constexpr char kNamedLifetimeFixturePrefix[] = TIDEWELL_TEMPORARY_ROOT "/kestrune-named-lifetime-";
// Where the serial Break fixture's lines live: this system's pseudo-terminal slaves.
inline constexpr char kPseudoTerminalPrefix[] = "/dev/pts/";

// The account every fixture server accepts, and nobody else.
inline constexpr char kFixtureUser[] = "test";

// The authenticated proxies.
inline constexpr char kProxyUser[] = "xlvgu-eoqcpwr-xauq";
inline constexpr char kProxyPassword[] = "relay-harness-codekeys";
inline constexpr char kDeclinedProxyPassword[] = "declined-relay-codekeys";

// The SSH jump host: its user, its key's passphrase and its password.
inline constexpr char kJumpUser[] = "hfjo-hvuymiz-wqug";
inline constexpr char kJumpPassphrase[] = "hop-station-secretwords";
inline constexpr char kJumpPassword[] = "wqkzvj";

// The "authentication" self-test: the encrypted client key (UTF-8), the account's password and
// the echoed keyboard-interactive answer.
inline constexpr char kEncryptedKeyPassphrase[] = "transitory-κρυφός";
inline constexpr char kAuthenticationPassword[] = "zqjxvk";
inline constexpr char kKeyboardAnswer[] = "vxqzj";

} // namespace app::verification
