#!/usr/bin/python3
"""A stress run of the driver's table, for developers (the test run does not use it): the chosen
rows, or every row of the test run, N at once for K rounds on the machine as it is, each run a
driver.py of its own; then each row's pass count and the first failure reason of each row that
failed.

    /usr/bin/python3 tests/verification/stress.py [--build-dir DIR] [--lanes N] [--rounds K]
                                                  [KEY...]

A lane takes the next run whose row is not running (a row's output folder is its key's) and whose
locks no running row holds, so the lanes stay full until the last round. A failed run's output
folder is kept as build/verification/stress/KEY-round-R/, since the row's next round replaces it.
The driver's own status says the verdict; a row that needs the "test" account counts as not run
when this is not root. Pin the load with taskset: every driver inherits its processors.
"""

import argparse
import os
import shutil
import subprocess
import sys
import threading
from dataclasses import dataclass

import driver
import suite_run
import suite_table

DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "driver.py")
KEPT = "stress"  # under build/verification/
PASSED, NOT_RUN = 0, driver.NOT_RUN
SHOWN = 300  # characters of a suite's FAIL line in the summary


def default_lanes() -> int:
    """As the test run's lanes (scripts/test): two per processor, four to eight."""
    return min(8, max(4, 2 * len(os.sched_getaffinity(0))))


def parse(argv) -> argparse.Namespace:
    parser = argparse.ArgumentParser(prog="stress.py", description="Runs driver rows at once.")
    parser.add_argument("--build-dir", default=driver.DEFAULT_BUILD)
    parser.add_argument("--lanes", type=int, default=default_lanes(), metavar="N",
                        help="runs at once (default: as the test run's lanes)")
    parser.add_argument("--rounds", type=int, default=1, metavar="K",
                        help="runs of each row (default: 1)")
    parser.add_argument("keys", nargs="*", metavar="KEY",
                        help="rows to run (default: every row of the test run)")
    arguments = parser.parse_args(argv)
    if arguments.lanes < 1 or arguments.rounds < 1:
        parser.error("--lanes and --rounds take a count of at least 1")
    arguments.build_dir = os.path.abspath(arguments.build_dir)
    return arguments


def chosen_rows(keys, suites=suite_table.SUITES, held=suite_table.HELD) -> list:
    """The rows named, in the order given; every row of the test run (not the long ones) when
    none is. Raises driver.BadInput for a key the table does not have."""
    if not keys:
        return [row for row in suites if not row.long]
    rows = []
    for key in dict.fromkeys(keys):
        row = suite_table.find(key, tuple(suites) + tuple(held))
        if row is None:
            raise driver.BadInput(f'unknown suite "{key}"')
        rows.append(row)
    return rows


@dataclass
class Run:
    row: suite_table.Suite
    round: int
    status: int = None
    reason: str = ""


def first_reason(key: str, status: int, output: str) -> str:
    """The first reason under the driver's FAILED line with the suite's own first "FAIL " line
    from the output tails, else the verdict line of a repeated row or what the driver said on its
    way out."""
    lines = [line.strip() for line in output.splitlines()]
    failed = f"verification {key}: FAILED"
    for number, line in enumerate(lines):
        if line.startswith(failed):
            reason = lines[number + 1] if number + 1 < len(lines) else line
            suite_fail = next((text for text in lines[number + 1:] if text.startswith("FAIL ")),
                              None)
            return f"{reason}; {suite_fail[:SHOWN]}" if suite_fail else reason
    said = [line for line in lines if line]
    return said[-1] if said else f"the driver ended with status {status}"


class Lanes:
    """Hands the runs to the lanes: the first waiting run whose row is not running and shares no
    lock with a running row."""

    def __init__(self, runs: list) -> None:
        self._waiting = list(runs)
        self._running = []
        self._changed = threading.Condition()

    def _startable(self):
        busy_keys = {run.row.key for run in self._running}
        busy_locks = {lock for run in self._running for lock in run.row.locks}
        return next((run for run in self._waiting if run.row.key not in busy_keys
                     and not busy_locks.intersection(run.row.locks)), None)

    def take(self):
        """The next run for a lane, once one may start; None when none is waiting."""
        with self._changed:
            while self._waiting:
                run = self._startable()
                if run is not None:
                    self._waiting.remove(run)
                    self._running.append(run)
                    return run
                self._changed.wait()
            return None

    def finish(self, run: Run) -> None:
        with self._changed:
            self._running.remove(run)
            self._changed.notify_all()


def drive(run: Run, build_dir: str) -> None:
    """One driver.py of the run's row; a failed run's output folder is kept."""
    finished = subprocess.run([sys.executable, DRIVER, "--build-dir", build_dir, run.row.key],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              errors="replace")
    run.status = finished.returncode
    if run.status in (PASSED, NOT_RUN):
        return
    run.reason = first_reason(run.row.key, run.status, finished.stdout + finished.stderr)
    collected = suite_run.collection_top(build_dir, run.row.key)
    if os.path.isdir(collected):
        kept = os.path.join(build_dir, "verification", KEPT, f"{run.row.key}-round-{run.round}")
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(collected, kept, symlinks=True)
        run.reason += f" (output in {kept})"


def run_all(runs: list, lanes: int, perform) -> None:
    """`perform(run)` for every run, `lanes` at once."""
    handing = Lanes(runs)

    def lane() -> None:
        while (run := handing.take()) is not None:
            try:
                perform(run)
            except Exception as error:  # that run's failure, not the other lanes'
                run.reason = f"the driver could not be run: {error}"
            finally:
                handing.finish(run)

    threads = [threading.Thread(target=lane) for _ in range(min(lanes, len(runs)))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


def summary(rows: list, runs: list) -> list:
    """One line a row: its passes of its rounds, then the first failure's round and reason."""
    width = max(len(row.key) for row in rows)
    lines = []
    for row in rows:
        own = [run for run in runs if run.row is row]
        passed = sum(run.status == PASSED for run in own)
        skipped = sum(run.status == NOT_RUN for run in own)
        line = f"{row.key:{width}}  passed {passed} of {len(own)}"
        if skipped:
            line += f", not run {skipped} (it needs root)"
        lines.append(line)
        failed = next((run for run in own if run.status not in (PASSED, NOT_RUN)), None)
        if failed:
            lines.append(f"{'':{width}}  first failure, round {failed.round}: {failed.reason}")
    return lines


def main(argv=None, perform=None) -> int:
    arguments = parse(sys.argv[1:] if argv is None else argv)
    try:
        rows = chosen_rows(arguments.keys)
    except driver.BadInput as error:
        print(f"stress.py: {error}", file=sys.stderr)
        return driver.BAD_INPUT
    runs = [Run(row, number) for number in range(1, arguments.rounds + 1) for row in rows]
    run_all(runs, arguments.lanes,
            perform or (lambda run: drive(run, arguments.build_dir)))
    for line in summary(rows, runs):
        print(line)
    failed = sum(run.status not in (PASSED, NOT_RUN) for run in runs)
    print(f"stress: {len(runs) - failed} of {len(runs)} runs passed or not run, "
          f"{arguments.lanes} at once, {arguments.rounds} rounds")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
