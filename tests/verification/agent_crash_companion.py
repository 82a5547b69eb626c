"""The driver's side of the "agent-crash" self-test: it waits for the ready line, checks the
ready file against what it sees in /proc, records what runs below the guardian, kills the
application (its own child, by pid, never a pid the file names) and then requires the aftermath:
the guardian, its agent and confirmation helper gone, the private folder and socket gone, and no
live process naming either. Each fault is its own reason; a ready file it refuses gets no signal.
"""

import json
import os
import signal
import stat
import time

import agent_crash_fixture
import fixture_constants
import process_reaping

READY_LINE = "READY private agent crash fixture"
READY_WAIT = 60.0  # seconds for the ready line
AFTERMATH_ROUNDS = 100
AFTERMATH_STEP = 0.05  # seconds
READY_MEMBERS = {"appPID", "guardianPID", "directory", "socket"}
READY_LIMIT = 4096  # bytes
AGENT_FOLDER_PREFIX = fixture_constants.TEMPORARY_ROOT + "/tidewell-agent-"
SOCKET_NAME = "agent.sock"
AGENT_NAME = "ssh-agent"


def read_ready(path: str):
    """The ready file's JSON value; a link, a file that is not regular or one over the limit is
    refused with OSError or ValueError."""
    descriptor = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    with os.fdopen(descriptor, "rb") as ready:
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            raise ValueError("not a regular file")
        data = ready.read(READY_LIMIT + 1)
    if len(data) > READY_LIMIT:
        raise ValueError(f"more than {READY_LIMIT} bytes")
    return json.loads(data)


def is_pid(value) -> bool:
    return isinstance(value, int) and not isinstance(value, bool) and value > 0


def ready_faults(ready, app_pid: int, parents: dict) -> list:
    """What is wrong with the ready file, given the launch's own pid and pid -> parent pid."""
    if not isinstance(ready, dict) or set(ready) != READY_MEMBERS:
        members = sorted(ready) if isinstance(ready, dict) else type(ready).__name__
        return [f"the ready file holds {members}, not exactly {sorted(READY_MEMBERS)}"]
    faults = []
    if ready["appPID"] != app_pid or not is_pid(ready["appPID"]):
        faults.append(f"the ready file names appPID {ready['appPID']!r}, not the launch's own {app_pid}")
    guardian = ready["guardianPID"]
    if not is_pid(guardian) or parents.get(guardian) != app_pid:
        faults.append(f"the ready file's guardianPID {guardian!r} is not a child of the application")
    directory = ready["directory"]
    if not isinstance(directory, str) or not directory.startswith(AGENT_FOLDER_PREFIX):
        faults.append(f"the ready file's directory {directory!r} does not begin {AGENT_FOLDER_PREFIX}")
    elif ready["socket"] != directory + "/" + SOCKET_NAME:
        faults.append(f"the ready file's socket {ready['socket']!r} is not {directory}/{SOCKET_NAME}")
    return faults


class Process:
    """One process as /proc showed it when it was recorded: a later process with the same pid is
    another one."""

    def __init__(self, pid: int) -> None:
        self.pid = pid
        self.start = start_time(pid)
        try:
            with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as comm:
                self.name = comm.read().strip()
        except OSError:
            self.name = ""

    def gone(self) -> bool:
        """Ended: reaped here when it is the driver's child (a zombie counts as gone)."""
        try:
            os.waitpid(self.pid, os.WNOHANG)
        except ChildProcessError:
            pass
        state = process_state(self.pid)
        return state is None or state == "Z" or start_time(self.pid) != self.start


def stat_fields(pid: int):
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            # The name in parentheses may hold spaces and parentheses: read after the last one.
            return stat.read().rsplit(b")", 1)[1].split()
    except (OSError, IndexError):
        return None


def process_state(pid: int):
    fields = stat_fields(pid)
    return fields[0].decode() if fields else None


def start_time(pid: int):
    fields = stat_fields(pid)
    return int(fields[19]) if fields else None


def naming_processes(texts) -> list:
    """(pid, command line) of every live process one of whose arguments holds one of `texts`."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/cmdline", "rb") as cmdline:
                arguments = cmdline.read().decode("utf-8", errors="replace").split("\0")
        except OSError:
            continue
        if any(text in argument for argument in arguments for text in texts):
            found.append((int(name), " ".join(arguments).strip()))
    return found


def below_guardian(guardian: Process, confirmation: bool):
    """The guardian's descendants, and the faults of a tree without its agent or, when a request
    is pending, without the guardian program in confirmation mode below it."""
    recorded = [Process(pid) for pid in process_reaping.descendants(guardian.pid)]
    faults = []
    if not any(process.name == AGENT_NAME for process in recorded):
        faults.append(f"the guardian {guardian.pid} runs no {AGENT_NAME}")
    if confirmation and not any(process.name == guardian.name for process in recorded):
        faults.append(f"no {guardian.name} in confirmation mode runs below the guardian {guardian.pid}")
    return recorded, faults


def aftermath_faults(guardian: Process, recorded: list, directory: str, socket: str) -> list:
    faults = []
    for process in [guardian, *recorded]:
        if not process.gone():
            faults.append(f"{process.name or 'the process'} {process.pid} outlived the application")
    for path, what in ((directory, "private folder"), (socket, "agent socket")):
        if os.path.lexists(path):
            faults.append(f"the {what} {path} is still there")
    for pid, command in naming_processes((directory, socket)):
        faults.append(f"the live process {pid} ({command}) names {directory}")
    return faults


def judge(run) -> list:
    """The companion of the "agent-crash" rows (suite_table.py)."""
    launched = run.launched
    if not launched.output.wait_for_line(READY_LINE, min(run.deadline, time.monotonic() + READY_WAIT)):
        # An application that ended by itself is judged by its status and last line.
        return [] if launched.output.ended else [f'no "{READY_LINE}" within {READY_WAIT:g} s']
    try:
        ready = read_ready(run.fixture_environment[agent_crash_fixture.READY_VARIABLE])
    except (OSError, ValueError) as error:
        return [f"the ready file cannot be read: {error}"]
    faults = ready_faults(ready, launched.process.pid, process_reaping.parents())
    if faults:
        return faults
    guardian = Process(ready["guardianPID"])
    recorded, faults = below_guardian(guardian, "--confirmation" in run.suite.arguments)
    if not run.kill_launched(signal.SIGKILL):
        return faults + ["the application ended before the driver's SIGKILL"]
    left = []
    for _ in range(AFTERMATH_ROUNDS):
        left = aftermath_faults(guardian, recorded, ready["directory"], ready["socket"])
        if not left:
            break
        time.sleep(AFTERMATH_STEP)
    return faults + left
