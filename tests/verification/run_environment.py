"""The private world of one run: a fresh mkdtemp folder under /tmp with the data, home, XDG and
runtime folders inside it, the offscreen screen configuration or the run's own X display, the
fontconfig cache every run of this driver shares read-only, and the environment kestrune starts
with. suite_run.py makes one per run and hands it to the launches.
"""

import json
import os
import secrets
import select
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass

# Inherited variables that would join a run to the user's session or change what programs do.
REMOVED = ("SSH_AUTH_SOCK", "SSH_AGENT_PID", "DISPLAY", "TMUX", "TMUX_PANE", "VIMINIT", "EXINIT",
           "WAYLAND_DISPLAY", "LC_ALL", "QT_SCALE_FACTOR", "QT_QPA_PLATFORM")
REMOVED_PREFIXES = ("LESS", "MORVA", "APP_")
# What a sanitizer build's programs read, the leak suppressions among them.
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")

SCREEN_NAME = "Built-in Offscreen Display"
SCREEN_SIZE = (1920, 1200)  # logical pixels

# Short: tmux sockets under the run folder must stay under 108 bytes.
RUN_PREFIX = "/tmp/kv-"


def folder(path: str, mode: int = 0o700) -> str:
    os.mkdir(path, mode)
    os.chmod(path, mode)  # mkdir's mode passes through the umask
    return path


@dataclass
class RunFolder:
    """The folders of one run; never reused, removed when the run ends."""

    root: str

    @staticmethod
    def create() -> "RunFolder":
        run = RunFolder(tempfile.mkdtemp(prefix=os.path.basename(RUN_PREFIX),
                                         dir=os.path.dirname(RUN_PREFIX)))
        for name in ("data", "home", "config", "share", "cache", "runtime"):
            folder(run.path(name))
        return run

    def path(self, *names: str) -> str:
        return os.path.join(self.root, *names)

    @property
    def store(self) -> str:
        return self.path("data", "connections.json")

    @property
    def snapshots(self) -> str:
        return self.path("snapshots")

    def hand_to(self, uid: int, gid: int) -> None:
        for top, folders, files in os.walk(self.root):
            os.chown(top, uid, gid, follow_symlinks=False)
            for name in folders + files:
                os.chown(os.path.join(top, name), uid, gid, follow_symlinks=False)

    def remove(self) -> None:
        shutil.rmtree(self.root, ignore_errors=True)


def screen_configuration(display: int) -> dict:
    """One screen of 1920 x 1200 logical pixels; at 2x Qt's scale factor halves a screen of twice
    the device pixels."""
    width, height = (side * display for side in SCREEN_SIZE)
    return {"screens": [{"name": SCREEN_NAME, "x": 0, "y": 0, "width": width, "height": height,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}


def write_screen_configuration(run: RunFolder, display: int) -> str:
    path = run.path(f"screen-{display}x.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(screen_configuration(display), out)
    return path


class SharedFonts:
    """A fontconfig cache built once per driver process and then read-only, so runs with fresh
    cache folders do not each scan every font."""

    def __init__(self) -> None:
        self.root = tempfile.mkdtemp(prefix="kv-fonts-", dir="/tmp")
        self.cache = folder(os.path.join(self.root, "cache"), 0o755)
        self.config = os.path.join(self.root, "fonts.conf")
        # Our cache folder first: fontconfig writes into the first writable one.
        with open(self.config, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0"?>\n'
                      '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                      f"<fontconfig>\n  <cachedir>{self.cache}</cachedir>\n"
                      '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                      "</fontconfig>\n")
        warmer = shutil.which("fc-cache")
        if warmer:
            subprocess.run([warmer], env={**os.environ, "FONTCONFIG_FILE": self.config},
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False, timeout=300)
        for top, _, files in os.walk(self.root):
            os.chmod(top, 0o555)
            for name in files:
                os.chmod(os.path.join(top, name), 0o444)

    def remove(self) -> None:
        for top, _, _ in os.walk(self.root):
            os.chmod(top, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)


def sanitizer_options(base: dict) -> dict:
    """The sanitizers' options that `base` sets: a program of ours that the driver starts runs
    under those the driver runs under, whatever else its environment leaves out."""
    return {name: base[name] for name in SANITIZER_OPTIONS if name in base}


def run_environment(base: dict, run: RunFolder, display: int, fonts_config: str,
                    user: str = "", x_display=None) -> dict:
    """The environment of kestrune in `run`: `base` without what would join it to another session,
    with every place Qt and the application keep state inside the run folder, on the offscreen
    platform or on `x_display` (an XDisplay)."""
    environment = {name: value for name, value in base.items()
                   if name not in REMOVED and not name.startswith(REMOVED_PREFIXES)}
    screen = write_screen_configuration(run, display)
    environment.update({
        "APP_STORE": run.store,
        "HOME": run.path("home"),
        "XDG_CONFIG_HOME": run.path("config"),
        "XDG_DATA_HOME": run.path("share"),
        "XDG_CACHE_HOME": run.path("cache"),
        "XDG_RUNTIME_DIR": run.path("runtime"),
        # Each run's own tmux server: by default every run as one account meets in one.
        "TMUX_TMPDIR": run.path("runtime"),
        "FONTCONFIG_FILE": fonts_config,
        "LC_CTYPE": "C.UTF-8",
        "QT_QPA_PLATFORM": f"offscreen:configfile={screen}",
    })
    if x_display is not None:
        environment.update(x_display.environment())
    if display == 2:
        environment["QT_SCALE_FACTOR"] = "2"
    if user:
        environment["USER"] = environment["LOGNAME"] = user
    return environment


X_SCREEN = "2560x1440x24"  # room for two 1280-point windows side by side
X_START_SECONDS = 20.0  # for Xvfb to name its display, and for openbox to manage the screen
X_STOP_SECONDS = 5.0  # after SIGTERM, before SIGKILL


def read_line(descriptor: int, seconds: float) -> str:
    """The first line written to `descriptor`, without its end; "" when none comes in time or
    the writers end first."""
    deadline = time.monotonic() + seconds
    line = b""
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([descriptor], [], [], left)[0]:
            return ""
        part = os.read(descriptor, 64)
        if not part:
            return ""
        line += part
    return line.decode("ascii", errors="replace").split("\n")[0]


class XDisplay:
    """A run's own X server: Xvfb on the display number it picks and reports itself
    (-displayfd), reachable only through a fresh cookie in the run's authority file and never
    over TCP, with openbox managing its windows (the run needs an active window, which a bare
    server never makes). Both run as the run's account and are stopped by their pids."""

    def __init__(self, run: RunFolder, account=None) -> None:
        self.folder = folder(run.path("x11"))
        self.authority = os.path.join(self.folder, "Xauthority")
        self.log = os.path.join(self.folder, "x11.log")
        self.identity = {}
        if account is not None:
            os.chown(self.folder, account.uid, account.gid)
            self.identity = {"user": account.uid, "group": account.gid, "extra_groups": []}
        self.name = ""
        self.processes = []  # the server first, then its window manager

    def start(self) -> None:
        """Raises OSError, with the servers' own messages, when the display does not come up;
        what was started is stopped by then."""
        try:
            cookie = secrets.token_hex(16)
            # The server loads every cookie of the file whatever display it names; the clients'
            # entry for the real number is added once the server has picked it.
            self.xauth("add", ":0", ".", cookie)
            self.name = ":" + self.start_server()
            self.xauth("add", self.name, ".", cookie)
            self.start_window_manager()
        except BaseException:
            self.stop()
            raise

    def spawn(self, command: list, environment: dict, **options) -> subprocess.Popen:
        with open(self.log, "ab") as log:
            return subprocess.Popen(command, env=environment, cwd=self.folder,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                    **self.identity, **options)

    def base_environment(self) -> dict:
        return {"PATH": "/usr/bin:/bin", "HOME": self.folder, "XDG_CONFIG_HOME": self.folder,
                "XDG_CACHE_HOME": self.folder, "XAUTHORITY": self.authority}

    def xauth(self, *arguments: str) -> None:
        tool = self.spawn(["/usr/bin/xauth", "-q", "-f", self.authority, *arguments],
                          self.base_environment())
        if tool.wait(timeout=X_START_SECONDS) != 0:
            raise OSError(f"xauth could not write the cookie: {self.messages()}")

    def start_server(self) -> str:
        reader, writer = os.pipe()
        try:
            self.processes.append(self.spawn(
                ["/usr/bin/Xvfb", "-displayfd", str(writer), "-auth", self.authority, "-nolisten",
                 "tcp", "-noreset", "-screen", "0", X_SCREEN],
                self.base_environment(), pass_fds=(writer,)))
            os.close(writer)
            writer = -1
            number = read_line(reader, X_START_SECONDS)
        finally:
            os.close(reader)
            if writer >= 0:
                os.close(writer)
        if not number.isdigit():
            raise OSError(f"Xvfb named no display: {self.messages()}")
        return number

    def start_window_manager(self) -> None:
        """openbox runs its start-up command once it manages the screen; the command's line in
        a FIFO says so. Its configuration is its default, whatever the account has."""
        ready = os.path.join(self.folder, "window-manager-ready")
        os.mkfifo(ready, 0o600)
        if self.identity:
            os.chown(ready, self.identity["user"], self.identity["group"])
        fifo = os.open(ready, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        try:
            self.processes.append(self.spawn(
                ["/usr/bin/openbox", "--sm-disable", "--startup",
                 f"/bin/sh -c 'echo managing > {ready}'"],
                {**self.base_environment(), "DISPLAY": self.name}))
            managing = read_line(fifo, X_START_SECONDS) == "managing"
        finally:
            os.close(fifo)
        if not managing:
            raise OSError(f"openbox did not manage the screen: {self.messages()}")

    def messages(self) -> str:
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.read().strip() or "(no messages)"

    def environment(self) -> dict:
        return {"DISPLAY": self.name, "XAUTHORITY": self.authority, "QT_QPA_PLATFORM": "xcb"}

    def pids(self) -> list:
        return [process.pid for process in self.processes]

    def stop(self) -> None:
        """The window manager goes before its server; each is reaped by its pid."""
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=X_STOP_SECONDS)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes = []
