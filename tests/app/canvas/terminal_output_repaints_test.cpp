/*
 * The shared repaint queue on a fake clock and timer with fake canvases: one canvas per slot in
 * request order, merged duplicates, the 4 ms first delay and the 1/60 s slots, canvases that are
 * gone, off screen or up to date; the draw-time average; and the real timer once.
 */
#include "../qt_application.h"

#include "app/canvas/terminal_output_repaints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using app::TerminalOutputRepaints;

class FakeTimer : public app::RepaintTimer {
public:
    double now = 100;
    std::vector<double> delays;
    std::function<void()> armed;

    double uptime() const override { return now; }
    void start(double delay, std::function<void()> fire) override
    {
        EXPECT_FALSE(armed) << "armed twice";
        delays.push_back(delay);
        armed = std::move(fire);
    }
    // Moves the clock to the armed time and fires.
    void fire()
    {
        ASSERT_TRUE(armed);
        now += delays.back();
        auto f = std::move(armed);
        armed = nullptr;
        f();
    }
};

struct Log {
    std::vector<std::string> drawn;
    std::vector<std::string> marked;
};

class FakeCanvas : public QObject, public app::PacedCanvas {
public:
    FakeCanvas(std::string name, Log &log) : name_(std::move(name)), log_(log) {}
    bool upToDate = false;
    bool onScreen = true;

    QObject *lifetime() override { return this; }
    bool showsLatestRevision() const override { return upToDate; }
    void markNeedsDisplay() override { log_.marked.push_back(name_); }
    bool isOnScreen() const override { return onScreen; }
    void displayNow() override
    {
        log_.drawn.push_back(name_);
        upToDate = true;
    }

private:
    std::string name_;
    Log &log_;
};

class TerminalOutputRepaintsTest : public testing::Test {
protected:
    FakeTimer timer;
    TerminalOutputRepaints queue{timer};
    Log log;
    FakeCanvas a{"A", log}, b{"B", log}, c{"C", log};
    using Names = std::vector<std::string>;
};

TEST_F(TerminalOutputRepaintsTest, OneCanvasPerSlotInRequestOrder)
{
    queue.request(a);
    queue.request(b);
    queue.request(c);
    queue.request(a); // merged, keeps its place
    EXPECT_EQ(queue.pendingCount(), 3u);
    EXPECT_EQ(timer.delays, (std::vector<double>{0.004}));

    timer.fire();
    EXPECT_EQ(log.drawn, Names{"A"});
    timer.fire();
    EXPECT_EQ(log.drawn, (Names{"A", "B"}));
    timer.fire();
    EXPECT_EQ(log.drawn, (Names{"A", "B", "C"}));
    EXPECT_FALSE(timer.armed);
    EXPECT_FALSE(queue.isArmed());
    // Each later slot waits 1/60 s from the start of the one before.
    ASSERT_EQ(timer.delays.size(), 3u);
    EXPECT_NEAR(timer.delays[1], TerminalOutputRepaints::slotSeconds, 1e-9);
    EXPECT_NEAR(timer.delays[2], TerminalOutputRepaints::slotSeconds, 1e-9);
}

TEST_F(TerminalOutputRepaintsTest, TwiceBeforeTheTimerDrawsOnce)
{
    queue.request(a);
    queue.request(a);
    timer.fire();
    EXPECT_EQ(log.drawn, Names{"A"});
    EXPECT_FALSE(timer.armed);
}

TEST_F(TerminalOutputRepaintsTest, IdleQueueWaitsFourMillisecondsAndSlotsStayApart)
{
    queue.request(a);
    timer.fire();
    const double slotStart = timer.now;
    timer.now += 0.001;
    a.upToDate = false;
    queue.request(a); // right after a slot: served 1/60 s after that slot began
    ASSERT_EQ(timer.delays.size(), 2u);
    EXPECT_NEAR(timer.now + timer.delays[1], slotStart + TerminalOutputRepaints::slotSeconds, 1e-9);

    timer.fire();
    timer.now += 1; // long idle: back to the 4 ms floor
    b.upToDate = false;
    queue.request(b);
    EXPECT_DOUBLE_EQ(timer.delays.back(), 0.004);
}

TEST_F(TerminalOutputRepaintsTest, OffScreenCanvasIsMarkedAndTheNextIsDrawnInTheSameSlot)
{
    a.onScreen = false;
    queue.request(a);
    queue.request(b);
    queue.request(c);
    timer.fire();
    EXPECT_EQ(log.marked, (Names{"A", "B"}));
    EXPECT_EQ(log.drawn, Names{"B"});
    EXPECT_EQ(queue.pendingCount(), 1u);
}

TEST_F(TerminalOutputRepaintsTest, UpToDateCanvasIsDroppedUnmarked)
{
    a.upToDate = true;
    queue.request(a);
    queue.request(b);
    timer.fire();
    EXPECT_EQ(log.marked, Names{"B"});
    EXPECT_EQ(log.drawn, Names{"B"});
}

TEST_F(TerminalOutputRepaintsTest, ReleasedCanvasIsSkippedAndNotKeptAlive)
{
    auto gone = std::make_unique<FakeCanvas>("gone", log);
    QPointer<QObject> watch(gone.get());
    queue.request(*gone);
    queue.request(b);
    gone.reset();
    EXPECT_TRUE(watch.isNull());
    timer.fire();
    EXPECT_EQ(log.drawn, Names{"B"});
    EXPECT_EQ(log.marked, Names{"B"});
}

TEST_F(TerminalOutputRepaintsTest, SlotWithNothingDrawnStillSpacesTheNext)
{
    a.onScreen = false;
    queue.request(a);
    timer.fire();
    EXPECT_TRUE(log.drawn.empty());
    const double slotStart = timer.now;
    queue.request(b);
    EXPECT_NEAR(timer.now + timer.delays.back(), slotStart + TerminalOutputRepaints::slotSeconds, 1e-9);
}

TEST(DrawTimeAverage, JumpsUpAtOnceAndDecaysByAFifth)
{
    app::DrawTimeAverage average;
    EXPECT_FALSE(average.seconds());
    EXPECT_FALSE(average.isSlow());
    average.add(0.010);
    EXPECT_DOUBLE_EQ(*average.seconds(), 0.010);
    EXPECT_TRUE(average.isSlow());
    average.add(0.005);
    EXPECT_DOUBLE_EQ(*average.seconds(), 0.009);
    average.add(0.020);
    EXPECT_DOUBLE_EQ(*average.seconds(), 0.020);
    for (int i = 0; i < 4; ++i)
        average.add(0.0);
    EXPECT_NEAR(*average.seconds(), 0.008192, 1e-12);
    EXPECT_TRUE(average.isSlow());
    average.add(0.0);
    EXPECT_FALSE(average.isSlow());
}

TEST(DrawTimeAverage, OnlyOutputForSlowCanvasesInInactiveWindowsIsPaced)
{
    app::DrawTimeAverage fresh;
    app::DrawTimeAverage fast;
    fast.add(0.007);
    app::DrawTimeAverage slow;
    slow.add(0.010);
    struct Case {
        bool output, active;
        const app::DrawTimeAverage &average;
        bool paced;
    };
    for (const Case &c :
         {Case{true, false, slow, true}, Case{true, true, slow, false}, Case{false, false, slow, false},
          Case{true, false, fast, false}, Case{true, false, fresh, false}}) {
        EXPECT_EQ(app::pacesRepaint(c.output, c.active, c.average), c.paced)
            << c.output << c.active << c.average.seconds().value_or(-1);
    }
}

TEST(QtRepaintTimer, FiresOnTheEventLoopAfterTheDelay)
{
    app_test::ensureApplication();
    app::QtRepaintTimer timer;
    const double started = timer.uptime();
    double firedAt = 0;
    timer.start(0.02, [&] { firedAt = timer.uptime(); });
    ASSERT_TRUE(app_test::waitUntil([&] { return firedAt > 0; }, 2s));
    EXPECT_GE(firedAt - started, 0.019);
}

} // namespace
