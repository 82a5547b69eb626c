"""The private world of one run: a fresh mkdtemp folder under /tmp with the data, home, XDG and
runtime folders inside it, the offscreen screen configuration, the fontconfig cache every run of
this driver shares read-only, and the environment kestrune starts with. suite_run.py makes one per
run and hands it to the launches.
"""

import json
import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass

# Inherited variables that would join a run to the user's session or change what programs do.
REMOVED = ("SSH_AUTH_SOCK", "SSH_AGENT_PID", "DISPLAY", "TMUX", "TMUX_PANE", "VIMINIT", "EXINIT",
           "WAYLAND_DISPLAY", "LC_ALL", "QT_SCALE_FACTOR", "QT_QPA_PLATFORM")
REMOVED_PREFIXES = ("LESS", "MORVA", "APP_")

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


def run_environment(base: dict, run: RunFolder, display: int, fonts_config: str,
                    user: str = "") -> dict:
    """The environment of kestrune in `run`: `base` without what would join it to another session,
    with every place Qt and the application keep state inside the run folder."""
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
    if display == 2:
        environment["QT_SCALE_FACTOR"] = "2"
    if user:
        environment["USER"] = environment["LOGNAME"] = user
    return environment
