/*
 * The partial-download Cancel (cancelled_partial_download.h). The source "cancel-large.bin" is
 * 8 MiB of zeros; the partial is the "download" file of a stage in the fixture folder, whose name
 * begins with the stage prefix.
 */
#include "app/verification/transfers/cancelled_partial_download.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/transfer/private_stage.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/channel/ssh_authentication_request.h"
#include "kit/transfer/file_transfer_request.h"

#include <system_error>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr char largeName[] = "cancel-large.bin";
constexpr std::uintmax_t largeSize = 8 * 1024 * 1024;
constexpr char keptBytes[] = "cancelled download preserves this";
// About 3 s for the stopped helper to be reaped.
constexpr BoundedWait reaped{150, 20ms};

// The password into every field of a sheet going to the server, nothing into any other.
AuthenticationAnswer passwordAnswer(const std::string &password)
{
    return [&password](const kit::SSHAuthenticationRequest *pending) -> std::optional<AuthenticationReply> {
        if (!pending)
            return std::nullopt;
        return AuthenticationReply{pending->toServer ? password : std::string(), continueButton};
    };
}

// A stage in `folder` holds a non-empty "download"; one that cannot be examined holds none.
bool partialStaged(const std::filesystem::path &folder)
{
    for (const std::string &name : folderEntries(folder)) {
        if (!name.starts_with(downloadStagePrefix))
            continue;
        try {
            if (probeFile(folder / name / "download").size > 0)
                return true;
        } catch (const std::system_error &) {
        }
    }
    return false;
}

} // namespace

Task<> cancelPartialDownload(AppModel &model, const TransferFixture &fixture,
                             std::filesystem::path destination, WaitSleep sleep)
{
    writeZeroFile(fixture.path(largeName), largeSize);
    writeWholeFile(destination, keptBytes);
    const kit::FileTransferRequest request{loopbackProfile(fixture), kit::TransferDirection::download,
                                           destination, fixture.path(largeName).native()};
    TerminalWindowController &window = launchTransfer(model, request, "Active cancellation did not start");
    const auto hasChild = [&window] { return window.workspace().session().hasChildProcess(); };

    bool sawPartial = false;
    TransferWait wait;
    wait.timeout = "No active partial download observed";
    wait.authentication = passwordAnswer(fixture.password);
    wait.until = [&] { return sawPartial = partialStaged(fixture.folder); };
    wait.settle = 0ms;
    Task<> partial = waitForTransferEnd(window, std::move(wait), sleep);
    co_await partial;
    if (!sawPartial || !hasChild())
        throw kit::ProfileError("No active partial download observed");

    if (FileTransferController *transfers = model.transferController())
        transfers->model().cancel();
    Task<bool> gone = waitBounded(
        reaped, [&] { return !hasChild(); }, sleep);
    co_await gone;
    if (hasChild() || readWholeFile(destination) != keptBytes ||
        transferMessage(model) != cancelledTransferMessage)
        throw kit::ProfileError("Active download cancellation failed");
    printPass(
        "Cancel Transfer during real partial download preserves destination, reports cancellation and reaps "
        "helper");
    if (!noStagingLeft(fixture.folder))
        throw kit::ProfileError("Password cancellation leaked staging");
    model.disconnectAll();
}

} // namespace app::verification
