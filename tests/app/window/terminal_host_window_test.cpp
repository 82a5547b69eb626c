/*
 * TerminalHostWindow: when a resize may fit the font, and which chords a focused canvas takes
 * ahead of the window's shortcuts.
 */
#include "../model/model_environment.h"
#include "prompt_test_support.h"

#include "app/canvas/terminal_canvas.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_content.h"
#include "app/window/terminal_window_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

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

} // namespace
