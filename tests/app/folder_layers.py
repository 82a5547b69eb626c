"""app's folders are layers.

Under app/src/app no folder includes another that includes it back, directly or by a longer way
round; no widget or feature folder includes the application model's header; no file outside
session/ calls a kx_ function; and in verification/ a family includes core/ and never another
family, core/ includes no family, and every file sits in core/ or a family. Probes show that each
check sees the fault it names.

Usage: folder_layers.py SOURCE_DIR
"""
import pathlib
import re
import sys

APP_INCLUDE = re.compile(r'^\s*#\s*include\s*"app/([^"]+)"', re.MULTILINE)
KX_CALL = re.compile(r"\bkx_\w+\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')
APPLICATION_MODEL = "application/app_model.h"
# The folders below the application model: widgets and features it composes.
BELOW_THE_MODEL = ["window", "canvas", "config", "settings", "eventlog", "printing", "preferences", "agent",
                   "keys", "filetransfer", "import", "ui", "layout"]
SESSION = "session"
VERIFICATION = "verification"
VERIFICATION_CORE = "core"


def included(text):
    """The app headers TEXT includes, as paths below app/."""
    return APP_INCLUDE.findall(text)


def calls_kx(text):
    """Whether TEXT calls a kx_ function outside its comments and string literals."""
    return bool(KX_CALL.search(STRING.sub('""', COMMENT.sub(" ", text))))


def folder_cycles(edges):
    """The cycles of EDGES (folder -> folders it includes), each once, from its first folder by name."""
    cycles = []
    for start in sorted(edges):
        cycle = walk_back_to(start, start, edges, [start], set())
        if cycle and min(cycle) == start:
            cycles.append(cycle)
    return cycles


def walk_back_to(goal, folder, edges, path, seen):
    for following in sorted(edges.get(folder, ())):
        if following == goal:
            return path + [goal]
        if following not in seen:
            seen.add(following)
            found = walk_back_to(goal, following, edges, path + [following], seen)
            if found:
                return found
    return None


def family_fault(relative, names):
    """What is wrong with a verification file at RELATIVE (below app/src/app) including NAMES."""
    parts = relative.split("/")
    if len(parts) < 3:
        return [f"{relative} sits in verification/ itself, not in core/ or a family"]
    own = parts[1]
    faults = []
    for name in names:
        pieces = name.split("/")
        if pieces[0] != VERIFICATION or len(pieces) < 3 or pieces[1] in (own, VERIFICATION_CORE):
            continue
        if own == VERIFICATION_CORE:
            faults.append(f"{relative} (core) includes the family header app/{name}")
        else:
            faults.append(f"{relative} (family {own}) includes the other family's app/{name}")
    return faults


def file_faults(relative, text):
    """The faults of one file at RELATIVE below app/src/app, apart from folder cycles."""
    folder = relative.split("/")[0]
    names = included(text)
    faults = []
    if folder in BELOW_THE_MODEL and APPLICATION_MODEL in names:
        faults.append(f"{relative} in {folder}/ includes the application model's app/{APPLICATION_MODEL}")
    if folder != SESSION and calls_kx(text):
        faults.append(f"{relative} calls a kx_ function outside {SESSION}/")
    if folder == VERIFICATION:
        faults += family_fault(relative, names)
    return faults


def probe_faults():
    """The checks run on planted faults; a check that misses one is reported."""
    failures = []
    planted = [
        ("window/probe.cpp", '#include "app/application/app_model.h"\n'),
        ("canvas/probe.cpp", "void f() { kx_terminal_render(t); }\n"),
        ("verification/agent/probe.cpp", '#include "app/verification/hostkeys/pins.h"\n'),
        ("verification/core/probe.cpp", '#include "app/verification/snapshots/branding_snapshots.h"\n'),
        ("verification/probe.cpp", ""),
    ]
    for relative, text in planted:
        if not file_faults(relative, text):
            failures.append(f"the check misses a planted fault in {relative}")
    allowed = [
        ("session/probe.cpp", "void f() { kx_terminal_render(t); }\n"),
        ("canvas/probe.cpp", "// kx_terminal_render(t) paints\nconst kx_cell *cell;\nauto s = \"kx_x()\";\n"),
        ("verification/agent/probe.cpp", '#include "app/verification/core/run_output.h"\n'
                                         '#include "app/verification/agent/agent_frame.h"\n'),
        ("shell/probe.cpp", '#include "app/application/app_model.h"\n'),
    ]
    for relative, text in allowed:
        if file_faults(relative, text):
            failures.append(f"the check sees a fault where there is none in {relative}")
    if not folder_cycles({"a": {"b"}, "b": {"c"}, "c": {"a"}}) or folder_cycles({"a": {"b"}, "b": {"c"}}):
        failures.append("the cycle check is wrong on a probe")
    return failures


def main(source_dir):
    app = pathlib.Path(source_dir) / "app" / "src" / "app"
    failures = []
    edges = {}
    files = 0
    for path in sorted(app.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        files += 1
        relative = path.relative_to(app).as_posix()
        text = path.read_text(errors="replace")
        failures += file_faults(relative, text)
        folder = relative.split("/")[0]
        for name in included(text):
            if "/" in name and name.split("/")[0] != folder:
                edges.setdefault(folder, set()).add(name.split("/")[0])
    failures += [f"folders include each other: {' -> '.join(cycle)}" for cycle in folder_cycles(edges)]
    if files < 100:
        failures.append(f"only {files} files read under {app}")
    failures += probe_faults()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
