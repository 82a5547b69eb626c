// Key routing: a table of (key, modifiers, options) to what the terminal receives, on a fake
// target that records each step it is asked to carry out.

#include "app/canvas/key_routing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::KeyPress;
using app::KeyRouteOptions;
using kit::ClipboardShortcutMode;

std::string hex(std::string_view bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        static const char digits[] = "0123456789abcdef";
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string flags(Qt::KeyboardModifiers m)
{
    std::string out;
    out += m.testFlag(Qt::ShiftModifier) ? "S" : "";
    out += m.testFlag(Qt::ControlModifier) ? "C" : "";
    out += m.testFlag(Qt::AltModifier) ? "A" : "";
    return out.empty() ? "-" : out;
}

std::string modeName(ClipboardShortcutMode mode)
{
    switch (mode) {
    case ClipboardShortcutMode::terminal: return "terminal";
    case ClipboardShortcutMode::none: return "none";
    case ClipboardShortcutMode::system: return "system";
    case ClipboardShortcutMode::selection: return "selection";
    case ClipboardShortcutMode::named: return "named";
    }
    return "?";
}

struct FakeTarget : app::KeyTarget {
    bool composing = false;
    bool windowTakesFullScreenKey = true;
    bool engineHasKeypadSequence = false;
    std::string log;

    void add(const std::string &entry) { log += (log.empty() ? "" : ", ") + entry; }
    bool isComposing() const override { return composing; }
    bool takeFullScreenKey(bool repeat) override
    {
        if (windowTakesFullScreenKey)
            add(repeat ? "full screen (repeat)" : "full screen");
        return windowTakesFullScreenKey;
    }
    void pasteBy(ClipboardShortcutMode mode, const std::string &name) override
    {
        add("paste " + modeName(mode) + (name.empty() ? "" : " " + name));
    }
    void copyBy(ClipboardShortcutMode mode, const std::string &name) override
    {
        add("copy " + modeName(mode) + (name.empty() ? "" : " " + name));
    }
    void hidePointerForTyping() override {}
    bool numericKeypad(int character, Qt::KeyboardModifiers f) override
    {
        if (engineHasKeypadSequence)
            add("keypad " + std::string(1, char(character)) + " " + flags(f));
        return engineHasKeypadSequence;
    }
    void specialKey(int code, Qt::KeyboardModifiers f) override
    {
        add("special " + std::to_string(code) + " " + flags(f));
    }
    void type(std::string_view bytes) override { add("type " + hex(bytes)); }
    void insertText(const QString &text) override { add("text " + text.toStdString()); }
};

struct Case {
    const char *name;
    KeyPress press;
    KeyRouteOptions options;
    std::string expected; // empty: not taken
    bool engineHasKeypadSequence = false;
};

KeyPress key(int k, Qt::KeyboardModifiers m = {}, QString text = {}, std::uint32_t scan = 0)
{
    return {k, m, scan, std::move(text), false};
}

KeyRouteOptions meta()
{
    KeyRouteOptions o;
    o.optionAsMeta = true;
    return o;
}

KeyRouteOptions withInsert(ClipboardShortcutMode mode, std::string name = {})
{
    KeyRouteOptions o;
    o.insertMode = mode;
    o.insertName = std::move(name);
    return o;
}

KeyRouteOptions withControlShift(ClipboardShortcutMode mode, std::string name = {})
{
    KeyRouteOptions o;
    o.controlShiftMode = mode;
    o.controlShiftName = std::move(name);
    return o;
}

KeyRouteOptions fullScreenKey(bool optionAsMeta)
{
    KeyRouteOptions o;
    o.fullScreenOnOptionReturn = true;
    o.optionAsMeta = optionAsMeta;
    return o;
}

const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers alt = Qt::AltModifier;
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

TEST(KeyRouting, KeysReachTheTerminalInTheFixedOrder)
{
    KeyRouteOptions noBackspaceDelete;
    noBackspaceDelete.backspaceIsDelete = false;
    const Case cases[] = {
        {"plain letter", key(Qt::Key_A, {}, "a"), {}, "text a"},
        {"Super chord is the application's", key(Qt::Key_C, Qt::MetaModifier, "c"), {}, ""},
        {"Control-A", key(Qt::Key_A, ctrl, "\x01"), {}, "type 01"},
        {"Control-[", key(Qt::Key_BracketLeft, ctrl, "\x1b"), {}, "type 1b"},
        {"Control-Space", key(Qt::Key_Space, ctrl, " "), {}, "type 00"},
        {"Control-@", key(Qt::Key_At, ctrl | shift, "\x00"), {}, "type 00"},
        {"Control-? is outside the range", key(Qt::Key_Question, ctrl | shift, "?"), {}, "text ?"},
        {"Control-Alt-a has no Escape", key(Qt::Key_A, ctrl | alt, "\x01"), meta(), "type 01"},
        {"Control-Backspace", key(Qt::Key_Backspace, ctrl, "\x08"), {}, "type 1f"},
        {"Alt-x with Meta", key(Qt::Key_X, alt, "x"), meta(), "type 1b 78"},
        {"Alt-Shift-x with Meta", key(Qt::Key_X, alt | shift, "X"), meta(), "type 1b 58"},
        {"Alt-x without Meta types the layout's text", key(Qt::Key_X, alt, "\u2248"), {}, "text \u2248"},
        {"Alt-Up with Meta", key(Qt::Key_Up, alt), meta(), "special 1 A"},
        {"Alt-Up without Meta", key(Qt::Key_Up, alt), {}, "special 1 -"},
        {"Shift-F5", key(Qt::Key_F5, shift), {}, "special 105 S"},
        {"plain Insert", key(Qt::Key_Insert), withInsert(ClipboardShortcutMode::system), "special 7 -"},
        {"Return", key(Qt::Key_Return, {}, "\r"), {}, "type 0d"},
        {"Tab", key(Qt::Key_Tab, {}, "\t"), {}, "type 09"},
        {"Shift-Tab", key(Qt::Key_Backtab, shift), {}, "type 1b 5b 5a"},
        {"Backspace is delete", key(Qt::Key_Backspace, {}, "\x08"), {}, "type 7f"},
        {"Backspace is Control-H", key(Qt::Key_Backspace, {}, "\x08"), noBackspaceDelete, "type 08"},
        {"Escape", key(Qt::Key_Escape, {}, "\x1b"), {}, "type 1b"},
        {"Alt-Return with Meta, full-screen key off", key(Qt::Key_Return, alt, "\r"), meta(), "type 1b 0d"},
        {"Alt-Return without Meta", key(Qt::Key_Return, alt, "\r"), {}, "type 0d"},
        {"a key that types nothing", key(Qt::Key_F20), {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTarget target;
        const bool taken = app::routeKeyPress(c.press, c.options, target);
        EXPECT_EQ(target.log, c.expected);
        EXPECT_EQ(taken, !c.expected.empty());
    }
}

TEST(KeyRouting, ClipboardShortcutsFollowTheirModes)
{
    const Case cases[] = {
        {"Shift-Insert system", key(Qt::Key_Insert, shift), withInsert(ClipboardShortcutMode::system),
         "paste system"},
        {"Control-Insert named", key(Qt::Key_Insert, ctrl), withInsert(ClipboardShortcutMode::named, "work"),
         "copy named work"},
        {"Shift-Insert in terminal mode is a key", key(Qt::Key_Insert, shift), {}, "special 7 S"},
        {"Alt-Insert is not a shortcut", key(Qt::Key_Insert, alt), withInsert(ClipboardShortcutMode::system),
         "special 7 -"},
        {"Control-Shift-V terminal mode is Control-V", key(Qt::Key_V, ctrl | shift, "\x16"), {}, "type 16"},
        {"Control-Shift-C selection", key(Qt::Key_C, ctrl | shift, "\x03"),
         withControlShift(ClipboardShortcutMode::selection), "copy selection"},
        {"Control-Shift-C named", key(Qt::Key_C, ctrl | shift, "\x03"),
         withControlShift(ClipboardShortcutMode::named, "notes"), "copy named notes"},
        {"Control-Shift-V system", key(Qt::Key_V, ctrl | shift, "\x16"),
         withControlShift(ClipboardShortcutMode::system), "paste system"},
        {"Control-Shift-X goes on", key(Qt::Key_X, ctrl | shift, "\x18"),
         withControlShift(ClipboardShortcutMode::system), "type 18"},
        {"Control-V alone is no shortcut", key(Qt::Key_V, ctrl, "\x16"),
         withControlShift(ClipboardShortcutMode::system), "type 16"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTarget target;
        app::routeKeyPress(c.press, c.options, target);
        EXPECT_EQ(target.log, c.expected);
    }
}

TEST(KeyRouting, TheKeypadGoesToTheEngineFirst)
{
    const std::uint32_t keypad5 = 84, keypadEnter = 104, numLock = 77, keypad8 = 80;
    const Case cases[] = {
        {"keypad 5 with a sequence", key(Qt::Key_5, keypad, "5", keypad5), {}, "keypad 5 -", true},
        {"keypad 5 without one is typed", key(Qt::Key_5, keypad, "5", keypad5), {}, "text 5"},
        {"keypad 8 with NumLock off is Up", key(Qt::Key_Up, keypad, {}, keypad8), {}, "special 1 -"},
        {"keypad Enter without a sequence", key(Qt::Key_Enter, keypad, "\r", keypadEnter), {}, "type 0d"},
        {"Alt-keypad Enter with Meta", key(Qt::Key_Enter, keypad | alt, "\r", keypadEnter), meta(),
         "type 1b 0d"},
        {"Alt-keypad Enter without Meta", key(Qt::Key_Enter, keypad | alt, "\r", keypadEnter), {}, "type 0d"},
        {"Clear without a sequence types nothing", key(Qt::Key_NumLock, {}, {}, numLock), {}, "-"},
        {"Clear with one", key(Qt::Key_NumLock, {}, {}, numLock), {}, "keypad G -", true},
        {"synthetic keypad minus", key(Qt::Key_Minus, keypad, "-"), {}, "keypad - -", true},
        {"synthetic keypad Clear", key(Qt::Key_Clear, keypad), {}, "keypad G -", true},
        {"main-row 5 is not the keypad", key(Qt::Key_5, {}, "5", 14), {}, "text 5", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTarget target;
        target.engineHasKeypadSequence = c.engineHasKeypadSequence;
        const bool taken = app::routeKeyPress(c.press, c.options, target);
        EXPECT_TRUE(taken);
        EXPECT_EQ(target.log.empty() ? "-" : target.log, c.expected);
    }
}

TEST(KeyRouting, AltReturnTogglesFullScreenOnlyWhereTheWindowTakesIt)
{
    FakeTarget target;
    KeyPress press = key(Qt::Key_Return, alt, "\r");
    EXPECT_TRUE(app::routeKeyPress(press, fullScreenKey(false), target));
    press.isAutoRepeat = true;
    EXPECT_TRUE(app::routeKeyPress(press, fullScreenKey(false), target));
    EXPECT_EQ(target.log, "full screen, full screen (repeat)");

    FakeTarget fixedWindow;
    fixedWindow.windowTakesFullScreenKey = false;
    app::routeKeyPress(key(Qt::Key_Return, alt, "\r"), fullScreenKey(true), fixedWindow);
    EXPECT_EQ(fixedWindow.log, "type 1b 0d");

    FakeTarget withShift;
    app::routeKeyPress(key(Qt::Key_Return, alt | shift, "\r"), fullScreenKey(false), withShift);
    EXPECT_EQ(withShift.log, "type 0d");
}

TEST(KeyRouting, NothingButTheComposingInputMethodSeesKeysWhileTextIsMarked)
{
    FakeTarget target;
    target.composing = true;
    EXPECT_TRUE(
        app::routeKeyPress(key(Qt::Key_Insert, shift), withInsert(ClipboardShortcutMode::system), target));
    EXPECT_TRUE(app::routeKeyPress(key(Qt::Key_A, ctrl, "\x01"), {}, target));
    EXPECT_EQ(target.log, "");
}

TEST(KeyRouting, TheCanvasClaimsControlAndInsertChordsButNotMenuLetters)
{
    struct Claim {
        const char *name;
        KeyPress press;
        ClipboardShortcutMode insertMode;
        bool composing;
        bool claimed;
    };
    const ClipboardShortcutMode terminal = ClipboardShortcutMode::terminal;
    const ClipboardShortcutMode system = ClipboardShortcutMode::system;
    const Claim cases[] = {
        {"Control-A", key(Qt::Key_A, ctrl), terminal, false, true},
        {"Control-Shift-C", key(Qt::Key_C, ctrl | shift), terminal, false, true},
        {"Control-Shift-V", key(Qt::Key_V, ctrl | shift), terminal, false, true},
        {"Control-Shift-N stays the menu's", key(Qt::Key_N, ctrl | shift), terminal, false, false},
        {"Control-Shift-Alt-N stays the menu's", key(Qt::Key_N, ctrl | shift | alt), terminal, false, false},
        {"Shift-Insert pasting", key(Qt::Key_Insert, shift), system, false, true},
        {"Shift-Insert while composing", key(Qt::Key_Insert, shift), system, true, false},
        {"Shift-Insert for the terminal", key(Qt::Key_Insert, shift), terminal, false, false},
        {"Control-Insert", key(Qt::Key_Insert, ctrl), system, false, true},
        {"Super-C", key(Qt::Key_C, Qt::MetaModifier), terminal, false, false},
        {"Control-Super-A", key(Qt::Key_A, ctrl | Qt::MetaModifier), terminal, false, false},
        {"plain letter", key(Qt::Key_A), terminal, false, false},
    };
    for (const Claim &c : cases)
        EXPECT_EQ(app::claimsShortcut(c.press, c.insertMode, c.composing), c.claimed) << c.name;
}

} // namespace
