/*
 * TerminalWindowController: one terminal window. It owns the TerminalHostWindow with its
 * TerminalWindowContent, the window's SessionWorkspace (and so its session), the two SSH prompt
 * presenters and at most one event-log window. It binds the window to the workspace's current
 * session (title, window level, prompts, taskbar attention on a bell, the remote side's size,
 * move and geometry requests) and reports activation and closing to its TerminalWindowHost, the
 * registry that keeps it. Its sizing operations are terminal_window_sizing.cpp's, over the
 * arithmetic of window_sizing.h; the session commands of the menus are
 * terminal_window_commands.cpp's.
 */
#pragma once

#include "app/session/application_window_requests.h"
#include "app/window/full_screen_transition.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_footer.h"
#include "app/window/terminal_window_host.h"

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kit {
class TerminalDimensions;
struct TerminalOptions;
} // namespace kit

namespace app {

class EventLogWindowController;
class SessionWorkspace;
class TerminalCanvas;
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

    // Builds the window around the session and binds it; the window is not shown yet. The host
    // (the registry that keeps the window) is held weakly.
    TerminalWindowController(TerminalWindowHost &host, std::unique_ptr<TerminalSession> session,
                             QObject *parent = nullptr);
    ~TerminalWindowController() override;

    TerminalWindowHost *host() const { return host_; }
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
    void refreshBellAttention();
    void clearBellAttention();
    std::optional<int> bellAttentionRequest() const { return bellAttentionRequest_; }

public slots:
    // The Session menu's commands on this window's current session
    // (terminal_window_commands.cpp); the menu table names them in its rows.
    void showEventLog();
    void repeatKeyExchange();
    void sendBreak();
    void disconnectSession();
    void resetTerminal();
    void clearScrollback();
    // The whole scrollback and screen to the session's clipboard; nothing when it is empty.
    void copyAll();

public:
    // Sizing (terminal_window_sizing.cpp). The available area of the window's screen, else of
    // the primary screen.
    std::optional<QRect> visibleScreenFrame() const;
    // Moves the frame to the point, kept inside the area when there is one.
    void positionWindow(QPoint point, const std::optional<QRect> &area);
    // The session's opening size, cut to the area and then placed inside it.
    void applyInitialDimensions(const std::optional<QRect> &visible);
    // The content size for a new grid of the running session; throws kit::ProfileError with
    // the sentence to show when the window is gone, in full screen or too small for it.
    QSize liveContentSize(const kit::TerminalDimensions &dimensions, const kit::TerminalOptions &options,
                          const std::optional<QRect> &visible);
    // Throws kit::ProfileError when the canvas is now too small for the options' minimum.
    void validateLiveCanvasInset(const kit::TerminalOptions &options);
    // Resizable unless the session forbids it; left alone in full screen.
    void refreshResizePolicy();
    // Gives the content this size (the window's minimum lowered to it when smaller), then keeps
    // the frame inside the area.
    void setContentSize(QSizeF size, const std::optional<QRect> &visible);
    // The window's layouts placed for its current size and the canvas's grid laid out at once,
    // also in a window never shown, which gets no resize events.
    void layOutContent();

    // The window's notices.
    void fullScreenNotice(FullScreenTransition::Notice notice);
    void windowDidEndLiveResize();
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
    // Sizing (terminal_window_sizing.cpp).
    // What the window adds around its content: the frame margins and its menu bar.
    QMarginsF decorations() const;
    double footerHeight(double width, const std::optional<std::string> &fontWarning) const;
    QSizeF gridContentSize(const kit::TerminalDimensions &dimensions, const kit::TerminalOptions &options,
                           std::optional<double> maximumWidth);
    std::optional<QSizeF> pixelContentSize(int width, int height);
    std::optional<QSizeF> minimumCanvasSize(const kit::TerminalOptions &options,
                                            const TerminalCanvas &canvas) const;
    void refreshDraggingMinimum();
    void applyRequestedSize(const ApplicationResizeRequest &request, TerminalSession &session);
    void applyRequestedPosition(QPoint point, TerminalSession &session);
    std::optional<std::pair<int, int>> applicationGeometry(ApplicationGeometryQuery query,
                                                           TerminalSession &session);
    void finishFullScreenTransition();
    void installWindowRequests();

    void refreshPrompts();
    void refreshTitle();
    void sessionPublished();
    void sessionReplaced();
    void bellAppActivated();
    void closeEventLog();

    QPointer<TerminalWindowHost> host_;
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
