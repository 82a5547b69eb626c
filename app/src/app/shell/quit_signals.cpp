/*
 * The signal handler's pipe: a close-on-exec, non-blocking socket pair whose write end is the
 * only thing the handler touches (write(2) is async-signal-safe, errno is kept), and only in the
 * process that installed it.
 */
#include "app/shell/quit_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

constexpr std::array<int, 3> quitSignals = {SIGTERM, SIGINT, SIGHUP};

int pipeEnds[2] = {-1, -1};
pid_t owner = 0;

extern "C" void noteQuitSignal(int signal)
{
    // A child forked but not yet running its program shares this handler and the pipe: stopping
    // it then must end it, as after exec, and never reach the application as a quit request.
    if (getpid() != owner) {
        std::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    owner = getpid();
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : quitSignals)
        sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!notifier_)
        return;
    for (int signal : quitSignals)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    for (int &end : pipeEnds) {
        close(end);
        end = -1;
    }
}

void QuitSignals::drain()
{
    char bytes[64];
    bool any = false;
    while (read(pipeEnds[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        emit quitRequested();
}

} // namespace app
