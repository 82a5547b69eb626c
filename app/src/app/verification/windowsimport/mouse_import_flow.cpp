/*
 * The Windows mouse imports' shared flow and their two rows (mouse_import_flow.h).
 */
#include "app/verification/windowsimport/mouse_import_flow.h"

#include "app/application/app_model.h"
#include "app/model/undo_registry.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/records/terminal_choices.h"

#include <algorithm>

namespace app::verification {

namespace {

using kit::MouseButtonPreset;
using kit::MousePasteTarget;

constexpr std::size_t importedSessions = 4;
constexpr std::size_t skippedSessions = 1;
constexpr std::size_t explainedSessions = 4;
constexpr std::string_view invalidMarker = "PRIVATE_MOUSE_VALUE";
constexpr char invalidHost[] = "invalid.example.com";

// A session's section: its host, then its one mouse value.
RegistrySection mouseSection(std::string_view name, std::string host, RegistryValue value)
{
    return {sessionSectionPath(name), {{"HostName", std::move(host)}, std::move(value)}};
}

RegistrySection defaultsSection(std::vector<RegistryValue> extra)
{
    RegistrySection section{sessionSectionPath("Default%20Settings"), {{"HostName", std::string()}}};
    section.values.insert(section.values.end(), extra.begin(), extra.end());
    return section;
}

std::vector<RegistrySection> invalidPresetSections()
{
    return {mouseSection("Invalid", invalidHost, {"MouseIsXterm", std::uint32_t{3}})};
}

std::vector<RegistrySection> invalidPasteSections()
{
    return {mouseSection("Invalid", invalidHost, {"MousePaste", std::string(invalidMarker)})};
}

bool presetReviewHolds(const kit::SessionArchive &, const std::vector<kit::WindowsImportNotice> &notices)
{
    return presetNoticeCount(notices) == explainedSessions &&
           std::ranges::any_of(notices, [](const kit::WindowsImportNotice &notice) {
               return notice.message.find("MouseIsXterm omitted: Windows default") != std::string::npos &&
                      notice.message.find("Compromise") != std::string::npos;
           });
}

bool pasteReviewHolds(const kit::SessionArchive &archive,
                      const std::vector<kit::WindowsImportNotice> &notices)
{
    return pasteTargetNoticeCount(notices) == explainedSessions &&
           std::ranges::any_of(archive.profiles(), [](const kit::ConnectionProfile &profile) {
               return profile.terminalOptions().mousePasteTarget == MousePasteTarget::named;
           });
}

std::int64_t presetValue(const kit::ConnectionProfile &profile)
{
    return profile.terminalOptions().value(kit::TerminalValue::mouse_is_xterm);
}

// The Windows default Compromise given to the entry whose MouseIsXterm was omitted.
bool presetDefaultsImported(const kit::ConnectionProfile &defaults, const kit::ConnectionProfile &nativeDraft)
{
    return presetValue(defaults) == 0 && presetValue(nativeDraft) == 0;
}

bool pasteDefaultsImported(const kit::ConnectionProfile &defaults, const kit::ConnectionProfile &nativeDraft)
{
    return defaults.terminalOptions().mousePasteTarget == MousePasteTarget::none &&
           nativeDraft.terminalOptions().mousePasteTarget == MousePasteTarget::none;
}

// This program's own default preset, as a fresh model's draft reads it: Windows.
bool nativeDefaultIsWindows()
{
    return reloadStoredSessions().draft.terminalOptions().mouseButtonPreset() == MouseButtonPreset::windows;
}

// The saved session the import replaces: the first export session's name, its own host and the
// Windows preset.
kit::ConnectionProfile seededCompromise()
{
    kit::ConnectionProfile seeded("Compromise", kit::ConnectionKind::ssh, "existing.example.com",
                                  std::nullopt, "", "", 9600);
    kit::TerminalOptions options = seeded.terminalOptions();
    options.setMouseButtonPreset(MouseButtonPreset::windows);
    seeded.setTerminalOptions(options);
    return seeded;
}

bool importedWhole(const MouseImport &import, const Profiles &imported, const kit::ConnectionProfile &seeded)
{
    if (imported.size() != importedSessions || reloadStoredSessions().connections != imported)
        return false;
    const kit::ConnectionProfile *replaced = firstNamed(imported, "Compromise");
    if (!replaced || replaced->id != seeded.id || archiveRoundTrip(imported) != imported)
        return false;
    const kit::ConnectionProfile *defaults = defaultSettingsOf(imported);
    return defaults && import.defaultsImported(*defaults, reloadStoredSessions().draft);
}

Task<kit::SessionArchive> reviewMouseImport(AppModel &model, const std::filesystem::path &file,
                                            const MouseImport &import, const Profiles &before)
{
    const auto holds = [&](const SessionImportPreview &preview) {
        return preview.archive.profiles().size() == importedSessions &&
               preview.skippedCount == skippedSessions &&
               import.reviewHolds(preview.archive, preview.notices) &&
               !reportLeaks(reviewReport(preview.notices), invalidMarker) && model.connections() == before &&
               startedNothing(model);
    };
    Task<kit::SessionArchive> reviewing =
        checkedReview(model, file, holds, "Mouse review changed data/processes or lost sanitized semantics");
    co_return co_await reviewing;
}

// Replace Existing on the emptied undo registry, then Undo and Redo; answers the imported list.
Profiles importReplacing(AppModel &model, const MouseImport &import, const kit::SessionArchive &reviewed,
                         const kit::ConnectionProfile &seeded)
{
    const Profiles before{seeded};
    UndoRegistry *undo = configurationUndo(model);
    require(undo != nullptr, "Mouse import Undo unavailable");
    undo->removeAllActions();
    model.importSessions(reviewed, kit::SessionImportPolicy::replaceExisting, undo);
    const Profiles imported = model.connections();
    require(importedWhole(import, imported, seeded), "Mouse import/reload/archive/Default Settings failed");
    undo->undo();
    require(model.connections() == before && nativeDefaultIsWindows(),
            "Mouse import Undo/native defaults failed");
    undo->redo();
    require(model.connections() == imported && reloadStoredSessions().connections == imported,
            "Mouse import Redo failed");
    return imported;
}

} // namespace

std::vector<RegistrySection> mousePresetSections()
{
    return {mouseSection("Compromise", "compromise.example.com", {"MouseIsXterm", std::uint32_t{0}}),
            mouseSection("xterm", "xterm.example.com", {"MouseIsXterm", std::uint32_t{1}}),
            mouseSection("Windows", "windows.example.com", {"MouseIsXterm", std::uint32_t{2}}),
            defaultsSection({}),
            mouseSection("Invalid", invalidHost, {"MouseIsXterm", std::string(invalidMarker)})};
}

std::vector<RegistrySection> mousePasteSections()
{
    return {mouseSection("Compromise", "compromise.example.com", {"MousePaste", std::string("explicit")}),
            mouseSection("xterm", "xterm.example.com", {"MousePaste", std::string("implicit")}),
            mouseSection("Windows", "windows.example.com", {"MousePaste", std::string("custom:Mouse notes")}),
            defaultsSection({{"MousePaste", std::string("none")}}), invalidPasteSections().front()};
}

std::string mouseImportExport(const std::vector<RegistrySection> &sections)
{
    return registryExport(sections, {.finalLineFeed = false});
}

std::size_t presetNoticeCount(const std::vector<kit::WindowsImportNotice> &notices)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(notices, [](const kit::WindowsImportNotice &notice) {
            return notice.message.find("MouseIsXterm") != std::string::npos &&
                   notice.message.find("Control-right-click") != std::string::npos;
        }));
}

std::size_t pasteTargetNoticeCount(const std::vector<kit::WindowsImportNotice> &notices)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(notices, [](const kit::WindowsImportNotice &notice) {
            return notice.message.starts_with("MousePaste:") &&
                   notice.message.find("Super-V") != std::string::npos;
        }));
}

const MouseImport mousePresetImport{"Mouse presets.reg",   "mouse-import-review", mousePresetSections,
                                    invalidPresetSections, presetReviewHolds,     presetDefaultsImported};
const MouseImport mousePasteImport{"Mouse paste.reg",    "mousepaste-import-review", mousePasteSections,
                                   invalidPasteSections, pasteReviewHolds,           pasteDefaultsImported};

Task<Profiles> checkMouseImport(AppModel &model, const MouseImport &import, std::string directory)
{
    makeSnapshotFolder(directory);
    const std::filesystem::path file = model.dataFolder() / import.exportName;
    const std::string written = mouseImportExport(import.sections());
    writeRegistryExport(file, written);
    const kit::ConnectionProfile seeded = seededCompromise();
    const Profiles before{seeded};
    model.persistConnections(before);
    model.showConfiguration(false);
    require(nativeDefaultIsWindows(), "Native default changed before Windows import");

    Task<kit::SessionArchive> reviewing = reviewMouseImport(model, file, import, before);
    const kit::SessionArchive reviewed = co_await reviewing;
    Task<> cancelling = captureAndCancel(model, directory, before, "Mouse review Cancel changed store",
                                         std::string(import.reviewStem));
    co_await cancelling;
    const Profiles imported = importReplacing(model, import, reviewed, seeded);
    const std::string changed = "Mouse import changed source";
    require(readSourceBack(file, written.size(), changed) == written, changed);

    const std::string invalidChanged = "Invalid-only mouse import changed data/processes";
    Task<> refusing = refuseUnsupportedExport(model, file, mouseImportExport(import.invalidSections()),
                                              imported, invalidChanged, invalidChanged);
    co_await refusing;
    require(startedNothing(model), invalidChanged);
    printLine(
        "PASS Windows mouse review/Cancel/replacement identity/import/reload/archive/Undo/Redo/defaults/"
        "invalid-only/source preservation; import starts no terminal/agent or clipboard action");
    co_return imported;
}

} // namespace app::verification
