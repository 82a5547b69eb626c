/*
 * A terminal canvas over a running TerminalSession: the child's output drawn in the widget, the
 * session's grid following the canvas's size, and text committed by an input method reaching
 * the child.
 */
#include "../qt_application.h"
#include "../session/session_test_support.h"

#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>

using namespace std::chrono_literals;

namespace {

class SessionCanvasTest : public testing::Test {
protected:
    // Before the fixture's session makes its tick timer.
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override
    {
        canvas = std::make_unique<app::TerminalCanvas>(source);
        const auto size = canvas->geometry().contentSize(app::GridSize{60, 10}, canvas->cellSize());
        canvas->resize(size.toSize());
        canvas->show();
        canvas->setFocus();
    }
    bool shows(const std::string &text)
    {
        return app_test::waitUntil([&] { return canvas->visibleText().find(text) != std::string::npos; }, 5s);
    }

    app::TerminalSession session{kit::TerminalOptions{}};
    app::SessionGridSource source{session};
    std::unique_ptr<app::TerminalCanvas> canvas;
};

TEST_F(SessionCanvasTest, ChildOutputIsDrawnAtTheCanvasGrid)
{
    EXPECT_EQ(session.columns(), 60);
    EXPECT_EQ(session.rows(), 10);
    ASSERT_NO_THROW(session.launch(
        app_test::launchRequest("/bin/sh", {"-c", "stty size; printf 'hello from sh'; read x"}),
        {{"PATH", "/usr/bin:/bin"}}));
    EXPECT_TRUE(shows("10 60"));
    EXPECT_TRUE(shows("hello from sh"));
    EXPECT_EQ(canvas->lastDrawnRevision(), session.revision());
}

TEST_F(SessionCanvasTest, CommittedTextReachesTheChild)
{
    ASSERT_NO_THROW(session.launch(
        app_test::launchRequest("/bin/sh", {"-c", "read line; echo \"got [$line]\"; sleep 5"}), {}));
    QInputMethodEvent marked(QString::fromUtf8("\xE3\x81\x8B"), {});
    QCoreApplication::sendEvent(canvas.get(), &marked);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xE6\xBC\xA2\xE5\xAD\x97\r"));
    QCoreApplication::sendEvent(canvas.get(), &commit);
    EXPECT_TRUE(canvas->composition().isEmpty());
    EXPECT_TRUE(shows("got [\xE6\xBC\xA2\xE5\xAD\x97]"));
}

} // namespace
