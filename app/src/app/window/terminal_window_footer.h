/*
 * TerminalWindowFooter: the status rows under a terminal window's canvas, each shown only when
 * it has something to say: the font warning, the session's rekey, serial Break, input and
 * logging errors, and once the session is over its state with "New Session…" and "Restart
 * Session". Empty, it has no height. It follows the SessionWorkspace and its TerminalWindowHost.
 */
#pragma once

#include "kit/records/terminal_font.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace app {

class SessionWorkspace;
class TerminalWindowHost;

// What the two buttons of the state row do; the window controller supplies them.
struct FooterActions {
    std::function<void()> newSession;
    std::function<void()> restartSession;
};

class TerminalWindowFooter : public QWidget {
    Q_OBJECT

public:
    enum class Row { fontWarning, rekeyError, serialBreakError, inputError, loggingError, state };

    TerminalWindowFooter(TerminalWindowHost &host, SessionWorkspace &workspace, FooterActions actions,
                         QWidget *parent = nullptr);

    // Reads the host, the workspace and its session again.
    void refresh();

    // The height a footer for the workspace takes at this width when it shows the given font
    // warning: rounded up, zero when it shows no row. The window sizing measures with it.
    static int heightFor(TerminalWindowHost &host, SessionWorkspace &workspace,
                         const std::optional<std::string> &fontWarning, double width);

    QWidget *row(Row row) const;
    // The row's text: the message, or the session state.
    QLabel *text(Row row) const;
    QPushButton *newSessionButton() const { return newSession_; }
    QPushButton *restartButton() const { return restart_; }

private:
    const std::optional<std::string> &fontWarning();

    TerminalWindowHost &host_;
    SessionWorkspace &workspace_;
    std::vector<std::pair<QWidget *, QLabel *>> rows_;
    QPushButton *newSession_;
    QPushButton *restart_;
    // The last font resolution, redone only when its inputs change.
    std::optional<std::pair<std::optional<kit::TerminalFont>, double>> resolvedFor_;
    std::optional<std::string> fontWarning_;
    // Set for a measuring footer: fontWarning_ is given, not resolved.
    bool warningGiven_ = false;
};

} // namespace app
