/*
 * The two Windows mouse import scenarios' shared flow: their exports (the button presets of
 * "MouseIsXterm", the paste targets of "MousePaste"), each with an invalid session, the review
 * beside a seeded "Compromise" with the Windows preset, its captures and Cancel, the Replace
 * Existing import with its identity, reload, archive and Default Settings, Undo, Redo, the source
 * and the invalid-only export; each scenario's own review and default facts as a row.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/registry_export.h"

#include "kit/records/connection_profile.h"
#include "kit/records/session_archive.h"
#include "kit/windows/windows_session_import.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

// "Compromise", "xterm" and "Windows" with their MouseIsXterm dwords, a Default Settings with an
// empty host and no preset, and "Invalid" with the preset written as a string.
std::vector<RegistrySection> mousePresetSections();
// The same four names with MousePaste "explicit", "implicit", "custom:Mouse notes" and "none",
// and "Invalid" with an unknown value.
std::vector<RegistrySection> mousePasteSections();
// The sections as the scenarios write them: no empty line between them, no final line feed.
std::string mouseImportExport(const std::vector<RegistrySection> &sections);

// Notices naming a preset: "MouseIsXterm" and "Control-right-click" in one message.
std::size_t presetNoticeCount(const std::vector<kit::WindowsImportNotice> &notices);
// Notices explaining a paste target: beginning "MousePaste:" and naming "Super-V".
std::size_t pasteTargetNoticeCount(const std::vector<kit::WindowsImportNotice> &notices);

// One of the two scenarios.
struct MouseImport {
    std::string_view exportName;
    std::string_view reviewStem; // the review images are "<stem>-<appearance>.png"
    std::vector<RegistrySection> (*sections)();
    // The export whose only session is invalid.
    std::vector<RegistrySection> (*invalidSections)();
    // The scenario's own review facts, beside the counts, the leak search and nothing started.
    bool (*reviewHolds)(const kit::SessionArchive &archive,
                        const std::vector<kit::WindowsImportNotice> &notices);
    // The imported Default Settings entry, then the draft a fresh model reads.
    bool (*defaultsImported)(const kit::ConnectionProfile &defaults,
                             const kit::ConnectionProfile &nativeDraft);
};

extern const MouseImport mousePresetImport;
extern const MouseImport mousePasteImport;

// The flow up to its PASS line, the snapshot folder made first; answers the imported list.
// Throws ProfileError with the scenario's sentences, or the store's, preview's and archive's
// errors unchanged.
Task<std::vector<kit::ConnectionProfile>> checkMouseImport(AppModel &model, const MouseImport &import,
                                                           std::string directory);

} // namespace verification
} // namespace app
