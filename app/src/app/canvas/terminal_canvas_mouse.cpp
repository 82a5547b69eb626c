/*
 * The canvas's pointer side: clicks, drags, releases, motion and wheel turns go to the remote
 * program when it asked for mouse reports, else to the engine's own selection and scrollback;
 * the right and middle buttons follow the session's button preset; the context menu.
 */
#include "app/canvas/terminal_canvas.h"

#include "app/canvas/terminal_grid_source.h"
#include "app/session/terminal_session.h"
#include "kit/records/terminal_options.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace app {

namespace M = EngineMouse;

QPointF TerminalCanvas::cellCenterInWindow(int column, int row) const
{
    return mapTo(window(), geometry().cellRect(column, row, 1, cell_).center());
}

void TerminalCanvas::mouse(QPointF position, Qt::KeyboardModifiers modifiers, int action, int button)
{
    if (action != M::motion)
        setFocus(Qt::MouseFocusReason);
    TerminalSession *session = source_.session();
    if (!session)
        return;
    const TerminalGridGeometry::Cell cell = geometry().cellUnder(position, cell_);
    session->mouse(action, button, cell.column, cell.row, modifiers);
}

bool TerminalCanvas::reportsMouse(Qt::KeyboardModifiers modifiers) const
{
    const TerminalSession *session = source_.session();
    return session && session->reportsMouse(modifiers);
}

kit::MouseButtonPreset TerminalCanvas::mousePreset() const { return source_.options().mouseButtonPreset(); }

void TerminalCanvas::pasteFromMouseClipboard()
{
    TerminalSession *session = source_.session();
    if (!session || !session->isRunning())
        return;
    setFocus(Qt::MouseFocusReason);
    session->pasteFromMouseClipboard();
}

void TerminalCanvas::mousePressEvent(QMouseEvent *event)
{
    switch (event->button()) {
    case Qt::LeftButton: leftPress(*event); break;
    case Qt::MiddleButton: middlePress(*event); break;
    case Qt::RightButton: rightPress(*event); break;
    default: event->ignore(); break;
    }
}

// Qt gives the second press of a double click as its own event.
void TerminalCanvas::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void TerminalCanvas::leftPress(QMouseEvent &event)
{
    const int clicks = clicks_.press(Qt::LeftButton, event.position(), event.timestamp());
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers.testFlag(Qt::ControlModifier) && !reportsMouse(modifiers)) {
        popUpContextMenu(makeContextMenu(), event.globalPosition().toPoint());
        return;
    }
    mouse(event.position(), modifiers, pressAction(clicks), M::left);
}

void TerminalCanvas::middlePress(QMouseEvent &event)
{
    if (!reportsMouse(event.modifiers()) && mousePreset() == kit::MouseButtonPreset::xterm) {
        forwardedMiddleDown_ = false;
        pasteFromMouseClipboard();
        return;
    }
    forwardedMiddleDown_ = true;
    mouse(event.position(), event.modifiers(), M::press, M::middle);
}

void TerminalCanvas::rightPress(QMouseEvent &event)
{
    forwardedRightDown_ = false;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Left to Qt, which sends the context menu event.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        event.ignore();
        return;
    }
    if (!reportsMouse(modifiers)) {
        switch (mousePreset()) {
        case kit::MouseButtonPreset::compromise: pasteFromMouseClipboard(); return;
        case kit::MouseButtonPreset::windows: event.ignore(); return;
        case kit::MouseButtonPreset::xterm: break;
        }
    }
    forwardedRightDown_ = true;
    mouse(event.position(), modifiers, M::press, M::right);
}

void TerminalCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // The typing-hidden pointer comes back, but the ownership stays until a release.
    if (pointerBlanked_) {
        pointerBlanked_ = false;
        unsetCursor();
    }
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (buttons.testFlag(Qt::LeftButton))
        mouse(event->position(), modifiers, M::drag, M::left);
    if (buttons.testFlag(Qt::MiddleButton) && forwardedMiddleDown_)
        mouse(event->position(), modifiers, M::drag, M::middle);
    if (buttons.testFlag(Qt::RightButton) && forwardedRightDown_)
        mouse(event->position(), modifiers, M::drag, M::right);
    // Motion without a button is never a local selection.
    if (buttons == Qt::NoButton && window()->isActiveWindow() &&
        source_.screen().mouseMode() == M::allMotionMode && reportsMouse(modifiers))
        mouse(event->position(), modifiers, M::motion, M::none);
}

void TerminalCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    switch (event->button()) {
    case Qt::LeftButton: mouse(event->position(), event->modifiers(), M::release, M::left); break;
    case Qt::MiddleButton:
        if (std::exchange(forwardedMiddleDown_, false))
            mouse(event->position(), event->modifiers(), M::release, M::middle);
        break;
    case Qt::RightButton:
        if (std::exchange(forwardedRightDown_, false))
            mouse(event->position(), event->modifiers(), M::release, M::right);
        break;
    default: event->ignore(); break;
    }
}

void TerminalCanvas::wheelEvent(QWheelEvent *event)
{
    const bool precise = !event->pixelDelta().isNull();
    const double linesPerNotch = QApplication::wheelScrollLines();
    const auto amount = [&](double pixels, double angle, double cellLength) {
        return -(precise ? pixels / cellLength : angle / 120.0 * linesPerNotch);
    };
    const int lines =
        scrollRemainder_.take(amount(event->pixelDelta().y(), event->angleDelta().y(), cell_.height));
    const int steps = WheelRemainder::clamped(lines);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!reportsMouse(modifiers)) {
        if (steps != 0)
            source_.screen().scroll(steps);
        return;
    }
    const QPointF at = event->position();
    for (int i = 0; i < std::abs(steps); ++i)
        mouse(at, modifiers, M::press, lines >= 0 ? M::wheelDown : M::wheelUp);
    const int columns = WheelRemainder::clamped(horizontalScrollRemainder_.take(
        amount(event->pixelDelta().x(), event->angleDelta().x(), cell_.width)));
    for (int i = 0; i < std::abs(columns); ++i)
        mouse(at, modifiers, M::press, columns < 0 ? M::wheelLeft : M::wheelRight);
}

void TerminalCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu =
        contextMenuFor(event->modifiers(), event->reason() == QContextMenuEvent::Mouse);
    if (!menu) {
        event->ignore();
        return;
    }
    popUpContextMenu(std::move(menu), event->globalPos());
}

std::unique_ptr<QMenu> TerminalCanvas::contextMenuFor(Qt::KeyboardModifiers modifiers, bool rightPress)
{
    if (!wantsContextMenu(reportsMouse(modifiers), modifiers.testFlag(Qt::ControlModifier), rightPress,
                          mousePreset()))
        return nullptr;
    return makeContextMenu();
}

void TerminalCanvas::popUpContextMenu(std::unique_ptr<QMenu> menu, QPoint globalPosition)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu.release()->popup(globalPosition);
}

std::unique_ptr<QMenu> TerminalCanvas::makeContextMenu()
{
    struct Item {
        const char *title;
        CanvasAction action;
    };
    static constexpr Item edits[] = {
        {"Copy", CanvasAction::copy},
        {"Paste", CanvasAction::paste},
        {"Copy All to Clipboard", CanvasAction::copyAll},
        {"Clear Scrollback", CanvasAction::clearHistory},
    };
    static constexpr Item sessions[] = {
        {"New Session\u2026", CanvasAction::openConfiguration},
        {"Restart Session", CanvasAction::restart},
    };
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [&](const Item &item) {
        QAction *entry = menu->addAction(QString::fromUtf8(item.title));
        // Validated as the menu opens: Paste's rule reads the clipboard, which merely building
        // the menu (asking whether a click has one) must not do.
        connect(menu.get(), &QMenu::aboutToShow, entry,
                [this, entry, action = item.action] { entry->setEnabled(isEnabled(action)); });
        connect(entry, &QAction::triggered, this, [this, action = item.action] { perform(action); });
    };
    for (const Item &item : edits)
        add(item);
    menu->addSeparator();
    for (const Item &item : sessions)
        add(item);
    return menu;
}

} // namespace app
