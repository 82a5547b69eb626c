/*
 * The top-level callback queue: first-in first-out order, callbacks queued from a running one,
 * the pending flag, idempotent callbacks, and removal by context.
 */
#include "runtime/callback.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string trace;

struct Tag {
    char name;
};

void record(void *ctx) { trace += static_cast<Tag *>(ctx)->name; }

void runAll()
{
    while (run_toplevel_callbacks()) {
    }
}

class CallbackTest : public ::testing::Test {
protected:
    void SetUp() override { trace.clear(); }
    void TearDown() override { EXPECT_FALSE(toplevel_callback_pending()); }
    Tag a{'a'}, b{'b'}, c{'c'};
};

TEST_F(CallbackTest, RunsOneAtATimeInQueueOrder)
{
    EXPECT_FALSE(run_toplevel_callbacks());
    queue_toplevel_callback(record, &a);
    queue_toplevel_callback(record, &b);
    queue_toplevel_callback(record, &a);
    EXPECT_TRUE(toplevel_callback_pending());
    EXPECT_TRUE(run_toplevel_callbacks());
    EXPECT_EQ(trace, "a");
    runAll();
    EXPECT_EQ(trace, "aba");
}

struct Requeuer {
    Tag *next;
    bool pending_while_running = false;
};

void requeue(void *ctx)
{
    auto *r = static_cast<Requeuer *>(ctx);
    r->pending_while_running = toplevel_callback_pending();
    trace += 'r';
    queue_toplevel_callback(record, r->next);
}

TEST_F(CallbackTest, ACallbackQueuedWhileRunningGoesToTheEnd)
{
    Requeuer r{&c};
    queue_toplevel_callback(requeue, &r);
    queue_toplevel_callback(record, &a);
    EXPECT_TRUE(run_toplevel_callbacks());
    // The queue held only a besides the running callback; it counts as pending.
    EXPECT_TRUE(r.pending_while_running);
    runAll();
    EXPECT_EQ(trace, "rac");
}

TEST_F(CallbackTest, DeletingAContextKeepsTheOthersInOrder)
{
    IdempotentCallback ib{record, &b, false};
    IdempotentCallback ia{record, &a, false};
    queue_toplevel_callback(record, &a);
    queue_toplevel_callback(record, &b);
    queue_idempotent_callback(&ib);
    queue_toplevel_callback(record, &c);
    queue_idempotent_callback(&ia);
    queue_toplevel_callback(record, &b);
    delete_callbacks_for_context(&b);
    runAll();
    EXPECT_EQ(trace, "aca");

    // A dropped idempotent callback can be queued again.
    EXPECT_FALSE(ib.queued);
    queue_idempotent_callback(&ib);
    delete_callbacks_for_context(&c);
    runAll();
    EXPECT_EQ(trace, "acab");
}

TEST_F(CallbackTest, AnIdempotentCallbackIsQueuedOnceUntilItRuns)
{
    IdempotentCallback ic{record, &a, false};
    queue_idempotent_callback(&ic);
    queue_idempotent_callback(&ic);
    queue_toplevel_callback(record, &b);
    queue_idempotent_callback(&ic);
    runAll();
    EXPECT_EQ(trace, "ab");
    EXPECT_FALSE(ic.queued);
    queue_idempotent_callback(&ic);
    runAll();
    EXPECT_EQ(trace, "aba");
}

} // namespace
