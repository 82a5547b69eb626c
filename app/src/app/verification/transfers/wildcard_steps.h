/*
 * The steps both literal-name suites take: a name appended to a folder as it stands, a folder's
 * exact names, the File Transfer window shown on the scenario's profile, a transfer started from
 * its form and the window it opened checked against the entered paths, and that transfer waited
 * for to its "Transfer completed.".
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
struct ConnectionProfile;
struct FileTransferRequest;
} // namespace kit

namespace app {

class AppModel;
class FileTransferController;
class FileTransferModel;
class TerminalWindowController;

namespace verification {

// `name` appended as one string, never split, escaped or matched (a "/" in it adds a component).
std::filesystem::path literalPath(const std::filesystem::path &folder, std::string_view name);

// The folder's names, hidden ones included, are `names` and no others. Throws the listing's
// std::system_error.
bool holdsOnly(const std::filesystem::path &folder, std::vector<std::string_view> names);

// The profile made the draft, then the File Transfer window shown, which takes it. Throws
// kit::ProfileError `missing` when there is no window.
FileTransferController &showTransferForm(AppModel &model, const kit::ConnectionProfile &profile,
                                         std::string_view missing);

// The form started, then the window the transfer opened, whose request `entered` accepts.
// Otherwise (no window, no request, another request) throws kit::ProfileError `rejected`
// followed by the form's message.
TerminalWindowController &startFromForm(AppModel &model, FileTransferModel &form,
                                        const std::function<bool(const kit::FileTransferRequest &)> &entered,
                                        std::string_view rejected);

// At most 800 rounds of 20 ms, answering the window's sheets once each. A transfer still running
// then, or ended without "Transfer completed.", has its session stopped and throws
// kit::ProfileError `failed` followed by the terminal text.
Task<> finishLiteralCase(TerminalWindowController &window, std::string failed, WaitSleep sleep);

} // namespace verification
} // namespace app
