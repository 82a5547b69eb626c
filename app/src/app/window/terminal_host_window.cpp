/*
 * TerminalHostWindow: zoom with the content laid out on both sides of it, the font-fitting
 * answer, Control chords routed to a focused canvas ahead of shortcuts, and the close,
 * activation and sheet-removal notices passed to the controller's hooks.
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

bool TerminalHostWindow::canvasTakesChord(const QKeyEvent &key) const
{
    if (!terminalCanvas || QApplication::focusWidget() != terminalCanvas)
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    // A Control chord without Super is the terminal's, not a shortcut's.
    if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::MetaModifier))
        return true;
    // Shift-Insert goes to the canvas when its clipboard setting claims it and no text is
    // being composed.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key.key() == Qt::Key_Insert && held == Qt::ShiftModifier &&
           terminalCanvas->source().options().insertClipboardMode !=
               kit::ClipboardShortcutMode::terminal &&
           terminalCanvas->composition().isEmpty();
}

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
    case QEvent::ShortcutOverride:
        if (canvasTakesChord(*static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        break;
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
