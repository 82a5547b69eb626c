/*
 * SessionKeyboard: the KeyTarget of a canvas that shows a session. It carries the routed steps
 * out on the TerminalSession (keys, keypad, typed bytes, the clipboard shortcuts by their mode)
 * and on the canvas (composition, pointer hiding, the window's full-screen key).
 */
#pragma once

#include "app/canvas/key_routing.h"

namespace app {

class TerminalCanvas;
class TerminalSession;

class SessionKeyboard final : public KeyTarget {
public:
    SessionKeyboard(TerminalSession &session, TerminalCanvas &canvas) : session_(session), canvas_(canvas) {}

    bool isComposing() const override;
    bool takeFullScreenKey(bool isAutoRepeat) override;
    void pasteBy(kit::ClipboardShortcutMode mode, const std::string &name) override;
    void copyBy(kit::ClipboardShortcutMode mode, const std::string &name) override;
    void hidePointerForTyping() override;
    bool numericKeypad(int character, Qt::KeyboardModifiers engineFlags) override;
    void specialKey(int code, Qt::KeyboardModifiers engineFlags) override;
    void type(std::string_view bytes) override;
    void insertText(const QString &text) override;

private:
    TerminalSession &session_;
    TerminalCanvas &canvas_;
};

} // namespace app
