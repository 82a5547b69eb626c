/*
 * PtyChild: one child program on a pseudo-terminal, as a session holds it: the master, the
 * session's own copy of the slave (kept open while the master is), and the child's pid until it
 * is reaped. Spawning, polling and the hang-up go through the engine's kx_pty_spawn* and
 * kx_process_* calls; a child still recorded at destruction goes to ChildReaper.
 */
#pragma once

#include "app/session/line_modes.h"

#include <QObject>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace app {

// The event channel's two ends as a child is to see them: the application's end closed, the
// helper's end kept open at its number across exec.
struct ChildEventDescriptors {
    int closeInChild = -1;
    int keepInChild = -1;
};

class PtyChild : public QObject {
    Q_OBJECT

public:
    // How long a hung-up child may take before it gets SIGKILL.
    static constexpr int killDelayMilliseconds = 1000;

    explicit PtyChild(QObject *parent = nullptr);
    // Closes the descriptors; a child not yet reaped is hung up and reaped in the background.
    ~PtyChild() override;

    PtyChild(const PtyChild &) = delete;
    PtyChild &operator=(const PtyChild &) = delete;

    // Starts path with the arguments (the first is the program's name) and the environment on
    // a new pseudo-terminal of the size, in the line modes. Refused with EBUSY while a child
    // is recorded. 0 on success, else the error number.
    int start(const std::string &path, const std::vector<std::string> &arguments,
              const std::vector<std::string> &environment, int columns, int rows, LineModes modes = {},
              ChildEventDescriptors events = {});

    int master() const { return master_; }
    int slave() const { return slave_; }
    pid_t pid() const { return pid_; }

    // Sends SIGHUP to the child's process group and to the child, and SIGKILL to the child
    // alone killDelayMilliseconds later if it has not been reaped by then.
    void hangUp();
    // The child's status once it has ended (exit code, or 128 + signal), after which pid()
    // is -1; nothing while it runs or when there is no child.
    std::optional<int> poll();
    // SIGKILL to a child not yet reaped and a blocking wait for it by its pid.
    void killAndReap();
    // Drops what the child has not read yet from the terminal's input queue.
    void discardUnreadInput();
    void resize(int columns, int rows);
    // Idempotent.
    void closeDescriptors();

private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
};

} // namespace app
