/*
 * The File Transfer window (file_transfer_controller.h): built once around the view, with a
 * title bar, close and minimise controls and no resizing, closed by hiding; the model's dialogs
 * get this window as their parent.
 */
#include "app/filetransfer/file_transfer_controller.h"

#include "app/filetransfer/file_transfer_view.h"
#include "app/ui/window_placement.h"

#include <QApplication>
#include <QVBoxLayout>

namespace app {

FileTransferController::FileTransferController(FileTransferModel::Host host, QObject *parent)
    : QObject(parent), model_(std::make_unique<FileTransferModel>(std::move(host))),
      window_(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowCloseButtonHint |
                                                     Qt::WindowMinimizeButtonHint))
{
    window_->setWindowTitle(QString::fromUtf8(windowTitle));
    window_->setObjectName(QStringLiteral("file-transfer"));
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    view_ = new FileTransferView(*model_, window_.get());
    layout->addWidget(view_);
    // The fixed-size layout keeps the window at the view's size, plus the menu bar it is given.
    layout->activate();
    openCentred(*window_, QApplication::primaryScreen());

    model_->showChooser = [window =
                               window_.get()](const FileChooser &chooser,
                                              std::function<void(const std::vector<std::string> &)> chosen) {
        chooser.openForPaths(window, std::move(chosen));
    };
}

FileTransferController::~FileTransferController() = default;

} // namespace app
