/*
 * The scrollbar scenarios' hold on a canvas's scroller, on a shown canvas of a real session: a
 * scroll bar that is not the canvas's own child is not found; the scroller's action, sent as the
 * scenarios send it, moves the view to the oldest line and back to the latest, and a canvas that
 * no longer hears the action reports it unhandled; hiding the scrollbar live keeps the same
 * scroller, hidden, zero wide and disabled; the knob style the painter sets reads as its number.
 */
#include "../../canvas/canvas_session_fixture.h"

#include "app/verification/windowbehaviour/scrollbar_control.h"

#include "kit/base/profile_error.h"

#include <QScrollBar>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using app::verification::knobStyleNumber;
using app::verification::scrollbarControl;
using app::verification::scrollerDoubleValue;
using app::verification::sendScrollerAction;

class ScrollbarControlTest : public app_test::CanvasSessionTest {
protected:
    // A canvas of 80 x 24 whose session has 100 lines of history, its scroller drawn for them.
    void openWithHistory(const kit::TerminalOptions &options = {})
    {
        open(options, {80, 24});
        std::string lines;
        for (int line = 0; line < 100; ++line)
            lines += "History " + std::to_string(line) + "\r\n";
        session->feed(lines);
        ASSERT_TRUE(app_test::waitUntil(
            [this] {
                const auto [total, start, page] = position();
                scrollbarControl(*canvas);
                return page < total && canvas->scroller()->maximum() == total - page;
            },
            5s));
    }

    app::TerminalScreenView::ScrollPosition position() const { return session->screen().scrollPosition(); }

    // Until the engine's report shows the view at `start`, the scroller drawn for it.
    bool viewStartsAt(int start)
    {
        return app_test::waitUntil(
            [this, start] {
                scrollbarControl(*canvas);
                return position().start == start && canvas->scroller()->value() == start;
            },
            5s);
    }
};

TEST_F(ScrollbarControlTest, AScrollBarInsideAChildWidgetIsNotTheCanvasScroller)
{
    open();
    auto *inner = new QWidget(canvas.get());
    canvas->scroller()->setParent(inner);
    try {
        scrollbarControl(*canvas);
        FAIL() << "a scroller was found";
    } catch (const kit::ProfileError &error) {
        EXPECT_EQ(error.message(), "Native scrollbar missing");
    }
}

TEST_F(ScrollbarControlTest, SentActionMovesTheViewToTheOldestLineAndBackToTheLatest)
{
    openWithHistory();
    const auto [total, start, page] = position();
    ASSERT_EQ(start, total - page);
    EXPECT_EQ(scrollerDoubleValue(*canvas->scroller()), 1.0);

    EXPECT_TRUE(sendScrollerAction(*canvas, 0));
    ASSERT_TRUE(viewStartsAt(0));
    EXPECT_EQ(scrollerDoubleValue(*canvas->scroller()), 0.0);

    EXPECT_TRUE(sendScrollerAction(*canvas, 1));
    ASSERT_TRUE(viewStartsAt(total - page));
    EXPECT_EQ(scrollerDoubleValue(*canvas->scroller()), 1.0);
}

TEST_F(ScrollbarControlTest, ActionIsUnhandledOnceTheCanvasNoLongerHearsIt)
{
    openWithHistory();
    ASSERT_TRUE(canvas->scrollerHasAction());
    QObject::disconnect(canvas->scroller(), &QScrollBar::actionTriggered, canvas.get(), nullptr);
    EXPECT_FALSE(canvas->scrollerHasAction());
    EXPECT_FALSE(sendScrollerAction(*canvas, 0));
}

TEST_F(ScrollbarControlTest, HidingTheScrollbarLiveKeepsTheSameScrollerHiddenZeroWideAndDisabled)
{
    kit::TerminalOptions options;
    options.scrollbarOnLeft = true;
    openWithHistory(options);
    ASSERT_NO_THROW(session->launch(app_test::launchRequest("/bin/sleep", {"30"}), {}));
    QScrollBar *const shown = &scrollbarControl(*canvas);
    ASSERT_EQ(shown, canvas->scroller());
    ASSERT_FALSE(shown->isHidden());
    ASSERT_TRUE(shown->isEnabled());
    ASSERT_EQ(shown->geometry().width(), 16);

    options.setFlag(kit::TerminalFlag::scrollbar, false);
    session->reconfigure(options);
    EXPECT_EQ(&scrollbarControl(*canvas), shown);
    EXPECT_EQ(shown->geometry().width(), 0);
    EXPECT_TRUE(shown->isHidden());
    EXPECT_FALSE(shown->isEnabled());
    EXPECT_EQ(canvas->geometry().textOriginX(), 4);

    options.setFlag(kit::TerminalFlag::scrollbar, true);
    session->reconfigure(options);
    EXPECT_EQ(&scrollbarControl(*canvas), shown);
    EXPECT_EQ(shown->geometry().x(), 0);
    EXPECT_TRUE(shown->isEnabled());
    EXPECT_EQ(canvas->geometry().textOriginX(), 20);
    session->stop();
}

TEST_F(ScrollbarControlTest, KnobStyleNumberFollowsTheTerminalBackgroundAlsoWhenHidden)
{
    const struct {
        const char *what;
        std::optional<std::uint32_t> background;
        bool shown;
        int knobStyle;
    } cases[] = {
        {"default dark background", std::nullopt, true, 2},
        {"light background", 0xF0F0F0, true, 1},
        {"light background, scrollbar hidden", 0xF0F0F0, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        kit::TerminalOptions options;
        if (c.background)
            options.colours[2] = *c.background;
        options.setFlag(kit::TerminalFlag::scrollbar, c.shown);
        canvas.reset(); // the canvas goes before the session it shows
        source.reset();
        session.reset();
        open(options);
        // The palette reaches the engine's report on the session's tick.
        EXPECT_TRUE(app_test::waitUntil(
            [&] { return knobStyleNumber(scrollbarControl(*canvas)) == c.knobStyle; }, 5s));
    }
}

TEST(ScrollerDoubleValue, IsOneWithoutHistoryAndTheValueOverTheMaximumWithIt)
{
    app_test::ensureApplication();
    QScrollBar scroller(Qt::Vertical);
    scroller.setRange(0, 0);
    EXPECT_EQ(scrollerDoubleValue(scroller), 1.0);
    scroller.setRange(0, 80);
    scroller.setValue(20);
    EXPECT_EQ(scrollerDoubleValue(scroller), 0.25);
    EXPECT_EQ(knobStyleNumber(scroller), 0); // never drawn: no style set
}

} // namespace
