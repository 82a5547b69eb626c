"""A repeated row: the quiet rule on synthetic samples, the verdict from recorded sidecars and
reports, and the runs through the driver with the fake kestrune and the real sampler."""

import contextlib
import io
import json
import os
import shutil
import sys
import tempfile
import unittest
import unittest.mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import driver  # noqa: E402
import outside_sampler  # noqa: E402
import process_reaping  # noqa: E402
import quiet_rule  # noqa: E402
import repeated_runs  # noqa: E402
from driver_test import FakeBuild, fake_suite  # noqa: E402

TICKS = 100  # clock ticks a second in the synthetic sidecars


def setUpModule():
    process_reaping.become_subreaper()


def sidecar(count: int = 50, wait_ms=1.0, others: float = 0.02, steal: float = 0.0,
            ours: float = 0.9) -> dict:
    """`count` samples 100 ms apart on a machine of four processors: the main thread waits
    `wait_ms` in each (or `wait_ms(k)` in sample k), the driver's tree keeps `ours` processors
    busy and everything else `others`; `steal` is the share of all processor time stolen."""
    samples, waited = [], 0.0
    for k in range(count):
        seconds = 0.1 * k
        if k:
            waited += wait_ms(k) if callable(wait_ms) else wait_ms
        every = 4 * TICKS * seconds
        samples.append({"seconds": 100 + seconds, "allTicks": every,
                         "busyTicks": (ours + others) * TICKS * seconds,
                         "stealTicks": steal * every, "runTicks": ours * TICKS * seconds,
                         "applicationTicks": 0.8 * TICKS * seconds,
                         "mainOnProcessorNs": 0, "mainRunQueueNs": waited * 1e6})
    return {"pid": 1234, "clockTicks": TICKS, "samples": samples}


class QuietRuleTest(unittest.TestCase):
    def test_each_limit_makes_a_run_noisy_and_what_the_run_does_itself_does_not(self):
        cases = [
            ("a quiet machine", sidecar(), []),
            ("the run's own tree busy on every processor", sidecar(ours=4.0), []),
            ("10 ms in one sample is still allowed", sidecar(wait_ms=lambda k: 10.0 if k == 7 else 0.5), []),
            ("one 100 ms sample with 12 ms of wait",
             sidecar(wait_ms=lambda k: 12.0 if k == 7 else 0.0),
             ["12.0 ms of run-queue wait in one sample"]),
            ("2 ms in every sample is 2% of the run", sidecar(wait_ms=2.0), ["run-queue wait 2.0%"]),
            ("steal", sidecar(steal=0.02), ["steal 2.0%"]),
            ("others at 15% of a processor", sidecar(others=0.15),
             ["other processes 15% of a processor"]),
            ("one sample", sidecar(count=1), ["1 samples: the run was not watched"]),
        ]
        for name, recorded, noise in cases:
            with self.subTest(name):
                self.assertEqual(quiet_rule.figures(recorded).noise, noise)

    def test_the_figures_come_from_the_changes_over_the_run(self):
        found = quiet_rule.figures(sidecar(count=11, wait_ms=0.5, others=0.05, steal=0.005))
        self.assertAlmostEqual(found.seconds, 1.0)
        self.assertAlmostEqual(found.wait_share, 0.005)
        self.assertAlmostEqual(found.worst_wait_ms, 0.5)
        self.assertAlmostEqual(found.steal_share, 0.005)
        self.assertAlmostEqual(found.others, 0.05)
        self.assertAlmostEqual(found.application, 0.8)


SUITE = fake_suite("performance", key="performance-standard", repeat=5,
                   report=("APP_PERFORMANCE_REPORT", "performance-report.json"))


class VerdictFromRecordsTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="kv-verdict-")
        self.addCleanup(shutil.rmtree, self.top)

    def recorded(self, number: int, quiet: bool, reasons=()) -> repeated_runs.RunRecord:
        """Run `number` as the driver leaves it: its report and its sidecar in its folder."""
        folder = os.path.join(self.top, f"run-{number}")
        os.makedirs(folder)
        with open(os.path.join(folder, "performance-report.json"), "w") as out:
            json.dump({"nativeInputP95Milliseconds": 40.0, "maximumTickMilliseconds": 9.0,
                       "maximumRunLoopGapMilliseconds": 30.0, "peakPendingInputBytes": 1048576,
                       "batchResidentBytes": [50 << 20, 52 << 20]}, out)
        with open(os.path.join(folder, outside_sampler.sidecar_name(SUITE.key, number)), "w") as out:
            json.dump(sidecar(wait_ms=1.0 if quiet else 4.1), out)
        return repeated_runs.record_of(SUITE, number, list(reasons), folder)

    def test_quiet_runs_decide_and_noisy_ones_never_pass_or_fail_the_row(self):
        budget = "FAIL native input-to-display p95 remains below 100 ms"
        cases = [
            ("five quiet passing runs", [(True, ())] * 5, "pass", "5 of 5 runs quiet, every one passed"),
            ("one quiet run failing a budget", [(True, ())] * 4 + [(True, (budget,))], "fail",
             f"run 5 failed while quiet: {budget}"),
            ("two quiet runs", [(True, ())] * 2 + [(False, ())] * 3, "inconclusive",
             "2 of 5 runs quiet: run 3 run-queue wait 4.1%; run 4 run-queue wait 4.1%; "
             "run 5 run-queue wait 4.1%"),
            ("a noisy run failing among three quiet passes", [(True, ())] * 3 + [(False, (budget,))],
             "pass", "3 of 4 runs quiet, every one passed"),
        ]
        for name, runs, word, reason in cases:
            with self.subTest(name):
                shutil.rmtree(self.top)
                records = [self.recorded(number, quiet, reasons)
                           for number, (quiet, reasons) in enumerate(runs, 1)]
                found = repeated_runs.verdict(records)
                self.assertEqual((found.word, found.reason), (word, reason))
                self.assertEqual(found.status, {"pass": 0, "fail": 1, "inconclusive": 2}[word])

    def test_a_run_that_failed_before_it_was_watched_fails_the_row(self):
        records = [self.recorded(number, True) for number in (1, 2, 3)]
        records.append(repeated_runs.record_of(SUITE, 4, ["the X display did not start: gone"],
                                               os.path.join(self.top, "missing")))
        found = repeated_runs.verdict(records)
        self.assertEqual((found.word, found.reason),
                         ("fail", "run 4 failed before it could be watched: "
                                  "the X display did not start: gone"))

    def test_the_summary_has_a_line_per_run_with_its_budgets_and_quiet_figures(self):
        records = [self.recorded(1, True), self.recorded(2, False, ("exit status 1",))]
        result = repeated_runs.RowResult(SUITE.key, repeated_runs.verdict(records), records)
        lines = repeated_runs.summary(result).splitlines()
        self.assertEqual(lines[1].split()[:8],
                         ["1", "passed", "40.0", "9.0", "30.0", "1048576", "2.0", "1.00"])
        self.assertTrue(lines[1].endswith("  yes"))
        self.assertTrue(lines[2].endswith("no: run-queue wait 4.1%"), lines[2])
        self.assertEqual(lines[3:], ["run 2: exit status 1", "verdict performance-standard: "
                                     "inconclusive (1 of 2 runs quiet: run 2 run-queue wait 4.1%)"])


class QuietLoadWaitTest(unittest.TestCase):
    def test_the_wait_ends_once_the_load_falls_below_half_a_processor_or_at_its_limit(self):
        half = 0.5 * os.cpu_count()
        cases = [("falls after two looks", [half, half + 1, half - 0.01], 60, 2),
                 ("never falls", [half] * 100, 0, 0)]
        for name, loads, limit, sleeps in cases:
            with self.subTest(name), \
                    unittest.mock.patch.object(repeated_runs.os, "getloadavg",
                                               side_effect=[(load, 0, 0) for load in loads]), \
                    unittest.mock.patch.object(repeated_runs.time, "sleep") as slept:
                repeated_runs.wait_for_quiet_load(limit)
                self.assertEqual(slept.call_count, sleeps)


class RepeatedRowThroughTheDriverTest(unittest.TestCase):
    def setUp(self):
        self.build = FakeBuild()
        self.addCleanup(self.build.remove)
        waits = unittest.mock.patch.object(repeated_runs, "wait_for_quiet_load")
        self.load_waits = waits.start()
        self.addCleanup(waits.stop)

    def main(self, *argv, suites):
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
            status = driver.main(["--build-dir", self.build.root, *argv], suites=suites)
        return status, out.getvalue()

    def sidecar(self, number: int) -> dict:
        name = outside_sampler.sidecar_name(SUITE.key, number)
        with open(self.build.collected(SUITE.key, f"run-{number}", name)) as recorded:
            return json.load(recorded)

    def test_each_run_is_sampled_beside_its_report_after_a_wait_for_quiet(self):
        status, out = self.main("--repeat", "2", SUITE.key, suites=(SUITE,))
        self.assertEqual(self.load_waits.call_count, 2)
        for number in (1, 2):
            recorded = self.sidecar(number)
            facts = recorded["samples"]
            self.assertGreaterEqual(len(facts), 5, number)  # a second of 100 ms samples
            self.assertIsNotNone(recorded["pid"])
            self.assertTrue(os.path.isfile(self.build.collected(
                SUITE.key, f"run-{number}", "performance-report.json")))
        # Two runs can never pass; quiet or not, the machine decides which of the others it is.
        self.assertEqual(status, 2)
        self.assertIn("verdict performance-standard: inconclusive (", out)
        with open(self.build.collected(SUITE.key, repeated_runs.SUMMARY)) as summary:
            self.assertIn("verdict performance-standard: inconclusive", summary.read())

    def test_a_pid_line_naming_another_process_is_not_read_and_fails_the_run(self):
        row = fake_suite("performance", key=SUITE.key, repeat=3, report=SUITE.report,
                         environment=(("FAKE_PID", "1"),))
        status, out = self.main("--repeat", "1", SUITE.key, suites=(row,))
        self.assertEqual(status, 1)
        self.assertEqual(self.sidecar(1)["samples"], [])
        self.assertIn('run 1 failed before it could be watched: the "PERFORMANCE_PID" line names '
                      '"1", which is not the driver\'s child', out)

    def test_repeat_is_refused_for_a_row_run_once(self):
        status, _ = self.main("--repeat", "2", "pass", suites=(fake_suite("pass"),))
        self.assertEqual(status, driver.BAD_INPUT)
        self.assertFalse(os.path.exists(os.path.join(self.build.root, "verification")))


if __name__ == "__main__":
    unittest.main()
