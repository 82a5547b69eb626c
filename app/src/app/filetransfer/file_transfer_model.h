/*
 * FileTransferModel: the state behind the File Transfer window: the profile snapshot, the
 * direction, the local and remote sides and switches the form edits, the message line, and the
 * transfer terminal's session of the transfer the window started last, whose changes it
 * re-announces. It builds a FileTransferRequest from the form and hands it to its host (the
 * application model's transfer runner), which calls track() or sets the message; it picks the
 * local side through the file dialog its presenter shows, and cancels a running transfer. No
 * widget: the form (file_transfer_view.h) reads and writes it.
 */
#pragma once

#include "app/session/session_changes.h"
#include "app/session/terminal_session.h"
#include "app/ui/published.h"
#include "app/window/sheets/file_chooser.h"

#include "kit/records/connection_profile.h"
#include "kit/transfer/file_transfer_request.h"
#include "kit/transfer/transfer_choices.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

class FileTransferModel : public QObject {
    Q_OBJECT

public:
    static constexpr char firstMessage[] = "Choose a local file and an absolute remote file path.";

    // What the model asks of the application model, which outlives it.
    struct Host {
        // The configuration window's draft now.
        std::function<kit::ConnectionProfile()> draft;
        // Starts the request in a new terminal window; its start calls track() or sets the
        // message.
        std::function<void(const kit::FileTransferRequest &)> startTransfer;
    };
    // Shows the dialog; `chosen` gets the accepted paths in the dialog's order.
    using ChooserPresenter = std::function<void(
        const FileChooser &chooser, std::function<void(const std::vector<std::string> &)> chosen)>;

    explicit FileTransferModel(Host host, QObject *parent = nullptr);

    const kit::ConnectionProfile &profile() const { return profile_; }
    // Not while a transfer is active, like useConfiguration().
    void setProfile(kit::ConnectionProfile profile);
    kit::TransferDirection direction() const { return direction_; }
    void setDirection(kit::TransferDirection direction)
    {
        publish(*this, direction_, direction, &FileTransferModel::changed);
    }
    const std::optional<std::filesystem::path> &localFile() const { return localFile_; }
    void setLocalFile(std::optional<std::filesystem::path> file)
    {
        publish(*this, localFile_, std::move(file), &FileTransferModel::changed);
    }
    bool recursive() const { return recursive_; }
    void setRecursive(bool on) { publish(*this, recursive_, on, &FileTransferModel::changed); }
    bool mixedUpload() const { return mixedUpload_; }
    void setMixedUpload(bool on) { publish(*this, mixedUpload_, on, &FileTransferModel::changed); }
    bool batchDownload() const { return batchDownload_; }
    void setBatchDownload(bool on) { publish(*this, batchDownload_, on, &FileTransferModel::changed); }
    const std::optional<kit::DownloadConflictPolicy> &downloadConflictPolicy() const
    {
        return downloadConflictPolicy_;
    }
    void setDownloadConflictPolicy(std::optional<kit::DownloadConflictPolicy> policy)
    {
        publish(*this, downloadConflictPolicy_, policy, &FileTransferModel::changed);
    }
    bool preserveFileTimes() const { return preserveFileTimes_; }
    void setPreserveFileTimes(bool on)
    {
        publish(*this, preserveFileTimes_, on, &FileTransferModel::changed);
    }
    bool keepPartial() const { return keepPartial_; }
    void setKeepPartial(bool on) { publish(*this, keepPartial_, on, &FileTransferModel::changed); }
    const std::vector<std::filesystem::path> &additionalLocalFiles() const { return additionalLocalFiles_; }
    void setAdditionalLocalFiles(std::vector<std::filesystem::path> files)
    {
        publish(*this, additionalLocalFiles_, std::move(files), &FileTransferModel::changed);
    }
    // Upload: the remote destination. Download: the remote source, or one per line for a
    // batch download.
    const std::string &remotePath() const { return remotePath_; }
    void setRemotePath(std::string path)
    {
        publish(*this, remotePath_, std::move(path), &FileTransferModel::changed);
    }
    const std::string &message() const { return message_; }
    void setMessage(std::string message)
    {
        publish(*this, message_, std::move(message), &FileTransferModel::changed);
    }
    // The transfer terminal followed, while its window keeps it.
    TerminalSession *session() const { return session_.data(); }

    // Only a single file, not a folder, a batch or a mixed upload, can keep a partial file.
    bool canKeepPartial() const;
    // The followed session's helper runs or its exit is still being handled.
    bool isTransferActive() const;

    // A fresh snapshot of the configuration draft; not while a transfer is active.
    void useConfiguration();
    // The dialog for the local side as the form stands; an accepted choice is stored.
    void chooseLocalFile();
    // The request the form describes, handed to the host; a missing local file, a running
    // transfer or a wrong count starts nothing (a count sets its sentence as the message).
    void start();
    // Follows the session of a transfer just started.
    void track(TerminalSession &session);
    // Follows no session any more; not while a transfer is active.
    void untrack();
    // Stops the followed transfer while it is active.
    void cancel();

    // Shows the local side's dialog; the controller opens it on its window.
    ChooserPresenter showChooser;

signals:
    // After every change of a published field or of the followed session.
    void changed();

private:
    FileChooser localChooser() const;
    void takeChoice(const std::vector<std::string> &paths);
    // The remote paths of the request; none, with the refusal as the message, for a batch
    // download with a wrong count.
    std::optional<std::vector<std::string>> requestedRemotePaths();

    Host host_;
    kit::ConnectionProfile profile_;
    kit::TransferDirection direction_ = kit::TransferDirection::upload;
    std::optional<std::filesystem::path> localFile_;
    bool recursive_ = false;
    bool mixedUpload_ = false;
    bool batchDownload_ = false;
    std::optional<kit::DownloadConflictPolicy> downloadConflictPolicy_;
    bool preserveFileTimes_ = false;
    bool keepPartial_ = false;
    std::vector<std::filesystem::path> additionalLocalFiles_;
    std::string remotePath_;
    std::string message_ = firstMessage;
    QPointer<TerminalSession> session_;
    SessionChanges observation_;
};

} // namespace app
