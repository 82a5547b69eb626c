/*
 * AppModel's File Transfer window (app_model.h): made once with the draft as its snapshot and
 * the transfer runner as its start, then only brought to the front; and its part in the
 * runner's start and end.
 */
#include "app/application/app_model.h"

#include "app/filetransfer/file_transfer_controller.h"
#include "app/window/bring_to_front.h"

namespace app {

std::unique_ptr<FileTransferController> AppModel::makeFileTransferController()
{
    return std::make_unique<FileTransferController>(FileTransferModel::Host{
        .draft = [this] { return draft(); },
        .startTransfer = [this](const kit::FileTransferRequest &request) { startTransfer(request); },
    });
}

void AppModel::showFileTransfer()
{
    if (!transferController_)
        transferController_ = makeFileTransferController();
    bringToFront(transferController_->window());
}

void AppModel::trackTransfer(TerminalSession &session)
{
    if (transferController_)
        transferController_->model().track(session);
}

void AppModel::showTransferMessage(const TerminalSession *session, const std::string &message)
{
    if (!transferController_)
        return;
    FileTransferModel &model = transferController_->model();
    // An older transfer's result leaves the form of a newer one alone.
    if (!session || model.session() == session)
        model.setMessage(message);
}

} // namespace app
