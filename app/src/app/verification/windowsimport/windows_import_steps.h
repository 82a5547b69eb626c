/*
 * The two halves of the core Windows import checks (windowsImportChecks in suite_entries.h):
 * what the review and import half leaves for the migration half, and that second half: the
 * migrated connection and proxy preferences, the sessions-file round trip, the unresolved
 * Windows key path refused before anything opens, a damaged export refused and the legacy
 * name encoding chosen explicitly; then the review dropped and every session stopped.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include "kit/records/connection_profile.h"

#include <QPointer>

#include <filesystem>
#include <vector>

namespace app {

class AppModel;
class TerminalSession;

namespace verification {

struct ImportedFixture {
    kit::ConnectionProfile seeded;
    QPointer<TerminalSession> running; // the local terminal's session; null when none opened
    std::filesystem::path exportFile;
    std::vector<kit::ConnectionProfile> imported; // the saved sessions right after the import
};

// Seven checks through `check`. Throws ProfileError "Imported fixture profile missing" and the
// errors of the archive round trip, the file writes and the legacy-name preview.
Task<> windowsImportMigrationChecks(AppModel &model, Check check, ImportedFixture fixture);

} // namespace verification
} // namespace app
