"""The form of a fixture kind that only names a file: a fresh fixture folder owned by the run's
account, and one variable giving every launch of the run the path of a file in it, which the
application writes and reads. It starts no server and writes no description; the folder goes at
stop.
"""

from fixture import Fixture
from fixture_folder import FixtureFolder


class FolderFile(Fixture):
    # Set by each kind (folder_file_kind): its folder prefix, its variable and its file's name.
    prefix = ""
    variable = ""
    name = ""

    def __init__(self, run, parameter=None) -> None:
        super().__init__(run, parameter)
        self.folder = None

    def start(self) -> None:
        self.folder = FixtureFolder(self.prefix, self.run.account)

    def environment(self) -> dict:
        return {self.variable: self.folder.path(self.name)}

    def stop(self) -> None:
        if self.folder:
            self.folder.remove()


def folder_file_kind(kind: str, prefix: str, variable: str, name: str) -> dict:
    """The KINDS entry of a kind that names the file `name` in a folder under `prefix`
    (fixture_constants.py) through `variable`."""
    fields = {"prefix": prefix, "variable": variable, "name": name}
    return {kind: type(kind.title().replace("-", ""), (FolderFile,), fields)}
