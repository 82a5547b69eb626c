/*
 * Synthetic native input for verification runs: a logical key event (its characters, the
 * characters without modifiers, the modifier values and key codes the scenarios name keys by,
 * a repeat flag) and a logical mouse event, delivered to a window through Qt's window-system
 * entry with the X keycode on the event. Shortcut overrides, menu shortcuts, focus and the
 * terminal canvas then take them exactly as typed keys and clicks. The layer decides nothing:
 * one table says which Qt key, modifiers, text and X keycode a key code stands for, and the
 * canvas's own routing (key_routing.h, mouse_routing.h) does the rest.
 */
#pragma once

#include <QPointF>
#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class QWidget;

namespace app::verification {

// The modifier values of a key or mouse event.
namespace modifier {
inline constexpr std::uint32_t capsLock = 0x10000;
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000; // Alt
inline constexpr std::uint32_t command = 0x100000; // Super
inline constexpr std::uint32_t numericPad = 0x200000;
inline constexpr std::uint32_t function = 0x800000;
} // namespace modifier

// The key codes the scenarios name keys by (the physical key, whatever it types).
namespace keyCode {
inline constexpr int c = 8;
inline constexpr int v = 9;
inline constexpr int returnKey = 36;
inline constexpr int tab = 48;
inline constexpr int deleteKey = 51; // Backspace
inline constexpr int escape = 53;
inline constexpr int keypadDecimal = 65;
inline constexpr int keypadMultiply = 67;
inline constexpr int keypadPlus = 69;
inline constexpr int keypadClear = 71;
inline constexpr int keypadDivide = 75;
inline constexpr int keypadEnter = 76;
inline constexpr int keypadMinus = 78;
inline constexpr int keypadEquals = 81;
inline constexpr int keypad0 = 82; // keypad 1-7 follow as 83-89
inline constexpr int keypad8 = 91;
inline constexpr int keypad9 = 92;
inline constexpr int keypadComma = 95;
inline constexpr int help = 114; // Insert
inline constexpr int home = 115;
inline constexpr int pageUp = 116;
inline constexpr int forwardDelete = 117;
inline constexpr int end = 119;
inline constexpr int pageDown = 121;
inline constexpr int leftArrow = 123;
inline constexpr int rightArrow = 124;
inline constexpr int downArrow = 125;
inline constexpr int upArrow = 126;
} // namespace keyCode

struct KeyEvent {
    QString characters;
    QString charactersIgnoringModifiers;
    std::uint32_t modifierFlags = 0;
    int keyCode = 0;
    bool isRepeat = false;
};

// One row of the key table: a key code, the character its events carry (a function-key
// character for keys that type nothing), and what Qt's X platform reports for the same
// physical key.
struct KeyRow {
    int keyCode;
    char32_t character;
    int qtKey;
    // The Qt key with Shift held, where X reports another (Shift-Tab is Backtab).
    int shiftedQtKey;
    std::uint32_t scanCode; // the X keycode (evdev code + 8)
    // X reports the key with the keypad modifier.
    bool keypad;
    // The text X reports; absent: the event's characters.
    std::optional<std::string_view> text;
};

std::span<const KeyRow> keyTable();
const KeyRow *keyRow(int keyCode);

// A key event for a table key with its own character, for the given modifiers.
KeyEvent keyEvent(int keyCode, std::uint32_t modifierFlags = 0);
// A key event typing one character with no modifier: Return (key code 36) for a carriage
// return, otherwise a key outside the table.
KeyEvent characterEvent(char32_t character);

// What Qt's window-system entry is handed for a key event.
struct NativeKey {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    // 0 for a key outside the table: an unknown physical key.
    std::uint32_t scanCode = 0;
};

// Shift, Control, Alt and Super for the modifier values that stand for them.
Qt::KeyboardModifiers qtModifiers(std::uint32_t modifierFlags);

// Table keys take their row; any other key code types its characters (the Qt key of the first
// character ignoring modifiers). Shift, Control, Alt and Super come from the modifier values,
// the keypad modifier from the keypad rows alone (never from the numeric-pad value).
NativeKey nativeKey(const KeyEvent &event);

// Delivers a key press to the window, handled when this returns. False when the window has no
// platform window to deliver to.
bool sendKeyDown(QWidget &window, const KeyEvent &event);
// The same press delivered synchronously, answering whether it was taken: true when a shortcut
// matched or the focused widget (or one above it) accepted the press, false when nothing did and
// when the window has no platform window. The action of a menu bar's shortcut runs at the event
// loop's next turn, after this returns.
bool sendKeyDownAccepted(QWidget &window, const KeyEvent &event);
// Each byte of ASCII `text` as a key press of its own.
bool typeText(QWidget &window, std::string_view text);
// The press handed straight to the widget's own key handler, as a view's key-down call is: no
// shortcut pass, no focus routing. Answers whether the widget accepted it.
bool sendKeyDownTo(QWidget &receiver, const KeyEvent &event);

// The application made active or inactive as the platform reports it, handled when this returns
// (the offscreen platform never reports it by itself).
void postApplicationState(Qt::ApplicationState state);

enum class MouseEventType {
    leftMouseDown,
    leftMouseUp,
    leftMouseDragged,
    rightMouseDown,
    rightMouseUp,
    otherMouseDown,
    otherMouseUp,
    mouseMoved,
};

struct MouseEvent {
    MouseEventType type = MouseEventType::mouseMoved;
    // In the window's coordinates (top-left origin, logical pixels).
    QPointF location;
    // For the other-button events: 2 is the middle button.
    int buttonNumber = 0;
    // The press's place in a run of clicks: 1 a single click, 2 the second of a double click.
    int clickCount = 1;
    std::uint32_t modifierFlags = 0;
};

// Delivers a mouse event to the window, handled when this returns. A press with click count 1
// comes long after any earlier press, a later one of a run right after the one before, so the
// canvas counts the clicks as the event says. False without a platform window.
bool sendMouseEvent(QWidget &window, const MouseEvent &event);

} // namespace app::verification
