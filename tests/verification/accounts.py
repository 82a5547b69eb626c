"""The account "test" that connected scenarios log in as. A driver started as root creates it when
it is missing and runs the application, its fixtures and servers as that account, so the files
they share have one owner and no check passes only because root may read anything. A driver
started as another user runs as itself and only the suites that need no account.
"""

import fcntl
import os
import pwd
import subprocess
import time
from dataclasses import dataclass
from typing import Optional

import ports

NAME = "test"
# Where drivers started together take turns at creating the account, and the user it is private to.
CREATION_FOLDER_PREFIX = "/tmp/kv-account-"


@dataclass(frozen=True)
class Account:
    name: str
    uid: int
    gid: int


class AccountError(Exception):
    pass


def driver_is_root() -> bool:
    return os.geteuid() == 0


def creation_turn(prefix: str = CREATION_FOLDER_PREFIX):
    """An exclusive lock, held until the answer is closed, in a folder private to this user.
    useradd runs started together each succeed and each write the account again, with a uid of
    its own, so a driver that read it in between ran its servers under a uid the account no
    longer has."""
    folder = ports.private_folder(prefix + str(os.geteuid()))
    descriptor = os.open(os.path.join(folder, "lock"),
                         os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
    lock = os.fdopen(descriptor, "r+b")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


def ensure_account(name: str = NAME, prefix: str = CREATION_FOLDER_PREFIX) -> Account:
    """The account `name`, created first when it is missing; root only. Drivers take turns, so
    one creates it and the others read what it made."""
    failure = ""
    with creation_turn(prefix):
        for _ in range(20):
            try:
                entry = pwd.getpwnam(name)
                return Account(name, entry.pw_uid, entry.pw_gid)
            except KeyError:
                pass
            made = subprocess.run(["useradd", "-m", "-s", "/bin/sh", name], stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, check=False)
            failure = made.stderr.strip()
            if made.returncode != 0:
                time.sleep(0.5)  # another program holds the account files' lock
    raise AccountError(f'could not create the account "{name}": {failure}')


def unreachable(program: str, account: Account) -> Optional[str]:
    """The first folder on the way to `program`, or `program` itself, that `account` may not enter
    or run, or None. The build tree is the root user's; the application runs as the account and
    loads its libraries and helpers from there."""
    probe = subprocess.run(
        ["/usr/bin/python3", "-c",
         "import os, sys\n"
         "parts = sys.argv[1].split('/')\n"
         "for end in range(2, len(parts) + 1):\n"
         "    if not os.access('/'.join(parts[:end]), os.X_OK):\n"
         "        sys.exit('/'.join(parts[:end]))\n",
         os.path.abspath(program)],
        user=account.uid, group=account.gid, extra_groups=[], stdin=subprocess.DEVNULL,
        capture_output=True, text=True, check=False)
    if probe.returncode == 0:
        return None
    return probe.stderr.strip() or program
