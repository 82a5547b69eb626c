"""The outside sampler of a repeated row's run: a thread of the driver that, every 100 ms from
the application's "PERFORMANCE_PID" line to the end of the run, reads what the machine did
around it, so that repeated_runs.py can tell a quiet run from one a neighbour disturbed:

- /proc/stat: the busy, steal and total time of all processors;
- the user and system time of the application's process tree, and of the driver's whole tree
  (the driver, the run's X server and window manager, the application and what it started);
- the main thread's /proc/<pid>/task/<pid>/schedstat: its time on a processor and its time
  waiting in the run queue.

It reads /proc only for the run's own processes: the pid comes from the run's own line and must
be the driver's child. The samples go to a sidecar beside the run's report (quiet_rule.py reads
them); the report itself is left as the application wrote it.
"""

import json
import os
import threading
import time

from process_reaping import stat_fields

PID_LINE = "PERFORMANCE_PID "
INTERVAL = 0.1  # seconds between samples
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def sidecar_name(key: str, repetition: int) -> str:
    return f"{key}-{repetition}.samples.json"


def children(pid: int) -> list:
    found = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/children", "rb") as listed:
                found += [int(child) for child in listed.read().split()]
        except OSError:
            continue  # the thread ended while we looked
    return found


def tree_ticks(root: int) -> int:
    """User and system time of `root` and every live process below it, with what each has reaped
    of its children, in clock ticks: a process that ends moves its time to its reaper, so the sum
    counts each tick once."""
    total, pending = 0, [root]
    while pending:
        pid = pending.pop()
        try:
            fields = stat_fields(pid)
        except (OSError, IndexError):
            continue
        total += sum(int(value) for value in fields[11:15])  # utime stime cutime cstime
        pending += children(pid)
    return total


def processor_ticks() -> tuple:
    """(busy, steal, all) clock ticks of every processor since boot, from /proc/stat."""
    with open("/proc/stat", "rb") as stat:
        values = [int(value) for value in stat.readline().split()[1:]]
    user, nice, system, idle, iowait, irq, softirq, steal = (values + [0] * 8)[:8]
    # guest time is inside user time already
    return user + nice + system + irq + softirq, steal, sum(values[:8])


def main_thread_times(pid: int) -> tuple:
    """(on a processor, waiting in the run queue) of the process's main thread, in nanoseconds."""
    with open(f"/proc/{pid}/task/{pid}/schedstat", "rb") as schedstat:
        on_processor, waiting = schedstat.read().split()[:2]
    return int(on_processor), int(waiting)


def sample(pid: int) -> dict:
    """One sample of the run whose application is `pid`; raises OSError once it has ended."""
    on_processor, waiting = main_thread_times(pid)
    if stat_fields(pid)[0] in (b"Z", b"X"):
        raise OSError(f"process {pid} has ended")
    busy, steal, every = processor_ticks()
    return {"seconds": time.monotonic(), "busyTicks": busy, "stealTicks": steal,
            "allTicks": every, "applicationTicks": tree_ticks(pid),
            "runTicks": tree_ticks(os.getpid()), "mainOnProcessorNs": on_processor,
            "mainRunQueueNs": waiting}


def driver_child(pid: int) -> bool:
    try:
        return int(stat_fields(pid)[1]) == os.getpid()
    except (OSError, IndexError, ValueError):
        return False


class Sampler:
    """Samples the application of `launched` (a suite_launch.Launched) until it ends or finish()
    is called, which writes the sidecar at `path` and answers the faults of the sampling."""

    def __init__(self, launched, path: str) -> None:
        self.launched = launched
        self.path = path
        self.pid = None
        self.samples = []
        self.faults = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.body, daemon=True)
        self.thread.start()

    def body(self) -> None:
        line = self.launched.output.wait_for_prefix(PID_LINE, self.stopping)
        if line is None:
            self.faults.append(f'no "{PID_LINE.strip()}" line: the run was not sampled')
            return
        text = line[len(PID_LINE):]
        if not text.isdigit() or not driver_child(int(text)):
            self.faults.append(f'the "{PID_LINE.strip()}" line names "{text}", which is not '
                               "the driver's child: the run was not sampled")
            return
        self.pid = int(text)
        next_time = time.monotonic()
        while not self.stopping.is_set():
            try:
                self.samples.append(sample(self.pid))
            except (OSError, IndexError, ValueError):
                return  # the application has ended
            next_time += INTERVAL
            self.stopping.wait(max(0.0, next_time - time.monotonic()))

    def finish(self) -> list:
        self.stopping.set()
        self.launched.output.wake()
        self.thread.join()
        with open(self.path, "w", encoding="utf-8") as out:
            json.dump({"pid": self.pid, "processors": os.cpu_count(), "clockTicks": CLOCK_TICKS,
                       "intervalSeconds": INTERVAL, "samples": self.samples}, out, indent=1)
            out.write("\n")
        return self.faults
