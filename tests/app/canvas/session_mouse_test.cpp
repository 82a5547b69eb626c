/*
 * The pointer side of a canvas over a running session: clicks reported to a program that asked
 * for SGR mouse reports (and kept local under Shift), wheel turns reported as buttons 4 to 7 or
 * scrolling the scrollback, motion only in all-motion mode, the button presets' pastes, and the
 * context menu's items.
 */
#include "canvas_session_fixture.h"

#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <tidewell/kx.h>

namespace {

using kit::MouseButtonPreset;

const std::string clickReports = "\x1b[?1000h\x1b[?1006h";
const std::string motionReports = "\x1b[?1003h\x1b[?1006h";

class SessionMouseTest : public app_test::CanvasSessionTest {
protected:
    static std::string hex(std::string_view bytes)
    {
        return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex(' ').toStdString();
    }

    QPointF cell(int column, int row) const
    {
        return canvas->mapFrom(canvas->window(), canvas->cellCenterInWindow(column, row));
    }

    void click(QEvent::Type type, Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(canvas.get(), &event);
    }

    void clickAndRelease(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        click(QEvent::MouseButtonPress, button, at, modifiers);
        click(QEvent::MouseButtonRelease, button, at, modifiers);
    }

    void move(QPointF at)
    {
        QMouseEvent event(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(canvas.get(), &event);
    }

    void wheel(QPoint angle, QPoint pixels = {})
    {
        const QPointF at = cell(2, 1);
        QWheelEvent event(at, canvas->mapToGlobal(at), pixels, angle, Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(canvas.get(), &event);
    }

    static kit::TerminalOptions withPreset(MouseButtonPreset preset)
    {
        kit::TerminalOptions options;
        options.setMouseButtonPreset(preset);
        return options;
    }
};

TEST_F(SessionMouseTest, ClicksAreReportedUnlessShiftKeepsThemLocal)
{
    open();
    launchHexEcho(clickReports);
    clickAndRelease(Qt::LeftButton, cell(4, 2));
    clickAndRelease(Qt::LeftButton, cell(4, 2), Qt::ShiftModifier); // mouse_override is on
    clickAndRelease(Qt::LeftButton, cell(0, 0), Qt::ControlModifier);
    EXPECT_TRUE(childRead(hex("\x1b[<0;5;3M\x1b[<0;5;3m\x1b[<16;1;1M\x1b[<16;1;1m")));
}

TEST_F(SessionMouseTest, WheelTurnsAreReportedAsButtonsFourToSevenWithTheirCap)
{
    open();
    launchHexEcho(clickReports);
    wheel({0, 120}); // up, three lines at the default setting
    wheel({0, -1200}); // down: thirty
    wheel({120, 0}); // left
    const int perNotch = QApplication::wheelScrollLines();
    std::string expected;
    for (int i = 0; i < perNotch; ++i)
        expected += "\x1b[<64;3;2M";
    for (int i = 0; i < std::min(10 * perNotch, 64); ++i)
        expected += "\x1b[<65;3;2M";
    for (int i = 0; i < perNotch; ++i)
        expected += "\x1b[<66;3;2M";
    EXPECT_TRUE(childRead(hex(expected)));
}

TEST_F(SessionMouseTest, LocalWheelTurnsScrollTheScrollbackAndIgnoreSideways)
{
    open();
    launchHexEcho(std::string(60, '\n'));
    // The engine's scroll-bar report follows the view at the next draw.
    const auto viewTop = [&] { return kx_terminal_scrollback_start(session->engine()); };
    const auto viewTopBecomes = [&](int line) {
        return app_test::waitUntil([&] { return viewTop() == line; }, std::chrono::seconds(5));
    };
    // "ready" on the screen does not mean drawn: wait for the view at the bottom of its scrollback.
    const auto atBottomOfScrollback = [&] {
        kx_terminal *engine = session->engine();
        const int total = kx_terminal_scrollback_total(engine), page = kx_terminal_scrollback_page(engine);
        return total > page && viewTop() + page == total;
    };
    ASSERT_TRUE(app_test::waitUntil(atBottomOfScrollback, std::chrono::seconds(5)));
    const int bottom = viewTop();
    wheel({0, 120});
    EXPECT_TRUE(viewTopBecomes(bottom - QApplication::wheelScrollLines()));
    wheel({0, 0}, {0, -10 * int(canvas->cellSize().height)}); // a precise swipe of ten lines down
    EXPECT_TRUE(viewTopBecomes(bottom));
    wheel({-120, 0});
    EXPECT_TRUE(viewTopBecomes(bottom));
    EXPECT_TRUE(childRead(""));
}

TEST_F(SessionMouseTest, MotionIsReportedOnlyInAllMotionMode)
{
    open();
    launchHexEcho(clickReports);
    move(cell(1, 1));
    ASSERT_TRUE(childRead(""));
    ASSERT_TRUE(ended());

    open();
    launchHexEcho(motionReports);
    move(cell(1, 1));
    EXPECT_TRUE(childRead(hex("\x1b[<35;2;2M")));
}

TEST_F(SessionMouseTest, ButtonPresetsPasteOrExtendTheSelection)
{
    struct Case {
        MouseButtonPreset preset;
        Qt::MouseButton button;
        bool pastes;
    };
    const Case cases[] = {
        {MouseButtonPreset::compromise, Qt::RightButton, true},
        {MouseButtonPreset::compromise, Qt::MiddleButton, false},
        {MouseButtonPreset::xterm, Qt::MiddleButton, true},
        {MouseButtonPreset::xterm, Qt::RightButton, false},
        {MouseButtonPreset::windows, Qt::MiddleButton, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.preset) * 10 + int(c.button));
        open(withPreset(c.preset));
        session->clipboardReader = [] { return std::optional<std::string>("clip"); };
        launchHexEcho();
        clickAndRelease(c.button, cell(1, 0));
        ASSERT_TRUE(allInputSent());
        EXPECT_TRUE(childRead(c.pastes ? hex("clip") : ""));
        ASSERT_TRUE(ended());
        int reads = 0;
        session->clipboardReader = [&] {
            ++reads;
            return std::optional<std::string>("clip");
        };
        clickAndRelease(c.button, cell(1, 0));
        EXPECT_EQ(reads, 0) << "nothing pastes once the session has ended";
    }
}

TEST_F(SessionMouseTest, TheContextMenuListsSixItemsAndOneSeparator)
{
    open();
    launchHexEcho();
    int reads = 0;
    session->clipboardReader = [&] {
        ++reads;
        return std::optional<std::string>("clip");
    };
    std::unique_ptr<QMenu> menu = canvas->makeContextMenu();
    EXPECT_EQ(reads, 0) << "building the menu reads no clipboard";
    emit menu->aboutToShow();
    EXPECT_EQ(reads, 1) << "Paste is validated as the menu opens";
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    std::vector<std::string> titles;
    for (QAction *action : menu->actions())
        titles.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Copy", "Paste", "Copy All to Clipboard", "Clear Scrollback",
                                                "-", "New Session\u2026", "Restart Session"}));
    EXPECT_FALSE(menu->actions()[6]->isEnabled()); // canRestart is false
    for (QAction *action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty());

    int newSessions = 0;
    canvas->newSession = [&] { ++newSessions; };
    menu->actions()[5]->trigger();
    EXPECT_EQ(newSessions, 1);
}

} // namespace
