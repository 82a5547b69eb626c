/*
 * The canvas's keyboard side: key presses routed to its session (key_routing, SessionKeyboard),
 * the chords it takes before the application's shortcuts, hiding the pointer while the user
 * types (one owner in the whole application), and the menu actions with their enabled rules.
 */
#include "app/canvas/terminal_canvas.h"

#include "app/canvas/session_keyboard.h"
#include "app/canvas/terminal_grid_source.h"
#include "app/session/terminal_session.h"
#include "kit/records/terminal_options.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace app {

QPointer<TerminalCanvas> TerminalCanvas::pointerHidingOwner_;

bool TerminalCanvas::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (source_.session() &&
            claimsShortcut(KeyPress::from(*static_cast<QKeyEvent *>(event)),
                           source_.options().insertClipboardMode, !composition_.isEmpty())) {
            event->accept();
            return true;
        }
        break;
    case QEvent::WindowDeactivate: releasePointer(); break;
    case QEvent::ParentChange:
        // Taken out of its window: no focus or window change will tell it to show the pointer.
        if (!parentWidget())
            releasePointer();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void TerminalCanvas::keyPressEvent(QKeyEvent *event)
{
    TerminalSession *session = source_.session();
    if (!session) {
        QWidget::keyPressEvent(event);
        return;
    }
    SessionKeyboard keyboard(*session, *this);
    const KeyRouteOptions options = KeyRouteOptions::from(session->options(), optionAsMeta);
    event->setAccepted(routeKeyPress(KeyPress::from(*event), options, keyboard));
}

void TerminalCanvas::observePointerPolicy()
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            releasePointer();
    });
}

void TerminalCanvas::hideMousePointerForTyping()
{
    const TerminalSession *session = source_.session();
    if (!session || !session->options().hideMousePointerWhileTyping || !session->isRunning() ||
        !window()->isActiveWindow() || !hasFocus())
        return;
    pointerHidingOwner_ = this;
    writePointerVisibility(true);
}

void TerminalCanvas::releasePointer()
{
    if (pointerHidingOwner_ != this)
        return;
    pointerHidingOwner_ = nullptr;
    writePointerVisibility(false);
}

void TerminalCanvas::refreshPointerPolicy()
{
    const TerminalSession *session = source_.session();
    if (session && session->options().hideMousePointerWhileTyping && session->isRunning())
        return;
    releasePointer();
}

void TerminalCanvas::writePointerVisibility(bool hidden)
{
    if (pointerVisibilityWriter) {
        pointerVisibilityWriter(hidden);
        return;
    }
    pointerBlanked_ = hidden;
    if (hidden) {
        setCursor(Qt::BlankCursor); // until the mouse moves (mouseMoveEvent)
    } else {
        unsetCursor();
    }
}

bool TerminalCanvas::isEnabled(CanvasAction action) const
{
    switch (action) {
    case CanvasAction::restart: return canRestart;
    case CanvasAction::paste: {
        const TerminalSession *session = source_.session();
        return session && session->isRunning() && session->clipboardReader().has_value();
    }
    default: return true;
    }
}

void TerminalCanvas::perform(CanvasAction action)
{
    TerminalSession *session = source_.session();
    switch (action) {
    case CanvasAction::copy:
    case CanvasAction::copyAll:
        if (session)
            if (const std::string text = session->copy(action == CanvasAction::copyAll); !text.empty())
                session->clipboardWriter(text);
        break;
    case CanvasAction::paste:
        if (session)
            if (std::optional<std::string> text = session->clipboardReader())
                session->paste(*text);
        break;
    case CanvasAction::clearHistory: source_.screen().clearScrollback(); break;
    case CanvasAction::openConfiguration:
        if (newSession)
            newSession();
        break;
    case CanvasAction::restart:
        if (restartSession)
            restartSession();
        break;
    }
}

} // namespace app
