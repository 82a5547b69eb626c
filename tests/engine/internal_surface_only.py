"""The engine's internal surface.

Outside the engine and its own white-box tests and benchmarks, code reaches engine internals only
through engine/include/tidewell/internal/, never by the path of a header under engine/src (so
nothing includes terminal/terminal.h by accident). A probe file shows that the check sees one.

Usage: internal_surface_only.py SOURCE_DIR
"""
import pathlib
import re
import sys
import tempfile

OUTSIDE = ["common", "kit", "app", "agent-guardian", "helpers", "tools", "bench", "tests"]
ENGINE_OWN = ["bench/engine", "tests/engine", "tests/ct"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def engine_source_includes(path, engine_src):
    """The quoted includes of the file that name a header under engine/src, not one beside it."""
    found = []
    for line in path.read_text(errors="replace").splitlines():
        match = INCLUDE.match(line)
        if match and not (path.parent / match[1]).exists() and (engine_src / match[1]).exists():
            found.append(match[1])
    return found


def main(source_dir):
    root = pathlib.Path(source_dir)
    engine_src = root / "engine" / "src"
    failures, files = [], 0
    for folder in OUTSIDE:
        for path in sorted((root / folder).rglob("*")):
            relative = path.relative_to(root).as_posix()
            if path.suffix not in (".h", ".cpp") or not path.is_file() or "/node_modules/" in relative:
                continue
            if any(relative.startswith(own + "/") for own in ENGINE_OWN):
                continue
            files += 1
            failures += [f'{relative} includes "{name}"' for name in engine_source_includes(path, engine_src)]
    if files < 100:
        failures.append(f"only {files} files read under {root}")
    with tempfile.TemporaryDirectory() as folder:
        probe = pathlib.Path(folder) / "probe.cpp"
        probe.write_text('#include "terminal/terminal.h"\n#include "tidewell/internal/storage.h"\n')
        if engine_source_includes(probe, engine_src) != ["terminal/terminal.h"]:
            failures.append("the check does not see an engine source header in a probe")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
