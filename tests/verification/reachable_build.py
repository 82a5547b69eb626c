"""A copy of the build's program, its shared libraries and its helpers in a fresh folder under
/tmp that every account may enter, for runs whose account cannot reach the build tree: a checkout
under a folder of mode 0700 (a home folder, or one that mktemp -d made). The copy keeps the build's
layout, bin/, lib/ and libexec/kestrune/, by which the program finds its library and helpers.
"""

import os
import shutil
import tempfile

HELPERS = os.path.join("libexec", "kestrune")


class ReachableBuild:
    def __init__(self, build_dir: str) -> None:
        self.root = tempfile.mkdtemp(prefix="kv-build-", dir="/tmp")
        try:
            self._copy(build_dir)
        except BaseException:
            self.remove()
            raise

    def _copy(self, build_dir: str) -> None:
        os.mkdir(os.path.join(self.root, "bin"))
        shutil.copy2(os.path.join(build_dir, "bin", "kestrune"), self.program)
        libraries = os.path.join(build_dir, "lib")
        if os.path.isdir(libraries):
            shutil.copytree(libraries, os.path.join(self.root, "lib"), symlinks=True,
                            ignore=lambda _, names: [name for name in names if ".so" not in name])
        if os.path.isdir(os.path.join(build_dir, HELPERS)):
            shutil.copytree(os.path.join(build_dir, HELPERS), os.path.join(self.root, HELPERS),
                            symlinks=True)
        for top, _, files in os.walk(self.root):
            os.chmod(top, 0o755)
            for name in files:
                if not os.path.islink(os.path.join(top, name)):
                    os.chmod(os.path.join(top, name), 0o755)

    @property
    def program(self) -> str:
        return os.path.join(self.root, "bin", "kestrune")

    def remove(self) -> None:
        shutil.rmtree(self.root, ignore_errors=True)
