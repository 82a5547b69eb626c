#!/usr/bin/env python3
"""Bulk output to the prompt in real terminal windows on Xvfb with openbox.

Times `seq 1 1000000` and `cat` of a 50 MB log in kestrune's window (a Local Terminal, started
as scripts/run starts the program) beside the terminals Debian packages, in interleaved rounds,
and prints the median, minimum and maximum of each with its ratio to the fastest other terminal.

A run's clock starts when the command starts and stops when the terminal answers a cursor
position request sent after the command's last byte: a terminal answers only once it has parsed
everything before the request, so a terminal that still holds unread output is not done.

Missing peer terminals are installed with apt (as root). Usage:
    bench/app/bulk_output.py [--rounds N] [--kestrune PATH ...] [--terminals NAME,...]
                             [--workloads seq,cat] [--kestrune-prefix 'perf record -o FILE']
"""
import argparse
import os
import pathlib
import secrets
import shutil
import shlex
import signal
import statistics
import subprocess
import sys
import tempfile
import termios
import time
import tty

# name: (Debian package, the program, the arguments before the command to run)
PEERS = {
    "rxvt-unicode": ("rxvt-unicode", "/usr/bin/urxvt", ["-geometry", "{cols}x{rows}", "-e"]),
    "alacritty": ("alacritty", "/usr/bin/alacritty",
                  ["-o", "window.dimensions.columns={cols}", "-o", "window.dimensions.lines={rows}", "-e"]),
    "kitty": ("kitty", "/usr/bin/kitty",
              ["-o", "initial_window_width={cols}c", "-o", "initial_window_height={rows}c",
               "-o", "remember_window_size=no"]),
    "st": ("stterm", "/usr/bin/stterm", ["-g", "{cols}x{rows}", "-e"]),
    "xterm": ("xterm", "/usr/bin/xterm", ["-geometry", "{cols}x{rows}", "-e"]),
}
WORKLOADS = ("seq", "cat")
LOG_BYTES = 50 * 1024 * 1024
RUN_TIMEOUT = 600


def payload(workload, log, result):
    """Runs inside the terminal: the command to the terminal's answer, then the seconds and size."""
    command = ["seq", "1", "1000000"] if workload == "seq" else ["cat", log]
    tty_fd = os.open("/dev/tty", os.O_RDWR)
    saved = termios.tcgetattr(tty_fd)
    size = os.get_terminal_size(tty_fd)
    start = time.monotonic()
    subprocess.run(command, stdout=tty_fd, check=True)
    tty.setraw(tty_fd)
    try:
        os.write(tty_fd, b"\x1b[6n")
        answer = b""
        while not answer.endswith(b"R"):
            answer += os.read(tty_fd, 1)
        seconds = time.monotonic() - start
    finally:
        termios.tcsetattr(tty_fd, termios.TCSADRAIN, saved)
    partial = result + ".part"
    with open(partial, "w") as out:
        out.write(f"{seconds:.4f} {size.columns}x{size.lines}\n")
    os.rename(partial, result)


def write_log(path):
    """A deterministic 50 MB service log: lines of 60 to 190 bytes, a few coloured levels."""
    levels = ["INFO", "INFO", "INFO", "DEBUG", "WARN", "\x1b[31mERROR\x1b[0m"]
    paths = ["/api/v1/items", "/api/v1/users/42/settings", "/static/app.js", "/health", "/api/v2/search?q=term"]
    written = 0
    n = 0
    with open(path, "w") as out:
        while written < LOG_BYTES:
            extra = " detail=" + "x" * (n * 7919 % 90) if n % 3 == 0 else ""
            line = (f"2026-12-19T{n // 3600000 % 24:02d}:{n // 60000 % 60:02d}:{n // 1000 % 60:02d}."
                    f"{n % 1000:03d}Z {levels[n % len(levels)]} worker-{n % 16} request={n:08x} "
                    f"path={paths[n % len(paths)]} status={200 + n % 7 * 50} took={n % 997}ms{extra}\n")
            out.write(line)
            written += len(line)
            n += 1


class Display:
    """Xvfb with its own cookie, and openbox managing it with its default configuration."""

    def __init__(self, folder):
        self.folder = folder
        self.authority = str(folder / "Xauthority")
        cookie = secrets.token_hex(16)
        subprocess.run(["xauth", "-q", "-f", self.authority, "add", ":0", ".", cookie], check=True)
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-auth", self.authority, "-nolisten", "tcp", "-noreset",
             "-screen", "0", "1920x1200x24"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise SystemExit("Xvfb did not start")
        self.name = ":" + number
        subprocess.run(["xauth", "-q", "-f", self.authority, "add", self.name, ".", cookie], check=True)
        ready = folder / "openbox-ready"
        os.mkfifo(ready)
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable", "--startup", f"/bin/sh -c 'echo managing > {ready}'"],
            env=self.environment(), stderr=subprocess.DEVNULL)
        with open(ready) as fifo:
            if fifo.readline().strip() != "managing":
                raise SystemExit("openbox did not start")

    def environment(self, **extra):
        env = dict(os.environ, DISPLAY=self.name, XAUTHORITY=self.authority, HOME=str(self.folder),
                   XDG_CONFIG_HOME=str(self.folder / "config"), XDG_CACHE_HOME=str(self.folder / "cache"),
                   XDG_DATA_HOME=str(self.folder / "data"), XDG_RUNTIME_DIR=str(self.folder / "run"))
        env.update(extra)
        return env

    def close(self):
        for process in (self.window_manager, self.server):
            process.terminate()
            process.wait()


def install_missing_peers(names):
    missing = [PEERS[n][0] for n in names if not os.path.exists(PEERS[n][1])]
    if not missing:
        return
    if os.geteuid() != 0:
        raise SystemExit("missing terminals (install them or run as root): " + " ".join(missing))
    subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", *missing], check=True,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def open_local_terminal(env):
    """A shortcut sent while the window is still settling can be lost, so it is sent again until
    the terminal's window shows."""
    for _ in range(10):
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Kestrune Configuration",
                        "windowactivate", "--sync", "key", "--clearmodifiers", "ctrl+shift+alt+n"],
                       env=env, check=True, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Local Terminal"], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if found.stdout.strip():
                return
            time.sleep(0.2)
    raise RuntimeError("kestrune opened no Local Terminal")


def end_kestrune(process, prefixed):
    """Its quit asks about the window first, so the program is killed; under a prefix (a
    profiler), the prefix's child is, and the prefix is left to finish its work."""
    children = pathlib.Path(f"/proc/{process.pid}/task/{process.pid}/children")
    pids = [int(p) for p in children.read_text().split()] if prefixed and children.exists() else []
    for pid in pids or [process.pid]:
        os.kill(pid, signal.SIGKILL)
    process.wait()


def wait_for(path, process):
    deadline = time.monotonic() + RUN_TIMEOUT
    while not path.exists():
        if time.monotonic() > deadline:
            raise RuntimeError("no result in time")
        time.sleep(0.05)
    seconds, size = path.read_text().split()
    return float(seconds), size


class Run:
    def __init__(self, display, folder, log, args):
        self.display = display
        self.folder = folder
        self.log = log
        self.args = args
        self.count = 0

    def payload_command(self, workload, result):
        return [sys.executable, os.path.abspath(__file__), "--payload", workload, str(self.log), str(result)]

    def peer(self, name, workload):
        _, program, before = PEERS[name]
        result = self.next_result()
        arguments = [a.format(cols=self.args.columns, rows=self.args.rows) for a in before]
        process = subprocess.Popen([program, *arguments, *self.payload_command(workload, result)],
                                   env=self.display.environment(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            return wait_for(result, process)
        finally:
            stop(process)

    def kestrune(self, program, workload):
        """The Local Terminal (Ctrl+Shift+Alt+N) runs $SHELL; here a script that runs the payload."""
        result = self.next_result()
        shell = self.folder / f"shell-{self.count}"
        shell.write_text("#!/bin/sh\nexec " + " ".join(f"'{a}'" for a in self.payload_command(workload, result))
                         + "\n")
        shell.chmod(0o755)
        # A store of its own (APP_STORE) would make it a test run with a fixed shell; a data
        # folder of its own keeps the run apart from the user's sessions.
        data = self.folder / f"data-{self.count}"
        data.mkdir(mode=0o700)
        env = self.display.environment(SHELL=str(shell), XDG_DATA_HOME=str(data))
        process = subprocess.Popen([*shlex.split(self.args.kestrune_prefix), program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            open_local_terminal(env)
            return wait_for(result, process)
        finally:
            end_kestrune(process, bool(self.args.kestrune_prefix))

    def next_result(self):
        self.count += 1
        return self.folder / f"result-{self.count}"


def summary(name, workload, times, best_peer):
    median = statistics.median(times)
    ratio = f"{median / best_peer:5.2f}x" if best_peer else "   -  "
    return (f"{name:24} {workload:4} median {median:7.2f} s  min {min(times):7.2f}  max {max(times):7.2f}"
            f"  vs fastest peer {ratio}  ({len(times)} rounds)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--payload", nargs=3, metavar=("WORKLOAD", "LOG", "RESULT"), help=argparse.SUPPRESS)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--kestrune", action="append", metavar="PATH",
                        help="a kestrune program to time (repeatable; default build/bin/kestrune)")
    parser.add_argument("--terminals", default=",".join(PEERS), help="peer terminals, comma-separated")
    parser.add_argument("--workloads", default=",".join(WORKLOADS))
    # kestrune's first window is 97x28; the peers are given the same grid.
    parser.add_argument("--columns", type=int, default=97)
    parser.add_argument("--rows", type=int, default=28)
    parser.add_argument("--kestrune-prefix", default="", metavar="COMMAND",
                        help="put before each kestrune program, e.g. 'perf record -g -o FILE'")
    args = parser.parse_args()
    if args.payload:
        payload(*args.payload)
        return
    root = pathlib.Path(__file__).resolve().parents[2]
    programs = [os.path.abspath(p) for p in (args.kestrune or [str(root / "build/bin/kestrune")])]
    peers = [n for n in args.terminals.split(",") if n]
    workloads = [w for w in args.workloads.split(",") if w]
    install_missing_peers(peers)
    with tempfile.TemporaryDirectory(prefix="bulk-output-") as temporary:
        folder = pathlib.Path(temporary)
        for sub in ("config", "cache", "data", "run"):
            (folder / sub).mkdir(mode=0o700)
        log = folder / "service.log"
        write_log(log)
        display = Display(folder)
        run = Run(display, folder, log, args)
        subjects = [(f"kestrune {p}" if len(programs) > 1 else "kestrune", lambda w, p=p: run.kestrune(p, w))
                    for p in programs] + [(n, lambda w, n=n: run.peer(n, w)) for n in peers]
        times = {}
        try:
            for number in range(args.rounds):
                # Each round starts at a different terminal, so none always runs first.
                shift = number % len(subjects)
                for name, start in subjects[shift:] + subjects[:shift]:
                    for workload in workloads:
                        seconds, size = start(workload)
                        times.setdefault((name, workload), []).append(seconds)
                        print(f"round {number + 1} {name} {workload} {size}: {seconds:.2f} s", flush=True)
        finally:
            display.close()
    for workload in workloads:
        peer_medians = [statistics.median(times[(n, workload)]) for n in peers]
        best = min(peer_medians) if peer_medians else None
        for name, _ in subjects:
            print(summary(name, workload, times[(name, workload)], best))


if __name__ == "__main__":
    main()
