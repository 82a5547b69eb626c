"""The account drivers share: drivers started together create it once, and every one of them reads
the uid it ends up with. The test creates a throw-away account of its own and removes it after."""

import os
import pwd
import secrets
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import accounts  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVERS = 8
# Asks for the account once every driver has been told to go, and reports the uid it was given.
PARALLEL_DRIVER = """
import sys
sys.path.insert(0, sys.argv[1])
import accounts
sys.stdin.readline()
print(accounts.ensure_account(sys.argv[2], sys.argv[3]).uid, flush=True)
"""


@unittest.skipUnless(accounts.driver_is_root(), "creating an account needs root")
class CreationTest(unittest.TestCase):
    def setUp(self):
        self.name = "kv-" + secrets.token_hex(4)
        self.folder = tempfile.mkdtemp(prefix="kv-account-test-")
        self.addCleanup(shutil.rmtree, self.folder)
        # Last: a home folder another uid made is not removed with the account.
        self.addCleanup(shutil.rmtree, os.path.join("/home", self.name), ignore_errors=True)
        self.addCleanup(subprocess.run, ["userdel", "-r", self.name], capture_output=True, check=False)

    def test_drivers_started_together_all_get_the_one_uid_the_account_keeps(self):
        prefix = os.path.join(self.folder, "turn-")
        drivers = [subprocess.Popen([sys.executable, "-c", PARALLEL_DRIVER, HERE, self.name, prefix],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                   for _ in range(DRIVERS)]
        for driver in drivers:
            driver.stdin.write("go\n")
            driver.stdin.flush()
        given = {int(driver.communicate()[0]) for driver in drivers}
        kept = pwd.getpwnam(self.name)
        self.assertEqual(given, {kept.pw_uid})
        self.assertEqual(os.stat(kept.pw_dir).st_uid, kept.pw_uid, "the home folder is the account's")

    def test_an_existing_account_is_read_and_left_alone(self):
        made = accounts.ensure_account(self.name, os.path.join(self.folder, "turn-"))
        with open("/etc/passwd", encoding="utf-8") as table:
            before = table.read()
        self.assertEqual(accounts.ensure_account(self.name, os.path.join(self.folder, "turn-")), made)
        with open("/etc/passwd", encoding="utf-8") as table:
            self.assertEqual(table.read(), before)

    def test_the_turns_folder_must_be_private(self):
        prefix = os.path.join(self.folder, "open-")
        os.mkdir(prefix + str(os.geteuid()), 0o755)
        os.chmod(prefix + str(os.geteuid()), 0o755)
        with self.assertRaisesRegex(Exception, "not a folder private to this user"):
            accounts.ensure_account(self.name, prefix)
        with self.assertRaises(KeyError):
            pwd.getpwnam(self.name)


if __name__ == "__main__":
    unittest.main()
