#!/usr/bin/python3
"""The timings file of a build, build/verification/timings.txt: every run of the driver adds one
line (key, seconds, verdict), and scripts/test empties it before its test run. Run as a program
it prints each row's worst passing time beside its committed duration (durations.py) and its
limit, the lane totals, and the lines of a durations table to commit after a CI run:

    /usr/bin/python3 tests/verification/timings.py [FILE]
"""

import fcntl
import heapq
import os
import sys

import durations
import suite_table

FILE_NAME = "timings.txt"
LANES = 4  # the lanes of a two-core machine (scripts/test)
DEFAULT_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build",
                            "verification", FILE_NAME)


def record(build_dir: str, key: str, seconds: float, passed: bool) -> None:
    """Adds the run's line; runs in parallel lanes append whole lines under a lock."""
    folder = os.path.join(build_dir, "verification")
    os.makedirs(folder, exist_ok=True)
    line = f"{key}\t{seconds:.1f}\t{'passed' if passed else 'failed'}\n".encode()
    descriptor = os.open(os.path.join(folder, FILE_NAME),
                         os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_CLOEXEC, 0o644)
    try:
        fcntl.flock(descriptor, fcntl.LOCK_EX)
        os.write(descriptor, line)
    finally:
        os.close(descriptor)


def worst_passing(text: str) -> dict:
    """key -> the longest passing time in a timings file's `text`; other lines are skipped."""
    worst = {}
    for line in text.splitlines():
        fields = line.split("\t")
        if len(fields) != 3 or fields[2] != "passed":
            continue
        try:
            seconds = float(fields[1])
        except ValueError:
            continue
        worst[fields[0]] = max(seconds, worst.get(fields[0], 0.0))
    return worst


def lane_finish(seconds, lanes: int = LANES) -> float:
    """When the last lane ends, the longest runs started first, each on the lane free soonest."""
    ends = [0.0] * lanes
    for one in sorted(seconds, reverse=True):
        heapq.heapreplace(ends, ends[0] + one)
    return max(ends)


def test_run_durations(table: dict = None) -> dict:
    """The entries of `table` (the committed durations) for the rows the test run runs: not the
    long ones, which only "scripts/test --long" runs."""
    table = durations.DURATIONS if table is None else table
    long_rows = {row.key for row in suite_table.SUITES if row.long}
    return {key: seconds for key, seconds in table.items() if key not in long_rows}


def report(measured: dict, rows=suite_table.SUITES) -> str:
    lines = [f"{'row':44} {'measured':>9} {'committed':>10} {'limit':>6}"]
    for row in rows:
        seen = measured.get(row.key)
        committed = durations.DURATIONS.get(row.key)
        note = "" if seen is None or row.whole_limit() >= 2 * seen else "  limit below twice the time"
        lines.append(f"{row.key:44} {'-' if seen is None else f'{seen:.1f}':>9} "
                     f"{'-' if committed is None else f'{committed:.1f}':>10} {row.whole_limit():>6}"
                     + note)
    for name, table in (("measured", measured), ("committed", durations.DURATIONS)):
        table = test_run_durations(table)
        total = sum(table.values())
        lines.append(f"{name}: {total:.0f} s of rows one after another, "
                     f"{lane_finish(table.values()):.0f} s over {LANES} lanes, longest first")
    lines.append("durations.py, from the times measured:")
    lines += [f'    "{key}": {seconds:.1f},' for key, seconds in sorted(measured.items())]
    return "\n".join(lines)


def main(argv=None) -> int:
    arguments = sys.argv[1:] if argv is None else argv
    path = arguments[0] if arguments else DEFAULT_FILE
    try:
        with open(path, encoding="utf-8") as timings:
            text = timings.read()
    except FileNotFoundError:
        text = ""
    print(report(worst_passing(text)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
