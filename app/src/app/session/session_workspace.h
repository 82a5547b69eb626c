/*
 * SessionWorkspace: the per-window holder of the TerminalSession a terminal window shows, and
 * the record of how that session was made (a saved profile or a local shell with its options),
 * or a file transfer with its resume record), which a restart replays. It owns the session and re-announces every published change of it as
 * its own changed(). The window controller owns one; AppModel swaps its session on restart.
 */
#pragma once

#include "app/session/session_changes.h"
#include "app/session/terminal_session.h"
#include "app/transfer/transfer_resume.h"

#include "kit/records/connection_profile.h"
#include "kit/transfer/file_transfer_request.h"
#include "kit/records/logging_options.h"
#include "kit/records/terminal_options.h"
#include "kit/base/uuid.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace app {

class SessionWorkspace : public QObject {
    Q_OBJECT

public:
    explicit SessionWorkspace(std::unique_ptr<TerminalSession> session, QObject *parent = nullptr);
    ~SessionWorkspace() override;

    const kit::Uuid &id() const { return id_; }
    TerminalSession &session() const { return *session_; }
    // Puts a new session in the window and hands back the one it replaces.
    std::unique_ptr<TerminalSession> replaceSession(std::unique_ptr<TerminalSession> session);

    bool isRestarting() const { return isRestarting_; }
    void setRestarting(bool restarting);

    // True when the ended session can be started again the way the record says: not while
    // restarting, while the session runs or its child's exit is still being handled, and only
    // for a local shell or a saved profile.
    bool canReconnect() const;

    // Deletes the resume record's stage and upload folder, and drops the record.
    void discardTransferResume();

    // How the session was made; written by the launcher right after it put the session here.
    // An interactive SFTP console of `profile`.
    bool sftpConsole = false;
    // A file transfer's request, and its resume record while a restart can go on from it.
    std::optional<kit::FileTransferRequest> transfer;
    std::shared_ptr<TransferResume> transferResume;
    std::optional<kit::ConnectionProfile> profile;
    bool wasLocal = false;
    kit::TerminalOptions localOptions;
    kit::LoggingOptions localLogging;

signals:
    // Before and after the session is replaced.
    void objectWillChange();
    void sessionChanged();
    void isRestartingChanged();
    // After any published change of the current session (its state, options, title, errors,
    // bell, prompts, rekey and Break state) or of the workspace.
    void changed();

private:
    void observeSession();

    kit::Uuid id_ = kit::Uuid::random();
    std::unique_ptr<TerminalSession> session_;
    bool isRestarting_ = false;
    SessionChanges observation_;
};

} // namespace app
