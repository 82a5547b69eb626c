/*
 * PtyWriteQueue against real children on a pseudo-terminal: the 64 KiB write budget, exactly
 * one readiness notifier while a child does not read, the notifier draining the queue and going
 * away once the child reads, and the admission limits beside a stalled queue.
 */
#include "../pty_reading.h"
#include "../qt_application.h"

#include "app/session/input_limits.h"
#include "app/session/pty_child.h"
#include "app/session/pty_write_queue.h"

#include <gtest/gtest.h>

#include <QSocketNotifier>

#include <cerrno>
#include <string>

using namespace std::chrono_literals;

namespace {

struct Fixture {
    app::PtyChild child;
    app::PtyWriteQueue queue;

    explicit Fixture(const std::string &script)
    {
        app_test::ensureApplication();
        EXPECT_EQ(child.start("/usr/bin/python3", {"python3", "-c", script}, {}, 80, 24), 0);
        EXPECT_NE(app_test::readUntil(child.master(), "ready", 5s).find("ready"), std::string::npos);
        queue.setDescriptor(child.master());
    }
    int notifiers() const { return int(queue.findChildren<QSocketNotifier *>().size()); }
};

const std::string neverReads = "import tty, time\n"
                               "tty.setraw(0)\n"
                               "print('ready', flush=True)\n"
                               "time.sleep(30)\n";

} // namespace

TEST(PtyWriteQueue, AChildThatStopsReadingLeavesBytesQueuedBehindExactlyOneNotifier)
{
    Fixture f(neverReads);
    f.queue.append(std::string(f.queue.room(), 'a'));
    EXPECT_EQ(f.queue.size(), app::InputLimits::pendingLimit);
    EXPECT_EQ(f.queue.room(), 0u);

    const auto first = f.queue.flush();
    EXPECT_EQ(first.error, 0);
    EXPECT_GT(first.written, 0u);
    EXPECT_LE(first.written, app::InputLimits::writeBudget);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.queue.flush().error, 0);
    EXPECT_TRUE(f.queue.waitingForWritable());
    EXPECT_EQ(f.notifiers(), 1);
    EXPECT_GT(f.queue.size(), 0u);

    // The whole 8 MiB input queue counts the stalled bytes: exactly the rest fits, no more.
    const std::size_t pending = f.queue.size();
    const std::size_t engineQueued = 5'000'000;
    const std::size_t rest = app::InputLimits::inputQueue - pending - engineQueued;
    EXPECT_TRUE(app::InputLimits::fitsInputQueue(pending, engineQueued, rest));
    EXPECT_FALSE(app::InputLimits::fitsInputQueue(pending, engineQueued, rest + 1));

    f.queue.setDescriptor(-1);
    EXPECT_FALSE(f.queue.waitingForWritable());
    EXPECT_EQ(f.queue.flush().written, 0u);
}

TEST(PtyWriteQueue, TheNotifierDrainsTheQueueOnceTheChildReadsAndThenGoesAway)
{
    Fixture f("import os, sys, tty\n"
              "tty.setraw(0)\n"
              "print('ready', flush=True)\n"
              "total = 0\n"
              "while total < 1048576:\n"
              "    total += len(os.read(0, 65536))\n"
              "print('read', total, flush=True)\n");
    QObject::connect(&f.queue, &app::PtyWriteQueue::writable, &f.queue, [&] {
        EXPECT_EQ(f.queue.flush().error, 0);
        EXPECT_LE(f.notifiers(), 1);
    });
    f.queue.append(std::string(app::InputLimits::pendingLimit, 'b'));
    f.queue.flush();
    EXPECT_TRUE(app_test::waitUntil([&] { return f.queue.empty(); }, 10s));
    EXPECT_FALSE(f.queue.waitingForWritable());
    EXPECT_NE(app_test::readUntil(f.child.master(), "read 1048576", 5s).find("read 1048576"),
              std::string::npos);
    app_test::waitUntil([&] { return f.notifiers() == 0; }, 1s);
    EXPECT_EQ(f.notifiers(), 0);
}

TEST(PtyWriteQueue, AWriteOfNothingIsAnInputOutputErrorNotAStaleErrno)
{
    EXPECT_EQ(app::PtyWriteQueue::writeError(0, 0), EIO);
    EXPECT_EQ(app::PtyWriteQueue::writeError(0, EAGAIN), EIO);
    EXPECT_EQ(app::PtyWriteQueue::writeError(-1, EPIPE), EPIPE);
}

TEST(InputLimits, PasteAndQueueBoundaries)
{
    struct Case {
        std::size_t bytes;
        bool fits;
    };
    for (const Case c : {Case{0, true}, Case{4'194'304, true}, Case{4'194'305, false}})
        EXPECT_EQ(app::InputLimits::pasteFits(c.bytes), c.fits) << c.bytes;
    EXPECT_TRUE(app::InputLimits::fitsInputQueue(0, 0, 8'388'608));
    EXPECT_FALSE(app::InputLimits::fitsInputQueue(0, 0, 8'388'609));
    EXPECT_FALSE(app::InputLimits::fitsInputQueue(8'388'608, 1, 0));
    EXPECT_EQ(app::refusalSentence(app::InputRefusal::pasteTooLarge),
              "Paste is larger than 4 MiB. Nothing was sent; paste a smaller part or transfer a "
              "file.");
}
