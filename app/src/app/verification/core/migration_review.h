/*
 * The steps of the migration review flow that the Windows import scenarios of every family
 * share: the seeded saved session, the preview with the usual arguments and its refusal, the
 * review sheet, its report and the leak search, the reload probe, the configuration window's undo
 * registry, the sessions-file round trip, the source read back, the light and dark capture of the
 * sheet and the check that nothing started.
 */
#pragma once

#include "app/import/session_import_preview.h"
#include "app/tasks/bounded_wait.h"

#include "kit/records/connection_profile.h"
#include "kit/windows/windows_session_encoding.h"
#include "kit/windows/windows_session_import.h"

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QDialog;

namespace app {

class AppModel;
class UndoRegistry;

namespace verification {

// A new identifier, SSH to `host` on the kind's port, no user name or key, 9600 baud and no
// option records; stored as the only saved session. Throws the store's error.
kit::ConnectionProfile seedSavedSession(AppModel &model, std::string name, std::string host);

// The review of `file` with the given serial bindings (Windows session name to device path; none
// by default) and neither the serial-binding nor the path-repair panel. Throws the preview's error.
Task<> previewForReview(AppModel &model, std::filesystem::path file,
                        kit::WindowsSessionEncoding nameEncoding = kit::WindowsSessionEncoding::utf8,
                        std::map<std::string, std::string> serialDevices = {});

// The review sheet: the window-modal dialog the configuration window shows, or none.
QDialog *reviewSheet(const AppModel &model);

// `bytes` written to `file` (created or truncated, not atomically), then its review as above
// with the serial bindings; ProfileError(missing) when that leaves no preview. Write and preview
// errors pass unchanged.
Task<SessionImportPreview> reviewWrittenExport(AppModel &model, std::filesystem::path file, std::string bytes,
                                               std::map<std::string, std::string> serialDevices,
                                               std::string missing);

// Whether a notice of `session` holds every one of `phrases` in its message.
bool sessionNoticeHas(const std::vector<kit::WindowsImportNotice> &notices, std::string_view session,
                      std::initializer_list<std::string_view> phrases);

// The messages of the notices, in order, joined with no separator.
std::string reviewReport(const std::vector<kit::WindowsImportNotice> &notices);

// Whether the report holds the marker's first `prefixBytes` bytes (the whole marker by default).
bool reportLeaks(std::string_view report, std::string_view marker,
                 std::size_t prefixBytes = std::string_view::npos);

// What storage holds, as a restart reads it: a second model with the default services, read
// and released at once.
struct StoredSessions {
    std::vector<kit::ConnectionProfile> connections;
    kit::ConnectionProfile draft; // the stored Default Settings entry, or fresh defaults
};
StoredSessions reloadStoredSessions();

// The undo registry of the content view under the configuration window; none without either,
// so that each scenario throws its own sentence.
UndoRegistry *configurationUndo(const AppModel &model);

// The profiles after a trip through the sessions file, encoded and decoded. Throws ProfileError.
std::vector<kit::ConnectionProfile> archiveRoundTrip(const std::vector<kit::ConnectionProfile> &profiles);

// Whether the review of `file` is refused: the preview throws, its error dropped.
Task<bool> previewRefused(AppModel &model, std::filesystem::path file);

// The export read back to compare with the `writtenSize` bytes written: a file that is no longer
// regular, or has grown past them, throws ProfileError(changed).
std::string readSourceBack(const std::filesystem::path &file, std::size_t writtenSize,
                           const std::string &changed);

// The sheet captured in the light then the dark appearance, focus not required, to
// directory/stem-light.png and directory/stem-dark.png; the dark appearance stays.
Task<> captureReviewPair(QDialog *sheet, std::string directory, std::string stem, WaitSleep sleep = {});

// No terminal window is open and the private agent does not run.
bool startedNothing(const AppModel &model);

} // namespace verification
} // namespace app
