"""A repeated row (suite_table.Suite.repeat): its runs one after another, never two at once,
each after a wait for a quiet machine and watched by the outside sampler, then one verdict:

- "fail" when a quiet run failed (a budget, a check, or the run itself), or when a run failed
  without being watched at all (its display or its application never came up: no neighbour
  explains that);
- "pass" when at least three runs were quiet and every quiet run passed;
- otherwise "inconclusive", with the reason ("2 of 5 runs quiet: run 1 run-queue wait 4.1%"):
  the machine was too busy to judge the budgets. It is never a pass: the driver ends with
  status 2.

Each run collects into build/verification/<key>/run-<k>/ (its output, report and sidecar); the
summary table of every run and the verdict go to build/verification/<key>/summary.txt.
"""

import json
import os
import shutil
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

import outside_sampler
import quiet_rule
import suite_run

QUIET_RUNS = 3  # needed for a pass
LOAD_PER_PROCESSOR = 0.5  # the 1-minute load average a run waits to fall below
EXIT_STATUS = {"pass": 0, "fail": 1, "inconclusive": 2}
SUMMARY = "summary.txt"


@dataclass
class RunRecord:
    """One run as the verdict sees it: the driver's outcome, the report, the quiet figures."""

    number: int
    reasons: list
    report: Optional[dict]
    figures: quiet_rule.Figures

    @property
    def passed(self) -> bool:
        return not self.reasons


@dataclass
class Verdict:
    word: str
    reason: str

    @property
    def status(self) -> int:
        return EXIT_STATUS[self.word]


@dataclass
class RowResult:
    key: str
    verdict: Verdict
    records: list = field(default_factory=list)
    seconds: float = 0.0
    collected: str = ""


def read_json(path: str) -> Optional[dict]:
    try:
        with open(path, encoding="utf-8") as source:
            return json.load(source)
    except (OSError, ValueError):
        return None


def record_of(suite, number: int, reasons: list, collected: str) -> RunRecord:
    """Run `number` from what it left in `collected`: its report and its sidecar."""
    report = read_json(os.path.join(collected, suite.report[1])) if suite.report else None
    sidecar = read_json(os.path.join(collected, outside_sampler.sidecar_name(suite.key, number)))
    return RunRecord(number, list(reasons), report, quiet_rule.figures(sidecar or {}))


def verdict(records: list) -> Verdict:
    quiet = [record for record in records if record.figures.quiet]
    for record in records:
        if not record.passed and (record.figures.quiet or not record.figures.watched):
            how = "while quiet" if record.figures.quiet else "before it could be watched"
            return Verdict("fail", f"run {record.number} failed {how}: {record.reasons[0]}")
    if len(quiet) >= QUIET_RUNS:
        return Verdict("pass", f"{len(quiet)} of {len(records)} runs quiet, every one passed")
    noisy = "; ".join(f"run {record.number} {', '.join(record.figures.noise)}"
                      for record in records if not record.figures.quiet)
    return Verdict("inconclusive", f"{len(quiet)} of {len(records)} runs quiet"
                                   + (f": {noisy}" if noisy else f", fewer than {QUIET_RUNS}"))


def budget_figures(report: Optional[dict]) -> list:
    """p95, maximum tick, maximum gap (ms), peak pending input (bytes), resident growth (MiB)."""
    if not report:
        return ["-"] * 5
    resident = report.get("batchResidentBytes") or []
    growth = (f"{(resident[1] - resident[0]) / 1048576:.1f}" if len(resident) == 2 else "-")
    return [f"{report['nativeInputP95Milliseconds']:.1f}",
            f"{report['maximumTickMilliseconds']:.1f}",
            f"{report['maximumRunLoopGapMilliseconds']:.1f}",
            str(report["peakPendingInputBytes"]), growth]


def summary(result: RowResult) -> str:
    header = ["run", "result", "p95 ms", "tick ms", "gap ms", "pending B", "growth MiB",
              "wait %", "worst wait ms", "steal %", "others %", "app %", "quiet"]
    rows = [header]
    for record in result.records:
        figures = record.figures
        rows.append([str(record.number), "passed" if record.passed else "FAILED",
                     *budget_figures(record.report), f"{100 * figures.wait_share:.2f}",
                     f"{figures.worst_wait_ms:.1f}", f"{100 * figures.steal_share:.2f}",
                     f"{100 * figures.others:.0f}", f"{100 * figures.application:.0f}",
                     "yes" if figures.quiet else "no: " + ", ".join(figures.noise)])
    widths = [max(len(row[column]) for row in rows) for column in range(len(header) - 1)]
    lines = ["  ".join(cell.rjust(width) for cell, width in zip(row, widths)) + "  " + row[-1]
             for row in rows]
    for record in result.records:
        lines += [f"run {record.number}: {reason}" for reason in record.reasons]
    lines.append(f"verdict {result.key}: {result.verdict.word} ({result.verdict.reason})")
    return "\n".join(lines)


def wait_for_quiet_load(limit: float) -> None:
    """Up to `limit` seconds for the 1-minute load average to fall below half a run queue per
    processor; a run that starts on a busy machine anyway is judged by its samples."""
    give_up = time.monotonic() + limit
    while (os.getloadavg()[0] >= LOAD_PER_PROCESSOR * os.cpu_count()
           and time.monotonic() < give_up):
        time.sleep(1.0)


def run_row(suite, build_dir: str, runs: int, run_one: Callable, quiet_wait: float) -> RowResult:
    """`runs` runs of `suite`, run `k` by `run_one(k)` (a suite_run.Outcome), and the verdict."""
    started = time.monotonic()
    top = suite_run.collection_top(build_dir, suite.key)
    shutil.rmtree(top, ignore_errors=True)
    result = RowResult(suite.key, Verdict("inconclusive", "no run"), collected=top)
    for number in range(1, runs + 1):
        wait_for_quiet_load(quiet_wait)
        outcome = run_one(number)
        result.records.append(record_of(suite, number, outcome.reasons, outcome.collected))
    result.verdict = verdict(result.records)
    result.seconds = time.monotonic() - started
    os.makedirs(top, exist_ok=True)
    with open(os.path.join(top, SUMMARY), "w", encoding="utf-8") as out:
        out.write(summary(result) + "\n")
    return result
