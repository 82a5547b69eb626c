/*
 * The helpers' test process ignores SIGPIPE from its start, as each helper program does (its
 * EventLoop sets it). The test clients run on that loop too, so without this the disposition,
 * which every server and helper a test starts inherits, would depend on which test ran first.
 */
#include <csignal>

namespace {

[[maybe_unused]] const bool sigpipeIgnored = (std::signal(SIGPIPE, SIG_IGN), true);

} // namespace
