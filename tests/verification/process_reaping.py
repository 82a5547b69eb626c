"""Nothing a run starts outlives it. The driver becomes a child subreaper, so every process the
application leaves behind (pseudo-terminal children run in sessions of their own, outside its
process group) becomes the driver's child; at the end of a run the driver kills every descendant
it has and reaps each by pid. suite_launch.py kills the application's group at the time limit
and once the application (or, for a launch its companion ends, the companion) is done.
"""

import ctypes
import os
import signal
import time

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper() -> None:
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER) failed")


def stat_fields(pid: int) -> list:
    """The fields of /proc/<pid>/stat after the command name (the state first); raises OSError
    or IndexError once the process is gone."""
    with open(f"/proc/{pid}/stat", "rb") as stat:
        # The name in parentheses may hold spaces and parentheses: read after the last one.
        return stat.read().rsplit(b")", 1)[1].split()


def parents() -> dict:
    """pid -> parent pid of every process now visible in /proc."""
    found = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            fields = stat_fields(int(name))
        except (OSError, IndexError):
            continue  # ended while we looked
        found[int(name)] = int(fields[1])
    return found


def descendants(root: int, spare=()) -> list:
    """Every process below `root`, except those in `spare` and below them."""
    children = {}
    for pid, parent in parents().items():
        children.setdefault(parent, []).append(pid)
    found, pending = [], list(children.get(root, []))
    while pending:
        pid = pending.pop()
        if pid in spare:
            continue
        found.append(pid)
        pending.extend(children.get(pid, []))
    return found


def kill_group(group: int) -> None:
    try:
        os.killpg(group, signal.SIGKILL)
    except ProcessLookupError:
        pass


def reap_children(spare=()) -> None:
    """Reaps every ended child of this process but those in `spare`, each by its pid."""
    for pid, parent in parents().items():
        if parent == os.getpid() and pid not in spare:
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass


def sweep(spare=(), deadline: float = 30.0) -> list:
    """Kills and reaps every descendant of this process but those in `spare` and below them;
    answers the pids that were still there. Repeats until none is left, since a process may fork
    while it is killed and its orphans only then become ours."""
    swept = []
    give_up = time.monotonic() + deadline
    while time.monotonic() < give_up:
        left = descendants(os.getpid(), spare)
        if not left:
            return swept
        for pid in left:
            if pid not in swept:
                swept.append(pid)
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        reap_children(spare)
        time.sleep(0.01)  # a kill is delivered asynchronously; look again shortly
    raise RuntimeError(f"processes outlived the run: {descendants(os.getpid(), spare)}")
