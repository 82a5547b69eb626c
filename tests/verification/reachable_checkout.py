"""A copy of what a run's account starts, in a fresh folder under /tmp that every account may
enter, for runs whose account cannot reach the checkout: one under a folder of mode 0700 (a home
folder, or one that mktemp -d made). The build's program, its shared libraries and its helpers go
to build/, in the build's layout (bin/, lib/, libexec/kestrune/) by which the program finds its
library and helpers; the tests' folder goes to tests/, whose fixture programs the account runs
and whose leak suppressions a sanitizer build reads. Without a build, only the tests' folder is
copied: the driver's own tests start fixtures alone.
"""

import os
import shutil
import tempfile
from typing import Optional

HELPERS = os.path.join("libexec", "kestrune")
TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class ReachableCheckout:
    def __init__(self, build_dir: Optional[str]) -> None:
        self.root = tempfile.mkdtemp(prefix="kv-checkout-", dir="/tmp")
        try:
            if build_dir is not None:
                self._copy_build(build_dir)
            shutil.copytree(TESTS, os.path.join(self.root, "tests"), symlinks=True,
                            ignore=shutil.ignore_patterns("__pycache__"))
            self._open()
        except BaseException:
            self.remove()
            raise

    def _copy_build(self, build_dir: str) -> None:
        os.makedirs(os.path.join(self.root, "build", "bin"))
        shutil.copy2(os.path.join(build_dir, "bin", "kestrune"), self.program)
        libraries = os.path.join(build_dir, "lib")
        if os.path.isdir(libraries):
            shutil.copytree(libraries, os.path.join(self.root, "build", "lib"), symlinks=True,
                            ignore=lambda _, names: [name for name in names if ".so" not in name])
        if os.path.isdir(os.path.join(build_dir, HELPERS)):
            shutil.copytree(os.path.join(build_dir, HELPERS),
                            os.path.join(self.root, "build", HELPERS), symlinks=True)

    def _open(self) -> None:
        """Folders every account may enter, files every account may read and run."""
        for top, _, files in os.walk(self.root):
            os.chmod(top, 0o755)
            for name in files:
                if not os.path.islink(os.path.join(top, name)):
                    os.chmod(os.path.join(top, name), 0o755)

    def sanitizer_options(self, options: dict) -> dict:
        """The sanitizers' `options` with each file of the tests' folder they name (the leak
        suppressions) named by its copy, which the account may read."""
        copied = os.path.join(self.root, "tests")
        return {name: value.replace(TESTS + os.sep, copied + os.sep)
                for name, value in options.items()}

    @property
    def program(self) -> str:
        return os.path.join(self.root, "build", "bin", "kestrune")

    @property
    def fixture_programs(self) -> str:
        return os.path.join(self.root, "tests", "verification", "fixtures")

    def remove(self) -> None:
        shutil.rmtree(self.root, ignore_errors=True)
