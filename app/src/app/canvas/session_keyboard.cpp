/*
 * The routed key steps on a session and its canvas. The system clipboard pastes only while the
 * session runs; selection and named pastes are the session's own (they check it themselves).
 */
#include "app/canvas/session_keyboard.h"

#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"

namespace app {

using kit::ClipboardShortcutMode;

bool SessionKeyboard::isComposing() const { return !canvas_.composition().isEmpty(); }

bool SessionKeyboard::takeFullScreenKey(bool isAutoRepeat)
{
    return canvas_.fullScreenKey && canvas_.fullScreenKey(isAutoRepeat);
}

void SessionKeyboard::pasteBy(ClipboardShortcutMode mode, const std::string &name)
{
    switch (mode) {
    case ClipboardShortcutMode::named: session_.pasteFromNamedClipboard(name); break;
    case ClipboardShortcutMode::selection: session_.pasteFromSelectionClipboard(); break;
    case ClipboardShortcutMode::system:
        if (session_.isRunning())
            canvas_.perform(CanvasAction::paste);
        break;
    case ClipboardShortcutMode::none:
    case ClipboardShortcutMode::terminal: break;
    }
}

void SessionKeyboard::copyBy(ClipboardShortcutMode mode, const std::string &name)
{
    switch (mode) {
    case ClipboardShortcutMode::named: session_.copyToNamedClipboard(name); break;
    case ClipboardShortcutMode::system: canvas_.perform(CanvasAction::copy); break;
    case ClipboardShortcutMode::selection:
    case ClipboardShortcutMode::none:
    case ClipboardShortcutMode::terminal: break;
    }
}

void SessionKeyboard::hidePointerForTyping() { canvas_.hideMousePointerForTyping(); }

bool SessionKeyboard::numericKeypad(int character, Qt::KeyboardModifiers engineFlags)
{
    return session_.numericKeypad(character, engineFlags);
}

void SessionKeyboard::specialKey(int code, Qt::KeyboardModifiers engineFlags)
{
    session_.specialKey(code, engineFlags);
}

void SessionKeyboard::type(std::string_view bytes) { session_.input(bytes); }

void SessionKeyboard::insertText(const QString &text) { canvas_.commitText(text); }

} // namespace app
