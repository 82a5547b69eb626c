/*
 * AppDelegate: the application's answers on quitting and reopening. A quit asks once, in an
 * application-modal alert, when a running session warns on close (never in a verification
 * run); quitting then stops and reaps every session (session_shutdown.h) and shuts the
 * private agent down before the process ends. The model is held weakly and set when the
 * configuration window first shows.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

namespace app {

class AppModel;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject *parent = nullptr);

    QPointer<AppModel> model;

    // Asks "Disconnect and quit Kestrune?" for `running` sessions and calls `answer` with true
    // for "Disconnect and Quit"; replaceable so tests answer it.
    using QuitConfirmation = std::function<void(int running, std::function<void(bool)> answer)>;
    QuitConfirmation confirmQuit;
    // Ends the process once quitting is decided; the event loop's exit unless replaced.
    std::function<void()> terminate;

    // Every way of quitting comes here. Answers at once or once the alert is answered; a
    // request while the alert is open is dropped.
    void requestQuit();
    // The application was started again while it runs: without a visible window the
    // configuration window comes forward with the draft kept.
    void reopen(bool hasVisibleWindows);

    // "N active session(s) will close. Commands still running may stop."
    static std::string quitInformativeText(int running);
    bool isAskingToQuit() const { return asking_; }

private:
    void finishQuitting();
    void quitNow();

    bool asking_ = false;
};

} // namespace app
