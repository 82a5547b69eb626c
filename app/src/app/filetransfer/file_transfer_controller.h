/*
 * FileTransferController: the one File Transfer window with its FileTransferModel and
 * FileTransferView. The window is 640 x 720, titled "File Transfer — Kestrune", not resizable,
 * centred when made and only hidden when closed, so the form, its message and the followed
 * transfer survive to the next showing. The model's local-side dialogs open window-modal on it.
 */
#pragma once

#include "app/filetransfer/file_transfer_model.h"

#include <QObject>
#include <QWidget>

#include <memory>

namespace app {

class FileTransferView;

class FileTransferController : public QObject {
    Q_OBJECT

public:
    static constexpr char windowTitle[] = "File Transfer \u2014 Kestrune";

    explicit FileTransferController(FileTransferModel::Host host, QObject *parent = nullptr);
    ~FileTransferController() override;

    FileTransferModel &model() const { return *model_; }
    QWidget &window() const { return *window_; }
    FileTransferView &view() const { return *view_; }

private:
    std::unique_ptr<FileTransferModel> model_;
    std::unique_ptr<QWidget> window_;
    FileTransferView *view_;
};

} // namespace app
