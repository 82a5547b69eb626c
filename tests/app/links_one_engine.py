"""The application holds one engine.

kestrune loads the engine's shared library and carries no engine code of its own: no function
that the engine's static archive defines is defined in the program, so the engine's state exists
once in the process. kit links no engine, and every engine function it calls is exported by the
shared library. trelk, which links the static archive, shows that the check sees a copy.

Usage: links_one_engine.py PROGRAM ENGINE_ARCHIVE ENGINE_LIBRARY KIT_ARCHIVE STATIC_PROGRAM
"""
import subprocess
import sys


def symbols(path, options, kind):
    """The names of nm's lines of `kind` ("T": a global function in the file's own code, "U": a
    symbol it needs from elsewhere)."""
    output = subprocess.run(["nm", *options, path], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in output.splitlines():
        words = line.split()
        if len(words) >= 2 and words[-2] == kind:
            names.add(words[-1])
    return names


def defined_functions(path):
    return symbols(path, ["--defined-only", "--extern-only"], "T")


def loads_engine_library(path):
    output = subprocess.run(["readelf", "--dynamic", path], capture_output=True, text=True, check=True).stdout
    return any("(NEEDED)" in line and "[libTidewellEngine.so]" in line for line in output.splitlines())


def main(program, engine_archive, engine_library, kit_archive, static_program):
    failures = []
    engine = defined_functions(engine_archive)
    if len(engine) < 100:
        failures.append(f"only {len(engine)} functions read from {engine_archive}")
    if not loads_engine_library(program):
        failures.append(f"{program} does not load libTidewellEngine.so")
    copies = sorted(engine & defined_functions(program))
    if copies:
        failures.append(f"{program} defines {len(copies)} engine functions, e.g. {copies[:5]}")
    if not engine & defined_functions(static_program):
        failures.append(f"no engine function found in {static_program}, which links the static archive")
    called = engine & symbols(kit_archive, ["--undefined-only"], "U")
    if not called:
        failures.append(f"no engine call found in {kit_archive}")
    missing = sorted(called - symbols(engine_library, ["--dynamic", "--defined-only"], "T"))
    if missing:
        failures.append(f"{engine_library} does not export what kit calls: {missing}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
