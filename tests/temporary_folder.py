"""The temporary folder every unit test of a CTest run is given as TMPDIR.

`prepare` makes it fresh before the first test: whatever an earlier run left goes, and the folder
is made as /tmp is (mode 1777), so the children that run as another account can use it too.
`check` runs after the last test: it names everything the tests left there, fails when there is
anything, and removes the folder. Qt's own fallback for a missing runtime folder,
runtime-<account> at the top, is a runtime folder, not a test's leftover, and is not counted.

Usage: temporary_folder.py prepare|check FOLDER
"""
import os
import re
import shutil
import stat
import sys

QT_RUNTIME_FALLBACK = re.compile(r"runtime-[^/]+")


def ours(folder):
    """Whether FOLDER is a real folder of this account, not a link someone put at its name."""
    info = os.lstat(folder)
    return stat.S_ISDIR(info.st_mode) and info.st_uid == os.geteuid()


def prepare(folder):
    if os.path.lexists(folder):
        if not ours(folder):
            sys.exit(f"{folder} is not a folder of this account; not used")
        shutil.rmtree(folder)
    os.mkdir(folder, 0o700)
    os.chmod(folder, 0o1777)


def kind(path):
    mode = os.lstat(path).st_mode
    for test, name in ((stat.S_ISLNK, "link"), (stat.S_ISDIR, "folder"), (stat.S_ISFIFO, "FIFO"),
                       (stat.S_ISSOCK, "socket"), (stat.S_ISREG, "file")):
        if test(mode):
            return name
    return "special file"


def leftovers(folder):
    """Every path under FOLDER, relative to it, with its kind; Qt's runtime fallback aside."""
    found = []
    for root, folders, files in os.walk(folder):
        if root == folder:
            folders[:] = [name for name in folders if not QT_RUNTIME_FALLBACK.fullmatch(name)]
        folders.sort()
        for name in folders + sorted(files):
            path = os.path.join(root, name)
            found.append(f"{os.path.relpath(path, folder)} ({kind(path)})")
    return found


def check(folder):
    if not os.path.lexists(folder) or not ours(folder):
        sys.exit(f"{folder} is missing or not a folder of this account: the run did not prepare it")
    left = leftovers(folder)
    shutil.rmtree(folder)
    if left:
        print(f"The tests left {len(left)} entries in their temporary folder {folder}:")
        for line in left:
            print(f"  {line}")
        sys.exit(1)
    print(f"The tests left their temporary folder {folder} empty.")


def main(argv):
    if len(argv) != 3 or argv[1] not in ("prepare", "check"):
        sys.exit(__doc__)
    {"prepare": prepare, "check": check}[argv[1]](argv[2])


if __name__ == "__main__":
    main(sys.argv)
