/*
 * A session shown in a focused canvas of an active offscreen window, with a raw-mode python3
 * child that prints in hex everything it reads before a "q" (the keyboard and mouse tests send
 * synthetic Qt events and read back the bytes the terminal sent).
 */
#pragma once

#include "../qt_application.h"
#include "../session/session_test_support.h"

#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <tidewell/kx.h>

#include <memory>
#include <string>

namespace app_test {

class CanvasSessionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void open(const kit::TerminalOptions &options = {}, app::GridSize grid = {200, 24})
    {
        session = std::make_unique<app::TerminalSession>(options);
        source = std::make_unique<app::SessionGridSource>(*session);
        canvas = std::make_unique<app::TerminalCanvas>(*source);
        canvas->resize(canvas->geometry().contentSize(grid, canvas->cellSize()).toSize());
        canvas->show();
        canvas->activateWindow();
        canvas->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(canvas.get()));
    }

    // The child first prints `before` (escape sequences that set terminal modes), then "ready".
    void launchHexEcho(const std::string &before = {})
    {
        const std::string script = "import os, sys, tty\n"
                                   "tty.setraw(0)\n"
                                   "sys.stdout.write(" +
                                   pythonString(before) +
                                   " + 'ready\\r\\n')\n"
                                   "sys.stdout.flush()\n"
                                   "seen = b''\n"
                                   "while True:\n"
                                   "    b = os.read(0, 4096)\n"
                                   "    if b.endswith(b'q'):\n"
                                   "        seen += b[:-1]\n"
                                   "        break\n"
                                   "    seen += b\n"
                                   "print('[' + seen.hex() + ']', end='\\r\\n', flush=True)\n"
                                   "os.read(0, 1)\n";
        ASSERT_NO_THROW(session->launch(launchRequest("/usr/bin/python3", {"-c", script}), {}));
        ASSERT_TRUE(shows("ready"));
    }

    // Also across the screen's line breaks.
    bool shows(const std::string &text)
    {
        using namespace std::chrono_literals;
        return waitUntil([&] { return screenText().find(text) != std::string::npos; }, 5s);
    }

    std::string screenText() const
    {
        std::string text = canvas->visibleText();
        std::erase(text, '\n');
        return text;
    }

    void press(int key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {}, quint32 scanCode = 0)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(canvas.get(), &event);
    }

    // Waits until a paste (fed to the child only from the session's ticks) has been written
    // out, so that keys typed next follow it.
    bool allInputSent()
    {
        using namespace std::chrono_literals;
        return waitUntil(
            [&] {
                return session->queuedInputBytes() == 0 &&
                       kx_terminal_has_pending_paste(session->engine()) == 0;
            },
            5s);
    }

    // Whether the child read exactly these bytes (in hex, spaces ignored) before the "q" sent
    // now. The child prints them without spaces, so a line break cannot hide one.
    bool childRead(std::string hex)
    {
        std::erase(hex, ' ');
        press(Qt::Key_Q, {}, "q");
        if (shows("[" + hex + "]"))
            return true;
        ADD_FAILURE() << "the child shows: " << screenText();
        return false;
    }

    // Ends the child (it waits for one byte after printing) and waits for the session's end.
    bool ended()
    {
        using namespace std::chrono_literals;
        press(Qt::Key_Return, {}, "\r");
        return waitUntil([&] { return !session->isRunning(); }, 5s);
    }

    std::unique_ptr<app::TerminalSession> session;
    std::unique_ptr<app::SessionGridSource> source;
    std::unique_ptr<app::TerminalCanvas> canvas;

private:
    static std::string pythonString(const std::string &text)
    {
        std::string out = "'";
        for (unsigned char c : text) {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out + "'";
    }
};

} // namespace app_test
