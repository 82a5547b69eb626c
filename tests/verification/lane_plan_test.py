"""The lane plan: the committed durations against the limits and the CI budget, and the rows as
this build registered them with CTest (their lane, processor slots, locks, label and cost).
"""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import durations  # noqa: E402
import fixture_testing  # noqa: E402
import suite_table  # noqa: E402
import timings  # noqa: E402

LANES = 4
BUDGET = 25 * 60  # seconds for every row in four lanes beside the unit tests


def registered_tests(build: str) -> dict:
    """name -> {property: value} of every test of the build, as CTest reads them."""
    shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                           text=True, check=True, timeout=300)
    return {test["name"]: {item["name"]: item["value"] for item in test.get("properties", [])}
            for test in json.loads(shown.stdout)["tests"]}


def slots(groups) -> dict:
    """resource type -> slots of a test's one resource group; {} without one."""
    if not groups:
        return {}
    (group,) = groups
    return {requirement[".type"]: requirement["slots"] for requirement in group["requirements"]}


class DurationsTest(unittest.TestCase):
    def test_every_row_has_a_measured_time_and_nothing_else_has_one(self):
        self.assertEqual(set(durations.DURATIONS), {row.key for row in suite_table.SUITES})

    def test_longest_first_over_four_lanes_the_rows_end_within_the_budget(self):
        self.assertLessEqual(timings.lane_finish(timings.test_run_durations().values(), LANES),
                             BUDGET)

    def test_no_limit_is_below_twice_the_rows_time(self):
        for row in suite_table.SUITES:
            with self.subTest(row.key):
                self.assertGreaterEqual(row.whole_limit(), 2 * durations.DURATIONS[row.key])


class LaneFinishTest(unittest.TestCase):
    def test_the_longest_start_first_each_on_the_lane_free_soonest(self):
        # Not the best packing (5+4 and 3+3+3 end at 9): what CTest does with the costs.
        rows = [([], 2, 0), ([5, 4, 3, 3, 3], 2, 10), ([10, 1, 1, 1], 4, 10), ([3, 3], 1, 6)]
        for seconds, lanes, finish in rows:
            with self.subTest(seconds=seconds, lanes=lanes):
                self.assertEqual(timings.lane_finish(seconds, lanes), finish)


class RegisteredTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tests = registered_tests(fixture_testing.BUILD)

    def test_each_row_takes_a_lane_its_processor_slots_its_locks_and_its_label(self):
        for row in suite_table.SUITES:
            with self.subTest(row.key):
                registered = self.tests[f"verification.{row.key}"]
                taken = slots(registered.get("RESOURCE_GROUPS"))
                self.assertEqual(taken.pop("lane"), 1)
                if row.cpu is None:
                    self.assertEqual(taken, {})
                elif row.cpu == suite_table.ONE_CPU:
                    self.assertEqual(taken, {"cpu": 1})
                else:  # every processor the build's configuration counted
                    self.assertGreaterEqual(taken.get("cpu", 0), 1)
                self.assertEqual(registered.get("RESOURCE_LOCK", []), list(row.locks))
                self.assertEqual(registered["LABELS"], [row.label] + ["x11"] * row.x11)
                self.assertEqual(registered["COST"], round(durations.DURATIONS[row.key]))
                self.assertEqual(registered["TIMEOUT"], row.whole_limit() + 60)

    def test_every_other_test_takes_one_processor_slot_but_the_fuzz_tree_build(self):
        rows = {f"verification.{row.key}" for row in suite_table.SUITES}
        for name, registered in self.tests.items():
            if name in rows:
                continue
            taken = slots(registered.get("RESOURCE_GROUPS"))
            if name == "fuzz.Build":  # half the processors, so the other tests go on beside it
                self.assertEqual(list(taken), ["cpu"], name)
                self.assertGreaterEqual(taken["cpu"], 1, name)
            else:
                self.assertEqual(taken, {"cpu": 1}, name)


if __name__ == "__main__":
    unittest.main()
