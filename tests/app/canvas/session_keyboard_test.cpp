/*
 * The keyboard of a canvas over a running session: synthetic Qt key events reach a raw-mode
 * child as the bytes the terminal should send, the clipboard shortcuts paste by their mode, the
 * pointer hides while typing with one owner, who shows it again when it leaves its window or
 * goes, and the menu actions follow their enabled rules.
 */
#include "canvas_session_fixture.h"

#include "app/session/named_clipboards.h"

using namespace std::chrono_literals;

namespace {

using SessionKeyboardTest = app_test::CanvasSessionTest;

TEST_F(SessionKeyboardTest, KeyEventsReachTheChildAsTerminalBytes)
{
    open();
    launchHexEcho();
    canvas->optionAsMeta = true;
    press(Qt::Key_A, Qt::ControlModifier, "\x01");
    press(Qt::Key_Up);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_X, Qt::AltModifier, "x");
    press(Qt::Key_Backspace, {}, "\x08");
    press(Qt::Key_Space, Qt::ControlModifier, " ");
    press(Qt::Key_5, Qt::KeypadModifier, "5", 84); // normal keypad: typed as text
    press(Qt::Key_Enter, Qt::KeypadModifier, "\r", 104);
    press(Qt::Key_E, {}, "\u00e9");
    EXPECT_TRUE(childRead("01 1b 5b 41 1b 5b 5a 1b 78 7f 00 35 0d c3 a9"));
}

TEST_F(SessionKeyboardTest, ShiftInsertPastesBySystemModeOnlyWhileRunning)
{
    kit::TerminalOptions options;
    options.insertClipboardMode = kit::ClipboardShortcutMode::system;
    open(options);
    int reads = 0;
    session->clipboardReader = [&]() -> std::optional<std::string> {
        ++reads;
        return std::string("pasted");
    };
    launchHexEcho();
    press(Qt::Key_Insert); // the Insert key itself
    press(Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_TRUE(allInputSent());
    EXPECT_TRUE(childRead("1b 5b 32 7e 70 61 73 74 65 64"));
    EXPECT_EQ(reads, 1);

    ASSERT_TRUE(ended());
    press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(reads, 1);
}

TEST_F(SessionKeyboardTest, ControlShiftVPastesANamedClipboard)
{
    app::NamedClipboards::shared().bank.write("from the bank", "work");
    kit::TerminalOptions options;
    options.controlShiftClipboardMode = kit::ClipboardShortcutMode::named;
    options.controlShiftClipboardName = "work";
    open(options);
    launchHexEcho();
    press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "\x16");
    ASSERT_TRUE(allInputSent());
    EXPECT_TRUE(childRead(QByteArray("from the bank").toHex(' ').toStdString()));
}

TEST_F(SessionKeyboardTest, ThePointerHidesWhileTypingWithOneOwner)
{
    kit::TerminalOptions options;
    options.hideMousePointerWhileTyping = true;
    open(options);
    // The changes of the pointer's visibility (a repeated hide changes nothing).
    std::vector<bool> writes;
    canvas->pointerVisibilityWriter = [&](bool hidden) {
        if (writes.empty() || writes.back() != hidden)
            writes.push_back(hidden);
    };
    launchHexEcho();

    press(Qt::Key_A, {}, "a");
    EXPECT_EQ(writes, std::vector<bool>{true});
    EXPECT_EQ(app::TerminalCanvas::pointerHidingOwner(), canvas.get());

    // The application going inactive shows it again.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(writes, (std::vector<bool>{true, false}));
    EXPECT_EQ(app::TerminalCanvas::pointerHidingOwner(), nullptr);

    // Typing hides it again; the session ending shows it, and typing no longer hides it.
    press(Qt::Key_B, {}, "b");
    ASSERT_TRUE(childRead("61 62"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(writes, (std::vector<bool>{true, false, true, false}));
    press(Qt::Key_C, {}, "c");
    EXPECT_EQ(writes.size(), 4u);
}

TEST_F(SessionKeyboardTest, TheOwnerShowsThePointerWhenItLeavesItsWindowOrGoes)
{
    kit::TerminalOptions options;
    options.hideMousePointerWhileTyping = true;
    open(options);
    launchHexEcho();
    // Two more canvases over the session in a window of their own: one types, one never does.
    QWidget window;
    auto *owner = new app::TerminalCanvas(*source, &window);
    auto *bystander = new app::TerminalCanvas(*source, &window);
    std::vector<bool> ownerWrites;
    std::vector<bool> otherWrites;
    owner->pointerVisibilityWriter = [&](bool hidden) { ownerWrites.push_back(hidden); };
    const auto other = [&](bool hidden) { otherWrites.push_back(hidden); };
    bystander->pointerVisibilityWriter = other;
    canvas->pointerVisibilityWriter = other;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto typeIntoOwner = [&] {
        owner->setFocus();
        owner->commitText(QStringLiteral("a"));
    };

    typeIntoOwner();
    ASSERT_EQ(ownerWrites, std::vector<bool>{true});
    owner->setParent(nullptr);
    EXPECT_EQ(ownerWrites, (std::vector<bool>{true, false}));
    EXPECT_EQ(app::TerminalCanvas::pointerHidingOwner(), nullptr);

    owner->setParent(&window);
    owner->show();
    typeIntoOwner();
    ASSERT_EQ(ownerWrites.size(), 3u);
    ASSERT_EQ(app::TerminalCanvas::pointerHidingOwner(), owner);
    bystander->setParent(nullptr);
    delete bystander;
    EXPECT_EQ(app::TerminalCanvas::pointerHidingOwner(), owner);
    delete owner;
    EXPECT_EQ(ownerWrites, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(otherWrites.empty());
    EXPECT_TRUE(childRead("61 61"));
}

TEST_F(SessionKeyboardTest, MenuActionsFollowTheirEnabledRules)
{
    std::optional<std::string> clipboard;
    std::vector<std::string> written;
    open();
    session->clipboardReader = [&] { return clipboard; };
    session->clipboardWriter = [&](const std::string &text) { written.push_back(text); };

    EXPECT_FALSE(canvas->isEnabled(app::CanvasAction::paste)); // not running
    launchHexEcho();
    EXPECT_FALSE(canvas->isEnabled(app::CanvasAction::paste)); // nothing on the clipboard
    clipboard = "";
    EXPECT_TRUE(canvas->isEnabled(app::CanvasAction::paste)); // an empty text is text
    EXPECT_FALSE(canvas->isEnabled(app::CanvasAction::restart));
    canvas->canRestart = true;
    EXPECT_TRUE(canvas->isEnabled(app::CanvasAction::restart));

    canvas->perform(app::CanvasAction::copy); // no selection: the clipboard is left alone
    EXPECT_TRUE(written.empty());
    canvas->perform(app::CanvasAction::copyAll);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("ready"), std::string::npos);

    int restarts = 0;
    canvas->restartSession = [&] { ++restarts; };
    canvas->perform(app::CanvasAction::restart);
    EXPECT_EQ(restarts, 1);
}

} // namespace
