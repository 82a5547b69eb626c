"""One run of one suite: a fresh run folder handed to the run's account, the row's X display and
fixtures, each launch with its companion (and, in a repeated row's run, the outside sampler),
the collection of standard output, standard error and the snapshot folder into
build/verification/<key>/ (with each fixture server's log when the run failed), the judgement,
and the end: fixtures and the X display stopped by pid, every leftover descendant killed and
reaped, the run folder removed. driver.py calls run_suite. The fixtures' descriptions and
variables reach every launch's environment.
"""

import os
import shutil
import subprocess
import threading
import time
from dataclasses import dataclass, field

import fixture_descriptions
import fixture_kinds
import judging
import outside_sampler
import process_reaping
import run_environment
import suite_table
from suite_launch import Launched

OUTPUT_GRACE = 10.0  # seconds for the output to end once the run's processes are gone
FIXTURE_PROGRAMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def collection_top(build_dir: str, key: str, repetition=None) -> str:
    """Where a run of the suite `key` leaves what it collected; run k of a repeated row in its
    own folder below."""
    top = os.path.join(build_dir, "verification", key)
    return top if repetition is None else os.path.join(top, f"run-{repetition}")


class Run:
    """What a run's fixtures and companions see: its folders, its account, its deadline, its
    fixtures in the row's order, the launch in progress, the build whose helpers it runs, the
    folder of the fixture programs the account runs and the folder of what it collects (a fixture
    may leave its own findings there when it stops)."""

    def __init__(self, suite, folder, account, deadline: float, build_dir: str,
                 fixture_programs: str = FIXTURE_PROGRAMS, repetition=None) -> None:
        self.suite = suite
        self.build_dir = build_dir
        self.fixture_programs = fixture_programs
        self.repetition = repetition
        self.collected = collection_top(build_dir, suite.key, repetition)
        self.folder = folder
        self.account = account
        self.deadline = deadline
        self.launched = None
        self.companion_signal = None  # the signal the companion ended the launch in progress with
        self.fixtures = []
        self.fixture_environment = {}  # the descriptions' variables and the fixtures' own
        self.x_display = None  # a run_environment.XDisplay for an x11 row
        # The driver's own, or with a copy of the checkout, naming the copy's files.
        self.sanitizer_options = run_environment.sanitizer_options(os.environ)

    def marker(self, name: str) -> str:
        """A marker file of an exchange with the application, inside the run folder."""
        return self.folder.path(name)

    def write_marker(self, name: str, text: str = "") -> None:
        path = self.marker(name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        if self.account is not None:
            os.chown(path, self.account.uid, self.account.gid)

    def wait_for_marker(self, name: str) -> bool:
        return self.wait_for_path(self.marker(name))

    def wait_for_path(self, path: str) -> bool:
        """True once the application has made `path` (a link counts); False at the run's
        deadline, or once the launch in progress has ended without making it."""
        while not os.path.lexists(path):
            ended = self.launched is not None and self.launched.process.poll() is not None
            if ended or time.monotonic() >= self.deadline:
                return os.path.lexists(path)
            time.sleep(0.05)
        return True

    def wait_for_line(self, line: str) -> bool:
        return self.launched is not None and self.launched.output.wait_for_line(line, self.deadline)

    def kill_launched(self, number: int) -> bool:
        """The signal to the launch in progress (the driver's own child) and its reaping; False
        when it had ended already. The launch's judgement then knows who ended it."""
        if self.launched is None or not self.launched.kill(number):
            return False
        self.companion_signal = number
        return True


@dataclass
class Outcome:
    key: str
    reasons: list = field(default_factory=list)
    seconds: float = 0.0
    collected: str = ""

    @property
    def passed(self) -> bool:
        return not self.reasons


def launch_environment(suite, launch, run: Run, fonts_config: str) -> dict:
    environment = run_environment.run_environment(
        dict(os.environ), run.folder, suite.display, fonts_config,
        run.account.name if run.account else "", run.x_display)
    if suite.form == suite_table.SNAPSHOT:
        environment["APP_SNAPSHOT"] = run.folder.snapshots
    if suite.suite_key() is not None:
        name = "APP_SNAPSHOT_SUITE" if suite.form == suite_table.SNAPSHOT else "APP_SELFTEST_SUITE"
        environment[name] = suite.suite_key()
    environment.update(suite.environment)
    if suite.report:
        environment[suite.report[0]] = run.folder.path(suite.report[1])
    environment.update(run.fixture_environment)
    environment.update(launch.environment)
    environment.update(run.sanitizer_options)
    return environment


def launch_arguments(suite, launch) -> list:
    form = [] if suite.form == suite_table.SNAPSHOT else ["--selftest"]
    return form + list(suite.arguments) + list(launch.arguments)


def launch_folders(suite, build_dir: str, repetition=None) -> list:
    """(name, collection folder) of each launch of `suite` (in run `repetition` of a repeated
    row)."""
    top = collection_top(build_dir, suite.key, repetition)
    several = len(suite.launches) > 1
    return [(launch.name, os.path.join(top, launch.name) if several else top)
            for launch in suite.launches]


def run_companion(suite, run: Run, faults: list) -> threading.Thread:
    def body() -> None:
        try:
            faults.extend(suite.companion(run) or [])
        except Exception as error:  # the companion's failure is the run's
            faults.append(f"the driver's side failed: {error}")

    thread = threading.Thread(target=body, daemon=True)
    thread.start()
    return thread


def run_launch(suite, launch, run: Run, program: str, fonts_config: str, collected: str):
    os.makedirs(collected)
    environment = launch_environment(suite, launch, run, fonts_config)
    if run.account is not None:
        run.folder.hand_to(run.account.uid, run.account.gid)
    run.launched = Launched(program, launch_arguments(suite, launch), environment, run.folder.root,
                            os.path.join(collected, "stdout.txt"),
                            os.path.join(collected, "stderr.txt"), run.account)
    faults = []
    run.companion_signal = None
    companion = run_companion(suite, run, faults) if suite.companion else None
    sampler = None
    if run.repetition is not None:
        sampler = outside_sampler.Sampler(run.launched, os.path.join(
            collected, outside_sampler.sidecar_name(suite.key, run.repetition)))
    status = run.launched.wait(run.deadline, keep_group=launch.ended_by_companion)
    if sampler:
        faults.extend(sampler.finish())
    if companion:
        companion.join(max(0.0, run.deadline - time.monotonic()))
        if companion.is_alive():
            faults.append("the driver's side did not finish within the time limit")
    run.launched.kill_group()
    return status, faults


def judge_launch(suite, launch, run: Run, status, output: bytes, collected: str) -> list:
    snapshot = suite.form == suite_table.SNAPSHOT
    if snapshot and os.path.isdir(run.folder.snapshots):
        shutil.copytree(run.folder.snapshots, os.path.join(collected, "snapshots"), symlinks=True)
    killed_by_companion = (run.companion_signal is not None
                           and run.companion_signal == run.launched.ending_signal())
    reasons = judging.verdict(status, output, launch.last_line or suite.last_line,
                              run.folder.snapshots, snapshot, run.launched.timed_out, suite.limit,
                              suite.images, launch.ended_by_companion, killed_by_companion,
                              suite.plain_renders, suite.preview_only)
    reasons += collect_report(suite, run, collected)
    prefix = f"{launch.name}: " if len(suite.launches) > 1 else ""
    return [prefix + reason for reason in reasons]


def collect_report(suite, run: Run, collected: str) -> list:
    """The row's report file copied beside the output; its absence is the run's fault."""
    if not suite.report:
        return []
    name = suite.report[1]
    if not os.path.isfile(run.folder.path(name)):
        return [f"no {name} in the run folder"]
    shutil.copyfile(run.folder.path(name), os.path.join(collected, name))
    return []


def keep_fixture_logs(run: Run) -> None:
    """Each fixture server's log copied into the run's collection folder as KIND-NAME, so that a
    failure can be read after the fixture folders are gone."""
    for use, fixture in zip(run.suite.kind_uses(), run.fixtures):
        for log in fixture.logs():
            if os.path.isfile(log):
                os.makedirs(run.collected, exist_ok=True)
                shutil.copyfile(log, os.path.join(run.collected,
                                                  f"{use.name}-{os.path.basename(log)}"))


def stop_fixtures(fixtures: list, reasons: list) -> None:
    for fixture in reversed(fixtures):
        try:
            fixture.stop()
        except Exception as error:
            reasons.append(f"a fixture did not stop: {error}")


def description_part(fixture, use):
    part = fixture.description()
    if use.members:
        if part is None:
            raise RunFault(f'the row gives members to "{use.name}", which has no description')
        part.members.update(dict(use.members))
    return part


def start_fixtures(run: Run, kinds) -> None:
    """Starts the row's fixtures in order and probes each; then writes the descriptions, last,
    so that no file names a server that is not answering yet."""
    uses, fixtures = run.suite.kind_uses(), run.fixtures
    for use in uses:
        fixtures.append(kinds[use.name](run, use.parameter))
        try:
            fixtures[-1].start()
        except Exception as error:
            raise RunFault(f'the fixture "{use.name}" did not start: {error}') from error
    for use, fixture in zip(uses, fixtures):
        try:
            fixture.ready()
        except Exception as error:
            raise RunFault(f'the fixture "{use.name}" did not answer: {error}') from error
    parts = [part for use, fixture in zip(uses, fixtures)
             if (part := description_part(fixture, use)) is not None]
    try:
        run.fixture_environment.update(fixture_descriptions.write_all(parts, run.account))
    except (fixture_descriptions.DescriptionError, OSError) as error:
        raise RunFault(f"the fixture description was not written: {error}") from error
    for fixture in fixtures:
        run.fixture_environment.update(fixture.environment())


def run_launches(run: Run, program: str, fonts_config: str, reasons: list):
    suite = run.suite
    for launch, (_, collected) in zip(suite.launches,
                                      launch_folders(suite, run.build_dir, run.repetition)):
        try:
            status, faults = run_launch(suite, launch, run, program, fonts_config, collected)
        except OSError as error:
            raise RunFault(f"{launch.name} did not start: {error}") from error
        reasons.extend(faults)
        # What the launch left (orphans holding its output open) goes before its output ends;
        # the fixtures serve the next launch.
        process_reaping.sweep(spare=[pid for fixture in run.fixtures for pid in fixture.pids()]
                              + (run.x_display.pids() if run.x_display else []))
        output = run.launched.output.finish(OUTPUT_GRACE)
        reasons.extend(judge_launch(suite, launch, run, status, output, collected))
        if reasons:
            return


class RunFault(Exception):
    """Something the run needs failed before a verdict was possible."""


def start_x_display(run: Run) -> None:
    run.x_display = run_environment.XDisplay(run.folder, run.account)
    if run.account is not None:  # the servers run as the account, in the run folder
        run.folder.hand_to(run.account.uid, run.account.gid)
    try:
        run.x_display.start()
    except (OSError, subprocess.SubprocessError) as error:
        raise RunFault(f"the X display did not start: {error}") from error


def run_suite(suite, build_dir: str, account, fonts_config: str, kinds=None,
              copy=None, repetition=None) -> Outcome:
    """Runs `suite` once with the kestrune of `build_dir` as `account` (None: as this user),
    collecting into `build_dir`; `copy`, a ReachableCheckout, holds the program and the fixture
    programs the account runs instead. `repetition` numbers a repeated row's run, from 1: it
    collects into its own folder, watched by the outside sampler."""
    started = time.monotonic()
    outcome = Outcome(suite.key, collected=collection_top(build_dir, suite.key, repetition))
    shutil.rmtree(outcome.collected, ignore_errors=True)
    folder = run_environment.RunFolder.create()
    run = Run(suite, folder, account, started + suite.limit, build_dir,
              copy.fixture_programs if copy else FIXTURE_PROGRAMS, repetition)
    program = copy.program if copy else os.path.join(build_dir, "bin", "kestrune")
    if copy:
        run.sanitizer_options = copy.sanitizer_options(run.sanitizer_options)
    try:
        if suite.x11:
            start_x_display(run)
        start_fixtures(run, fixture_kinds.KINDS if kinds is None else kinds)
        run_launches(run, program, fonts_config, outcome.reasons)
    except RunFault as fault:
        outcome.reasons.append(str(fault))
    finally:
        if outcome.reasons:
            keep_fixture_logs(run)
        stop_fixtures(run.fixtures, outcome.reasons)
        if run.x_display:
            run.x_display.stop()
        process_reaping.sweep()
        folder.remove()
    outcome.seconds = time.monotonic() - started
    return outcome
