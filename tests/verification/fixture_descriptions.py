"""The description files of a run: the parts the fixtures give (fixture.Description) joined into
one JSON object per variable, each written once into the folder of the fixture that holds it,
atomically (a temporary file in the same folder, then a rename), and owned by the run's account.
suite_run.py writes them after every fixture of the row has started and answered its probe.
"""

import json
import os
import tempfile

FILE_NAME = "fixture.json"


class DescriptionError(Exception):
    pass


def joined(parts) -> dict:
    """variable -> (folder, members) from the fixtures' parts, in the row's order."""
    files = {}
    for part in parts:
        folder, members = files.setdefault(part.variable, (None, {}))
        if part.folder is not None:
            if folder is not None and folder != part.folder:
                raise DescriptionError(f"two fixtures hold the file of {part.variable}")
            folder = part.folder
        for key, value in part.members.items():
            if key in members and members[key] != value:
                raise DescriptionError(f'two fixtures give "{key}" of {part.variable}')
            members[key] = value
        files[part.variable] = (folder, members)
    for variable, (folder, _) in files.items():
        if folder is None:
            raise DescriptionError(f"no fixture holds the file of {variable}")
    return files


def write_json(path: str, value, account=None) -> str:
    """`value` as JSON at `path`, complete before it has its name, owned by `account`."""
    descriptor, staged = tempfile.mkstemp(prefix=".fixture-", dir=os.path.dirname(path))
    try:
        with os.fdopen(descriptor, "w", encoding="utf-8") as out:
            json.dump(value, out, ensure_ascii=False, sort_keys=True)
        if account is not None:
            os.chown(staged, account.uid, account.gid)
        os.replace(staged, path)
    except BaseException:
        if os.path.lexists(staged):
            os.remove(staged)
        raise
    return path


def write(folder: str, members: dict, account=None) -> str:
    """The description file with `members` in `folder`."""
    return write_json(os.path.join(folder, FILE_NAME), members, account)


def write_all(parts, account=None) -> dict:
    """Writes every file; answers variable -> path for the launch environment."""
    return {variable: write(folder, members, account)
            for variable, (folder, members) in joined(parts).items()}
