/*
 * The kit of the three Windows algorithm-order import scenarios (cipher, host key, key
 * exchange), each function taking the family: the fixture of the loopback server refused with
 * the family's sentences, the session section that points a registry export at it, the event-log
 * proof of a negotiation with a data re-key, and the small tests over event-log entries,
 * conversion notices, profile lists and identifier lists that the scenarios apply.
 */
#pragma once

#include "app/verification/core/pinned_fixture.h"
#include "app/verification/core/registry_export.h"

#include "kit/channel/session_event_log.h"
#include "kit/records/connection_profile.h"
#include "kit/windows/windows_session_import.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {
class TerminalWindowController;
}

namespace app::verification::order_kit {

enum class Family { cipher, hostKey, kex };

// "Missing Cipher fixture", "Missing Host-key fixture" or "Missing KEX fixture".
std::string_view missingFixture(Family family);
// The family's refusal of a key outside the fixture's folder.
std::string_view fixtureKeyNotPrivate(Family family);

struct Fixture {
    PinFixture pin; // port, privateKeyPath, fingerprint and the folder
    std::string cachedKey; // the host-key family's required "cachedKey"; empty in the others
};

// From the file APP_CONNECTION_FIXTURE_INFO names, through readHostKeyFixtureFile with the
// family's sentences. The values go into exports with only backslash and double quote escaped,
// so a fingerprint holding a control character, or a port outside 1-65535 (which a dword would
// carry wrapped), is refused with missingFixture too. The file's own read and decoding errors
// are thrown unchanged.
Fixture readFixture(Family family);

// One session of an export, the arguments of the family's section builder.
struct Section {
    std::string name; // in registry form, written unchanged ("Default%20Settings")
    std::optional<std::string> order = std::nullopt; // none: no order line
    bool raw = false;
    std::optional<std::string> pin = std::nullopt; // cipher and host key only
    bool disabledDES = false; // cipher only
};

// The section's values: the string values in key order (HostName 127.0.0.1, Protocol raw or
// ssh, PublicKeyFile the fixture key, RekeyBytes 16K, UserName test; RemoteCommand the base
// profile's unless raw; the pins by family: the pin else the fixture's fingerprint for cipher,
// the pin alone for host key, the fingerprint alone for key exchange; the order under Cipher or
// HostKey), then PortNumber and the family's fixed dwords, the KEX order line after them and the
// SSH2DES dword last. An argument the family has no place for is a bug: std::logic_error.
RegistrySection section(Family family, const Fixture &fixture, const kit::ConnectionProfile &base,
                        const Section &session);

// The header and every section, an empty line before each, every line ended.
std::string exportText(Family family, const Fixture &fixture, const kit::ConnectionProfile &base,
                       std::span<const Section> sessions);

// The window's session logged the family's negotiation and then a data-triggered re-key:
// ChaCha20 both ways for cipher, nothing more for host key, Diffie-Hellman for key exchange.
bool exchanged(Family family, const TerminalWindowController &controller);

// Tests over one event-log entry (plain, case-sensitive containment).
bool sdctrOutbound(const kit::SessionEvent &event);
bool sdctrInbound(const kit::SessionEvent &event);
bool cipherOutbound(const kit::SessionEvent &event, std::string_view cipher);
bool cipherInbound(const kit::SessionEvent &event, std::string_view cipher);
bool dataRekeyEvent(const kit::SessionEvent &event);
// A key-exchange entry naming `description` ("standard group 15").
bool keyExchangeEvent(const kit::SessionEvent &event, std::string_view description);

// Tests over one conversion notice.
bool orderWarningNotice(Family family, const kit::WindowsImportNotice &notice);
bool ssh2DESNotice(const kit::WindowsImportNotice &notice);

// The notices' messages in order; joined they are reviewReport (core/migration_review.h).
std::vector<std::string> noticeMessages(const std::vector<kit::WindowsImportNotice> &notices);

// The first profile whose name is exactly `name`, or none.
const kit::ConnectionProfile *profileNamed(const std::vector<kit::ConnectionProfile> &profiles,
                                           std::string_view name);

// The identifiers without every one of `left`, order kept.
std::vector<std::string> excluding(const std::vector<std::string> &identifiers,
                                   std::initializer_list<std::string_view> left);

// The texts without the empty ones.
std::vector<std::string> nonEmpty(const std::vector<std::string> &texts);

} // namespace app::verification::order_kit
