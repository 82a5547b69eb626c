/*
 * TerminalHostWindow: zoom with the content laid out on both sides of it, the font-fitting
 * answer, and the close, activation and sheet-removal notices passed to the controller's
 * hooks. (A focused canvas takes its own chords ahead of shortcuts.)
 */
#include "app/window/terminal_host_window.h"

#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_grid_source.h"

#include "kit/terminal_options.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>

namespace app {

namespace {

void layOut(QWidget &window)
{
    if (QLayout *layout = window.layout())
        layout->activate();
}

} // namespace

TerminalHostWindow::TerminalHostWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    liveResizeModifiers = [](const TerminalHostWindow &) -> std::optional<Qt::KeyboardModifiers> {
        return std::nullopt;
    };
}

void TerminalHostWindow::zoom()
{
    layOut(*this);
    performingZoom = true;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
    layOut(*this);
    performingZoom = false;
}

bool TerminalHostWindow::shouldFitFontOnResize() const
{
    if (changingFullScreen || isFullScreen())
        return false;
    if (performingZoom)
        return true;
    const std::optional<Qt::KeyboardModifiers> held =
        liveResizeModifiers ? liveResizeModifiers(*this) : std::nullopt;
    return held && held->testFlag(Qt::AltModifier);
}

bool TerminalHostWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (didBecomeKey)
            didBecomeKey();
        break;
    case QEvent::ChildRemoved:
        if (didEndSheet)
            didEndSheet();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TerminalHostWindow::closeEvent(QCloseEvent *event)
{
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (willClose)
        willClose();
}

} // namespace app
