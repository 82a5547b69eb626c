/*
 * Reaping the child of a destroyed session off the main thread: the only work of a session that
 * runs elsewhere. It knows nothing of the session, only the child's pid, and waits for that pid
 * alone, so it never takes another owner's child.
 */
#pragma once

#include <sys/types.h>

namespace app {

struct ChildReaper {
    static constexpr int polls = 20;
    static constexpr int pollIntervalMicroseconds = 25'000;

    // Polls pid without blocking up to `polls` times, `pollIntervalMicroseconds` apart; a child
    // still there after the last poll gets SIGKILL and a blocking wait. Returns at once; the
    // work runs on a detached background thread.
    static void reapInBackground(pid_t pid);
    // The same work on the calling thread.
    static void reap(pid_t pid);
};

} // namespace app
