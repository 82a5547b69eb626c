/*
 * TerminalHostWindow: when a resize may fit the font, which chords a focused canvas takes
 * ahead of the window's shortcuts, when a full-screen change has settled, and the zoom button
 * that follows the size lock.
 */
#include "../model/model_environment.h"
#include "prompt_test_support.h"

#include "app/canvas/terminal_canvas.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_content.h"
#include "app/window/terminal_window_controller.h"
#include "app/window/window_level.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

using Modifiers = std::optional<Qt::KeyboardModifiers>;

TEST(TerminalHostWindow, FontFitsOnZoomOrAnAltResizeOutsideFullScreen)
{
    app_test::ensureApplication();
    struct Case {
        const char *name;
        bool changingFullScreen;
        bool performingZoom;
        Modifiers held;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"plain resize", false, false, std::nullopt, false},
        {"zoom", false, true, std::nullopt, true},
        {"live resize with Alt", false, false, Qt::AltModifier, true},
        {"live resize with Shift", false, false, Qt::ShiftModifier, false},
        {"zoom while full screen changes", true, true, Qt::AltModifier, false},
    };
    app::TerminalHostWindow window;
    for (const Case &c : cases) {
        window.changingFullScreen = c.changingFullScreen;
        window.performingZoom = c.performingZoom;
        window.liveResizeModifiers = [held = c.held](const app::TerminalHostWindow &) { return held; };
        EXPECT_EQ(window.shouldFitFontOnResize(), c.fits) << c.name;
    }
}

TEST(TerminalHostWindow, AFocusedCanvasTakesControlChordsBeforeShortcuts)
{
    const app_test::ModelEnvironment environment;
    const auto model = environment.makeModel();
    struct Case {
        const char *name;
        QKeySequence shortcut;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        kit::ClipboardShortcutMode insertMode;
        bool shortcutFires;
    };
    using Mode = kit::ClipboardShortcutMode;
    const std::vector<Case> cases = {
        {"Control-C", QKeySequence(Qt::CTRL | Qt::Key_C), Qt::Key_C, Qt::ControlModifier, Mode::terminal,
         false},
        {"Super-C", QKeySequence(Qt::META | Qt::Key_C), Qt::Key_C, Qt::MetaModifier, Mode::terminal, true},
        {"Shift-Insert for the terminal", QKeySequence(Qt::SHIFT | Qt::Key_Insert), Qt::Key_Insert,
         Qt::ShiftModifier, Mode::terminal, true},
        {"Shift-Insert pasting the clipboard", QKeySequence(Qt::SHIFT | Qt::Key_Insert), Qt::Key_Insert,
         Qt::ShiftModifier, Mode::system, false},
    };
    for (const Case &c : cases) {
        kit::TerminalOptions options;
        options.insertClipboardMode = c.insertMode;
        app::TerminalWindowController controller(*model, std::make_unique<app::TerminalSession>(options));
        app::TerminalHostWindow &window = *controller.window();
        window.show();
        QApplication::setActiveWindow(&window);
        app::TerminalCanvas *canvas = controller.content().canvas();
        canvas->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), canvas);
        QAction action(&window);
        action.setShortcut(c.shortcut);
        window.addAction(&action);
        int fired = 0;
        QObject::connect(&action, &QAction::triggered, [&] { ++fired; });
        QTest::keyClick(canvas, c.key, c.modifiers);
        EXPECT_EQ(fired, c.shortcutFires ? 1 : 0) << c.name;
    }
}

// On the offscreen platform the state flips at once and the window takes the screen's size on a
// later turn of the event loop; leaving brings the earlier size back the same way.
TEST(TerminalHostWindow, AFullScreenChangeSettlesOnceWithItsNewSize)
{
    app_test::ensureApplication();
    app::TerminalHostWindow window;
    window.setContentSize(QSize(640, 400), QSize(320, 200));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize before = window.size();
    std::vector<std::pair<bool, QSize>> settled;
    QObject::connect(&window, &app::TerminalHostWindow::fullScreenSettled,
                     [&](bool fullScreen) { settled.emplace_back(fullScreen, window.size()); });

    window.toggleFullScreen();
    EXPECT_TRUE(settled.empty()) << "settled before the resize came";
    ASSERT_TRUE(app_test::waitUntil([&] { return !settled.empty(); }, 2s));
    app_test::drainEventQueue();
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_TRUE(settled[0].first);
    EXPECT_EQ(settled[0].second, window.screen()->geometry().size());

    window.toggleFullScreen();
    ASSERT_TRUE(app_test::waitUntil([&] { return settled.size() > 1; }, 2s));
    app_test::drainEventQueue();
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_FALSE(settled[1].first);
    EXPECT_EQ(settled[1].second, before);

    // Asked for the state it is in, the window changes nothing and announces nothing.
    window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
    app_test::waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(settled.size(), 2u);
}

bool offersMaximise(const app::TerminalHostWindow &window)
{
    return window.windowHandle()->flags().testFlag(Qt::WindowMaximizeButtonHint);
}

TEST(TerminalHostWindow, TheZoomButtonFollowsTheLockWithoutRecreatingTheWindow)
{
    app_test::ensureApplication();
    app::TerminalHostWindow window;
    window.setContentSize(QSize(640, 400), QSize(320, 200));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    app::setWindowLevel(window, app::WindowLevel::floating);
    app_test::drainEventQueue();
    const WId id = window.winId();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(window.canZoom());
    EXPECT_TRUE(offersMaximise(window));

    window.setResizable(false);
    app_test::drainEventQueue();
    EXPECT_FALSE(window.canZoom());
    EXPECT_FALSE(offersMaximise(window));
    EXPECT_EQ(window.winId(), id);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.frameGeometry(), frame);
    EXPECT_EQ(app::windowLevel(window), app::WindowLevel::floating);

    // A locked window's zoom changes neither its state nor its frame.
    window.zoom();
    app_test::waitUntil([] { return false; }, 100ms);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.performingZoom);
    EXPECT_EQ(window.frameGeometry(), frame);

    window.setResizable(true);
    EXPECT_TRUE(window.canZoom());
    EXPECT_TRUE(offersMaximise(window));
    EXPECT_EQ(window.winId(), id);
    EXPECT_EQ(app::windowLevel(window), app::WindowLevel::floating);
    window.zoom();
    EXPECT_TRUE(app_test::waitUntil([&] { return window.isMaximized(); }, 2s));

    // Full screen offers no zoom either.
    window.zoom();
    ASSERT_TRUE(app_test::waitUntil([&] { return !window.isMaximized() && !window.performingZoom; }, 2s));
    window.toggleFullScreen();
    ASSERT_TRUE(app_test::waitUntil([&] { return window.isFullScreen(); }, 2s));
    EXPECT_FALSE(window.canZoom());
}

} // namespace
