/*
 * Synthetic key and mouse events (synthetic_input.h) through QWindowSystemInterface, the entry
 * Qt's platform plugins deliver real input by: the key's shortcut pass, then the focus widget.
 */
#include "app/verification/core/synthetic_input.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

// The function-key characters that keys typing nothing carry.
constexpr char32_t upArrowCharacter = 0xF700;
constexpr char32_t functionCharacter(int n) { return 0xF703 + n; } // F1 is 0xF704
constexpr char32_t insertCharacter = 0xF727;
constexpr char32_t deleteCharacter = 0xF728;
constexpr char32_t homeCharacter = 0xF729;
constexpr char32_t endCharacter = 0xF72B;
constexpr char32_t pageUpCharacter = 0xF72C;
constexpr char32_t pageDownCharacter = 0xF72D;
constexpr char32_t clearLineCharacter = 0xF739;

constexpr std::string_view none = "";

// Keypad rows as X reports them with NumLock on. The keypad Clear key is NumLock's place, which
// X does not count among the keypad's keys.
constexpr std::array<KeyRow, 47> rows{{
    {keyCode::c, 'c', Qt::Key_C, Qt::Key_C, 54, false, std::nullopt},
    {keyCode::v, 'v', Qt::Key_V, Qt::Key_V, 55, false, std::nullopt},
    {keyCode::returnKey, '\r', Qt::Key_Return, Qt::Key_Return, 36, false, "\r"},
    {keyCode::tab, '\t', Qt::Key_Tab, Qt::Key_Backtab, 23, false, "\t"},
    {keyCode::deleteKey, 0x7f, Qt::Key_Backspace, Qt::Key_Backspace, 22, false, "\b"},
    {keyCode::escape, 0x1b, Qt::Key_Escape, Qt::Key_Escape, 9, false, "\x1b"},
    // The event's characters: the decimal key types the locale's separator ("." or ",").
    {keyCode::keypadDecimal, '.', Qt::Key_Period, Qt::Key_Period, 91, true, std::nullopt},
    {keyCode::keypadMultiply, '*', Qt::Key_Asterisk, Qt::Key_Asterisk, 63, true, "*"},
    {keyCode::keypadPlus, '+', Qt::Key_Plus, Qt::Key_Plus, 86, true, "+"},
    {keyCode::keypadClear, clearLineCharacter, Qt::Key_NumLock, Qt::Key_NumLock, 77, false, none},
    {keyCode::keypadDivide, '/', Qt::Key_Slash, Qt::Key_Slash, 106, true, "/"},
    {keyCode::keypadEnter, 0x03, Qt::Key_Enter, Qt::Key_Enter, 104, true, "\r"},
    {keyCode::keypadMinus, '-', Qt::Key_Minus, Qt::Key_Minus, 82, true, "-"},
    {keyCode::keypadEquals, '=', Qt::Key_Equal, Qt::Key_Equal, 125, true, "="},
    {keyCode::keypad0, '0', Qt::Key_0, Qt::Key_0, 90, true, "0"},
    {keyCode::keypad0 + 1, '1', Qt::Key_1, Qt::Key_1, 87, true, "1"},
    {keyCode::keypad0 + 2, '2', Qt::Key_2, Qt::Key_2, 88, true, "2"},
    {keyCode::keypad0 + 3, '3', Qt::Key_3, Qt::Key_3, 89, true, "3"},
    {keyCode::keypad0 + 4, '4', Qt::Key_4, Qt::Key_4, 83, true, "4"},
    {keyCode::keypad0 + 5, '5', Qt::Key_5, Qt::Key_5, 84, true, "5"},
    {keyCode::keypad0 + 6, '6', Qt::Key_6, Qt::Key_6, 85, true, "6"},
    {keyCode::keypad0 + 7, '7', Qt::Key_7, Qt::Key_7, 79, true, "7"},
    {keyCode::keypad8, '8', Qt::Key_8, Qt::Key_8, 80, true, "8"},
    {keyCode::keypad9, '9', Qt::Key_9, Qt::Key_9, 81, true, "9"},
    {keyCode::keypadComma, ',', Qt::Key_Comma, Qt::Key_Comma, 129, true, ","},
    {keyCode::help, insertCharacter, Qt::Key_Insert, Qt::Key_Insert, 118, false, none},
    {keyCode::home, homeCharacter, Qt::Key_Home, Qt::Key_Home, 110, false, none},
    {keyCode::pageUp, pageUpCharacter, Qt::Key_PageUp, Qt::Key_PageUp, 112, false, none},
    {keyCode::forwardDelete, deleteCharacter, Qt::Key_Delete, Qt::Key_Delete, 119, false, "\x7f"},
    {keyCode::end, endCharacter, Qt::Key_End, Qt::Key_End, 115, false, none},
    {keyCode::pageDown, pageDownCharacter, Qt::Key_PageDown, Qt::Key_PageDown, 117, false, none},
    {keyCode::leftArrow, upArrowCharacter + 2, Qt::Key_Left, Qt::Key_Left, 113, false, none},
    {keyCode::rightArrow, upArrowCharacter + 3, Qt::Key_Right, Qt::Key_Right, 114, false, none},
    {keyCode::downArrow, upArrowCharacter + 1, Qt::Key_Down, Qt::Key_Down, 116, false, none},
    {keyCode::upArrow, upArrowCharacter, Qt::Key_Up, Qt::Key_Up, 111, false, none},
    {122, functionCharacter(1), Qt::Key_F1, Qt::Key_F1, 67, false, none},
    {120, functionCharacter(2), Qt::Key_F2, Qt::Key_F2, 68, false, none},
    {99, functionCharacter(3), Qt::Key_F3, Qt::Key_F3, 69, false, none},
    {118, functionCharacter(4), Qt::Key_F4, Qt::Key_F4, 70, false, none},
    {96, functionCharacter(5), Qt::Key_F5, Qt::Key_F5, 71, false, none},
    {97, functionCharacter(6), Qt::Key_F6, Qt::Key_F6, 72, false, none},
    {98, functionCharacter(7), Qt::Key_F7, Qt::Key_F7, 73, false, none},
    {100, functionCharacter(8), Qt::Key_F8, Qt::Key_F8, 74, false, none},
    {101, functionCharacter(9), Qt::Key_F9, Qt::Key_F9, 75, false, none},
    {109, functionCharacter(10), Qt::Key_F10, Qt::Key_F10, 76, false, none},
    {103, functionCharacter(11), Qt::Key_F11, Qt::Key_F11, 95, false, none},
    {111, functionCharacter(12), Qt::Key_F12, Qt::Key_F12, 96, false, none},
}};

// One clock for every synthetic event, so Qt and the canvas count clicks by it.
ulong clock = 1'000'000;
Qt::MouseButtons heldButtons;

ulong nextTimestamp(bool startsARun)
{
    clock += startsARun ? ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) * 4 : 1;
    return clock;
}

// The Qt key of a character typed by a key outside the table: letters by their capital, other
// printable ASCII by its code, as Qt numbers them.
int qtKeyOf(const QString &characters)
{
    if (characters.isEmpty())
        return Qt::Key_unknown;
    const char32_t first = characters.toUcs4().value(0);
    if (first == '\r')
        return Qt::Key_Return;
    if (first < 0x20 || first == 0x7f)
        return Qt::Key_unknown;
    return int(QChar::toUpper(first));
}

QString qString(char32_t character) { return QString::fromUcs4(&character, 1); }

QWindow *platformWindow(QWidget &window)
{
    window.winId(); // makes the platform window of a widget not shown yet
    return window.windowHandle();
}

// The shortcut pass, then the press itself; true when either took it (always true while
// delivery is queued).
bool deliverKeyPress(QWindow &target, const KeyEvent &event)
{
    const NativeKey key = nativeKey(event);
    return QWindowSystemInterface::handleExtendedKeyEvent(&target, nextTimestamp(false), QEvent::KeyPress,
                                                          key.key, key.modifiers, key.scanCode, 0, 0,
                                                          key.text, event.isRepeat);
}

} // namespace

std::span<const KeyRow> keyTable() { return rows; }

const KeyRow *keyRow(int keyCode)
{
    const auto found = std::ranges::find(rows, keyCode, &KeyRow::keyCode);
    return found == rows.end() ? nullptr : &*found;
}

KeyEvent keyEvent(int keyCode, std::uint32_t modifierFlags)
{
    const KeyRow *row = keyRow(keyCode);
    const QString character = row ? qString(row->character) : QString();
    return {character, character, modifierFlags, keyCode, false};
}

KeyEvent characterEvent(char32_t character)
{
    if (character == '\r')
        return keyEvent(keyCode::returnKey);
    const QString text = qString(character);
    return {text, text, 0, 0, false};
}

Qt::KeyboardModifiers qtModifiers(std::uint32_t flags)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, (flags & modifier::shift) != 0);
    modifiers.setFlag(Qt::ControlModifier, (flags & modifier::control) != 0);
    modifiers.setFlag(Qt::AltModifier, (flags & modifier::option) != 0);
    modifiers.setFlag(Qt::MetaModifier, (flags & modifier::command) != 0);
    return modifiers;
}

NativeKey nativeKey(const KeyEvent &event)
{
    NativeKey key;
    key.modifiers = qtModifiers(event.modifierFlags);
    const KeyRow *row = keyRow(event.keyCode);
    if (!row) {
        key.key = qtKeyOf(event.charactersIgnoringModifiers);
        key.text = event.characters;
        return key;
    }
    const bool shifted = key.modifiers.testFlag(Qt::ShiftModifier) && row->shiftedQtKey != row->qtKey;
    key.key = shifted ? row->shiftedQtKey : row->qtKey;
    key.modifiers.setFlag(Qt::KeypadModifier, row->keypad);
    // X gives a key that Shift turns into another (Backtab) no text.
    if (!shifted)
        key.text =
            row->text ? QString::fromUtf8(row->text->data(), qsizetype(row->text->size())) : event.characters;
    key.scanCode = row->scanCode;
    return key;
}

bool sendKeyDown(QWidget &window, const KeyEvent &event)
{
    QWindow *target = platformWindow(window);
    if (!target)
        return false;
    deliverKeyPress(*target, event);
    QWindowSystemInterface::flushWindowSystemEvents();
    return true;
}

bool sendKeyDownAccepted(QWidget &window, const KeyEvent &event)
{
    QWindow *target = platformWindow(window);
    if (!target)
        return false;
    // Queued events first, so this press comes after them as a typed one would.
    QWindowSystemInterface::flushWindowSystemEvents();
    // Only synchronous delivery hands the press's accepted state back.
    const bool wasSynchronous = QWindowSystemInterfacePrivate::synchronousWindowSystemEvents;
    QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
    const bool accepted = deliverKeyPress(*target, event);
    QWindowSystemInterface::setSynchronousWindowSystemEvents(wasSynchronous);
    return accepted;
}

bool typeText(QWidget &window, std::string_view text)
{
    for (const char character : text)
        if (!sendKeyDown(window, characterEvent(char32_t(static_cast<unsigned char>(character)))))
            return false;
    return true;
}

bool sendKeyDownTo(QWidget &receiver, const KeyEvent &event)
{
    const NativeKey key = nativeKey(event);
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.scanCode, 0, 0, key.text, event.isRepeat);
    QCoreApplication::sendEvent(&receiver, &press);
    return press.isAccepted();
}

void postApplicationState(Qt::ApplicationState state)
{
    // Forced: delivered even when the application already has the state, as a platform's report is.
    QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(state,
                                                                                                       true);
}

bool sendMouseEvent(QWidget &window, const MouseEvent &event)
{
    QWindow *target = platformWindow(window);
    if (!target)
        return false;
    Qt::MouseButton button = Qt::NoButton;
    QEvent::Type type = QEvent::MouseMove;
    switch (event.type) {
    case MouseEventType::leftMouseDown:
    case MouseEventType::leftMouseUp: button = Qt::LeftButton; break;
    case MouseEventType::rightMouseDown:
    case MouseEventType::rightMouseUp: button = Qt::RightButton; break;
    case MouseEventType::otherMouseDown:
    case MouseEventType::otherMouseUp:
        button = event.buttonNumber == 2 ? Qt::MiddleButton : Qt::MouseButton(Qt::BackButton);
        break;
    case MouseEventType::leftMouseDragged:
    case MouseEventType::mouseMoved: break;
    }
    const bool down = event.type == MouseEventType::leftMouseDown ||
                      event.type == MouseEventType::rightMouseDown ||
                      event.type == MouseEventType::otherMouseDown;
    const bool up = button != Qt::NoButton && !down;
    if (down) {
        type = QEvent::MouseButtonPress;
        heldButtons |= button;
    } else if (up) {
        type = QEvent::MouseButtonRelease;
        heldButtons &= ~button;
    }
    const ulong timestamp = nextTimestamp(down && event.clickCount <= 1);
    // The window-system entry takes device pixels, as a platform plugin hands them over.
    const QPointF local = QHighDpi::toNativeLocalPosition(event.location, target);
    const QPointF global = QHighDpi::toNativeGlobalPosition(target->mapToGlobal(event.location), target);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        target, timestamp, local, global, heldButtons, button, type, qtModifiers(event.modifierFlags));
    return true;
}

} // namespace app::verification
