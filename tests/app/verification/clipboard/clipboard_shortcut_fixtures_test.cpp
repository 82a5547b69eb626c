/*
 * The clipboard-shortcut checks' shared pieces: the switch of each mode moves its own choice
 * alone, the read-back keeps exactly the bytes the recorder printed, and the exit wait returns
 * at once for an ended child and stops one that never ends.
 */
#include "../wait_test_support.h"

#include "app/session/terminal_session.h"
#include "app/verification/clipboard/clipboard_shortcut_fixtures.h"
#include "app/verification/core/selftest_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app::verification::ShortcutSwitch;
using kit::ClipboardShortcutMode;

TEST(ClipboardShortcutSwitch, EachModeTogglesItsOwnChoiceAlone)
{
    const struct {
        bool insertMode;
        ClipboardShortcutMode kit::TerminalOptions::*toggled;
        ClipboardShortcutMode kit::TerminalOptions::*untouched;
    } cases[] = {
        {false, &kit::TerminalOptions::controlShiftClipboardMode, &kit::TerminalOptions::insertClipboardMode},
        {true, &kit::TerminalOptions::insertClipboardMode, &kit::TerminalOptions::controlShiftClipboardMode},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.insertMode ? "insert mode" : "Ctrl+Shift mode");
        const ShortcutSwitch shortcut(c.insertMode);
        kit::ConnectionProfile profile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "", 9600);
        ASSERT_FALSE(profile.terminal.has_value());
        shortcut.set(profile, true);
        ASSERT_TRUE(profile.terminal.has_value()) << "stored from the defaults";
        EXPECT_EQ((*profile.terminal).*c.toggled, ClipboardShortcutMode::system);
        EXPECT_EQ((*profile.terminal).*c.untouched, ClipboardShortcutMode::terminal);
        EXPECT_TRUE(shortcut.isOn(*profile.terminal));

        kit::TerminalOptions options = *profile.terminal;
        options.*c.untouched = ClipboardShortcutMode::system;
        shortcut.set(options, false);
        EXPECT_EQ(options.*c.toggled, ClipboardShortcutMode::terminal);
        EXPECT_EQ(options.*c.untouched, ClipboardShortcutMode::system);
        EXPECT_FALSE(shortcut.isOn(options)) << "the other mode's choice does not count";
    }
}

TEST(ClipboardPrintedBytes, KeepsWholeUnsignedBytesInOrderAndDropsEverythingElse)
{
    const struct {
        const char *text;
        std::vector<int> bytes;
    } cases[] = {
        {"NONE_READY\r\nNONE_SELECTION\r\n  81\r\n", {81}},
        {"   0  255\t7\n", {0, 255, 7}},
        // Out of range, signed, hexadecimal or glued to a word: not a byte the recorder printed.
        {"256 -1 +5 0x1 12ab 3.5 1000", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::verification::printedBytes(c.text), c.bytes);
    }
}

class FixtureExitWaitTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void launch(std::string path, std::vector<std::string> arguments)
    {
        session = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
        session->launch(app_test::launchRequest(std::move(path), std::move(arguments)), {});
    }

    std::unique_ptr<app::TerminalSession> session;
};

TEST_F(FixtureExitWaitTest, TheClipboardWaitReturnsAtOnceForAnEndedChild)
{
    launch("/bin/sh", {"-c", "exit 0"});
    ASSERT_TRUE(
        app_test::waitUntil([&] { return !session->isRunning() && !session->hasChildProcess(); }, 5s));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(app_test::thrownSentence(app::verification::clipboardWaitForExit(*session)), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "none of its rounds run out";
}

// The clipboard scenarios' wait and the mouse scenarios' longer one, over one loop.
TEST_F(FixtureExitWaitTest, AChildThatNeverEndsIsStoppedOnceTheRoundsRunOut)
{
    const struct {
        app::Task<> (*wait)(app::TerminalSession &);
        const char *sentence;
        std::chrono::milliseconds least;
    } cases[] = {
        {app::verification::clipboardWaitForExit, "Clipboard fixture did not exit", 3900ms},
        {app::verification::mousePresetWait, "Mouse fixture did not exit", 4900ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sentence);
        launch("/bin/sleep", {"30"});
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(app_test::thrownSentence(c.wait(*session)), c.sentence);
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_GT(waited, c.least);
        EXPECT_LT(waited, c.least + 3s);
        EXPECT_FALSE(session->isRunning()) << "stopped before the error";
    }
}

} // namespace
