/*
 * Synthetic native input: the key table row by row (Qt key, modifiers, text and X keycode), and
 * delivery through Qt's window-system entry into a focused terminal canvas whose child, on a
 * real pseudo-terminal in raw mode, reports every byte it reads in decimal with od, and to a
 * menu shortcut of the window.
 */
#include "../../qt_application.h"
#include "../../session/session_test_support.h"

#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/synthetic_input.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <sstream>

using namespace std::chrono_literals;

namespace {

namespace keyCode = app::verification::keyCode;
namespace modifier = app::verification::modifier;
using app::verification::keyEvent;
using app::verification::nativeKey;

TEST(SyntheticKeyTable, EachRowGivesTheKeyTheXPlatformReports)
{
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const struct {
        const char *name;
        app::verification::KeyEvent event;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::uint32_t scanCode;
    } rows[] = {
        {"Return", keyEvent(keyCode::returnKey), Qt::Key_Return, {}, "\r", 36},
        {"Escape", keyEvent(keyCode::escape), Qt::Key_Escape, {}, "\x1b", 9},
        {"Tab", keyEvent(keyCode::tab), Qt::Key_Tab, {}, "\t", 23},
        {"Shift-Tab", keyEvent(keyCode::tab, modifier::shift), Qt::Key_Backtab, Qt::ShiftModifier, "", 23},
        {"Delete is Backspace", keyEvent(keyCode::deleteKey), Qt::Key_Backspace, {}, "\b", 22},
        {"Control-C",
         {QString(QChar(3)), "c", modifier::control, keyCode::c},
         Qt::Key_C,
         Qt::ControlModifier,
         QString(QChar(3)),
         54},
        {"Command-V is Super",
         {"v", "v", modifier::command, keyCode::v},
         Qt::Key_V,
         Qt::MetaModifier,
         "v",
         55},
        {"Option is Alt", {"c", "c", modifier::option, keyCode::c}, Qt::Key_C, Qt::AltModifier, "c", 54},
        {"Up arrow",
         keyEvent(keyCode::upArrow, modifier::numericPad | modifier::function),
         Qt::Key_Up,
         {},
         "",
         111},
        {"Left arrow", keyEvent(keyCode::leftArrow), Qt::Key_Left, {}, "", 113},
        {"Insert (Help)", keyEvent(keyCode::help), Qt::Key_Insert, {}, "", 118},
        {"forward Delete", keyEvent(keyCode::forwardDelete), Qt::Key_Delete, {}, "\x7f", 119},
        {"F1", keyEvent(122), Qt::Key_F1, {}, "", 67},
        {"F12", keyEvent(111), Qt::Key_F12, {}, "", 96},
        {"keypad 0", keyEvent(keyCode::keypad0, modifier::numericPad), Qt::Key_0, keypad, "0", 90},
        {"keypad 7", keyEvent(keyCode::keypad0 + 7, modifier::numericPad), Qt::Key_7, keypad, "7", 79},
        {"keypad 8", keyEvent(keyCode::keypad8, modifier::numericPad), Qt::Key_8, keypad, "8", 80},
        {"keypad decimal", keyEvent(keyCode::keypadDecimal), Qt::Key_Period, keypad, ".", 91},
        {"keypad decimal typing the locale's comma",
         {",", ",", modifier::numericPad, keyCode::keypadDecimal},
         Qt::Key_Period,
         keypad,
         ",",
         91},
        {"keypad comma", keyEvent(keyCode::keypadComma), Qt::Key_Comma, keypad, ",", 129},
        {"keypad Enter", keyEvent(keyCode::keypadEnter), Qt::Key_Enter, keypad, "\r", 104},
        {"keypad Clear is NumLock's key", keyEvent(keyCode::keypadClear), Qt::Key_NumLock, {}, "", 77},
        {"a character outside the table", app::verification::characterEvent('T'), Qt::Key_T, {}, "T", 0},
        {"a quote outside the table",
         app::verification::characterEvent('\''),
         Qt::Key_Apostrophe,
         {},
         "'",
         0},
        {"a carriage return is Return",
         app::verification::characterEvent('\r'),
         Qt::Key_Return,
         {},
         "\r",
         36},
    };
    for (const auto &row : rows) {
        const app::verification::NativeKey key = nativeKey(row.event);
        EXPECT_EQ(key.key, row.key) << row.name;
        EXPECT_EQ(key.modifiers, row.modifiers) << row.name;
        EXPECT_EQ(key.text, row.text) << row.name;
        EXPECT_EQ(key.scanCode, row.scanCode) << row.name;
    }
}

TEST(SyntheticKeyTable, KeysTypingNothingCarryTheirFunctionCharacters)
{
    EXPECT_EQ(keyEvent(keyCode::upArrow).characters, QString(QChar(0xF700)));
    EXPECT_EQ(keyEvent(keyCode::rightArrow).characters, QString(QChar(0xF703)));
    EXPECT_EQ(keyEvent(122).characters, QString(QChar(0xF704))); // F1
    EXPECT_EQ(keyEvent(keyCode::keypadEnter).characters, QString(QChar(0x03)));
    EXPECT_EQ(keyEvent(keyCode::returnKey).characters, "\r");
    EXPECT_EQ(keyEvent(1000).characters, QString()) << "no row, no character";
}

class SyntheticDeliveryTest : public testing::Test {
protected:
    // Before the fixture's session is made: its timers need the application.
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override
    {
        canvas = std::make_unique<app::TerminalCanvas>(source);
        canvas->resize(canvas->geometry().contentSize({80, 10}, canvas->cellSize()).toSize());
        app::verification::makeKeyAndFront(*canvas);
        canvas->setFocus();
        ASSERT_EQ(QApplication::activeWindow(), canvas.get()) << "active at once";
    }

    // The child reads `count` bytes in raw mode, then od prints them.
    void launchByteReport(int count)
    {
        const std::string script = "stty raw -echo; printf '\\033=READY\\n'; head -c " +
                                   std::to_string(count) + " | od -An -tu1 -v; printf 'DONE\\n'";
        session.launch(app_test::launchRequest("/bin/sh", {"-c", script}));
        ASSERT_TRUE(app_test::waitUntil([&] { return text().find("READY") != std::string::npos; }, 10s));
    }

    std::string text() const { return session.copy(true); }

    // The numbers od printed, compared as numbers whatever its spacing.
    std::optional<std::vector<int>> reportedBytes() const
    {
        const std::string all = text();
        const std::size_t ready = all.find("READY");
        const std::size_t done = all.find("DONE", ready);
        if (ready == std::string::npos || done == std::string::npos)
            return std::nullopt;
        std::istringstream numbers(all.substr(ready + 5, done - ready - 5));
        std::vector<int> bytes;
        for (int byte; numbers >> byte;)
            bytes.push_back(byte);
        return bytes;
    }

    app::TerminalSession session{kit::TerminalOptions()};
    app::SessionGridSource source{session};
    std::unique_ptr<app::TerminalCanvas> canvas;
};

TEST_F(SyntheticDeliveryTest, KeysReachARawChildAsTheirBytes)
{
    const struct {
        app::verification::KeyEvent event;
        std::vector<int> bytes;
    } keys[] = {
        {{QString(QChar(3)), "c", modifier::control, keyCode::c}, {3}},
        // Told apart from the digit by its X keycode: the application keypad's sequence.
        {keyEvent(keyCode::keypad0 + 1, modifier::numericPad), {27, 79, 113}},
        {keyEvent(keyCode::tab, modifier::shift), {27, 91, 90}},
        {keyEvent(keyCode::upArrow, modifier::numericPad | modifier::function), {27, 91, 65}},
        {app::verification::characterEvent('x'), {120}},
        {keyEvent(keyCode::returnKey), {13}},
    };
    std::vector<int> expected;
    for (const auto &key : keys)
        expected.insert(expected.end(), key.bytes.begin(), key.bytes.end());
    launchByteReport(int(expected.size()));
    for (const auto &key : keys)
        ASSERT_TRUE(app::verification::sendKeyDown(*canvas, key.event));
    ASSERT_TRUE(app_test::waitUntil([&] { return reportedBytes().has_value(); }, 10s)) << text();
    EXPECT_EQ(reportedBytes(), expected) << text();
}

TEST_F(SyntheticDeliveryTest, ASuperChordTriggersTheWindowsMenuShortcut)
{
    QAction action(QStringLiteral("New Session"));
    action.setShortcut(QKeySequence(Qt::META | Qt::Key_N));
    canvas->addAction(&action);
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    app::verification::KeyEvent superN{"n", "n", modifier::command, 45};
    ASSERT_TRUE(app::verification::sendKeyDown(*canvas, superN));
    EXPECT_EQ(triggered, 1);
}

} // namespace
