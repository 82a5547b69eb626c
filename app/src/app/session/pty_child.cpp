/*
 * PtyChild over the engine's process calls. The delayed kill runs as a main-thread timer owned
 * by this object, so it never fires after destruction, and it checks that the pid it remembers
 * is still the recorded child before killing it.
 */
#include "app/session/pty_child.h"

#include "app/process/child_process.h"
#include "app/session/child_reaper.h"

#include <tidewell/kx.h>

#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace app {

PtyChild::PtyChild(QObject *parent) : QObject(parent) {}

PtyChild::~PtyChild()
{
    closeDescriptors();
    if (pid_ >= 1) {
        kx_process_stop(pid_);
        ChildReaper::reapInBackground(pid_);
    }
}

int PtyChild::start(const std::string &path, const std::vector<std::string> &arguments,
                    const std::vector<std::string> &environment, int columns, int rows, LineModes modes,
                    ChildEventDescriptors events)
{
    if (pid_ >= 0)
        return EBUSY;
    std::vector<char *> argv = nullTerminated(arguments);
    std::vector<char *> envp = nullTerminated(environment);
    int pid = -1;
    int slave = -1;
    const int master =
        kx_pty_spawn_retained_modes(path.c_str(), argv.data(), envp.data(), columns, rows, &pid,
                                    events.closeInChild, events.keepInChild, &slave, modes.echo, modes.edit);
    if (master < 0)
        return errno != 0 ? errno : EIO;
    closeDescriptors();
    master_ = master;
    slave_ = slave;
    pid_ = pid;
    return 0;
}

void PtyChild::hangUp()
{
    if (pid_ < 1)
        return;
    const pid_t remembered = pid_;
    kx_process_stop(remembered);
    QTimer::singleShot(killDelayMilliseconds, this, [this, remembered] {
        if (pid_ == remembered)
            kill(remembered, SIGKILL);
    });
}

std::optional<int> PtyChild::poll()
{
    if (pid_ < 1)
        return std::nullopt;
    int status = 0;
    if (kx_process_poll(pid_, &status) == 0)
        return std::nullopt;
    pid_ = -1;
    return status;
}

void PtyChild::killAndReap()
{
    if (pid_ < 1)
        return;
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

void PtyChild::discardUnreadInput()
{
    if (slave_ >= 0)
        tcflush(slave_, TCIFLUSH);
}

void PtyChild::resize(int columns, int rows)
{
    if (master_ >= 0)
        kx_pty_resize(master_, columns, rows);
}

void PtyChild::closeDescriptors()
{
    for (int *fd : {&master_, &slave_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

} // namespace app
