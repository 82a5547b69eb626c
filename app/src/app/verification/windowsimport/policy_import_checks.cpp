/*
 * The Windows policy import checks (policy_import_checks.h) and their two entries.
 */
#include "app/verification/windowsimport/policy_import_checks.h"

#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/model/undo_registry.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/suite_entries.h"

#include "kit/records/ssh_algorithm_orders.h"
#include "kit/trust/host_key_trust_store.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Profiles = std::vector<kit::ConnectionProfile>;
using ProfilesByName = std::map<std::string, kit::ConnectionProfile>;

constexpr auto afterCancel = 100ms;
constexpr char policyMarker[] = "PRIVATE_POLICY_VALUE";
constexpr char pinMarker[] = "PRIVATE_PIN_VALUE";
constexpr std::string_view leakPrefix = "PRIVATE_";
// "SHA256:" and 43 base64 characters that name 32 bytes no fixture key hashes to.
constexpr std::string_view unmatchedPin = "SHA256:QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQA";
static_assert(unmatchedPin.size() == 50);
constexpr char existingHost[] = "existing.example.com";
constexpr std::int64_t existingBaud = 9600;

constexpr std::string_view desFirst = "des,aes,chacha20,aesgcm,3des,WARN,blowfish,arcfour";
constexpr std::string_view warnFirst = "WARN,des,aes,chacha20,aesgcm,3des,blowfish,arcfour";
const std::string stockCiphers = commaJoined(kit::SSHCipherOrder.identifiers());
constexpr std::string_view ordinaryHostKeys = "ed25519,rsa,ed448,ecdsa,dsa,WARN";
constexpr std::string_view weakHostKeys = "ed25519,WARN,rsa,ed448,ecdsa,dsa";

constexpr std::uint32_t on = 1;
constexpr std::uint32_t off = 0;
using enum SectionPins;

const std::array<PolicySection, 12> ssh2DESSections{{
    {"Enabled", on, false, ofTemplate, desFirst},
    {"Disabled", off, false, ofTemplate, desFirst},
    {"Missing", std::nullopt, false, ofTemplate, desFirst},
    {"Warning", on, false, ofTemplate, warnFirst},
    {"WrongPin", on, false, unmatched, desFirst},
    {"Unknown", on, false, none, desFirst},
    {"AES", on, false, ofTemplate, stockCiphers},
    {"InheritedOrder", on, false, ofTemplate, std::nullopt},
    {"Default%20Settings", off, true, none, desFirst},
    {"Dormant", on, true, none, desFirst},
    {"BadPolicy", std::string_view(policyMarker), false, none, desFirst},
    {"BadPin", on, false, notFingerprints, desFirst},
}};

const std::array<PolicySection, 10> preferKnownSections{{
    {"Enabled", on, false, ofTemplate, ordinaryHostKeys},
    {"Disabled", off, false, none, ordinaryHostKeys},
    {"Missing", std::nullopt, false, none, ordinaryHostKeys},
    {"Warning", on, false, none, weakHostKeys},
    {"WrongPin", on, false, unmatched, ordinaryHostKeys},
    {"DisabledPin", off, false, ofTemplate, ordinaryHostKeys},
    {"Default%20Settings", off, true, none, ordinaryHostKeys},
    {"Dormant", on, true, none, ordinaryHostKeys},
    {"BadPolicy", std::string_view(policyMarker), false, none, ordinaryHostKeys},
    {"BadPin", on, false, notFingerprints, ordinaryHostKeys},
}};

constexpr std::size_t skippedSections = 2; // BadPolicy and BadPin, the table's last two

// The template's pins one per line; "SSHManualHostKeys" takes them comma-separated.
std::optional<std::string> pinText(SectionPins pins, const kit::ConnectionOptions &options)
{
    switch (pins) {
    case none: return std::nullopt;
    case unmatched: return std::string(unmatchedPin);
    case notFingerprints: return std::string(pinMarker);
    case ofTemplate: break;
    }
    if (!options.hostKeyPinsText)
        return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream text(*options.hostKeyPinsText);
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    return commaJoined(lines);
}

std::string sentence(const PolicyImport &policy, std::string_view what)
{
    return std::string(policy.sentencePrefix) + " " + std::string(what);
}

std::string exportText(const PolicyImport &policy, std::span<const PolicySection> sections,
                       const kit::ConnectionProfile &templateProfile)
{
    std::vector<RegistrySection> written;
    for (const PolicySection &section : sections)
        written.push_back(policySection(policy, section, templateProfile));
    return registryExport(written, {.sectionsApart = true});
}

bool noticeSays(const SessionImportPreview &preview, std::string_view phrase)
{
    return std::ranges::any_of(preview.notices, [&](const kit::WindowsImportNotice &notice) {
        return notice.message.find(phrase) != std::string::npos;
    });
}

bool listsPolicyAsNotImported(const SessionImportPreview &preview, std::string_view valueName)
{
    return std::ranges::any_of(preview.notices, [&](const kit::WindowsImportNotice &notice) {
        return notice.message.find("Not imported:") != std::string::npos &&
               notice.message.find(valueName) != std::string::npos;
    });
}

void checkReview(const AppModel &model, const PolicyImport &policy)
{
    const std::optional<SessionImportPreview> &preview = model.importPreview();
    const std::string value(policy.valueName);
    require(preview && preview->archive.profiles().size() == policy.sections.size() - skippedSections &&
                preview->skippedCount == skippedSections &&
                !reportLeaks(reviewReport(preview->notices), leakPrefix) && !preview->notices.empty() &&
                noticeSays(*preview, value + " imports as Enabled") &&
                noticeSays(*preview, value + " imports as Disabled") &&
                noticeSays(*preview, value + " omitted") &&
                !listsPolicyAsNotImported(*preview, policy.valueName) && startedNothing(model),
            sentence(policy, "mixed preview or sanitized review failed"));
}

ProfilesByName byName(const Profiles &profiles)
{
    ProfilesByName named;
    for (const kit::ConnectionProfile &profile : profiles)
        named.emplace(profile.name, profile);
    return named;
}

const kit::ConnectionProfile *firstNamed(const Profiles &profiles, std::string_view name)
{
    const auto found = std::ranges::find(profiles, name, &kit::ConnectionProfile::name);
    return found == profiles.end() ? nullptr : &*found;
}

bool defaultsStayDormant(const PolicyImport &policy, const Profiles &imported)
{
    const kit::ConnectionProfile draft = reloadStoredSessions().draft;
    const kit::ConnectionOptions options = draft.connectionOptions();
    const kit::ConnectionProfile *dormant = firstNamed(imported, "Dormant");
    return draft.kind == kit::ConnectionKind::raw && options.*policy.option == false &&
           !(options.transportOverrides(kit::ConnectionKind::raw).*policy.override) && dormant &&
           dormant->connectionOptions().*policy.option == true;
}

bool noHostKeyTrust(const AppModel &model)
{
    std::error_code error;
    return !std::filesystem::exists(model.storageDirectory() / kit::HostKeyTrustStore::trustFileName,
                                    error) &&
           !error;
}

// Cancel saved nothing; the import with Replace Existing, then what a restart, the archive,
// Undo, Redo and the source show; then the export whose only session is invalid.
Task<Profiles> importAndCheck(AppModel &model, const PolicyImport &policy,
                              const kit::ConnectionProfile &existing, const kit::SessionArchive &reviewed,
                              const kit::ConnectionProfile &templateProfile,
                              const std::filesystem::path &file, const std::string &written)
{
    const Profiles before{existing};
    UndoRegistry *undo = configurationUndo(model);
    require(reloadStoredSessions().connections == before && undo, sentence(policy, "Cancel changed store"));
    undo->removeAllActions();
    model.importSessions(reviewed, kit::SessionImportPolicy::replaceExisting, undo);
    const Profiles imported = model.connections();
    require(defaultsStayDormant(policy, imported) && !imported.empty(),
            sentence(policy, "defaults/dormant/archive failed"));
    require(archiveRoundTrip(imported) == imported, sentence(policy, "defaults/dormant/archive failed"));

    undo->undo();
    require(model.connections() == before &&
                !(reloadStoredSessions().draft.connectionOptions().*policy.option).has_value(),
            sentence(policy, "Undo lost inheritance"));
    undo->redo();
    const std::string preserved = sentence(policy, "Redo/reload/source preservation failed");
    require(model.connections() == imported && reloadStoredSessions().connections == imported, preserved);
    require(readSourceBack(file, written.size(), preserved) == written, preserved);

    const kit::ConnectionProfile *replaced = firstNamed(imported, "Enabled");
    require(replaced && replaced->id == existing.id, sentence(policy, "replacement identity failed"));

    const PolicySection &invalid = policy.sections[policy.sections.size() - skippedSections];
    writeRegistryExport(file, exportText(policy, {&invalid, 1}, templateProfile));
    Task<bool> refusing = previewRefused(model, file);
    const bool refused = co_await refusing;
    require(refused && model.connections() == imported && startedNothing(model) &&
                (!policy.trustFileAbsent || noHostKeyTrust(model)),
            sentence(policy, "invalid-only changed store or started processes"));
    co_return imported;
}

} // namespace

const PolicyImport ssh2DESImport{"SSH2DES",
                                 "Cipher",
                                 "SSH2DES.reg",
                                 "windows-des-review",
                                 "SSH2DES",
                                 "SSH2DES",
                                 ssh2DESSections,
                                 &kit::ConnectionOptions::ssh2DES,
                                 &kit::TransportOverrides::ssh2DES};
const PolicyImport preferKnownImport{"PreferKnownHostKeys",
                                     "HostKey",
                                     "PreferKnown.reg",
                                     "windows-known-review",
                                     "Prefer-known",
                                     "prefer-known",
                                     preferKnownSections,
                                     &kit::ConnectionOptions::sshPreferKnownHostKeys,
                                     &kit::TransportOverrides::sshPreferKnownHostKeys,
                                     false};

RegistrySection policySection(const PolicyImport &policy, const PolicySection &section,
                              const kit::ConnectionProfile &templateProfile)
{
    const kit::ConnectionOptions options = templateProfile.connectionOptions();
    std::vector<RegistryValue> strings{{"HostName", templateProfile.host},
                                       {"Protocol", std::string(section.raw ? "raw" : "ssh")},
                                       {"PublicKeyFile", templateProfile.privateKeyPath},
                                       {"RekeyBytes", std::string("16K")},
                                       {"UserName", std::string("test")}};
    if (section.order)
        strings.push_back({std::string(policy.orderName), std::string(*section.order)});
    if (!section.raw && options.remoteCommand)
        strings.push_back({"RemoteCommand", *options.remoteCommand});
    if (std::optional<std::string> pins = pinText(section.pins, options))
        strings.push_back({"SSHManualHostKeys", std::move(*pins)});
    std::ranges::sort(strings, {}, &RegistryValue::name);

    RegistrySection written{sessionSectionPath(section.name), std::move(strings)};
    for (auto [name, value] : {std::pair<const char *, std::uint32_t>{
                                   "PortNumber", static_cast<std::uint32_t>(templateProfile.port)},
                               {"NoPTY", 1},
                               {"TryAgent", 0},
                               {"CloseOnExit", 0},
                               {"RekeyTime", 0}})
        written.values.push_back({name, value});
    if (section.policy) {
        const std::string name(policy.valueName);
        if (const auto *text = std::get_if<std::string_view>(&*section.policy))
            written.values.push_back({name, std::string(*text)});
        else
            written.values.push_back({name, std::get<std::uint32_t>(*section.policy)});
    }
    return written;
}

Task<ProfilesByName> checkPolicyImport(AppModel &model, const PolicyImport &policy,
                                       kit::ConnectionProfile templateProfile, std::string directory,
                                       bool layoutOnly)
{
    const std::filesystem::path file = model.dataFolder() / policy.exportName;
    const std::string written = exportText(policy, policy.sections, templateProfile);
    writeRegistryExport(file, written);
    const kit::ConnectionProfile existing("Enabled", kit::ConnectionKind::ssh, existingHost, std::nullopt, "",
                                          "", existingBaud);
    if (!layoutOnly)
        model.persistConnections({existing});
    model.showConfiguration(false);
    Task<> preview = previewForReview(model, file);
    co_await preview;
    checkReview(model, policy);
    const kit::SessionArchive reviewed = model.importPreview()->archive;
    Task<> captured = captureReviewPair(reviewSheet(model), directory, std::string(policy.captureStem));
    co_await captured;
    model.setImportPreview(std::nullopt);
    co_await sleepFor(afterCancel);
    if (layoutOnly)
        co_return byName(reviewed.profiles());

    Task<Profiles> importing =
        importAndCheck(model, policy, existing, reviewed, templateProfile, file, written);
    const Profiles imported = co_await importing;
    printLine(
        "PASS Windows " + std::string(policy.passName) +
        " mixed review/Cancel/replacement/defaults/dormant/archive/reload/Undo/Redo/source/invalid-only; "
        "no import-time processes");
    co_return byName(imported);
}

Task<ProfilesByName> windowsSSH2DESProfiles(AppModel &model, kit::ConnectionProfile templateProfile,
                                            std::string directory, bool layoutOnly)
{
    return checkPolicyImport(model, ssh2DESImport, std::move(templateProfile), std::move(directory),
                             layoutOnly);
}

Task<ProfilesByName> windowsPreferKnownProfiles(AppModel &model, kit::ConnectionProfile templateProfile,
                                                std::string directory, bool layoutOnly)
{
    return checkPolicyImport(model, preferKnownImport, std::move(templateProfile), std::move(directory),
                             layoutOnly);
}

} // namespace app::verification
