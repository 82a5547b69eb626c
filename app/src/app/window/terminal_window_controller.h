/*
 * TerminalWindowController: one terminal window. It owns the TerminalHostWindow with its
 * TerminalWindowContent, the window's SessionWorkspace (and so its session), the two SSH prompt
 * presenters and at most one event-log window. It binds the window to the workspace's current
 * session (title, window level, prompts, taskbar attention on a bell) and reports activation and
 * closing to the AppModel that keeps it in terminalWindows().
 */
#pragma once

#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_footer.h"

#include <QObject>
#include <QPointer>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace app {

class AppModel;
class EventLogWindowController;
class SessionWorkspace;
class TerminalHostWindow;
class TerminalSession;
class TerminalWindowContent;

class TerminalWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr int contentWidth = 900;
    static constexpr int contentHeight = 600;
    static constexpr int minimumWidth = 480;
    static constexpr int minimumHeight = 320;
    static constexpr int cascadeStep = 24;
    static constexpr int cascadeCycle = 8;

    // Builds the window around the session and binds it; the window is not shown yet. The model
    // is held weakly.
    TerminalWindowController(AppModel &model, std::unique_ptr<TerminalSession> session,
                             QObject *parent = nullptr);
    ~TerminalWindowController() override;

    AppModel *model() const { return model_; }
    SessionWorkspace &workspace() const { return *workspace_; }
    TerminalHostWindow *window() const { return window_.get(); }
    TerminalWindowContent &content() const { return *content_; }
    SSHVerificationPromptPresenter &verificationPrompts() { return verificationPrompts_; }
    AuthenticationPromptPresenter &authenticationPrompts() { return authenticationPrompts_; }
    EventLogWindowController *eventLogController() const { return eventLogController_.get(); }

    // Rebinds everything to the workspace's current session; the model calls it after it put a
    // new session there.
    void observeSession();
    // True when the window's level changed (or there is no window).
    bool refreshWindowLevel();
    void showEventLog();
    void refreshBellAttention();
    void clearBellAttention();
    std::optional<int> bellAttentionRequest() const { return bellAttentionRequest_; }

    // The window's notices.
    void windowDidBecomeKey();
    void windowDidEndSheet();
    bool windowShouldClose();
    void windowWillClose();

    // The window title for a session title; "[*]" in it is shown as it stands.
    static QString windowTitle(const std::string &sessionTitle);
    // How far the n-th window (counting those already open) is moved right and down.
    static QPoint cascadeOffset(std::size_t openWindows);

    // Replaceable, so scenarios can watch them: whether the application is the active one, a
    // request for the taskbar's attention (its identifier), and its withdrawal.
    std::function<bool()> applicationIsActive;
    std::function<int()> requestBellAttention;
    std::function<void(int)> cancelBellAttention;
    // The footer's "New Session…" and "Restart Session".
    std::function<void()> newSession;
    std::function<void()> restartSession;

private:
    void refreshPrompts();
    void refreshTitle();
    void sessionPublished();
    void sessionReplaced();
    void bellAppActivated();
    void closeEventLog();

    QPointer<AppModel> model_;
    std::unique_ptr<SessionWorkspace> workspace_;
    std::uint64_t seenBellGeneration_ = 0;
    std::optional<int> bellAttentionRequest_;
    SSHVerificationPromptPresenter verificationPrompts_;
    AuthenticationPromptPresenter authenticationPrompts_;
    std::unique_ptr<EventLogWindowController> eventLogController_;
    std::unique_ptr<TerminalHostWindow> window_;
    TerminalWindowContent *content_ = nullptr;
    QMetaObject::Connection sessionObservation_;
    bool refreshScheduled_ = false;
    bool closeConfirmed_ = false;
};

} // namespace app
