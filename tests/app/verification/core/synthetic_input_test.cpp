/*
 * Synthetic native input: the key table row by row (Qt key, modifiers, text and X keycode), and
 * delivery through Qt's window-system entry into a focused terminal canvas whose child, on a
 * real pseudo-terminal in raw mode, reports every byte it reads in decimal with od, and to a
 * menu shortcut of the window; the accepted answer of a press, from a terminal window with the
 * application's menu bar and from plain widgets; a posted application state and a requested activation handled at once.
 */
#include "../../model/model_environment.h"
#include "../../qt_application.h"
#include "../../session/session_test_support.h"

#include "app/canvas/mouse_routing.h"
#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/shell/application_menus.h"
#include "app/shell/kestrune_app.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/synthetic_input.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>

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

// The child reads `count` bytes in raw mode, then od prints them between READY and DONE.
std::string byteReportScript(int count)
{
    return "stty raw -echo; printf '\\033=READY\\n'; head -c " + std::to_string(count) +
           " | od -An -tu1 -v; printf 'DONE\\n'";
}

// The numbers od printed, compared as numbers whatever its spacing; none before DONE.
std::optional<std::vector<int>> bytesReported(const std::string &text)
{
    const std::size_t ready = text.find("READY");
    const std::size_t done = text.find("DONE", ready);
    if (ready == std::string::npos || done == std::string::npos)
        return std::nullopt;
    std::istringstream numbers(text.substr(ready + 5, done - ready - 5));
    std::vector<int> bytes;
    for (int byte; numbers >> byte;)
        bytes.push_back(byte);
    return bytes;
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

    void launchByteReport(int count)
    {
        session.launch(app_test::launchRequest("/bin/sh", {"-c", byteReportScript(count)}));
        ASSERT_TRUE(app_test::waitUntil([&] { return text().find("READY") != std::string::npos; }, 10s));
    }

    std::string text() const { return session.copy(true); }
    std::optional<std::vector<int>> reportedBytes() const { return bytesReported(text()); }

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

TEST_F(SyntheticDeliveryTest, APostedApplicationStateIsHandledBeforeTheCallReturns)
{
    launchByteReport(2);
    kit::TerminalOptions options;
    options.hideMousePointerWhileTyping = true;
    session.reconfigure(options);
    std::vector<bool> writes;
    canvas->pointerVisibilityWriter = [&](bool hidden) { writes.push_back(hidden); };
    canvas->commitText(QStringLiteral("x"));
    ASSERT_EQ(writes, std::vector<bool>{true});

    app::verification::postApplicationState(Qt::ApplicationInactive);
    EXPECT_EQ(writes, (std::vector<bool>{true, false})) << "the owner showed the pointer";
    EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationInactive);
    app::verification::postApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_EQ(writes.size(), 2u);
}

TEST(SettledActivation, AnActivationAskedOfTheWindowSystemIsDeliveredAtOnce)
{
    app_test::ensureApplication();
    QWidget first;
    QWidget second;
    app::verification::makeKeyAndFront(first);
    second.show();
    app::verification::makeKeyAndFront(first);
    ASSERT_EQ(QApplication::activeWindow(), &first);
    second.activateWindow(); // the window system answers later
    ASSERT_EQ(QApplication::activeWindow(), &first);
    app::verification::settleWindowActivation();
    EXPECT_EQ(QApplication::activeWindow(), &second);
}

TEST(SyntheticKeyAcceptance, APressNobodyTakesAnswersFalse)
{
    app_test::ensureApplication();
    const struct {
        const char *name;
        bool editable;
        bool accepted;
    } cases[] = {
        {"a focused widget that ignores keys", false, false},
        {"a focused line edit that types the letter", true, true},
    };
    for (const auto &c : cases) {
        QWidget window;
        QWidget *focused = c.editable ? new QLineEdit(&window) : new QWidget(&window);
        focused->setFocusPolicy(Qt::StrongFocus);
        app::verification::makeKeyAndFront(window);
        focused->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focused) << c.name;
        EXPECT_EQ(app::verification::sendKeyDownAccepted(window, app::verification::characterEvent('q')),
                  c.accepted)
            << c.name;
    }
}

// A terminal window as the program shows it, with the application's menu bar, whose Copy item
// answers to Ctrl+Shift+C as well.
class TerminalWindowAcceptanceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    // Its child reports the bytes it reads (byteReportScript).
    app::TerminalWindowController &showTerminalWindow(int count)
    {
        auto session = std::make_unique<app::TerminalSession>(kit::TerminalOptions());
        session->launch(app_test::launchRequest("/bin/sh", {"-c", byteReportScript(count)}), {});
        auto &controller = kestrune.model().addTerminalWindow(
            std::make_unique<app::TerminalWindowController>(kestrune.model(), std::move(session)));
        kestrune.model().activate(controller);
        app::verification::makeKeyAndFront(*controller.window());
        controller.window()->terminalCanvas->setFocus();
        return controller;
    }

    app_test::ModelEnvironment environment;
    app::KestruneApp kestrune;
};

TEST_F(TerminalWindowAcceptanceTest, ClipboardChordsAreTakenOnceByTheCanvasWhateverTheirMode)
{
    // One byte read, so a control byte leaked by either chord would stand in place of the "x".
    app::TerminalWindowController &controller = showTerminalWindow(1);
    QWidget &window = *controller.window();
    ASSERT_NE(window.layout()->menuBar(), nullptr);
    app::TerminalSession &session = controller.workspace().session();
    ASSERT_TRUE(
        app_test::waitUntil([&] { return session.copy(true).find("READY") != std::string::npos; }, 10s));
    session.mouse(app::EngineMouse::doubleClick, app::EngineMouse::left, 1, 0, Qt::NoModifier);
    session.mouse(app::EngineMouse::release, app::EngineMouse::left, 1, 0, Qt::NoModifier);
    ASSERT_EQ(session.copy(false), "READY");
    std::vector<std::string> written;
    session.clipboardWriter = [&](const std::string &text) { written.push_back(text); };
    kestrune.menus().refresh();
    ASSERT_TRUE(kestrune.menus().action(app::MenuCommand::copy)->isEnabled()) << "the menu could take it";

    // A menu shortcut's action runs at the event loop's next turn, so each press is followed by
    // one before its effects are read.
    kit::TerminalOptions options = session.options();
    const auto pressCopyChord = [&](kit::ClipboardShortcutMode mode) {
        options.controlShiftClipboardMode = mode;
        session.reconfigure(options);
        const bool accepted = app::verification::sendKeyDownAccepted(
            window, {"C", "C", modifier::control | modifier::shift, keyCode::c});
        QCoreApplication::processEvents();
        return accepted;
    };
    EXPECT_TRUE(pressCopyChord(kit::ClipboardShortcutMode::none));
    EXPECT_TRUE(written.empty()) << "no action, no copy";
    EXPECT_TRUE(pressCopyChord(kit::ClipboardShortcutMode::system));
    EXPECT_EQ(written, std::vector<std::string>{"READY"}) << "copied once, by the canvas alone";

    ASSERT_TRUE(app::verification::sendKeyDownAccepted(window, app::verification::characterEvent('x')));
    ASSERT_TRUE(
        app_test::waitUntil([&] { return session.copy(true).find("DONE") != std::string::npos; }, 10s));
    EXPECT_EQ(bytesReported(session.copy(true)), std::vector<int>{120}) << session.copy(true);
}

} // namespace
