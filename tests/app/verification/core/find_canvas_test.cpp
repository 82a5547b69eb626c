/*
 * findCanvas over a small widget tree: pre-order with children first to last, a match returned
 * before anything inside it, a canvas of another session passed over while the canvases inside
 * it are still searched.
 */
#include "../../qt_application.h"

#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

using app::verification::findCanvas;

struct SessionCanvas {
    app::TerminalSession session{kit::TerminalOptions()};
    app::SessionGridSource source{session};

    app::TerminalCanvas *canvasIn(QWidget *parent) { return new app::TerminalCanvas(source, parent); }
};

TEST(FindCanvas, SearchesInPreOrderAndLooksInsideOtherSessionsCanvases)
{
    app_test::ensureApplication();
    SessionCanvas first, second;
    // root
    //   plain
    //     canvas of the second session
    //       canvas of the first session (inner)
    //   canvas of the first session (outer), holding a canvas of the second
    QWidget root;
    auto *plain = new QWidget(&root);
    app::TerminalCanvas *secondOuter = second.canvasIn(plain);
    app::TerminalCanvas *firstInner = first.canvasIn(secondOuter);
    app::TerminalCanvas *firstOuter = first.canvasIn(&root);
    second.canvasIn(firstOuter);

    EXPECT_EQ(findCanvas(nullptr), nullptr);
    EXPECT_EQ(findCanvas(&root), secondOuter) << "no session: the first canvas in pre-order";
    EXPECT_EQ(findCanvas(&root, &first.session), firstInner)
        << "inside another session's canvas, before the later sibling";
    EXPECT_EQ(findCanvas(firstOuter, &first.session), firstOuter) << "the view itself comes first";
    EXPECT_EQ(findCanvas(&root, &second.session), secondOuter);

    app::TerminalSession unshown{kit::TerminalOptions()};
    EXPECT_EQ(findCanvas(&root, &unshown), nullptr);
}

} // namespace
