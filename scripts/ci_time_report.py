"""The report of scripts/ci-time: the phases of one scripts/test run and its slowest steps.

The phases are read from the calls the cmake and ctest stand-ins noted (one line per call: start,
end, the children's user and system time, the tool and its arguments): set-up until the build's
configure starts, configure, build, and the tests from the first ctest call that runs tests to the
end of the run.
"""

import argparse
import re
from dataclasses import dataclass
from pathlib import Path

SLOWEST = 20
TEST_LINE = re.compile(r"Test\s+#\d+: (\S+) \.*\s*(\S.*?)\s+([\d.]+) sec")
SUMMARY_LINE = re.compile(r"tests passed, \d+ tests failed out of \d+")


@dataclass
class Call:
    start: float
    end: float
    cpu: float
    tool: str
    args: list


def seconds(text):
    """Seconds of a time as bash's times prints it (1m2.500s)."""
    minutes, rest = text.rstrip("s").split("m")
    return int(minutes) * 60 + float(rest)


def read_calls(path):
    calls = []
    if not path.exists():
        return calls
    for line in path.read_text().splitlines():
        start, end, user, system, tool, *args = line.split()
        calls.append(Call(float(start), float(end), seconds(user) + seconds(system), tool, args))
    return calls


def tree_of(call):
    """The build folder a cmake call configures or builds, or None."""
    args = call.args
    for flag in ("-B", "--build"):
        if flag in args and args.index(flag) + 1 < len(args):
            return Path(args[args.index(flag) + 1]).name
    return None


def first(calls, tool, tree, action):
    for call in calls:
        if call.tool == tool and tree_of(call) == tree and (action in call.args):
            return call
    return None


def ninja_steps(build):
    """(seconds, output) of each step of a build folder's .ninja_log, the last run of each; a
    step with several outputs has a line for each, with the same times and command hash."""
    log = build / ".ninja_log"
    if not log.exists():
        return []
    latest = {}
    for line in log.read_text().splitlines():
        if line.startswith("#"):
            continue
        begin, finish, _, output, command = line.split("\t")
        latest[output] = (begin, finish, command)
    steps = {}
    for output, (begin, finish, command) in latest.items():
        steps.setdefault((begin, finish, command), ((int(finish) - int(begin)) / 1000, output))
    return sorted(steps.values(), reverse=True)


def minutes(value):
    return f"{value / 60:6.1f} min"


def print_phases(args, calls):
    configure = first(calls, "cmake", "build", "-S")
    build = first(calls, "cmake", "build", "--build")
    # The test run is the first ctest call to start: the calls are noted as they end, and a test
    # that asks ctest for the registered tests ends first.
    runs = [c for c in calls if c.tool == "ctest" and "--version" not in c.args]
    tests = min(runs, key=lambda c: c.start, default=None)
    print("phase        minutes   processor s")
    if configure:
        print(f"set-up     {minutes(configure.start - args.start)}")
        print(f"configure  {minutes(configure.end - configure.start)}")
    if build:
        print(f"build      {minutes(build.end - build.start)}   {build.cpu:9.0f}")
    if tests:
        print(f"test       {minutes(args.end - tests.start)}")
    fuzz = [c for c in calls if c.tool == "cmake" and tree_of(c) == "build-fuzz"]
    if fuzz:
        spent = sum(c.end - c.start for c in fuzz)
        print(f" of it the fuzz tree's configure and build {minutes(spent)}   {sum(c.cpu for c in fuzz):9.0f}")
    user, system = args.cpu.split()
    print(f"total      {minutes(args.end - args.start)}   {seconds(user) + seconds(system):9.0f}")


def print_slowest_steps(folder):
    steps = ninja_steps(folder)
    if not steps:
        return
    total = sum(s for s, _ in steps)
    print(f"\n{folder.name}: {len(steps)} steps, {total:.0f} s of step time; the {SLOWEST} slowest:")
    for spent, output in steps[:SLOWEST]:
        print(f"  {spent:7.1f} s  {output}")


def print_slowest_tests(log):
    text = log.read_text(errors="replace") if log.exists() else ""
    tests = [(float(m.group(3)), m.group(1), m.group(2)) for m in TEST_LINE.finditer(text)]
    tests.sort(reverse=True)
    print(f"\n{len(tests)} tests; the {SLOWEST} slowest:")
    for spent, name, verdict in tests[:SLOWEST]:
        print(f"  {spent:7.1f} s  {name}  ({verdict})")
    for line in text.splitlines():
        if SUMMARY_LINE.search(line):
            print(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--start", type=float, required=True)
    parser.add_argument("--end", type=float, required=True)
    parser.add_argument("--cpu", required=True, help="children's user and system time")
    parser.add_argument("--calls", type=Path, required=True)
    parser.add_argument("--log", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--fuzz-build", type=Path, required=True)
    args = parser.parse_args()
    print_phases(args, read_calls(args.calls))
    print_slowest_steps(args.build)
    print_slowest_steps(args.fuzz_build)
    print_slowest_tests(args.log)


if __name__ == "__main__":
    main()
