/*
 * The Windows import of tunnels ("windows-default-forwarding", "windows-forwarding") as two rows
 * of one migration review: a session's PortForwardings reviewed beside a seeded session,
 * captured light and dark, cancelled, imported with Keep Existing, reloaded, sent through the
 * sessions file, undone and redone; then the export with one unsupported rule refused whole
 * with storage unchanged. Nothing connects and no listener starts.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/records/port_forwarding.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

// The failure sentence of each step, as the row words it.
struct TunnelImportSentences {
    std::string_view review;
    std::string_view cancel;
    KeepExistingSentences keepExisting;
    std::string_view unsupportedAccepted; // the unsupported variant's preview went through
    std::string_view unsupportedChanged; // storage changed after its refusal
};

// One twin: its export, what its review must show and its lines.
struct TunnelImport {
    std::string_view exportName; // in the data folder
    std::string_view encodedSessionName; // the section's last path component
    std::string_view sessionName;
    std::string_view rules; // the PortForwardings text
    // The review's rule check on the one reviewed session's rules.
    bool (*reviewedRulesHold)(const std::vector<kit::PortForwarding> &rules);
    std::string_view notice; // in some notice's message
    // The unsupported variant: every `supportedRule` of the export replaced by `unsupportedRule`.
    std::string_view supportedRule;
    std::string_view unsupportedRule;
    bool restoresExport; // the export's bytes written back after the refusal
    TunnelImportSentences sentences;
    std::string_view passLine;
};

extern const TunnelImport defaultSourceTunnelImport;
extern const TunnelImport explicitTunnelImport;

// The row's export, and its unsupported variant; no final line feed.
std::string tunnelExport(const TunnelImport &row);
std::string unsupportedTunnelExport(const TunnelImport &row);

// The whole flow up to its PASS line; throws the failed step's sentence as a ProfileError, or the
// error of the folder, a write, the read back or a model operation.
Task<> importTunnels(AppModel &model, std::string directory, const TunnelImport &row);

} // namespace verification
} // namespace app
