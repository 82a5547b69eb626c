"""The driver's own behaviour, with a fake kestrune (fixtures/fake_kestrune.py) in a throw-away
build folder: the run's environment, judging by status and last line, the time limit, reaping of
what a run leaves, the hooks, and the refusals of bad input. Run by CTest with /usr/bin/python3.
"""

import contextlib
import io
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest
import unittest.mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import accounts  # noqa: E402
import agent_crash_companion  # noqa: E402
import driver  # noqa: E402
import durations  # noqa: E402
import fixture_descriptions  # noqa: E402
import fixture_kinds  # noqa: E402
import fixture_testing  # noqa: E402
import judge_fixtures  # noqa: E402
import judging  # noqa: E402
import peer_fixture  # noqa: E402
import ports  # noqa: E402
import process_reaping  # noqa: E402
import run_environment  # noqa: E402
import suite_run  # noqa: E402
import suite_table  # noqa: E402
import timings  # noqa: E402
from suite_launch import Launched  # noqa: E402
from suite_table import (CRASH_READY, DEFAULT_SELFTEST, SELFTEST, SELFTEST_PASS,  # noqa: E402
                         SNAPSHOT, SNAPSHOT_DONE, Kind, Launch, LastLine, Suite)

FAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "fake_kestrune.py")


def setUpModule():
    process_reaping.become_subreaper()


def fake_suite(mode: str, **fields) -> Suite:
    fields.setdefault("key", mode.replace(" ", "-"))
    fields.setdefault("form", SELFTEST)
    fields.setdefault("last_line", SELFTEST_PASS)
    fields.setdefault("limit", 60)
    fields["environment"] = (("FAKE_MODE", mode),) + tuple(fields.get("environment", ()))
    return Suite(**fields)


def alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


class FakeBuild:
    """A build folder whose bin/kestrune is the fake, open to the run's account."""

    def __init__(self) -> None:
        self.root = tempfile.mkdtemp(prefix="kv-build-")
        os.chmod(self.root, 0o755)
        os.mkdir(os.path.join(self.root, "bin"), 0o755)
        self.program = os.path.join(self.root, "bin", "kestrune")
        shutil.copy(FAKE, self.program)
        os.chmod(self.program, 0o755)

    def collected(self, key: str, *names: str) -> str:
        return os.path.join(self.root, "verification", key, *names)

    def read(self, key: str, *names: str) -> str:
        with open(self.collected(key, *names), encoding="utf-8") as text:
            return text.read()

    def remove(self) -> None:
        shutil.rmtree(self.root)


class DriverCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fonts = run_environment.SharedFonts()
        cls.account = accounts.ensure_account() if accounts.driver_is_root() else None

    @classmethod
    def tearDownClass(cls):
        cls.fonts.remove()

    def setUp(self):
        self.build = FakeBuild()
        self.addCleanup(self.build.remove)

    def run_suite(self, suite: Suite) -> suite_run.Outcome:
        # As the driver runs it: from a copy when the account cannot reach the checkout.
        copy = driver.reachable_copy(self.build.root, self.build.program, self.account)
        try:
            outcome = suite_run.run_suite(suite, self.build.root, self.account, self.fonts.config,
                                          copy=copy)
        finally:
            if copy:
                copy.remove()
        self.assertEqual(process_reaping.descendants(os.getpid()), [], "a process outlived the run")
        return outcome

    def main(self, *argv: str, suites=None, kinds=None, held=()):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = driver.main(["--build-dir", self.build.root, *argv],
                                 **({"suites": suites} if suites else {}), kinds=kinds, held=held)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_DFL)
        return status, out.getvalue(), err.getvalue()


class EnvironmentTest(DriverCase):
    def test_the_environment_keeps_nothing_that_joins_a_run_to_another_session(self):
        inherited = {"PATH": "/usr/bin:/bin", "SSH_AUTH_SOCK": "/tmp/agent", "SSH_AGENT_PID": "1",
                     "DISPLAY": ":0", "TMUX": "/tmp/tmux-0/default,1,0", "TMUX_PANE": "%1",
                     "LESS": "-R", "LESSOPEN": "| lesspipe %s", "VIMINIT": "set nocp",
                     "EXINIT": "set ai", "MORVA_CONFIG": "x", "APP_SELFTEST_SUITE": "printing",
                     "LC_ALL": "C", "QT_SCALE_FACTOR": "3", "TMUX_TMPDIR": "/tmp"}
        folder = run_environment.RunFolder.create()
        self.addCleanup(folder.remove)
        for display, screen in ((1, (1920, 1200)), (2, (3840, 2400))):
            environment = run_environment.run_environment(inherited, folder, display, "/f.conf")
            kept = {name for name in inherited if environment.get(name) == inherited[name]}
            self.assertEqual(kept, {"PATH"}, display)
            self.assertEqual(environment["APP_STORE"], folder.path("data", "connections.json"))
            for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                         "XDG_RUNTIME_DIR"):
                self.assertTrue(os.path.isdir(environment[name]), name)
                self.assertEqual(os.path.dirname(environment[name]), folder.root, name)
            self.assertEqual(os.stat(environment["XDG_RUNTIME_DIR"]).st_mode & 0o777, 0o700)
            self.assertEqual(environment["TMUX_TMPDIR"], environment["XDG_RUNTIME_DIR"])
            self.assertEqual(environment["LC_CTYPE"], "C.UTF-8")
            self.assertEqual(environment["FONTCONFIG_FILE"], "/f.conf")
            platform, _, config = environment["QT_QPA_PLATFORM"].partition(":configfile=")
            self.assertEqual(platform, "offscreen")
            with open(config, encoding="utf-8") as file:
                (only,) = json.load(file)["screens"]
            self.assertEqual((only["name"], only["width"], only["height"]),
                             ("Built-in Offscreen Display", *screen))
            self.assertEqual(environment.get("QT_SCALE_FACTOR"), None if display == 1 else "2")

    def test_every_run_folder_is_fresh_private_and_short(self):
        first, second = run_environment.RunFolder.create(), run_environment.RunFolder.create()
        for folder in (first, second):
            self.addCleanup(folder.remove)
            self.assertEqual(os.stat(folder.root).st_mode & 0o777, 0o700)
            # A tmux socket path inside stays well under 108 bytes.
            self.assertLess(len(folder.path("runtime", "tmux-1001", "default")), 60)
        self.assertNotEqual(first.root, second.root)

    def test_the_application_starts_in_its_group_in_the_run_as_the_run_account(self):
        os.environ["SSH_AUTH_SOCK"] = "/tmp/inherited-agent"
        self.addCleanup(os.environ.pop, "SSH_AUTH_SOCK")
        status, out, _ = self.main("describe", suites=(fake_suite("describe"),))
        self.assertEqual(status, 0, out)
        facts = json.loads(self.build.read("describe", "stdout.txt").splitlines()[0])
        self.assertNotIn("SSH_AUTH_SOCK", facts["environment"])
        self.assertEqual(facts["environment"]["APP_SELFTEST_SUITE"], "describe")
        self.assertEqual(facts["arguments"], ["--selftest"])
        self.assertTrue(facts["group leader"])
        self.assertEqual(facts["stdin"], "/dev/null")
        self.assertEqual(facts["runtime mode"], 0o700)
        if accounts.driver_is_root():
            test = pwd.getpwnam(accounts.NAME).pw_uid
            self.assertEqual(facts["uid"], test)
            self.assertEqual(set(facts["owners"].values()), {test}, facts["owners"])
        else:
            self.assertEqual(facts["uid"], os.getuid())
        run = os.path.dirname(facts["environment"]["HOME"])
        self.assertFalse(os.path.exists(run), "the run folder outlived the run")


class JudgingTest(unittest.TestCase):
    def test_a_run_passes_on_status_zero_and_its_exact_last_line_only(self):
        cases = [
            ("the pass", 0, b"PASS a\nSELFTEST PASS\n", SELFTEST_PASS, True),
            ("no final line feed", 0, b"SELFTEST PASS", SELFTEST_PASS, True),
            ("status 1 with a PASS inside a FAIL", 1, b"FAIL peer said SELFTEST PASS\n",
             SELFTEST_PASS, False),
            ("status 1 after the pass line", 1, b"SELFTEST PASS\n", SELFTEST_PASS, False),
            ("status 0 with a PASS inside the last line", 0,
             b"SELFTEST PASS\nFAIL peer said SELFTEST PASS\n", SELFTEST_PASS, False),
            ("a signal", None, b"SELFTEST PASS\n", SELFTEST_PASS, False),
            ("another suite's pass", 0, b"SELFTEST PASS literal-transfer-names\n",
             SELFTEST_PASS, False),
            ("a named pass", 0, b"SELFTEST PASS literal-transfer-names\n",
             LastLine("SELFTEST PASS literal-transfer-names"), True),
            ("no output", 0, b"", SELFTEST_PASS, False),
            ("snapshot done", 0, b"SNAPSHOT done /s\n", SNAPSHOT_DONE, True),
            ("snapshot done after a semicolon", 0, b"3 captures; SNAPSHOT done /s\n",
             SNAPSHOT_DONE, True),
            ("snapshot done glued to text", 0, b"xSNAPSHOT done /s\n", SNAPSHOT_DONE, False),
            ("snapshot done in another folder", 0, b"SNAPSHOT done /t\n", SNAPSHOT_DONE, False),
        ]
        for name, status, output, expected, passes in cases:
            reasons = judging.verdict(status, output, expected, "/s", check_snapshots=False)
            self.assertEqual(reasons == [], passes, f"{name}: {reasons}")

    def test_a_launch_its_companion_ends_passes_only_by_the_companions_sigkill(self):
        ready = b"READY private agent crash fixture\n"
        cases = [
            ("killed by the companion", None, ready, True, True),
            ("a signal the companion did not send", None, ready, False, False),
            ("an exit of its own with the ready line last", 0, ready, False, False),
            ("a failure", 1, b"FAIL Crash fixture was not terminated\n", False, False),
            ("killed before its ready line", None, b"", True, False),
        ]
        for name, status, output, killed, passes in cases:
            reasons = judging.verdict(status, output, CRASH_READY, "/s", check_snapshots=False,
                                      ended_by_companion=True, killed_by_companion=killed)
            self.assertEqual(reasons == [], passes, f"{name}: {reasons}")

    def test_every_capture_needs_its_sidecar_and_a_png_signature(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        os.mkdir(os.path.join(folder, "sub"))
        files = {"good.png": judging.PNG_SIGNATURE, "good-layout.json": b"{}",
                 "sub/bare.png": judging.PNG_SIGNATURE, "fake.png": b"GIF89a..",
                 "fake-layout.json": b"{}", "notes.txt": b""}
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        self.assertEqual(judging.snapshot_faults(folder),
                         ["fake.png is not a PNG", "sub/bare.png has no bare-layout.json"])
        # A plain render needs no sidecar, but still a signature.
        self.assertEqual(judging.snapshot_faults(folder, ("sub/bare.png", "fake.png")),
                         ["fake.png is not a PNG"])
        reasons = judging.verdict(0, f"SNAPSHOT done {folder}\n".encode(), SNAPSHOT_DONE, folder,
                                  check_snapshots=True)
        self.assertEqual(len(reasons), 2, reasons)

    def test_a_row_that_fixes_its_number_of_images_gets_exactly_that_many(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        os.mkdir(os.path.join(folder, "sub"))
        for name in ("a.png", "a-layout.json", "sub/b.png", "sub/b-layout.json"):
            with open(os.path.join(folder, name), "wb") as out:
                out.write(judging.PNG_SIGNATURE if name.endswith(".png") else b"{}")
        done = f"SNAPSHOT done {folder}\n".encode()
        for images, reasons in ((None, []), (2, []), (3, ["2 PNGs, not 3"])):
            self.assertEqual(judging.verdict(0, done, SNAPSHOT_DONE, folder, check_snapshots=True,
                                             images=images), reasons, images)


    def test_a_preview_only_row_fails_on_any_pass_line(self):
        done = b"SNAPSHOT done /s\n"
        cases = [
            ("captures alone", done, False, True),
            ("a PASS line before the end", b"PASS RSA: round trip\n" + done, False, False),
            ("a PASS line in an ordinary row", b"PASS RSA: round trip\n" + done, True, True),
            ("PASS inside another line", b"SNAPSHOT PASS-like\n" + done, False, True),
        ]
        for name, output, ordinary, passes in cases:
            reasons = judging.verdict(0, output, SNAPSHOT_DONE, "/s", check_snapshots=False,
                                      preview_only=not ordinary)
            self.assertEqual(reasons == [], passes, f"{name}: {reasons}")

class RunTest(DriverCase):
    def test_a_passing_run_is_collected_and_leaves_nothing(self):
        outcome = self.run_suite(fake_suite("pass"))
        self.assertTrue(outcome.passed, outcome.reasons)
        self.assertEqual(self.build.read("pass", "stdout.txt"), "PASS it works\nSELFTEST PASS\n")
        self.assertTrue(os.path.isfile(self.build.collected("pass", "stderr.txt")))

    def test_a_report_the_run_leaves_is_collected_and_one_it_does_not_leave_fails(self):
        row = ("FAKE_REPORT", "report.json")
        outcome = self.run_suite(fake_suite("report", report=row))
        self.assertTrue(outcome.passed, outcome.reasons)
        self.assertEqual(self.build.read("report", "report.json"), "{}")
        outcome = self.run_suite(fake_suite("pass", report=row))
        self.assertEqual(outcome.reasons, ["no report.json in the run folder"])

    def test_a_pass_quoted_in_a_failure_fails(self):
        outcome = self.run_suite(fake_suite("fail quoting a pass"))
        self.assertEqual(outcome.reasons[0], "exit status 1")
        self.assertEqual(len(outcome.reasons), 2, outcome.reasons)

    def test_a_group_that_ignores_hang_ups_is_killed_at_the_limit(self):
        outcome = self.run_suite(fake_suite("hang", limit=8))
        self.assertEqual(outcome.reasons, ["killed at the time limit of 8 s"])
        self.assertLess(outcome.seconds, 8 + 30)  # reported within the limit and the clean-up
        # What it printed before the limit is kept.
        self.assertEqual(self.build.read("hang", "stdout.txt"), "SELFTEST PASS\n")

    def test_a_grandchild_in_a_session_of_its_own_is_reaped(self):
        outcome = self.run_suite(fake_suite("orphan"))
        self.assertTrue(outcome.passed, outcome.reasons)
        first = self.build.read("orphan", "stdout.txt").splitlines()[0]
        grandchild = int(first.removeprefix("GRANDCHILD "))
        self.assertFalse(alive(grandchild))

    def test_snapshot_runs_are_judged_by_their_captures_and_collected(self):
        good = self.run_suite(fake_suite("snapshot", form=SNAPSHOT, last_line=SNAPSHOT_DONE))
        self.assertTrue(good.passed, good.reasons)
        self.assertTrue(os.path.isfile(self.build.collected("snapshot", "snapshots", "window.png")))
        bare = self.run_suite(fake_suite("snapshot without sidecar", form=SNAPSHOT,
                                         last_line=SNAPSHOT_DONE))
        self.assertEqual(bare.reasons, ["window.png has no window-layout.json"])

    def test_a_companion_answers_a_line_with_a_marker(self):
        def companion(run):
            if run.wait_for_line("READY private agent crash fixture"):
                run.write_marker("go")

        answered = self.run_suite(fake_suite("exchange", companion=companion))
        self.assertTrue(answered.passed, answered.reasons)
        unanswered = self.run_suite(fake_suite("exchange", limit=5))
        self.assertEqual(unanswered.reasons, ["killed at the time limit of 5 s"])

    def test_two_launches_share_the_run_and_each_is_judged(self):
        seeded = self.run_suite(fake_suite("seed", form=DEFAULT_SELFTEST, launches=(
            Launch("seed"), Launch("check", environment=(("FAKE_MODE", "check seed"),)))))
        self.assertTrue(seeded.passed, seeded.reasons)
        self.assertEqual(self.build.read("seed", "check", "stdout.txt"), "SELFTEST PASS\n")
        unseeded = self.run_suite(fake_suite("check seed", launches=(Launch("check"),) * 2))
        self.assertEqual(unseeded.reasons[0], "check: exit status 1")


class SleepingServer(fixture_kinds.Fixture):
    """A fixture process of the driver's own, which must live through every launch of its run."""

    started = []

    def start(self):
        self.process = subprocess.Popen(["sleep", "600"])
        SleepingServer.started.append(self)

    def pids(self):
        return [self.process.pid]

    def stop(self):
        self.process.kill()
        self.process.wait()


class BrokenServer(fixture_kinds.Fixture):
    stopped = False

    def start(self):
        raise OSError("no free port")

    def stop(self):
        BrokenServer.stopped = True


class FixtureTest(DriverCase):
    def run_with(self, suite, kinds):
        outcome = suite_run.run_suite(suite, self.build.root, self.account, self.fonts.config,
                                      kinds)
        self.assertEqual(process_reaping.descendants(os.getpid()), [], "a process outlived the run")
        return outcome

    def test_fixtures_serve_every_launch_and_are_stopped_by_the_run(self):
        seen_alive = []

        def companion(run):
            seen_alive.append(SleepingServer.started[-1].process.poll() is None)

        suite = fake_suite("pass", fixtures=("server",), companion=companion,
                           launches=(Launch("first"), Launch("second")))
        outcome = self.run_with(suite, {"server": SleepingServer})
        self.assertTrue(outcome.passed, outcome.reasons)
        self.assertEqual(seen_alive, [True, True])
        self.assertIsNotNone(SleepingServer.started[-1].process.returncode)

    def test_a_fixture_that_cannot_start_fails_the_run_before_any_launch(self):
        outcome = self.run_with(fake_suite("pass", fixtures=("broken",)), {"broken": BrokenServer})
        self.assertEqual(outcome.reasons, ['the fixture "broken" did not start: no free port'])
        self.assertTrue(BrokenServer.stopped)
        self.assertFalse(os.path.exists(self.build.collected("pass", "stdout.txt")))


class DescribedServer(fixture_kinds.Fixture):
    """Holds the description file of APP_TEST_FIXTURE in a folder of its own; notes whether the
    file existed while it started."""

    variable = "APP_TEST_FIXTURE"
    seen = []

    def start(self):
        self.folder = tempfile.mkdtemp(prefix="kv-described-")
        DescribedServer.seen.append(self)
        self.file_at_start = os.path.exists(os.path.join(self.folder, "fixture.json"))

    def description(self):
        return fixture_kinds.Description(self.variable, self.folder,
                                         {"port": 1, "given": self.parameter})

    def stop(self):
        pass


class ProxyMembers(fixture_kinds.Fixture):
    """Adds its members to the file another fixture holds, and a variable of its own."""

    file_at_start = None

    def start(self):
        holder = DescribedServer.seen[-1]
        ProxyMembers.file_at_start = os.path.exists(os.path.join(holder.folder, "fixture.json"))

    def description(self):
        return fixture_kinds.Description(DescribedServer.variable, None, {"proxyPort": 2})

    def environment(self):
        return {"APP_TEST_EXTRA": "extra"}

    def stop(self):
        pass


class Undescribed(fixture_kinds.Fixture):
    def start(self):
        pass

    def stop(self):
        pass


class DescriptionTest(DriverCase):
    kinds = {"described": DescribedServer, "members": ProxyMembers, "broken": BrokenServer,
             "undescribed": Undescribed}

    def setUp(self):
        super().setUp()
        DescribedServer.seen = []
        self.addCleanup(lambda: [shutil.rmtree(server.folder, ignore_errors=True)
                                 for server in DescribedServer.seen])

    def launch_facts(self, suite):
        outcome = suite_run.run_suite(suite, self.build.root, self.account, self.fonts.config,
                                      self.kinds)
        return outcome, DescribedServer.seen[-1]

    def test_a_description_two_kinds_fill_is_written_once_both_have_started(self):
        suite = fake_suite("describe", fixtures=(
            Kind("described", parameter="key", members=(("windowsImport", True),)), "members"))
        outcome, holder = self.launch_facts(suite)
        self.assertTrue(outcome.passed, outcome.reasons)
        self.assertEqual((holder.file_at_start, ProxyMembers.file_at_start), (False, False))
        path = os.path.join(holder.folder, "fixture.json")
        with open(path, encoding="utf-8") as file:
            self.assertEqual(json.load(file), {"port": 1, "given": "key", "proxyPort": 2,
                                               "windowsImport": True})
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
        if self.account is not None:
            self.assertEqual(os.stat(path).st_uid, self.account.uid)
        self.assertEqual(os.listdir(holder.folder), ["fixture.json"])
        facts = json.loads(self.build.read("describe", "stdout.txt").splitlines()[0])
        self.assertEqual(facts["environment"]["APP_TEST_FIXTURE"], path)
        self.assertEqual(facts["environment"]["APP_TEST_EXTRA"], "extra")

    def test_a_kind_that_fails_to_start_leaves_no_description(self):
        outcome, holder = self.launch_facts(fake_suite("pass", fixtures=("described", "broken")))
        self.assertEqual(outcome.reasons, ['the fixture "broken" did not start: no free port'])
        self.assertEqual(os.listdir(holder.folder), [])

    def test_descriptions_that_cannot_be_joined_fail_the_run_before_any_launch(self):
        cases = [
            ("members without a holder", ("members",), "no fixture holds the file"),
            ("two holders of one file", ("described", "described"), "two fixtures hold the file"),
            ("row members for a kind without a description",
             ("described", Kind("undescribed", members=(("x", 1),))),
             'the row gives members to "undescribed"'),
        ]
        for name, fixtures, reason in cases:
            with self.subTest(name):
                DescribedServer.seen.append(DescribedServer(None))
                DescribedServer.seen[-1].folder = tempfile.mkdtemp(prefix="kv-described-")
                outcome, _ = self.launch_facts(fake_suite("pass", fixtures=fixtures))
                self.assertEqual(len(outcome.reasons), 1, outcome.reasons)
                self.assertIn(reason, outcome.reasons[0])
                self.assertFalse(os.path.exists(self.build.collected("pass", "stdout.txt")))

    def test_members_that_disagree_are_refused(self):
        parts = [fixture_kinds.Description("V", "/f", {"port": 1}),
                 fixture_kinds.Description("V", None, {"port": 2})]
        with self.assertRaisesRegex(fixture_descriptions.DescriptionError, '"port"'):
            fixture_descriptions.joined(parts)


class ServedKindsTest(DriverCase):
    """The driver's own kinds through a whole run: what the application is told, how private
    their folders are, and that nothing of theirs outlives the run."""

    def run_kind(self, *kinds, during=None, launches=(Launch(),)):
        """Runs a fake suite served by `kinds` and answers what its companion saw of them, and
        under "launched" what each launch was told of them; `during(run)` acts on them while the
        application runs."""
        seen = {}

        def companion(run):
            seen["environment"] = dict(run.fixture_environment)
            seen["pids"] = {pid: alive(pid) for fixture in run.fixtures for pid in fixture.pids()}
            seen["peer folders"] = {
                fixture.folder.root: os.stat(fixture.folder.root).st_mode & 0o777
                for fixture in run.fixtures if isinstance(fixture, peer_fixture.PeerFixture)}
            for path in run.fixture_environment.values():
                if not os.path.isabs(path):
                    continue  # a port
                folder = os.path.dirname(path)
                seen["folder"] = (folder, os.stat(folder).st_mode & 0o777, os.stat(folder).st_uid)
                if os.path.exists(path):
                    with open(path, encoding="utf-8") as file:
                        seen["description"] = json.load(file)
            key = seen.get("description", {}).get("privateKeyPath")
            if key:
                seen["key mode"] = os.stat(key).st_mode & 0o777
            if during:
                during(run)

        outcome = self.run_suite(fake_suite("describe", fixtures=kinds, companion=companion,
                                            launches=launches))
        self.assertTrue(outcome.passed, outcome.reasons)
        folders = [seen["folder"][0]] if "folder" in seen else []
        for folder in folders + list(seen["peer folders"]):
            self.assertFalse(os.path.exists(folder), f"the fixture folder {folder} outlived the run")
        for pid in seen["pids"]:
            self.assertFalse(alive(pid), f"the fixture's process {pid} outlived the run")
        owner = self.account.uid if self.account else os.getuid()
        if "folder" in seen:
            self.assertEqual(seen["folder"][1:], (0o700, owner))
        self.assertEqual(set(seen["peer folders"].values()) - {0o700}, set())
        seen["launched"] = []
        for launch in launches:
            own = (launch.name,) if len(launches) > 1 else ()
            facts = json.loads(self.build.read("describe", *own, "stdout.txt").splitlines()[0])
            seen["launched"].append({name: facts["environment"].get(name)
                                     for name in seen["environment"]})
        for told in seen["launched"]:
            self.assertEqual(told, seen["environment"])
        return seen

    def test_the_server_kinds_describe_their_private_folder_and_leave_nothing(self):
        # The certificates kind converts its keys with the build's quorlet.
        os.symlink(os.path.join(fixture_testing.BUILD, "libexec"),
                   os.path.join(self.build.root, "libexec"))
        connection, authentication = "APP_CONNECTION_FIXTURE_INFO", "APP_AUTH_FIXTURE_INFO"
        login = {"port", "privateKeyPath", "fingerprint"}
        jump = {"jumpPort", "jumpFingerprint", "jumpKeyPath"}
        cases = [
            (("sftp-key",), connection, login | {"root"}),
            (("sftp-password",), connection, {"port", "root", "fingerprint", "password"}),
            (("single-des",), connection, login),
            (("orders-hostkey",), connection, login | {"cachedKey"}),
            (("auth-password",), authentication, login),
            (("auth-kbdint",), authentication, login | {"authentication"}),
            ((Kind("jump-host", parameter="key"), "sftp-key"), connection, login | {"root"} | jump),
            (("hostkeys",), connection, login | {"root"}),
            (("certificates",), connection, {"port", "root", "username", "fingerprint"}),
            (("hostkeys-rsa",), connection, login | {"cachedKey"}),
            (("hostkeys-cache",), connection, login | {"caches", "fingerprints", "conflict"}),
            ((Kind("shell-prompt", parameter="host-keys"),), "APP_HOSTKEY_FIXTURE_INFO", login),
            ((Kind("shell-prompt", parameter="cached-key"),), "APP_ALGORITHM_FIXTURE_INFO",
             login | {"warning", "preferences", "cachedKey"}),
            ((Kind("shell-prompt", parameter="transport-preferences"),), connection, login),
            (("kex",), connection, login),
            (("options-live",), connection, login | {"host"}),
            ((Kind("forwarding", parameter="both"),), connection,
             login | {"ports", "destinationPort"}),
            ((Kind("forwarding", parameter="gateway"),), connection,
             login | {"sourcePort", "destinationPort"}),
            ((Kind("jump-host", parameter="password"), "proxy-destination"), connection,
             login | {"root", "jumpPort", "jumpFingerprint"}),
        ]
        prefixes = {"certificates": "/tmp/tidewell-certificates-"}
        for kinds, variable, members in cases:
            with self.subTest(kinds):
                seen = self.run_kind(*kinds)
                described = seen["description"]
                self.assertEqual(set(described), members)
                folder = seen["folder"][0]
                prefix = prefixes.get(kinds[0], "/tmp/tidewell-hostkeys-")
                self.assertTrue(folder.startswith(prefix), folder)
                self.assertEqual(described.get("root", folder), folder)
                self.assertRegex(described["fingerprint"], "^SHA256:[A-Za-z0-9+/]{43}$")
                self.assertEqual(list(seen["environment"]), [variable])
                self.assertEqual(list(seen["pids"].values()), [True] * len(kinds))
                if "privateKeyPath" in described:
                    self.assertEqual(os.path.dirname(described["privateKeyPath"]), folder)
                    self.assertEqual(seen["key mode"], 0o600)
                reserved = [described["port"], *described.get("ports", []),
                            *[described[name] for name in ("sourcePort", "destinationPort")
                              if name in described]]
                for port in reserved:
                    self.assertFalse(os.path.exists(ports.PortRegistry().entry(port)),
                                     f"the reservation of port {port} outlived the run")

    def test_agent_crash_names_a_ready_file_in_its_own_folder_and_describes_nothing(self):
        seen = self.run_kind("agent-crash")
        ready = seen["environment"]["APP_AGENT_CRASH_READY"]
        self.assertEqual(list(seen["environment"]), ["APP_AGENT_CRASH_READY"])
        folder = seen["folder"][0]
        self.assertTrue(folder.startswith("/tmp/tidewell-agent-crash-"), folder)
        self.assertEqual(ready, folder + "/ready.json")
        self.assertNotIn("description", seen)
        self.assertEqual(seen["pids"], {})

    def test_named_lifetime_names_one_file_that_every_launch_shares_and_describes_nothing(self):
        seen = self.run_kind("named-lifetime", launches=(Launch("first"), Launch("second")))
        self.assertEqual(list(seen["environment"]), ["APP_NAMED_LIFETIME_FILE"])
        lifetime = seen["environment"]["APP_NAMED_LIFETIME_FILE"]
        folder = seen["folder"][0]
        self.assertTrue(folder.startswith("/tmp/kestrune-named-lifetime-"), folder)
        self.assertEqual(lifetime, folder + "/lifetime.json")
        self.assertEqual([told["APP_NAMED_LIFETIME_FILE"] for told in seen["launched"]],
                         [lifetime, lifetime])
        self.assertNotIn("description", seen)
        self.assertEqual(seen["pids"], {})

    def test_the_peer_kinds_describe_what_they_serve_and_leave_nothing_listening(self):
        connection = "APP_CONNECTION_FIXTURE_INFO"
        destination = {"port", "privateKeyPath", "fingerprint", "root"}
        cases = [
            (("telnet-judges",), "APP_TELNET_FIXTURE", {"ports"}, "/tmp/tidewell-telnet-"),
            (("rlogin-judges",), connection, {"ports"}, "/tmp/tidewell-rlogin-"),
            (("final-output",), "APP_FINAL_OUTPUT_FIXTURE", {"ports"},
             "/tmp/tidewell-final-output-"),
            (("serial-pair",), connection, {"devices"}, "/tmp/kestrune-break-"),
            (("proxy-destination", "http-proxy", "socks5-proxy"), connection,
             destination | {"httpPort", "socksPort"}, "/tmp/tidewell-hostkeys-"),
            (("proxy-destination", "refusing-proxy"), connection, destination | {"proxyPort"},
             "/tmp/tidewell-hostkeys-"),
        ]
        for kinds, variable, members, prefix in cases:
            with self.subTest(kinds):
                seen = self.run_kind(*kinds)
                described = seen["description"]
                self.assertEqual(list(seen["environment"]), [variable])
                self.assertEqual(set(described), members)
                self.assertTrue(seen["folder"][0].startswith(prefix), seen["folder"][0])
                self.assertEqual(len(seen["peer folders"]), len(kinds) - (len(kinds) > 1))
                self.assertEqual(list(seen["pids"].values()), [True] * len(kinds))
                listed = described.get("ports", [])
                served = [*(listed.values() if isinstance(listed, dict) else listed),
                          *[described[name] for name in ("httpPort", "socksPort", "proxyPort")
                            if name in described]]
                self.assertEqual(len(served), len(set(served)))
                for port in served:
                    self.assertTrue(judge_fixtures.nothing_listens(("127.0.0.1", port)),
                                    f"port {port} was still served after the run")

    def test_the_network_peer_is_named_by_its_port_and_describes_nothing(self):
        seen = self.run_kind("network-peer")
        self.assertEqual(list(seen["environment"]), ["APP_NETWORK_LOSS_FIXTURE_PORT"])
        port = int(seen["environment"]["APP_NETWORK_LOSS_FIXTURE_PORT"])
        self.assertNotIn("description", seen)
        self.assertEqual(list(seen["pids"].values()), [True])
        self.assertTrue(judge_fixtures.nothing_listens(("127.0.0.1", port)))

    def test_a_failed_run_keeps_each_fixture_servers_log_and_a_passing_one_none(self):
        kept = {"hostkeys-sshd.log": "Server listening on 127.0.0.1 port ",
                "auth-password-server.log": "Creating SSH listener on ",
                "telnet-judges-peer.log": None}
        for mode, failed in (("fail at length", True), ("pass", False)):
            with self.subTest(mode):
                suite = fake_suite(mode, fixtures=tuple(name.rsplit("-", 1)[0] for name in kept))
                outcome = self.run_suite(suite)
                self.assertEqual(outcome.passed, not failed, outcome.reasons)
                for name, line in kept.items():
                    path = self.build.collected(suite.key, name)
                    self.assertEqual(os.path.isfile(path), failed, name)
                    if failed and line:
                        self.assertIn(line, self.build.read(suite.key, name))

    def test_what_a_judge_refused_is_collected_with_the_run(self):
        def through_a_proxy(run):
            with open(run.fixture_environment["APP_TELNET_FIXTURE"], encoding="utf-8") as file:
                judge = json.load(file)["ports"]["default"]
            with socket.create_connection(("127.0.0.1", judge), timeout=10) as client:
                client.sendall(b"CONNECT 127.0.0.1:23 HTTP/1.1\r\n\r\n")
                self.assertEqual(client.recv(100), b"", "a refused client got an answer")

        self.run_kind("telnet-judges", during=through_a_proxy)
        with open(self.build.collected("describe", "telnet-judges-refused.jsonl"),
                  encoding="utf-8") as record:
            refused = [json.loads(line) for line in record]
        self.assertEqual([(entry["case"], entry["reason"]) for entry in refused],
                         [("default", "the connection came through a proxy")])


class AgentCrashTest(DriverCase):
    """The crash rows' companion against the fake's crash fixture: a fake guardian in the
    application's group that removes its folder half a second after its lifeline ends."""

    def crash_suite(self, mode="agent crash", **fields):
        return fake_suite(mode, fixtures=("agent-crash",), last_line=CRASH_READY,
                          launches=(Launch(ended_by_companion=True),),
                          companion=agent_crash_companion.judge, **fields)

    def run_crash(self, suite):
        outcome = self.run_suite(suite)
        for line in self.build.read(suite.key, "stdout.txt").splitlines():
            if line.startswith("FOLDER "):
                self.addCleanup(shutil.rmtree, line.removeprefix("FOLDER "), True)
        return outcome

    def test_the_application_is_killed_and_the_guardian_cleans_up_before_its_group_goes(self):
        outcome = self.run_crash(self.crash_suite())
        self.assertTrue(outcome.passed, outcome.reasons)

    def test_a_group_killed_when_the_application_ends_leaves_the_folder_behind(self):
        wait = Launched.wait
        with unittest.mock.patch.object(
                Launched, "wait", lambda launched, deadline, keep_group=False: wait(launched, deadline)):
            outcome = self.run_crash(self.crash_suite())
        self.assertTrue(any(reason.startswith("the private folder /tmp/tidewell-agent-")
                            and reason.endswith(" is still there") for reason in outcome.reasons),
                        outcome.reasons)

    def test_a_confirmation_row_fails_without_the_confirmation_helper_below_the_guardian(self):
        # The fake guardian runs only its agent, as a guardian with no request pending does.
        outcome = self.run_crash(self.crash_suite(arguments=("--confirmation",)))
        self.assertEqual(len(outcome.reasons), 1, outcome.reasons)
        self.assertRegex(outcome.reasons[0],
                         r"^no \S+ in confirmation mode runs below the guardian \d+$")

    def test_a_ready_file_naming_another_process_gets_no_signal(self):
        outcome = self.run_crash(self.crash_suite("agent crash naming the driver"))
        self.assertIn(f"the ready file names appPID {os.getpid()}, not the launch's own",
                      outcome.reasons[0])
        # The fake ended by itself: nobody signalled it, nor the driver it named.
        self.assertEqual(outcome.reasons[1:], ["exit status 1 before the driver's SIGKILL",
                                               'the last line is "FAIL Crash fixture was not '
                                               'terminated", not "READY private agent crash '
                                               'fixture"'])

    def test_the_ready_file_must_name_the_application_its_guardian_and_their_folder(self):
        app, guardian = 100, 101
        good = {"appPID": app, "guardianPID": guardian, "directory": "/tmp/tidewell-agent-x",
                "socket": "/tmp/tidewell-agent-x/agent.sock"}
        cases = [
            ("the launch's own facts", {}, []),
            ("a member more", {"extra": 1}, ["the ready file holds"]),
            ("a number as text", {"appPID": "100"}, ["names appPID '100'"]),
            ("true for the pid", {"appPID": True}, ["names appPID True"]),
            ("another process", {"appPID": 7}, ["names appPID 7"]),
            ("a guardian that is not the application's child", {"guardianPID": 102},
             ["guardianPID 102 is not a child"]),
            ("a folder outside the agent prefix", {"directory": "/var/tmp/tidewell-agent-x",
                                                   "socket": "/var/tmp/tidewell-agent-x/agent.sock"},
             ["does not begin /tmp/tidewell-agent-"]),
            ("a socket elsewhere", {"socket": "/tmp/tidewell-agent-x/other.sock"},
             ["socket '/tmp/tidewell-agent-x/other.sock' is not"]),
            ("two faults", {"appPID": 7, "guardianPID": 7}, ["names appPID 7", "guardianPID 7"]),
        ]
        for name, changes, wanted in cases:
            with self.subTest(name):
                faults = agent_crash_companion.ready_faults(
                    {**good, **changes}, app, {guardian: app, 102: 1})
                self.assertEqual(len(faults), len(wanted), faults)
                for fault, text in zip(faults, wanted):
                    self.assertIn(text, fault)
        self.assertEqual(len(agent_crash_companion.ready_faults([1], app, {})), 1)


class ReportTest(DriverCase):
    def test_a_failure_shows_each_streams_last_lines_and_every_run_adds_its_time(self):
        rows = (fake_suite("fail at length"), fake_suite("pass"))
        status, out, _ = self.main("fail-at-length", suites=rows)
        self.assertEqual(status, 1)
        lines = out.splitlines()
        self.assertRegex(lines[0], r"^verification fail-at-length: FAILED in [0-9.]+ s \(output in "
                         + self.build.collected("fail-at-length") + r"\)$")
        self.assertEqual(lines[1:4], ["  exit status 1", '  the last line is "line 30", not '
                                      '"SELFTEST PASS"', "  kestrune stdout, its last 20 lines:"])
        self.assertEqual(lines[4:24], [f"    line {number}" for number in range(11, 31)])
        self.assertEqual(lines[24:], ["  kestrune stderr, its last 20 lines:", "    a warning"])
        self.assertEqual(self.main("pass", suites=rows)[0], 0)
        with open(os.path.join(self.build.root, "verification", timings.FILE_NAME),
                  encoding="utf-8") as recorded:
            verdicts = [line.split("\t") for line in recorded.read().splitlines()]
        self.assertEqual([(key, verdict) for key, _, verdict in verdicts],
                         [("fail-at-length", "failed"), ("pass", "passed")])


class BadInputTest(DriverCase):
    def test_bad_input_is_refused_with_status_two_before_anything_starts(self):
        class Server(fixture_kinds.Fixture):
            def start(self):
                raise AssertionError("started")

            def stop(self):
                pass

        rows = (fake_suite("pass"), fake_suite("pass", key="served", fixtures=("sftp", "ssh")))
        cases = [
            ("an unknown key", ["nope"], {}, 'unknown suite "nope"'),
            ("a key in another case", ["PASS"], {}, 'unknown suite "PASS"'),
            ("a fixture kind not built yet", ["served"], {"sftp": Server},
             'needs the fixture kind "ssh"'),
        ]
        for name, argv, kinds, message in cases:
            status, out, err = self.main(*argv, suites=rows, kinds=kinds)
            self.assertEqual(status, driver.BAD_INPUT, name)
            self.assertIn(message, err, name)
            self.assertEqual(out, "", name)
        os.remove(self.build.program)
        status, _, err = self.main("pass", suites=rows)
        self.assertEqual(status, driver.BAD_INPUT)
        self.assertIn(f"no kestrune program at {self.build.program}", err)
        self.assertFalse(os.path.exists(os.path.join(self.build.root, "verification")))

    def test_a_suite_that_needs_the_account_is_named_and_not_run_by_another_user(self):
        rows = (fake_suite("pass", key="connected", account=True),)
        with unittest.mock.patch.object(accounts, "driver_is_root", return_value=False):
            status, out, _ = self.main("connected", suites=rows)
        self.assertEqual(status, driver.NOT_RUN)
        self.assertIn('verification connected: not run: it needs the account "test"', out)
        self.assertFalse(os.path.exists(os.path.join(self.build.root, "verification")))

    @unittest.skipUnless(accounts.driver_is_root(), "runs the suites as the account")
    def test_a_build_closed_to_the_account_runs_as_the_account_from_a_copy(self):
        rows = (fake_suite("describe"), fake_suite("describe", key="connected", account=True))
        # Fixture programs the account reaches, even from a checkout under a closed folder.
        reachable = fixture_testing.reachable_fixture_programs(self.account)
        self.enterContext(unittest.mock.patch.object(suite_run, "FIXTURE_PROGRAMS", reachable))
        # A sanitizer build's options: the leak suppressions are read from the copy.
        tests = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        suppressions = os.path.join(tests, "lsan.supp")
        options = {"LSAN_OPTIONS": f"suppressions={suppressions}:print_suppressions=0",
                   "UBSAN_OPTIONS": "print_stacktrace=1"}
        self.enterContext(unittest.mock.patch.dict(os.environ, options))
        os.chmod(self.build.root, 0o700)
        for key in ("describe", "connected"):
            status, out, _ = self.main(key, suites=rows)
            self.assertEqual(status, 0, out)
            facts = json.loads(self.build.read(key, "stdout.txt").splitlines()[0])
            self.assertEqual(facts["uid"], self.account.uid, key)
            self.assertNotEqual(facts["program"], self.build.program, key)
            self.assertTrue(facts["program"].startswith("/tmp/kv-checkout-"), facts["program"])
            self.assertFalse(os.path.exists(facts["program"]), "the copy outlived the run")
            copy = os.path.dirname(os.path.dirname(os.path.dirname(facts["program"])))
            self.assertEqual(facts["environment"]["LSAN_OPTIONS"],
                             f"suppressions={copy}/tests/lsan.supp:print_suppressions=0", key)
            self.assertEqual(facts["environment"]["UBSAN_OPTIONS"], "print_stacktrace=1", key)
        os.chmod(self.build.root, 0o755)
        self.main("describe", suites=rows)
        facts = json.loads(self.build.read("describe", "stdout.txt").splitlines()[0])
        self.assertEqual(facts["program"], self.build.program)
        self.assertEqual(facts["environment"]["LSAN_OPTIONS"], options["LSAN_OPTIONS"])

    def test_the_table_lists_each_row_as_cmake_registers_it(self):
        rows = (fake_suite("pass", key="measured", limit=60),
                fake_suite("pass", key="unmeasured", limit=90, cpu=suite_table.ALL_CPUS,
                           locks=("ports", "display"), long=True),
                fake_suite("pass", key="judged", limit=15, x11=True, repeat=2))
        with unittest.mock.patch.dict(durations.DURATIONS, {"measured": 12.4}):
            status, out, _ = self.main("--list", suites=rows)
        self.assertEqual(status, 0)
        cpus = len(os.sched_getaffinity(0))
        self.assertEqual(out.splitlines(), [
            "measured 60 12 lane:1 - verification offscreen 1",
            f"unmeasured 90 45 lane:1,cpu:{cpus} ports,display verification-long offscreen 1",
            "judged 150 75 lane:1 - verification x11 2"])

    def test_a_held_row_runs_by_its_key_and_is_no_test_of_ctest(self):
        rows, held = (fake_suite("pass"),), (fake_suite("pass", key="held"),)
        self.assertEqual(self.main("held", suites=rows, held=held)[0], 0)
        status, out, _ = self.main("--list", suites=rows, held=held)
        self.assertEqual([line.split()[0] for line in out.splitlines()], ["pass"])

    def test_keys_name_one_row_each_and_a_row_may_launch_its_suite_by_another_value(self):
        keys = [row.key for row in suite_table.SUITES]
        self.assertEqual(len(keys), len(set(keys)))
        self.assertEqual(suite_table.find("updates").suite_key(), "updates")
        snapshot = suite_table.find("updates-snapshot")
        self.assertEqual((snapshot.form, snapshot.suite_key()), (SNAPSHOT, "updates"))


if __name__ == "__main__":
    unittest.main()
