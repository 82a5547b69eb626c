/*
 * TerminalWindowContent: everything under a terminal window's title bar: the session's
 * TerminalCanvas (over a SessionGridSource) filling the room above the TerminalWindowFooter, on
 * black. A new session in the workspace always gets a new canvas. The window controller makes
 * it the content of its TerminalHostWindow.
 */
#pragma once

#include "app/window/terminal_window_footer.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace app {

class SessionGridSource;
class SessionWorkspace;
class TerminalCanvas;
class TerminalWindowHost;

class TerminalWindowContent : public QWidget {
    Q_OBJECT

public:
    TerminalWindowContent(TerminalWindowHost &host, SessionWorkspace &workspace, FooterActions actions,
                          QWidget *parent = nullptr);
    ~TerminalWindowContent() override;

    TerminalCanvas *canvas() const { return canvas_; }
    TerminalWindowFooter *footer() const { return footer_; }

signals:
    // A new canvas for a new session.
    void canvasChanged(TerminalCanvas *canvas);

protected:
    // The black behind the canvas, painted rather than put in the palette, which the footer
    // inherits.
    void paintEvent(QPaintEvent *event) override;

private:
    // A new session: the old canvas goes, one for the new session comes.
    void showSession();
    // The pair every canvas goes through: a source over the workspace's current session and a
    // canvas over it in the stack, announced; then the canvas removed before its source.
    void attachCanvas();
    void detachCanvas();
    // The view's fields copied into the canvas: default font size, Alt as Meta, the footer's two
    // actions and whether the session can restart.
    void updateCanvas();

    TerminalWindowHost &host_;
    SessionWorkspace &workspace_;
    FooterActions actions_;
    QVBoxLayout *stack_;
    std::unique_ptr<SessionGridSource> source_;
    TerminalCanvas *canvas_ = nullptr;
    TerminalWindowFooter *footer_;
};

} // namespace app
