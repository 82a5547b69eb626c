/*
 * OffscreenZoomFrames on a window that is never shown: an empty frame takes the target once and
 * clears it; a frame that is not empty, or no target, changes nothing; a resize the window
 * receives reaches it while it observes.
 */
#include "app/verification/windowsimport/offscreen_zoom_frames.h"

#include "../../qt_application.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using app::verification::OffscreenZoomFrames;

TEST(OffscreenZoomFrames, AnEmptyFrameTakesTheTargetOnce)
{
    app_test::ensureApplication();
    QWidget window;
    OffscreenZoomFrames frames;
    const QRect target(30, 40, 420, 280);

    window.setGeometry(10, 20, 300, 200);
    frames.target = target;
    frames.didResize(window);
    EXPECT_EQ(window.frameGeometry(), QRect(10, 20, 300, 200)) << "a frame that is not empty";
    EXPECT_EQ(frames.target, target);

    window.setGeometry(10, 20, 0, 200);
    frames.didResize(window);
    EXPECT_EQ(window.frameGeometry(), target);
    EXPECT_FALSE(frames.target.has_value());

    window.setGeometry(10, 20, 300, 0);
    frames.didResize(window);
    EXPECT_EQ(window.frameGeometry(), QRect(10, 20, 300, 0)) << "no target left";
}

TEST(OffscreenZoomFrames, AnObservedResizeReachesIt)
{
    app_test::ensureApplication();
    QWidget window;
    OffscreenZoomFrames frames;
    frames.observe(window);
    frames.target = QRect(5, 6, 200, 100);
    window.setGeometry(1, 2, 0, 0);
    QResizeEvent resized(QSize(0, 0), QSize(300, 200));
    QCoreApplication::sendEvent(&window, &resized);
    EXPECT_EQ(window.frameGeometry(), QRect(5, 6, 200, 100));
    EXPECT_FALSE(frames.target.has_value());
}

} // namespace
