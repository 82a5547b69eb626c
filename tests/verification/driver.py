#!/usr/bin/python3
"""The outside driver of the verification suites: runs one suite of the table (suite_table.py)
with the built kestrune, headless, and says whether it passed.

    /usr/bin/python3 tests/verification/driver.py [--build-dir DIR] [--repeat N] KEY
    /usr/bin/python3 tests/verification/driver.py --list       (one line a row, for CMake)
    /usr/bin/python3 tests/verification/driver.py --list-keys  (the keys covered, and how)

Status 0 when the suite passed, 1 when it failed, 2 for bad input (nothing started) or a repeated
row's "inconclusive" (its runs too disturbed to judge: repeated_runs.py; its verdict line says
which), 77 when the suite needs the "test" account and the driver is not root. `--repeat N` runs
a repeated row N times instead of its own count. Started as root, it runs the suite as
that account, from a copy of the build and the tests' folder under /tmp when the account cannot
reach them (reachable_checkout.py). suite_run.py does the run; each run
adds its time to build/verification/timings.txt (timings.py). A held row (suite_table.HELD)
runs by its key too, though CTest has no test for it.
"""

import argparse
import os
import signal
import sys

import accounts
import durations
import fixture_kinds
import process_reaping
import repeated_runs
import run_environment
import suite_coverage
import suite_table
import timings
from reachable_checkout import ReachableCheckout
import suite_run
from suite_run import launch_folders

BAD_INPUT = 2
NOT_RUN = 77  # CTest's SKIP_RETURN_CODE for the suite
TAIL_LINES = 20  # of each launch's output, printed under a failure's reasons
DEFAULT_BUILD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")


class BadInput(Exception):
    pass


def parse(argv) -> argparse.Namespace:
    parser = argparse.ArgumentParser(prog="driver.py", description="Runs one verification suite.")
    parser.add_argument("--build-dir", default=DEFAULT_BUILD)
    listings = parser.add_mutually_exclusive_group()
    listings.add_argument("--list", action="store_true",
                          help="print each row's key, limit, cost, resource groups, locks, label, "
                               "display and repeat count")
    listings.add_argument("--list-keys", action="store_true",
                          help="print, tab-separated, how each suite key is covered")
    parser.add_argument("--repeat", type=int, metavar="N",
                        help="runs of a repeated row (default: the row's own count)")
    parser.add_argument("key", nargs="?")
    arguments = parser.parse_args(argv)
    if arguments.repeat is not None and arguments.repeat < 1:
        parser.error("--repeat takes a count of at least 1")
    arguments.build_dir = os.path.abspath(arguments.build_dir)
    if not (arguments.list or arguments.list_keys) and arguments.key is None:
        parser.error("name a suite key, or --list or --list-keys")
    return arguments


def row_line(suite, cpus: int) -> str:
    """KEY LIMIT COST GROUPS LOCKS LABEL DISPLAY REPEAT: the limit is the whole row's, every run
    and its quiet wait; the cost is the measured time, or half the limit for a row not measured
    yet; LOCKS is "-" for none; DISPLAY is "x11" or "offscreen"."""
    limit = suite.whole_limit()
    cost = durations.DURATIONS.get(suite.key, limit / 2)
    return (f"{suite.key} {limit} {round(cost)} {suite.resource_groups(cpus)} "
            f"{','.join(suite.locks) or '-'} {suite.label} "
            f"{'x11' if suite.x11 else 'offscreen'} {suite.repeat}")


def checked_suite(key: str, suites, kinds):
    suite = suite_table.find(key, suites)
    if suite is None:
        raise BadInput(f'unknown suite "{key}"; the table has: '
                       + ", ".join(row.key for row in suites))
    missing = fixture_kinds.unknown_kinds(suite, kinds)
    if missing:
        raise BadInput(f'the suite "{key}" needs the fixture kind "{missing[0]}", '
                       "which this driver does not set up yet")
    return suite


def checked_program(build_dir: str) -> str:
    program = os.path.join(build_dir, "bin", "kestrune")
    if not (os.path.isfile(program) and os.access(program, os.X_OK)):
        raise BadInput(f"no kestrune program at {program}: build the kestrune target first")
    return program


def run_account():
    """The account the run uses, None for this user; raises BadInput when root cannot use it."""
    if not accounts.driver_is_root():
        return None
    try:
        return accounts.ensure_account()
    except accounts.AccountError as error:
        raise BadInput(str(error)) from error


def reachable_copy(build_dir: str, program: str, account):
    """A copy of what the account runs, when it cannot reach `program` or the fixture programs (a
    checkout under a closed folder, root's home say); None when it can, or when the run is this
    user's."""
    if account is None:
        return None
    blocked = (accounts.unreachable(program, account)
               or accounts.unreachable(suite_run.FIXTURE_PROGRAMS, account))
    if not blocked:
        return None
    try:
        return ReachableCheckout(build_dir)
    except OSError as error:
        raise BadInput(f'the account "{account.name}" cannot reach {blocked}, and what it runs '
                       f"could not be copied where it can: {error}") from error


def tail(path: str, count: int = TAIL_LINES):
    """The last `count` lines of a collected file, or None when the launch wrote none."""
    try:
        with open(path, "rb") as collected:
            text = collected.read().decode("utf-8", errors="replace")
    except FileNotFoundError:
        return None
    return text.splitlines()[-count:]


def report(outcome, suite, build_dir: str) -> None:
    verdict = "passed" if outcome.passed else "FAILED"
    print(f"verification {outcome.key}: {verdict} in {outcome.seconds:.1f} s "
          f"(output in {outcome.collected})")
    if outcome.passed:
        return
    for reason in outcome.reasons:
        print(f"  {reason}")
    print_tails(suite, build_dir)


def print_tails(suite, build_dir: str, repetition=None) -> None:
    for name, folder in launch_folders(suite, build_dir, repetition):
        for stream in ("stdout", "stderr"):
            lines = tail(os.path.join(folder, f"{stream}.txt"))
            if lines is None:
                continue
            run = "" if repetition is None else f"run {repetition} "
            print(f"  {run}{name} {stream}, its last {TAIL_LINES} lines:"
                  + ("" if lines else " (empty)"))
            for line in lines:
                print(f"    {line}")


def end_on_signal(number, _frame) -> None:
    # Unwinds through the run's clean-up, which kills and reaps what the run started.
    raise SystemExit(128 + number)


def main(argv=None, suites=suite_table.SUITES, kinds=None, held=suite_table.HELD) -> int:
    arguments = parse(sys.argv[1:] if argv is None else argv)
    if arguments.list:
        cpus = len(os.sched_getaffinity(0))  # scripts/test's processor pool has as many slots
        for suite in suites:
            print(row_line(suite, cpus))
        return 0
    if arguments.list_keys:
        for line in suite_coverage.listing(suites, held):
            print("\t".join(line))
        return 0
    try:
        suite = checked_suite(arguments.key, tuple(suites) + tuple(held), kinds)
        if arguments.repeat is not None and not suite.repeated:
            raise BadInput(f'the suite "{suite.key}" is not a repeated row: --repeat is for those')
        program = checked_program(arguments.build_dir)
        if suite.account and not accounts.driver_is_root():
            print(f'verification {suite.key}: not run: it needs the account "{accounts.NAME}", '
                  "which the driver uses only when started as root")
            return NOT_RUN
        account = run_account()
        copy = reachable_copy(arguments.build_dir, program, account)
    except BadInput as error:
        print(f"driver.py: {error}", file=sys.stderr)
        return BAD_INPUT
    process_reaping.become_subreaper()
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, end_on_signal)
    fonts = run_environment.SharedFonts()
    try:
        if suite.repeated:
            return run_repeated(suite, arguments, account, fonts, kinds, copy)
        outcome = suite_run.run_suite(suite, arguments.build_dir, account, fonts.config, kinds,
                                      copy)
    finally:
        fonts.remove()
        if copy:
            copy.remove()
    timings.record(arguments.build_dir, suite.key, outcome.seconds, outcome.passed)
    report(outcome, suite, arguments.build_dir)
    return 0 if outcome.passed else 1


def run_repeated(suite, arguments, account, fonts, kinds, copy) -> int:
    """The runs of a repeated row, its summary table and verdict; failed runs with their tails."""
    def run_one(number: int):
        return suite_run.run_suite(suite, arguments.build_dir, account, fonts.config, kinds, copy,
                                   repetition=number)

    result = repeated_runs.run_row(suite, arguments.build_dir, arguments.repeat or suite.repeat,
                                   run_one, suite_table.QUIET_WAIT)
    timings.record(arguments.build_dir, suite.key, result.seconds, result.verdict.word == "pass")
    print(repeated_runs.summary(result))
    print(f"(output in {result.collected})")
    for record in result.records:
        if not record.passed:
            print_tails(suite, arguments.build_dir, record.number)
    return result.verdict.status


if __name__ == "__main__":
    sys.exit(main())
