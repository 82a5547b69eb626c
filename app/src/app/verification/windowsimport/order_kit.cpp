/*
 * The order kit (order_kit.h): one row per family, read by every function.
 */
#include "app/verification/windowsimport/order_kit.h"

#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/require.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace app::verification::order_kit {

namespace {

// Where a section's SSHManualHostKeys comes from.
enum class Pins { pinElseFingerprint, pinOnly, fingerprintOnly };

using Dword = std::pair<std::string_view, std::uint32_t>;

struct FamilyRow {
    std::string_view missing;
    std::string_view keyNotPrivate;
    // The string value of the order among the sorted strings; "KEX" stands after the dwords.
    std::string_view orderValue;
    bool orderAfterDwords;
    Pins pins;
    std::array<Dword, 4> dwords; // after PortNumber, in this order
    std::string_view ordering; // of the order's warning notice
    bool readsCachedKey;
};

constexpr Dword noPTY{"NoPTY", 1};
constexpr Dword noAgent{"TryAgent", 0};
constexpr Dword closeNever{"CloseOnExit", 0};
constexpr Dword noRekeyTime{"RekeyTime", 0};

constexpr std::array<FamilyRow, 3> families{{
    {"Missing Cipher fixture",
     "Cipher fixture key must stay private",
     "Cipher",
     false,
     Pins::pinElseFingerprint,
     {noPTY, noAgent, closeNever, noRekeyTime},
     "Cipher ordering",
     false},
    {"Missing Host-key fixture",
     "Host-key fixture key must stay private",
     "HostKey",
     false,
     Pins::pinOnly,
     {noPTY, noAgent, closeNever, noRekeyTime},
     "HostKey ordering",
     true},
    {"Missing KEX fixture",
     "KEX fixture key must stay private",
     "KEX",
     true,
     Pins::fingerprintOnly,
     {noAgent, noPTY, closeNever, noRekeyTime},
     "KEX ordering",
     false},
}};

const FamilyRow &row(Family family) { return families[static_cast<std::size_t>(family)]; }

bool holdsControlCharacter(std::string_view text)
{
    return std::ranges::any_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool says(std::string_view message, std::string_view phrase)
{
    return message.find(phrase) != std::string::npos;
}

std::optional<std::string> pinValue(Pins pins, const Fixture &fixture, const std::optional<std::string> &pin)
{
    switch (pins) {
    case Pins::pinElseFingerprint: return pin.value_or(fixture.pin.fingerprint);
    case Pins::pinOnly: return pin;
    case Pins::fingerprintOnly: break;
    }
    if (pin)
        throw std::logic_error("the key-exchange section takes no pin");
    return fixture.pin.fingerprint;
}

} // namespace

std::string_view missingFixture(Family family) { return row(family).missing; }

std::string_view fixtureKeyNotPrivate(Family family) { return row(family).keyNotPrivate; }

Fixture readFixture(Family family)
{
    const FamilyRow &rules = row(family);
    HostKeyFixtureFile read = readHostKeyFixtureFile({rules.missing, rules.keyNotPrivate});
    Fixture fixture{std::move(read.fixture), {}};
    if (rules.readsCachedKey)
        fixture.cachedKey = read.file.fields().required<std::string>("cachedKey");
    require(fixture.pin.port >= 1 && fixture.pin.port <= 65535 &&
                !holdsControlCharacter(fixture.pin.fingerprint),
            rules.missing);
    return fixture;
}

RegistrySection section(Family family, const Fixture &fixture, const kit::ConnectionProfile &base,
                        const Section &session)
{
    const FamilyRow &rules = row(family);
    if (session.disabledDES && family != Family::cipher)
        throw std::logic_error("only the cipher section disables single DES");
    std::vector<RegistryValue> strings{{"HostName", std::string("127.0.0.1")},
                                       {"Protocol", std::string(session.raw ? "raw" : "ssh")},
                                       {"PublicKeyFile", fixture.pin.privateKeyPath},
                                       {"RekeyBytes", std::string("16K")},
                                       {"UserName", std::string("test")}};
    if (const std::optional<std::string> command = base.connectionOptions().remoteCommand;
        command && !session.raw)
        strings.push_back({"RemoteCommand", *command});
    if (std::optional<std::string> pins = pinValue(rules.pins, fixture, session.pin))
        strings.push_back({"SSHManualHostKeys", std::move(*pins)});
    if (session.order && !rules.orderAfterDwords)
        strings.push_back({std::string(rules.orderValue), *session.order});
    std::ranges::sort(strings, {}, &RegistryValue::name);

    RegistrySection written{sessionSectionPath(session.name), std::move(strings)};
    written.values.push_back({"PortNumber", static_cast<std::uint32_t>(fixture.pin.port)});
    for (const auto &[name, value] : rules.dwords)
        written.values.push_back({std::string(name), value});
    if (session.order && rules.orderAfterDwords)
        written.values.push_back({std::string(rules.orderValue), *session.order});
    if (session.disabledDES)
        written.values.push_back({"SSH2DES", std::uint32_t{0}});
    return written;
}

std::string exportText(Family family, const Fixture &fixture, const kit::ConnectionProfile &base,
                       std::span<const Section> sessions)
{
    std::vector<RegistrySection> sections;
    for (const Section &session : sessions)
        sections.push_back(section(family, fixture, base, session));
    return registryExport(sections, {.sectionsApart = true});
}

bool exchanged(Family family, const TerminalWindowController &controller)
{
    static const std::array<LoggedTogether, 2> chacha20BothWays{
        {{"ChaCha20", "outbound encryption"}, {"ChaCha20", "inbound encryption"}}};
    static const std::array<LoggedTogether, 1> diffieHellman{{{"Diffie-Hellman"}}};
    switch (family) {
    case Family::cipher: return verification::exchanged(controller, chacha20BothWays);
    case Family::hostKey: return verification::exchanged(controller);
    case Family::kex: break;
    }
    return verification::exchanged(controller, diffieHellman);
}

bool cipherOutbound(const kit::SessionEvent &event, std::string_view cipher)
{
    return says(event.message, cipher) && says(event.message, "outbound encryption");
}

bool cipherInbound(const kit::SessionEvent &event, std::string_view cipher)
{
    return says(event.message, cipher) && says(event.message, "inbound encryption");
}

bool sdctrOutbound(const kit::SessionEvent &event) { return cipherOutbound(event, "AES-256 SDCTR"); }

bool sdctrInbound(const kit::SessionEvent &event) { return cipherInbound(event, "AES-256 SDCTR"); }

bool dataRekeyEvent(const kit::SessionEvent &event) { return says(event.message, dataRekeyReport); }

bool keyExchangeEvent(const kit::SessionEvent &event, std::string_view description)
{
    return says(event.message, "key exchange") && says(event.message, description);
}

bool orderWarningNotice(Family family, const kit::WindowsImportNotice &notice)
{
    return says(notice.message, row(family).ordering) && says(notice.message, "warning marker");
}

bool ssh2DESNotice(const kit::WindowsImportNotice &notice)
{
    return says(notice.message, "SSH2DES imports as Disabled");
}

std::vector<std::string> noticeMessages(const std::vector<kit::WindowsImportNotice> &notices)
{
    std::vector<std::string> messages;
    for (const kit::WindowsImportNotice &notice : notices)
        messages.push_back(notice.message);
    return messages;
}

const kit::ConnectionProfile *profileNamed(const std::vector<kit::ConnectionProfile> &profiles,
                                           std::string_view name)
{
    const auto found = std::ranges::find(profiles, name, &kit::ConnectionProfile::name);
    return found == profiles.end() ? nullptr : &*found;
}

std::vector<std::string> excluding(const std::vector<std::string> &identifiers,
                                   std::initializer_list<std::string_view> left)
{
    std::vector<std::string> kept;
    for (const std::string &identifier : identifiers)
        if (std::ranges::find(left, identifier) == left.end())
            kept.push_back(identifier);
    return kept;
}

std::vector<std::string> nonEmpty(const std::vector<std::string> &texts)
{
    std::vector<std::string> kept;
    std::ranges::copy_if(texts, std::back_inserter(kept),
                         [](const std::string &text) { return !text.empty(); });
    return kept;
}

} // namespace app::verification::order_kit
