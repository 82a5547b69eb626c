"""The X display of an x11 row (run_environment.XDisplay): it comes up with openbox managing it,
serves a tiny Qt client that becomes active on the xcb platform, and leaves no server, window
manager or lock file behind, also after a run that fails."""

import contextlib
import io
import json
import os
import subprocess
import sys
import unittest
import unittest.mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import driver  # noqa: E402
import fixture_testing  # noqa: E402
import process_reaping  # noqa: E402
import run_environment  # noqa: E402
from driver_test import FakeBuild, alive, fake_suite  # noqa: E402
from suite_table import LastLine  # noqa: E402

PROBE = os.path.join(fixture_testing.BUILD, "bin", "x_active_probe")


def setUpModule():
    process_reaping.become_subreaper()


def socket_left(name: str) -> bool:
    """Whether display `name`'s socket is still there: a server killed without its clean-up
    leaves it (the numbers -displayfd picks have no lock files)."""
    return os.path.exists(f"/tmp/.X11-unix/X{name.lstrip(':')}")


class XDisplayTest(unittest.TestCase):
    def setUp(self):
        self.run_folder = run_environment.RunFolder.create()
        self.addCleanup(self.run_folder.remove)

    def test_a_qt_client_becomes_active_and_stopping_leaves_nothing(self):
        self.assertTrue(os.access(PROBE, os.X_OK), f"build x_active_probe first: {PROBE}")
        display = run_environment.XDisplay(self.run_folder)
        display.start()
        pids, name = display.pids(), display.name
        try:
            self.assertEqual(len(pids), 2)
            self.assertTrue(socket_left(name))
            client = subprocess.run(
                [PROBE], env={"PATH": "/usr/bin:/bin", "HOME": self.run_folder.path("home"),
                              "XDG_RUNTIME_DIR": self.run_folder.path("runtime"),
                              **run_environment.sanitizer_options(os.environ),
                              **display.environment()},
                capture_output=True, text=True, timeout=60, check=False)
            self.assertEqual((client.returncode, client.stdout), (0, "SELFTEST PASS\n"),
                             client.stderr)
            without_cookie = subprocess.run(
                [PROBE], env={"PATH": "/usr/bin:/bin", "DISPLAY": name, "QT_QPA_PLATFORM": "xcb",
                              "XAUTHORITY": "/dev/null",
                              **run_environment.sanitizer_options(os.environ)},
                capture_output=True, text=True, timeout=60, check=False)
            self.assertNotEqual(without_cookie.returncode, 0, "served a client with no cookie")
        finally:
            display.stop()
        self.assertFalse(any(alive(pid) for pid in pids))
        self.assertFalse(socket_left(name), "Xvfb did not end by its own clean-up")

    def test_the_server_listens_on_no_tcp_port(self):
        display = run_environment.XDisplay(self.run_folder)
        display.start()
        self.addCleanup(display.stop)
        with open(f"/proc/{display.pids()[0]}/cmdline", "rb") as command:
            arguments = command.read().split(b"\0")
        self.assertIn(b"-nolisten", arguments)
        self.assertEqual(arguments[arguments.index(b"-nolisten") + 1], b"tcp")
        port = 6000 + int(display.name.lstrip(":"))
        with open("/proc/net/tcp") as four, open("/proc/net/tcp6") as six:
            listening = four.read() + six.read()
        self.assertNotIn(f":{port:04X} ", listening)


class FailedX11RunTest(unittest.TestCase):
    def test_a_failing_x11_run_sees_its_display_and_its_end_stops_the_servers_by_pid(self):
        build = FakeBuild()
        self.addCleanup(build.remove)
        # It describes what it saw, then ends with another line than the row expects.
        row = fake_suite("describe", key="x11-fail", x11=True, last_line=LastLine("NEVER"))
        stopped, stop = [], run_environment.XDisplay.stop

        def recording_stop(display):
            if display.processes:
                stopped.append((display.name, display.pids()))
            stop(display)
            # before the run's sweep, which would kill whatever is left without its clean-up
            self.assertFalse(any(alive(pid) for pid in display.pids() + stopped[-1][1]))

        with contextlib.redirect_stdout(io.StringIO()), \
                unittest.mock.patch.object(run_environment.XDisplay, "stop", recording_stop):
            self.assertEqual(driver.main(["--build-dir", build.root, "x11-fail"], (row,)), 1)
        environment = json.loads(build.read("x11-fail", "stdout.txt").splitlines()[0])[
            "environment"]
        self.assertEqual(environment["QT_QPA_PLATFORM"], "xcb")
        self.assertTrue(environment["XAUTHORITY"].endswith("/x11/Xauthority"))
        ((name, (server, window_manager)),) = stopped
        self.assertEqual(environment["DISPLAY"], name)
        self.assertFalse(alive(server) or alive(window_manager))
        self.assertFalse(socket_left(name))


if __name__ == "__main__":
    unittest.main()
