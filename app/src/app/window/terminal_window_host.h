/*
 * TerminalWindowHost: what a terminal window asks of the registry that keeps it: the
 * application-wide font size and Alt-as-Meta setting with their change signals, its place in the
 * list of open windows, becoming the current window, the configuration window's level, the close
 * question, its removal, a new session or a restart from its footer, and a new grid size while
 * the configuration window may be showing it. The application's model is the host; window
 * controllers, their content and footer hold it and see nothing more of it.
 */
#pragma once

#include <QObject>

#include <cstddef>
#include <functional>

class QWidget;

namespace app {

class SessionWorkspace;
class TerminalSession;
class TerminalWindowController;

class TerminalWindowHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TerminalWindowHost() override;

    // Default terminal font size in points; not clamped here.
    virtual double fontSize() const = 0;
    virtual bool optionAsMeta() const = 0;

    virtual std::size_t openWindowCount() const = 0;
    virtual bool isListed(const TerminalWindowController *controller) const = 0;
    // A listed controller becomes the current window, its session the current session.
    virtual void activate(TerminalWindowController &controller) = 0;
    // The listed controller whose workspace it is becomes current.
    virtual void activateWindow(const SessionWorkspace &workspace) = 0;
    // Floating while any terminal window's session keeps its window on top, else normal.
    virtual void refreshConfigurationWindowLevel() = 0;
    // True at once when the session may go without asking; otherwise asks in a sheet on
    // `window`, answers false and calls `confirmed` later if the user chooses to disconnect.
    virtual bool confirmReplacement(TerminalSession *session, QWidget *window,
                                    std::function<void()> confirmed) = 0;
    // Called as the window closes.
    virtual void removeWindow(TerminalWindowController &controller) = 0;
    // The footer's "New Session…" (`reset`: from Default Settings) and "Restart Session" of
    // the current window.
    virtual void showConfiguration(bool reset) = 0;
    virtual void reconnect() = 0;
    // A terminal window gave its session a new grid: a live reconfiguration's size follows it.
    virtual void terminalResized() = 0;

signals:
    void fontSizeChanged();
    void optionAsMetaChanged();
};

} // namespace app
