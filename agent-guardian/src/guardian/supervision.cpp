/*
 * Supervision loop and stop sequence (see supervision.h). The loop wakes at least every 100 ms,
 * which bounds how late a closed lifeline or a stop signal is noticed.
 */
#include "guardian/supervision.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace guardian {

namespace {

volatile sig_atomic_t stopping = 0;

extern "C" void stop_signal(int) { stopping = 1; }

constexpr int kPassMilliseconds = 100;
constexpr int kStopPolls = 20;
constexpr long kStopPollNanoseconds = 50L * 1000 * 1000;

// Reaps the agent when it has ended; an agent that can no longer be waited for counts as ended.
bool agent_ended(pid_t agent)
{
    int status = 0;
    pid_t reaped = waitpid(agent, &status, WNOHANG);
    return reaped == agent || (reaped < 0 && errno == ECHILD);
}

// False when the lifeline has ended: end of file, a read error, or an error of the wait itself.
bool lifeline_open()
{
    struct pollfd lifeline {};
    lifeline.fd = STDIN_FILENO;
    lifeline.events = POLLIN;
    int ready = poll(&lifeline, 1, kPassMilliseconds);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char discarded[64];
    return read(STDIN_FILENO, discarded, sizeof discarded) > 0;
}

void sleep_one_poll()
{
    struct timespec remaining = {0, kStopPollNanoseconds};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void stop_agent(pid_t agent)
{
    kill(agent, SIGTERM);
    for (int poll_index = 0; poll_index < kStopPolls; poll_index++) {
        if (agent_ended(agent))
            return;
        sleep_one_poll();
    }
    kill(agent, SIGKILL);
    int status = 0;
    while (waitpid(agent, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

void install_stop_signals()
{
    struct sigaction action {};
    action.sa_handler = stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    for (int signal_number : kStopSignals) {
        sigaction(signal_number, &action, nullptr);
        sigaddset(&stop_signals, signal_number);
    }
    // A guardian started with them blocked would never see them; one already pending arrives now.
    sigprocmask(SIG_UNBLOCK, &stop_signals, nullptr);
}

void supervise_agent(pid_t agent)
{
    while (!stopping) {
        if (agent_ended(agent))
            return;
        if (!lifeline_open())
            break;
    }
    stop_agent(agent);
}

} // namespace guardian
