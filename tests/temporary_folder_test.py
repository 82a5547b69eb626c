"""temporary_folder.py as CTest runs it: `prepare` leaves a fresh, empty folder open to every
account, `check` names every leftover (folders, empty or not, and links, FIFOs and sockets as
well as files) apart from Qt's runtime fallback, and both refuse a folder that is not a real one."""

import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "temporary_folder.py")


def run(*args, umask=0o022):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True, check=False,
                          preexec_fn=lambda: os.umask(umask))


def write(path, text="x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def unix_socket(path):
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    s.close()


class TemporaryFolderTest(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="temporary-folder-test-")
        self.addCleanup(shutil.rmtree, self.base, ignore_errors=True)
        self.folder = os.path.join(self.base, "unit")

    def test_prepare_makes_a_fresh_empty_folder_every_account_can_use(self):
        for earlier in ("none", "leftovers"):
            with self.subTest(earlier=earlier):
                if earlier == "leftovers":
                    write(os.path.join(self.folder, "deep", "er", "file"))
                    os.mkdir(os.path.join(self.folder, "empty"))
                    os.chmod(self.folder, 0o700)
                # the mode is the one asked for under any umask
                result = run("prepare", self.folder, umask=0o077)
                self.assertEqual(result.returncode, 0, result.stderr)
                info = os.lstat(self.folder)
                self.assertTrue(stat.S_ISDIR(info.st_mode))
                self.assertEqual(stat.S_IMODE(info.st_mode), 0o1777)
                self.assertEqual(os.listdir(self.folder), [])

    def test_check_names_each_leftover_with_its_kind_and_fails(self):
        runtime = "runtime-" + os.environ.get("USER", "tester")
        cases = [
            ("a file", lambda f: write(os.path.join(f, "left.txt")), ["left.txt (file)"]),
            ("an empty folder", lambda f: os.mkdir(os.path.join(f, "empty")), ["empty (folder)"]),
            ("a file in a folder", lambda f: write(os.path.join(f, "sub", "inner")),
             ["sub (folder)", "sub/inner (file)"]),
            ("a link", lambda f: os.symlink("/nowhere", os.path.join(f, "link")), ["link (link)"]),
            # a link is named as one, not as what it points to
            ("a link to a file", lambda f: os.symlink(SCRIPT, os.path.join(f, "link")), ["link (link)"]),
            ("a link to a folder", lambda f: os.symlink(os.path.dirname(SCRIPT), os.path.join(f, "link")),
             ["link (link)"]),
            ("a FIFO", lambda f: os.mkfifo(os.path.join(f, "fifo")), ["fifo (FIFO)"]),
            ("a socket", lambda f: unix_socket(os.path.join(f, "sock")), ["sock (socket)"]),
            # the runtime fallback is a folder at the top; a file of that name, or such a folder
            # deeper down, is a test's
            ("a file named as the runtime fallback", lambda f: write(os.path.join(f, runtime)),
             [f"{runtime} (file)"]),
            ("the runtime fallback's name deeper down",
             lambda f: os.makedirs(os.path.join(f, "sub", runtime)),
             ["sub (folder)", f"sub/{runtime} (folder)"]),
            ("a leftover beside the runtime fallback",
             lambda f: (write(os.path.join(f, runtime, "qt.lock")), write(os.path.join(f, "stray"))),
             ["stray (file)"]),
        ]
        for name, plant, named in cases:
            with self.subTest(name):
                self.assertEqual(run("prepare", self.folder).returncode, 0)
                plant(self.folder)
                result = run("check", self.folder)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"left {len(named)} entries", result.stdout)
                self.assertEqual([line.strip() for line in result.stdout.splitlines()[1:]], named)
                self.assertFalse(os.path.lexists(self.folder), "the folder goes after the check")

    def test_check_passes_a_folder_left_empty_or_holding_only_the_runtime_fallback(self):
        for user in (None, "root", "someone-else"):
            with self.subTest(runtime=user):
                self.assertEqual(run("prepare", self.folder).returncode, 0)
                if user:
                    write(os.path.join(self.folder, f"runtime-{user}", "sub", "qt.lock"))
                result = run("check", self.folder)
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertIn("empty", result.stdout)
                self.assertFalse(os.path.lexists(self.folder), "the folder goes after the check")

    def test_a_folder_never_prepared_or_a_link_at_its_name_is_refused_and_left_alone(self):
        result = run("check", self.folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn("the run did not prepare it", result.stderr)

        target = os.path.join(self.base, "elsewhere")
        write(os.path.join(target, "kept"))
        os.symlink(target, self.folder)
        for command in ("prepare", "check"):
            with self.subTest(command):
                result = run(command, self.folder)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{self.folder} is ", result.stderr)
                self.assertTrue(os.path.islink(self.folder))
                self.assertEqual(os.listdir(target), ["kept"])

    def test_other_arguments_print_the_usage_and_fail(self):
        for args in ((), ("prepare",), ("remove", "/tmp/x"), ("check", "/tmp/x", "more")):
            with self.subTest(args=args):
                result = run(*args)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("Usage: temporary_folder.py prepare|check FOLDER", result.stderr)


if __name__ == "__main__":
    unittest.main()
