"""kit's subject folders are layers.

A folder includes only itself and the folders below it in LAYERS, so no two folders include each
other; every unit sits in a subject folder, and every include of a kit header names its folder.
A probe shows that the check sees an upward include.

Usage: folder_layers.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Lowest first.
LAYERS = ["text", "base", "files", "keys", "records", "trust", "agent", "channel", "transfer", "windows"]
SOURCE_FOLDERS = ["common", "engine", "kit", "app", "agent-guardian", "helpers", "tools", "bench", "tests"]
KIT_INCLUDE = re.compile(r'^\s*#\s*include\s*"kit/([^"]+)"')


def kit_includes(text):
    return [match[1] for match in map(KIT_INCLUDE.match, text.splitlines()) if match]


def upward_includes(folder, text):
    """The kit folders above FOLDER that TEXT includes."""
    rank = LAYERS.index(folder)
    return [name for name in kit_includes(text)
            if name.split("/")[0] in LAYERS and LAYERS.index(name.split("/")[0]) > rank]


def main(source_dir):
    root = pathlib.Path(source_dir)
    kit = root / "kit" / "src" / "kit"
    failures = []
    folders = sorted(path.name for path in kit.iterdir() if path.is_dir())
    if folders != sorted(LAYERS):
        failures.append(f"kit folders {folders} are not the layers {sorted(LAYERS)}")
    failures += [f"{path.name} is not in a subject folder" for path in kit.iterdir() if path.is_file()]
    for folder in LAYERS:
        for path in sorted((kit / folder).glob("*")):
            failures += [f"kit/{folder}/{path.name} includes the higher kit/{name}"
                         for name in upward_includes(folder, path.read_text(errors="replace"))]
    files = 0
    for path in sorted(p for folder in SOURCE_FOLDERS for p in (root / folder).rglob("*")):
        relative = path.relative_to(root).as_posix()
        if path.suffix not in (".h", ".cpp") or not path.is_file() or "/node_modules/" in relative:
            continue
        files += 1
        failures += [f'{relative} includes "kit/{name}" without its folder'
                     for name in kit_includes(path.read_text(errors="replace")) if "/" not in name]
    if files < 100:
        failures.append(f"only {files} files read under {root}")
    if upward_includes("base", '#include "kit/records/connection_profile.h"\n') != ["records/connection_profile.h"]:
        failures.append("the check does not see an upward include in a probe")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
