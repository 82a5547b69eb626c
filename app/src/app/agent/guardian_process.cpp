/*
 * GuardianProcess (guardian_process.h): pidfd_open through syscall (glibc's wrapper is not
 * declared for C++ here), poll with no wait for the running test, a read notifier for the end.
 */
#include "app/agent/guardian_process.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace app {

std::unique_ptr<GuardianProcess> GuardianProcess::start(const ChildCommand &command, Ended ended)
{
    ChildProcess child = ChildProcess::start(command);
    // Close-on-exec from birth; the pid cannot be reused before we reap it.
    kit::posix::Descriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0)));
    if (!pidfd.valid()) {
        const int error = errno;
        child.terminate();
        kit::posix::throwErrno(error, "Cannot watch " + command.executable);
    }
    return std::unique_ptr<GuardianProcess>(
        new GuardianProcess(std::move(child), std::move(pidfd), std::move(ended)));
}

GuardianProcess::GuardianProcess(ChildProcess child, kit::posix::Descriptor pidfd, Ended ended)
    : child_(std::move(child)), pidfd_(std::move(pidfd)), ended_(std::move(ended)),
      notifier_(std::make_unique<QSocketNotifier>(pidfd_.get(), QSocketNotifier::Read))
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { noticeEnd(); });
}

GuardianProcess::~GuardianProcess()
{
    notifier_.reset();
    reapWhenEnded(std::move(child_));
}

bool GuardianProcess::running() const
{
    if (!child_.running())
        return false;
    pollfd ready{pidfd_.get(), POLLIN, 0};
    int result = 0;
    do
        result = ::poll(&ready, 1, 0);
    while (result < 0 && errno == EINTR);
    return result == 0;
}

void GuardianProcess::terminate() const
{
    if (running())
        ::kill(child_.pid(), SIGTERM);
}

int GuardianProcess::reportedStatus(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return waitStatus;
}

void GuardianProcess::noticeEnd()
{
    notifier_->setEnabled(false);
    // The pidfd is readable only once the child has ended, so this wait returns at once.
    const int status = reportedStatus(child_.wait());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ended = ended_, status] { ended(status); }, Qt::QueuedConnection);
}

} // namespace app
