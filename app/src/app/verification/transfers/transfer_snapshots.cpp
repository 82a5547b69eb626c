/*
 * The transfer snapshot suite (transfer_snapshots.h) and its entry.
 */
#include "app/verification/transfers/transfer_snapshots.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/snapshot_suites.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/password_transfers.h"
#include "app/verification/transfers/transfer_checks.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"

#include <tidewell/agent_folder.h>

#include <QWidget>

#include <cctype>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::TransferDirection;

constexpr char snapshotTarget[] = "transferSnapshots";
constexpr auto afterDirection = 50ms;
constexpr PairCapture formCapture{.requireFocus = true, .keyAndSettle = 300ms};

// Shown only: the file need not exist and the host never resolves.
constexpr char sampleLocalFile[] = TIDEWELL_TEMPORARY_ROOT "/disposable transfer file.txt";
constexpr char sampleRemotePath[] = "/home/fixture/disposable transfer file.txt";
constexpr char readyMessage[] = "Ready. Configure SSH, choose files, then start the transfer.";

kit::ConnectionProfile sampleProfile()
{
    return kit::ConnectionProfile("SFTP fixture", kit::ConnectionKind::ssh, "sftp-fixture.example.com",
                                  std::nullopt, "fixture", "", 9600);
}

void fillSampleValues(FileTransferModel &form)
{
    form.setProfile(sampleProfile());
    form.untrack();
    form.setLocalFile(std::filesystem::path(sampleLocalFile));
    form.setRemotePath(sampleRemotePath);
    form.setMessage(readyMessage);
}

Task<> captureTransferForm(AppModel &model, std::string directory, WaitSleep sleep)
{
    model.showFileTransfer();
    FileTransferController *controller = model.transferController();
    if (!controller)
        throw kit::ProfileError("Missing File Transfer window");
    FileTransferModel &form = controller->model();
    fillSampleValues(form);
    for (const TransferDirection direction : kit::allCases<TransferDirection>()) {
        form.setDirection(direction);
        Task<> settle = sleep(afterDirection);
        co_await settle;
        form.setLocalFile(std::filesystem::path(sampleLocalFile));
        Task<> pair = captureAppearancePair(&controller->window(), directory,
                                            directionCaptureStem("transfer-", direction), formCapture, sleep);
        co_await pair;
    }
}

} // namespace

std::string directionCaptureStem(std::string_view prefix, kit::TransferDirection direction)
{
    std::string name(kit::rawValue(direction));
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::string(prefix) + name;
}

Task<> runTransferSnapshots(AppModel &model, std::string directory, std::string suite, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    kit::posix::createFolders(directory);
    if (snapshotModeFlag(snapshotTarget, "full", suite)) {
        Task<> checks = transferChecks(model, sleep);
        co_await checks;
    }
    if (snapshotModeFlag(snapshotTarget, "authentication", suite)) {
        Task<> checks = transferAuthenticationChecks(model, sleep);
        co_await checks;
    }
    Task<> captures = captureTransferForm(model, directory, sleep);
    co_await captures;
}

Task<> transferSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runTransferSnapshots(model, directory, snapshotSuiteValue().value_or(""));
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
