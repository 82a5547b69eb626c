/*
 * WindowRegistry: the open terminal windows. It keeps their TerminalWindowControllers in the
 * order they were added, puts a session into a new or reused window, knows the current window
 * and its session (its workspace's changes re-announced), asks the close question for a running
 * session, forgets a closed window, and keeps the configuration window shown, hidden and above
 * floating terminal windows. AppModel composes it and is the windows' TerminalWindowHost.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace app {

class SessionWorkspace;
class TerminalSession;
class TerminalWindowController;
class TerminalWindowHost;

class WindowRegistry : public QObject {
    Q_OBJECT

public:
    using Presenter = std::function<void(TerminalWindowController &)>;

    // Windows it builds get `host`; `present` shows a window that received a session. In a
    // verification run (`quietClose`) a running session goes without the close question.
    WindowRegistry(TerminalWindowHost &host, Presenter present, bool quietClose, QObject *parent = nullptr);
    ~WindowRegistry() override;

    // The open terminal windows in the order they were added, and the current one.
    const std::vector<std::unique_ptr<TerminalWindowController>> &windows() const { return windows_; }
    std::size_t count() const { return windows_.size(); }
    TerminalWindowController *current() const;
    // The current window's workspace, when there is a current window.
    SessionWorkspace *currentWorkspace() const;
    // The session of the current terminal window, held weakly: its window's workspace owns it.
    TerminalSession *session() const;
    void setSession(TerminalSession *session);
    // The listed window whose workspace holds the session.
    TerminalWindowController *windowShowing(const TerminalSession &session) const;

    // Keeps the controller in windows(); its window is not shown here.
    TerminalWindowController &add(std::unique_ptr<TerminalWindowController> controller);
    bool isListed(const TerminalWindowController *controller) const;
    // A listed controller becomes the current window, its session the current session.
    void activate(TerminalWindowController &controller);
    // The listed controller whose workspace it is becomes current.
    void activateWindow(const SessionWorkspace &workspace);
    // True at once unless the session runs, warns on close and the close is not quiet.
    // Otherwise asks "Disconnect the current session?" in a sheet on `window`, answers false,
    // and calls `confirmed` later if the user chooses to disconnect.
    bool confirmReplacement(TerminalSession *session, QWidget *window, std::function<void()> confirmed) const;
    // Called as the window closes: stops its session, forgets the controller (destroyed once
    // control returns to the event loop) and refreshes the window levels; for the current
    // window, the last one left becomes current and comes forward. True when the current
    // window closed and none is left.
    bool remove(TerminalWindowController &controller);
    // Shows the session in `window` in place of the one it held (which is stopped), or in a
    // new window when none is given; the window becomes current and is presented. `window`
    // must be listed.
    TerminalWindowController &replace(std::unique_ptr<TerminalSession> session,
                                      TerminalWindowController *window);
    void present(TerminalWindowController &controller) const { present_(controller); }
    // Stops the session of every terminal window; the windows stay open.
    void disconnectAll();
    // The sessions of all terminal windows, in window order, that are running.
    std::vector<TerminalSession *> runningSessions() const;

    // The configuration window, held weakly. Registering it gives it the level the terminal
    // windows call for.
    QWidget *configurationWindow() const { return configurationWindow_; }
    void setConfigurationWindow(QWidget *window);
    // Floating while any terminal window's session keeps its window on top, else normal.
    void refreshConfigurationWindowLevel();
    void showConfigurationWindow();
    void hideConfigurationWindow();

signals:
    // Before every change of the current window's state, and after the current session moved.
    void objectWillChange();
    void sessionChanged();

private:
    void refreshWindowLevels();

    TerminalWindowHost &host_;
    Presenter present_;
    bool quietClose_;
    std::vector<std::unique_ptr<TerminalWindowController>> windows_;
    QPointer<TerminalWindowController> current_;
    QMetaObject::Connection currentWorkspaceObservation_;
    QPointer<TerminalSession> session_;
    QPointer<QWidget> configurationWindow_;
};

} // namespace app
