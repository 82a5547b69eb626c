/*
 * The literal-name suites' shared steps (wildcard_steps.h).
 */
#include "app/verification/transfers/wildcard_steps.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/transfer/file_transfer_request.h"

#include <algorithm>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait caseRounds{800, 20ms};

} // namespace

std::filesystem::path literalPath(const std::filesystem::path &folder, std::string_view name)
{
    return folder / std::string(name);
}

bool holdsOnly(const std::filesystem::path &folder, std::vector<std::string_view> names)
{
    std::sort(names.begin(), names.end());
    const std::vector<std::string> found = folderEntries(folder);
    return std::equal(found.begin(), found.end(), names.begin(), names.end());
}

FileTransferController &showTransferForm(AppModel &model, const kit::ConnectionProfile &profile,
                                         std::string_view missing)
{
    model.setDraft(profile);
    model.showFileTransfer();
    FileTransferController *transfers = model.transferController();
    if (!transfers)
        throw kit::ProfileError(std::string(missing));
    return *transfers;
}

TerminalWindowController &startFromForm(AppModel &model, FileTransferModel &form,
                                        const std::function<bool(const kit::FileTransferRequest &)> &entered,
                                        std::string_view rejected)
{
    form.start();
    TerminalWindowController *window = model.terminalController();
    if (!window || !window->workspace().transfer || !entered(*window->workspace().transfer))
        throw kit::ProfileError(std::string(rejected) + form.message());
    return *window;
}

Task<> finishLiteralCase(TerminalWindowController &window, std::string failed, WaitSleep sleep)
{
    TransferWait wait;
    wait.rounds = caseRounds;
    wait.timeout = failed;
    wait.detail = TimeoutDetail::terminalText;
    wait.stopOnTimeout = true;
    Task<> ended = waitForTransferEnd(window, std::move(wait), std::move(sleep));
    co_await ended;
    if (!containsText(terminalText(window), "Transfer completed.")) {
        const std::string text = terminalText(window);
        window.workspace().session().stop();
        throw kit::ProfileError(failed + text);
    }
}

} // namespace app::verification
