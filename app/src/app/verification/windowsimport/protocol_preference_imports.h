/*
 * The Windows import of Rlogin and Telnet preferences ("windows-rlogin", "windows-telnet") as two
 * rows of one migration review: a mixed export of the protocol's session, Default Settings whose
 * protocol is SSH and an invalid session, reviewed beside a seeded session, captured light and
 * dark, cancelled, imported with Keep Existing, reloaded, sent through the sessions file, undone
 * and redone; the stored Default Settings keep the protocol's choices dormant for SSH and give
 * them to the helper once the protocol is chosen; an export of one invalid session is refused
 * with nothing changed. Nothing connects or starts.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/records/connection_profile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

// The failure sentence of each step, as the row words it.
struct ProtocolPreferenceSentences {
    std::string_view review;
    std::string_view cancel;
    KeepExistingSentences keepExisting;
    std::string_view dormant;
    std::string_view activated;
    std::string_view invalidOnly;
};

// One protocol's scenario: its exports, what its review and import must show, and its lines.
struct ProtocolPreferenceImport {
    kit::ConnectionKind kind;
    std::string_view exportName; // in the data folder
    std::string (*mixedExport)();
    std::string (*invalidOnlyExport)();
    std::string_view captureStem; // "<stem>-<appearance>.png"
    std::string_view sessionName;
    std::optional<std::size_t> skippedCount; // none: not examined
    std::vector<std::string_view> notices; // each in some notice's message
    std::string_view marker; // never in the report
    // The imported session's preferences, and the stored Default Settings' dormant choices.
    bool (*importedHolds)(const kit::ConnectionProfile &session);
    bool (*dormantHolds)(const kit::ConnectionProfile &draft);
    // The transport line of the Default Settings once switched to the protocol.
    bool (*activatedHolds)(const std::string &line);
    ProtocolPreferenceSentences sentences;
    std::string_view passLine;
};

extern const ProtocolPreferenceImport rloginPreferenceImport;
extern const ProtocolPreferenceImport telnetPreferenceImport;

// The whole flow up to its PASS line; throws the failed step's sentence as a ProfileError, or the
// error of a write, the folder, a model operation or the transport encoding.
Task<> importProtocolPreferences(AppModel &model, std::string directory, const ProtocolPreferenceImport &row);

} // namespace verification
} // namespace app
