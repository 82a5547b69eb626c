/*
 * The program's move and cell-size requests under a real window manager: with the requests
 * allowed, a move lands with the window's frame at the asked point of the screen and a size
 * request gives the session and the kernel's PTY the asked grid; with the block on (the
 * default), neither touches the frame. The offscreen suites compare frames exactly; this shows
 * once that an accepted request also lands where a manager places and frames the window.
 */
#include "framed_window.h"
#include "x_application.h"

#include "../app/model/model_environment.h"
#include "../app/qt_application.h"
#include "../app/session/session_test_support.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <sys/ioctl.h>

#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using app::TerminalWindowController;

// "x,y wxh"
std::string text(const QRect &rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           "x" + std::to_string(rect.height());
}

// The frame as the window manager has it (framed_window.h).
QRect frame(const QWidget &window) { return window.windowHandle()->frameGeometry(); }

// "columns x rows" of the kernel's window size on the descriptor, "none" when it cannot be read.
std::string kernelGrid(int descriptor)
{
    winsize size{};
    if (descriptor < 0 || ioctl(descriptor, TIOCGWINSZ, &size) != 0)
        return "none";
    return std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row);
}

class ApplicationWindowRequests : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure(); }

    // A terminal window at 80 x 24 around a running child, framed by the manager.
    TerminalWindowController &open(bool requestsBlocked)
    {
        kit::TerminalOptions options;
        options.initialDimensions = kit::TerminalDimensions(80, 24);
        options.setFlag(kit::TerminalFlag::no_remote_resize, requestsBlocked);
        auto session = std::make_unique<app::TerminalSession>(std::move(options));
        session->launch(app_test::launchRequest("/bin/sleep", {"60"}), {});
        // As the application opens it: listed, current and brought to the front.
        model->replace(std::move(session), nullptr);
        TerminalWindowController &controller = *model->terminalController();
        EXPECT_TRUE(app_test::shownAndSettled(*controller.window()))
            << "the manager never framed the window: " << text(frame(*controller.window()));
        return controller;
    }

    // A request fed as if the child had printed it, then a line after it: once that line shows,
    // the session has handled the request.
    static void request(app::TerminalSession &session, const std::string &sequence, const std::string &after)
    {
        session.feed(sequence + after + "\r\n");
        EXPECT_TRUE(
            app_test::waitUntil([&] { return session.copy(true).find(after) != std::string::npos; }, 5s));
    }

    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model = environment.makeModel();
};

TEST_F(ApplicationWindowRequests, AllowedRequestsMoveAndResizeTheFramedWindow)
{
    TerminalWindowController &controller = open(false);
    const app::TerminalHostWindow &window = *controller.window();
    app::TerminalSession &session = controller.workspace().session();
    const QPoint asked = window.screen()->geometry().topLeft() + QPoint(40, 65);
    ASSERT_NE(frame(window).topLeft(), asked) << "the window opened where the move asks";

    request(session, "\x1b[3;40;65t", "MOVED");
    EXPECT_TRUE(app_test::waitUntil([&] { return frame(window).topLeft() == asked; }, 2s))
        << text(frame(window));
    request(session, "\x1b[8;18;66t", "RESIZED");
    EXPECT_EQ(session.columns(), 66);
    EXPECT_EQ(session.rows(), 18);
    EXPECT_EQ(kernelGrid(session.descriptor()), "66x18");
}

TEST_F(ApplicationWindowRequests, BlockedRequestsLeaveTheFrame)
{
    TerminalWindowController &controller = open(true);
    app::TerminalHostWindow &window = *controller.window();
    app::TerminalSession &session = controller.workspace().session();
    const QRect before = frame(window);

    request(session, "\x1b[3;40;65t\x1b[8;18;66t", "HANDLED");
    // A request carried out would reach the frame well within this settling.
    EXPECT_FALSE(app_test::waitUntil([&] { return frame(window) != before; }, 1s))
        << text(frame(window)) << " was " << text(before);
    EXPECT_EQ(kernelGrid(session.descriptor()), "80x24");
}

} // namespace
