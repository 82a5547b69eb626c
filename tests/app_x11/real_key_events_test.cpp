/*
 * Real X key events into a terminal: xdotool types on the test's own Xvfb into the focused
 * canvas of a session whose python3 child writes, in hex, every byte it reads. So the X
 * keymap, Qt's platform plugin and the canvas's key routing are checked together.
 */
#include "x_application.h"

#include "../app/qt_application.h"
#include "../app/session/session_test_support.h"

#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

using namespace std::chrono_literals;

class RealKeyEventsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
        session = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
        source = std::make_unique<app::SessionGridSource>(*session);
        canvas = std::make_unique<app::TerminalCanvas>(*source);
        canvas->optionAsMeta = true;
        canvas->resize(canvas->geometry().contentSize({120, 10}, canvas->cellSize()).toSize());
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        canvas->activateWindow();
        canvas->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(canvas.get()));
    }

    // The child turns on the application keypad, then writes "ready:" and the hex of each read
    // on the same line.
    void launchHexStream()
    {
        const std::string script = "import os, sys, tty\n"
                                   "tty.setraw(0)\n"
                                   "sys.stdout.write('\\x1b=ready:')\n"
                                   "sys.stdout.flush()\n"
                                   "while True:\n"
                                   "    b = os.read(0, 4096)\n"
                                   "    if not b:\n"
                                   "        break\n"
                                   "    sys.stdout.write(b.hex())\n"
                                   "    sys.stdout.flush()\n";
        ASSERT_NO_THROW(session->launch(app_test::launchRequest("/usr/bin/python3", {"-c", script}), {}));
        ASSERT_TRUE(app_test::waitUntil([&] { return readSoFar().has_value(); }, 5s));
    }

    // Everything the child read, in hex, once it has said it is ready.
    std::optional<std::string> readSoFar() const
    {
        std::string text = canvas->visibleText();
        std::erase(text, '\n');
        const std::size_t ready = text.find("ready:");
        if (ready == std::string::npos)
            return std::nullopt;
        const std::size_t start = ready + 6;
        const std::size_t end = text.find_first_not_of("0123456789abcdef", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    std::unique_ptr<app::TerminalSession> session;
    std::unique_ptr<app::SessionGridSource> source;
    std::unique_ptr<app::TerminalCanvas> canvas;
};

TEST_F(RealKeyEventsTest, TypedKeysReachTheChildAsTheirBytes)
{
    launchHexStream();
    const struct {
        const char *what;
        std::vector<std::string> keys; // xdotool key names
        const char *hex;
    } rows[] = {
        {"plain and shifted text", {"h", "shift+i"}, "6849"},
        {"Control chord", {"ctrl+a"}, "01"},
        {"Control-Space", {"ctrl+space"}, "00"},
        {"Control-[", {"ctrl+bracketleft"}, "1b"},
        {"Alt as Meta", {"alt+x"}, "1b78"},
        {"Shift-Tab", {"shift+Tab"}, "1b5b5a"},
        {"Backspace", {"BackSpace"}, "7f"},
        {"Up arrow", {"Up"}, "1b5b41"},
        // NumLock is off: the key is still keypad 1, told by its key code.
        {"keypad 1 in application keypad mode", {"KP_End"}, "1b4f71"},
        {"Return", {"Return"}, "0d"},
    };
    std::string expected;
    for (const auto &row : rows) {
        std::vector<std::string> command{"key"};
        command.insert(command.end(), row.keys.begin(), row.keys.end());
        ASSERT_TRUE(app_test::xDisplay()->xdotool(command)) << row.what;
        expected += row.hex;
        const bool arrived = app_test::waitUntil([&] { return readSoFar() == expected; }, 5s);
        EXPECT_TRUE(arrived) << row.what << ": the child read " << readSoFar().value_or("?") << ", expected "
                             << expected;
        if (!arrived)
            expected = readSoFar().value_or(expected); // the rows after it checked on their own
    }
}

} // namespace
