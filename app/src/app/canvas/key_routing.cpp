/*
 * The order in which a terminal key press is taken, and the key tables behind it: X keycodes of
 * the numeric keypad (evdev code + 8, as both X11 and Wayland report them), Qt keypad keys for
 * synthetic events, and the special keys the engine encodes.
 */
#include "app/canvas/key_routing.h"

#include "kit/records/terminal_options.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace app {

namespace {

using kit::ClipboardShortcutMode;

constexpr int carriageReturn = 13;
constexpr char escape = '\x1b';

// NumLock sits where the keypad Clear key is on keyboards that have one.
constexpr std::array<std::pair<std::uint32_t, int>, 19> keypadScanCodes{{
    {90, '0'},  {87, '1'},  {88, '2'}, {89, '3'}, {83, '4'}, {84, '5'}, {85, '6'},  {79, '7'},
    {80, '8'},  {81, '9'},  {91, '.'}, {86, '+'}, {82, '-'}, {63, '*'}, {106, '/'}, {104, carriageReturn},
    {125, '='}, {129, ','}, {77, 'G'},
}};

constexpr std::array<std::pair<int, int>, 18> keypadQtKeys{{
    {Qt::Key_0, '0'},
    {Qt::Key_1, '1'},
    {Qt::Key_2, '2'},
    {Qt::Key_3, '3'},
    {Qt::Key_4, '4'},
    {Qt::Key_5, '5'},
    {Qt::Key_6, '6'},
    {Qt::Key_7, '7'},
    {Qt::Key_8, '8'},
    {Qt::Key_9, '9'},
    {Qt::Key_Period, '.'},
    {Qt::Key_Plus, '+'},
    {Qt::Key_Minus, '-'},
    {Qt::Key_Asterisk, '*'},
    {Qt::Key_Slash, '/'},
    {Qt::Key_Enter, carriageReturn},
    {Qt::Key_Equal, '='},
    {Qt::Key_Comma, ','},
}};

constexpr std::array<std::pair<int, int>, 22> specialKeys{{
    {Qt::Key_Up, 1},    {Qt::Key_Down, 2},   {Qt::Key_Right, 3},  {Qt::Key_Left, 4},   {Qt::Key_Home, 5},
    {Qt::Key_End, 6},   {Qt::Key_Insert, 7}, {Qt::Key_Delete, 8}, {Qt::Key_PageUp, 9}, {Qt::Key_PageDown, 10},
    {Qt::Key_F1, 101},  {Qt::Key_F2, 102},   {Qt::Key_F3, 103},   {Qt::Key_F4, 104},   {Qt::Key_F5, 105},
    {Qt::Key_F6, 106},  {Qt::Key_F7, 107},   {Qt::Key_F8, 108},   {Qt::Key_F9, 109},   {Qt::Key_F10, 110},
    {Qt::Key_F11, 111}, {Qt::Key_F12, 112},
}};

template <typename Key, std::size_t N>
std::optional<int> lookUp(const std::array<std::pair<Key, int>, N> &table, Key key)
{
    for (const auto &[k, value] : table)
        if (k == key)
            return value;
    return std::nullopt;
}

// Shift, Control and Alt only, so that "Shift" means Shift alone.
Qt::KeyboardModifiers modifierSet(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

bool isPrintable(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7f; });
}

// Insert chords: true when taken.
bool routeInsertShortcut(Qt::KeyboardModifiers set, const KeyRouteOptions &options, KeyTarget &target)
{
    if (set == Qt::ShiftModifier) {
        target.pasteBy(options.insertMode, options.insertName);
        return true;
    }
    if (set == Qt::ControlModifier) {
        target.copyBy(options.insertMode, options.insertName);
        return true;
    }
    return false;
}

bool routeControlShiftShortcut(const KeyPress &press, const KeyRouteOptions &options, KeyTarget &target)
{
    const QString characters = press.charactersIgnoringModifiers().toLower();
    if (characters == QLatin1String("c")) {
        target.copyBy(options.controlShiftMode, options.controlShiftName);
        return true;
    }
    if (characters == QLatin1String("v")) {
        target.pasteBy(options.controlShiftMode, options.controlShiftName);
        return true;
    }
    return false;
}

// The editing keys an input system would turn into commands.
std::optional<std::string> editingKeyBytes(int key, const KeyRouteOptions &options)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return std::string(1, '\r');
    case Qt::Key_Tab: return std::string(1, '\t');
    case Qt::Key_Backtab: return std::string("\x1b[Z");
    case Qt::Key_Backspace: return std::string(1, options.backspaceIsDelete ? '\x7f' : '\x08');
    case Qt::Key_Escape: return std::string(1, escape);
    default: return std::nullopt;
    }
}

// What is left after the shortcuts: keypad, special keys, Control bytes, Meta, then text.
bool routeTyping(const KeyPress &press, const KeyRouteOptions &options, KeyTarget &target)
{
    Qt::KeyboardModifiers engineFlags = modifierSet(press.modifiers);
    if (!options.optionAsMeta)
        engineFlags &= ~Qt::AltModifier;

    if (std::optional<int> character = numericKeypadCharacter(press)) {
        if (target.numericKeypad(*character, engineFlags))
            return true;
        if (*character == carriageReturn) {
            target.type(engineFlags.testFlag(Qt::AltModifier) ? "\x1b\r" : "\r");
            return true;
        }
        if (*character == 'G')
            return true;
    }
    if (std::optional<int> code = specialKeyCode(press.key)) {
        target.specialKey(*code, engineFlags);
        return true;
    }
    const QString characters = press.charactersIgnoringModifiers();
    if (press.modifiers.testFlag(Qt::ControlModifier) && !characters.isEmpty()) {
        const char32_t first = characters.toUcs4().value(0);
        if ((first >= 0x40 && first <= 0x7f) || first == 0x20) {
            // Control with Alt lands here too, without the Escape prefix.
            target.type(std::string(1, static_cast<char>(first & 0x1f)));
            return true;
        }
    }
    if (press.modifiers.testFlag(Qt::AltModifier) && options.optionAsMeta && !characters.isEmpty()) {
        target.type(std::string(1, escape) + characters.toStdString());
        return true;
    }
    if (std::optional<std::string> bytes = editingKeyBytes(press.key, options)) {
        target.type(*bytes);
        return true;
    }
    if (!isPrintable(press.text))
        return false;
    target.insertText(press.text);
    return true;
}

} // namespace

KeyPress KeyPress::from(const QKeyEvent &event)
{
    return {event.key(), event.modifiers(), event.nativeScanCode(), event.text(), event.isAutoRepeat()};
}

QString KeyPress::charactersIgnoringModifiers() const
{
    // The editing keys carry their control character, so Control and Meta apply to them too.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Backspace: return QStringLiteral("\x7f");
    default: break;
    }
    if (isPrintable(text))
        return text;
    // Control (and some layouts with Alt) leave no usable text: take the key's own character.
    if (key <= 0 || key >= Qt::Key_Escape || !QChar::isPrint(char32_t(key)))
        return {};
    const QString character = QString(QChar(char16_t(key)));
    return modifiers.testFlag(Qt::ShiftModifier) ? character : character.toLower();
}

KeyRouteOptions KeyRouteOptions::from(const kit::TerminalOptions &options, bool optionAsMeta)
{
    return {optionAsMeta,
            options.fullScreenOnOptionReturn,
            options.flag(kit::TerminalFlag::bksp_is_delete),
            options.insertClipboardMode,
            options.insertClipboardName,
            options.controlShiftClipboardMode,
            options.controlShiftClipboardName};
}

bool routeKeyPress(const KeyPress &press, const KeyRouteOptions &options, KeyTarget &target)
{
    if (press.modifiers.testFlag(Qt::MetaModifier))
        return false;
    if (target.isComposing()) {
        target.hidePointerForTyping();
        return true;
    }
    const Qt::KeyboardModifiers set = modifierSet(press.modifiers);
    if (set == Qt::AltModifier && options.fullScreenOnOptionReturn && press.key == Qt::Key_Return &&
        target.takeFullScreenKey(press.isAutoRepeat))
        return true;
    if (options.insertMode != ClipboardShortcutMode::terminal && press.key == Qt::Key_Insert &&
        routeInsertShortcut(set, options, target))
        return true;
    if (set == (Qt::ShiftModifier | Qt::ControlModifier) &&
        options.controlShiftMode != ClipboardShortcutMode::terminal &&
        routeControlShiftShortcut(press, options, target))
        return true;
    target.hidePointerForTyping();
    return routeTyping(press, options, target);
}

bool claimsShortcut(const KeyPress &press, ClipboardShortcutMode insertMode, bool composing)
{
    if (press.modifiers.testFlag(Qt::MetaModifier))
        return false;
    const Qt::KeyboardModifiers set = modifierSet(press.modifiers);
    if (press.key == Qt::Key_Insert && set == Qt::ShiftModifier)
        return insertMode != ClipboardShortcutMode::terminal && !composing;
    if (!set.testFlag(Qt::ControlModifier))
        return false;
    const bool menuLetter = set.testFlag(Qt::ShiftModifier) && press.key >= Qt::Key_A &&
                            press.key <= Qt::Key_Z && press.key != Qt::Key_C && press.key != Qt::Key_V;
    return !menuLetter;
}

std::optional<int> numericKeypadCharacter(const KeyPress &press)
{
    if (press.nativeScanCode != 0)
        return lookUp(keypadScanCodes, press.nativeScanCode);
    if (!press.modifiers.testFlag(Qt::KeypadModifier))
        return std::nullopt;
    if (press.key == Qt::Key_Clear)
        return 'G';
    return lookUp(keypadQtKeys, press.key);
}

std::optional<int> specialKeyCode(int key) { return lookUp(specialKeys, key); }

} // namespace app
