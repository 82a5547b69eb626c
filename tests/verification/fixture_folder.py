"""A fixture folder: a fresh mkdtemp folder under one of the shared prefixes
(fixture_constants.py), mode 0700 and owned by the run's account, whose private files are 0600;
removed at the fixture's stop. The fixture kinds keep their keys, control files and description
file in one.
"""

import os
import shutil
import tempfile


class FixtureFolder:
    def __init__(self, prefix: str, account=None) -> None:
        self.account = account
        # mkdtemp answers the absolute path without a trailing slash, as descriptions name it.
        self.root = tempfile.mkdtemp(prefix=os.path.basename(prefix),
                                     dir=os.path.dirname(prefix))
        self.own(self.root, 0o700)

    def path(self, *names: str) -> str:
        return os.path.join(self.root, *names)

    def own(self, path: str, mode: int = 0o600) -> str:
        """`path` with `mode`, handed to the run's account; the path itself, never a link's
        target."""
        if os.path.islink(path):
            raise OSError(f"{path} is a link")
        os.chmod(path, mode)
        if self.account is not None:
            os.chown(path, self.account.uid, self.account.gid, follow_symlinks=False)
        return path

    def write_private(self, name: str, data: bytes) -> str:
        path = self.path(name)
        descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        with os.fdopen(descriptor, "wb") as out:
            out.write(data)
        return self.own(path)

    def remove(self) -> None:
        shutil.rmtree(self.root, ignore_errors=True)
