/*
 * Key routing: what one key press in a terminal canvas does, decided in a fixed order (Super
 * chords, composition, Alt-Return full screen, the Insert and Ctrl+Shift clipboard shortcuts, the
 * numeric keypad, special keys, Control bytes, Alt as Meta, typed text and the editing keys). It
 * only decides: a KeyTarget (the session's keyboard, or a test's fake) carries each step out.
 */
#pragma once

#include "kit/records/terminal_choices.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QKeyEvent;

namespace kit {
struct TerminalOptions;
}

namespace app {

// The facts of one key press that routing reads.
struct KeyPress {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    std::uint32_t nativeScanCode = 0; // the physical key; 0 when unknown (synthetic events)
    QString text;
    bool isAutoRepeat = false;

    static KeyPress from(const QKeyEvent &event);
    // The characters of the key with Shift applied but no other modifier (Return, Tab, Escape
    // and Backspace give their control character): empty for keys that type nothing.
    QString charactersIgnoringModifiers() const;
};

struct KeyRouteOptions {
    bool optionAsMeta = false;
    bool fullScreenOnOptionReturn = false;
    bool backspaceIsDelete = true;
    kit::ClipboardShortcutMode insertMode = kit::ClipboardShortcutMode::terminal;
    std::string insertName;
    kit::ClipboardShortcutMode controlShiftMode = kit::ClipboardShortcutMode::terminal;
    std::string controlShiftName;

    static KeyRouteOptions from(const kit::TerminalOptions &options, bool optionAsMeta);
};

// Carries out the steps routing picks.
class KeyTarget {
public:
    virtual ~KeyTarget() = default;
    virtual bool isComposing() const = 0;
    // Alt-Return under fullScreenOnOptionReturn: true when the window takes it (toggling full
    // screen unless the press repeats or a transition runs); false when the window cannot.
    virtual bool takeFullScreenKey(bool isAutoRepeat) = 0;
    virtual void pasteBy(kit::ClipboardShortcutMode mode, const std::string &name) = 0;
    virtual void copyBy(kit::ClipboardShortcutMode mode, const std::string &name) = 0;
    virtual void hidePointerForTyping() = 0;
    // False when the engine gives the key no sequence in the current keypad mode.
    virtual bool numericKeypad(int character, Qt::KeyboardModifiers engineFlags) = 0;
    virtual void specialKey(int code, Qt::KeyboardModifiers engineFlags) = 0;
    virtual void type(std::string_view bytes) = 0;
    // Text from the keyboard layout, as an input method commits it.
    virtual void insertText(const QString &text) = 0;
};

// False when the press is not the terminal's (a Super chord, or a key that types nothing), so
// the widget passes it on.
bool routeKeyPress(const KeyPress &press, const KeyRouteOptions &options, KeyTarget &target);

// Whether the canvas takes the press before the application's shortcuts: Control chords without
// Super (bar the Ctrl+Shift letters that stand in for menu shortcuts, except C and V), and
// Shift-Insert while an Insert clipboard mode is set and nothing is being composed.
bool claimsShortcut(const KeyPress &press, kit::ClipboardShortcutMode insertMode, bool composing);

// The engine's keypad character of a physical keypad key, or of a Qt keypad key when the
// physical key is unknown.
std::optional<int> numericKeypadCharacter(const KeyPress &press);
// The engine's special key code of a Qt key.
std::optional<int> specialKeyCode(int key);

} // namespace app
