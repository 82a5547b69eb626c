#!/usr/bin/python3
"""The outside driver of the verification suites: runs one suite of the table (suite_table.py)
with the built kestrune, headless, and says whether it passed.

    /usr/bin/python3 tests/verification/driver.py [--build-dir DIR] KEY
    /usr/bin/python3 tests/verification/driver.py --list      (KEY LIMIT lines, for CTest)

Status 0 when the suite passed, 1 when it failed, 2 for bad input (nothing started), 77 when the
suite needs the "test" account and the driver is not root. suite_run.py does the run.
"""

import argparse
import os
import signal
import sys

import fixture_kinds
import process_reaping
import run_environment
import suite_table
import accounts
from suite_run import run_suite

BAD_INPUT = 2
NOT_RUN = 77  # CTest's SKIP_RETURN_CODE for the suite
DEFAULT_BUILD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")


class BadInput(Exception):
    pass


def parse(argv) -> argparse.Namespace:
    parser = argparse.ArgumentParser(prog="driver.py", description="Runs one verification suite.")
    parser.add_argument("--build-dir", default=DEFAULT_BUILD)
    parser.add_argument("--list", action="store_true", help="print each row's key and time limit")
    parser.add_argument("key", nargs="?")
    arguments = parser.parse_args(argv)
    arguments.build_dir = os.path.abspath(arguments.build_dir)
    if not arguments.list and arguments.key is None:
        parser.error("name a suite key, or --list")
    return arguments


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


def run_account(suite, program: str):
    """The account the run uses, None for this user; raises BadInput when root cannot use it."""
    if not accounts.driver_is_root():
        return None
    try:
        account = accounts.ensure_account()
    except accounts.AccountError as error:
        raise BadInput(str(error)) from error
    blocked = accounts.unreachable(program, account)
    if not blocked:
        return account
    if not suite.account:
        # A checkout under a closed folder (root's home, say) still runs the suites that log in
        # nowhere, as root itself.
        print(f'verification {suite.key}: running as root: the account "{account.name}" cannot '
              f"reach {program} ({blocked} is closed to it)")
        return None
    raise BadInput(f'the account "{account.name}" cannot reach {program}: {blocked} is '
                   "closed to it; use a checkout that other users may enter")


def report(outcome) -> None:
    if outcome.passed:
        print(f"verification {outcome.key}: passed in {outcome.seconds:.1f} s "
              f"(output in {outcome.collected})")
        return
    print(f"verification {outcome.key}: FAILED in {outcome.seconds:.1f} s "
          f"(output in {outcome.collected})")
    for reason in outcome.reasons:
        print(f"  {reason}")


def end_on_signal(number, _frame) -> None:
    # Unwinds through the run's clean-up, which kills and reaps what the run started.
    raise SystemExit(128 + number)


def main(argv=None, suites=suite_table.SUITES, kinds=None) -> int:
    arguments = parse(sys.argv[1:] if argv is None else argv)
    if arguments.list:
        for suite in suites:
            print(suite.key, suite.limit)
        return 0
    try:
        suite = checked_suite(arguments.key, suites, kinds)
        program = checked_program(arguments.build_dir)
        if suite.account and not accounts.driver_is_root():
            print(f'verification {suite.key}: not run: it needs the account "{accounts.NAME}", '
                  "which the driver uses only when started as root")
            return NOT_RUN
        account = run_account(suite, program)
    except BadInput as error:
        print(f"driver.py: {error}", file=sys.stderr)
        return BAD_INPUT
    process_reaping.become_subreaper()
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, end_on_signal)
    fonts = run_environment.SharedFonts()
    try:
        outcome = run_suite(suite, arguments.build_dir, account, fonts.config, kinds)
    finally:
        fonts.remove()
    report(outcome)
    return 0 if outcome.passed else 1


if __name__ == "__main__":
    sys.exit(main())
