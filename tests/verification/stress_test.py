"""The stress command (stress.py): how it hands runs to its lanes, what it says of each row, and a
real round of driver runs of a fake kestrune, one row passing and one failing.
"""

import contextlib
import io
import os
import sys
import threading
import time
import unittest
import unittest.mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import driver  # noqa: E402
import stress  # noqa: E402
import suite_run  # noqa: E402
from driver_test import FakeBuild  # noqa: E402
from suite_table import SELFTEST, SELFTEST_PASS, Suite  # noqa: E402


def row(key: str, *locks: str) -> Suite:
    return Suite(key=key, form=SELFTEST, last_line=SELFTEST_PASS, locks=locks)


def quiet_main(*argv: str, perform=None):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        status = stress.main(list(argv), perform=perform)
    return status, out.getvalue(), err.getvalue()


class LanesTest(unittest.TestCase):
    def test_lanes_stay_full_but_never_run_a_row_beside_itself_or_a_lock_beside_its_holder(self):
        rows = [row("a"), row("b"), row("c", "ports"), row("d", "ports"), row("e")]
        runs = [stress.Run(one, number) for number in (1, 2, 3) for one in rows]
        running, seen, guard = [], [], threading.Lock()

        def perform(run):
            with guard:
                running.append(run)
                keys = [one.row.key for one in running]
                locks = [lock for one in running for lock in one.row.locks]
                seen.append((len(running), len(set(keys)) == len(keys),
                             len(set(locks)) == len(locks)))
            time.sleep(0.02)
            run.status = stress.PASSED
            with guard:
                running.remove(run)

        stress.run_all(runs, 3, perform)
        self.assertEqual(len(seen), len(runs))
        self.assertTrue(all(status == stress.PASSED for status in (run.status for run in runs)))
        self.assertEqual(max(count for count, _, _ in seen), 3)
        self.assertTrue(all(distinct for _, distinct, _ in seen), "a row ran beside itself")
        self.assertTrue(all(apart for _, _, apart in seen), "two rows of one lock ran at once")


class SummaryTest(unittest.TestCase):
    def reported(self, outcome: suite_run.Outcome, *tail: str) -> str:
        """The driver's report of `outcome`, its launch's output ending in `tail`."""
        build = FakeBuild()
        self.addCleanup(build.remove)
        suite = row(outcome.key)
        (_, folder), = suite_run.launch_folders(suite, build.root)
        os.makedirs(folder)
        with open(os.path.join(folder, "stdout.txt"), "w", encoding="utf-8") as out:
            out.write("".join(line + "\n" for line in tail))
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            driver.report(outcome, suite, build.root)
        return out.getvalue()

    def test_the_first_reason_is_the_drivers_first_with_the_suites_first_fail_line(self):
        outcome = suite_run.Outcome("agent-certificate", ["exit status 1", "second reason"], 3.0,
                                    "/nowhere")
        self.assertEqual(stress.first_reason("agent-certificate", 1, self.reported(outcome)),
                         "exit status 1")
        output = self.reported(outcome, "PASS loading", "FAIL Short certificate did not load",
                               "FAIL a later one")
        self.assertEqual(stress.first_reason("agent-certificate", 1, output),
                         "exit status 1; FAIL Short certificate did not load")
        self.assertEqual(stress.first_reason("x", 2, "driver.py: unknown suite\n\n"),
                         "driver.py: unknown suite")
        self.assertEqual(stress.first_reason("x", 1, ""), "the driver ended with status 1")

    def test_each_row_has_its_passes_and_its_first_failure(self):
        steady, flaky, closed = row("steady"), row("flaky"), row("closed")
        runs = [stress.Run(steady, 1, 0), stress.Run(flaky, 1, 0),
                stress.Run(flaky, 2, 1, "SSH session did not become ready"),
                stress.Run(flaky, 3, 1, "a later reason"), stress.Run(closed, 1, driver.NOT_RUN)]
        self.assertEqual(stress.summary([steady, flaky, closed], runs), [
            "steady  passed 1 of 1",
            "flaky   passed 1 of 3",
            "        first failure, round 2: SSH session did not become ready",
            "closed  passed 0 of 1, not run 1 (it needs root)",
        ])

    def test_an_unknown_key_runs_nothing(self):
        performed = []
        status, out, err = quiet_main("--rounds", "2", "updates", "no-such-row",
                                      perform=performed.append)
        self.assertEqual((status, out, performed), (driver.BAD_INPUT, "", []))
        self.assertIn('unknown suite "no-such-row"', err)

    def test_no_key_takes_every_row_of_the_test_run_and_no_long_one(self):
        rows = stress.chosen_rows([])
        self.assertTrue(rows)
        self.assertFalse([one.key for one in rows if one.long])


class DriverRoundsTest(unittest.TestCase):
    def test_rounds_of_real_driver_runs_count_passes_and_keep_each_failed_output(self):
        build = FakeBuild()
        self.addCleanup(build.remove)
        # The fake passes a self-test; a snapshot row's last line it never prints.
        with unittest.mock.patch.dict(os.environ, {"FAKE_MODE": "pass"}):
            status, out, _ = quiet_main("--build-dir", build.root, "--lanes", "2", "--rounds", "2",
                                        "updates", "event-log")
        lines = out.splitlines()
        self.assertEqual(status, 1, out)
        self.assertEqual(lines[0], "updates    passed 2 of 2")
        self.assertEqual(lines[1], "event-log  passed 0 of 2")
        self.assertRegex(lines[2], r"^           first failure, round 1: the last line is ")
        for number in (1, 2):
            kept = os.path.join(build.root, "verification", stress.KEPT,
                                f"event-log-round-{number}", "stdout.txt")
            with open(kept, encoding="utf-8") as text:
                self.assertIn("SELFTEST PASS", text.read())
        self.assertEqual(lines[-1], "stress: 2 of 4 runs passed or not run, 2 at once, 2 rounds")


if __name__ == "__main__":
    unittest.main()
