"""The suite table: one row per verification suite this build can run, with how it is launched
(its form, arguments and environment), what it needs (fixture kinds, the "test" account, a 1x or 2x
display), its time limit, the last line a passing run prints, and what it takes of the test run
(processor slots, locks, the long label). run_suite.py reads it; CTest registers one test per row
from `--list`, with its measured time (durations.py) as its cost. A row's limit is about twice its
worst measured time on the two-core CI machine plus 30 s. Rows whose suite calls what has not
landed yet stay in HELD: the driver runs them by key, CTest does not (suite_coverage.py says why).
"""

from dataclasses import dataclass, field
from typing import Callable, Optional

import agent_crash_companion
import forwarding_companion

# How a row's key reaches the application.
SELFTEST = "self-test"  # --selftest with APP_SELFTEST_SUITE=<key>
SNAPSHOT = "snapshot"  # APP_SNAPSHOT=<run>/snapshots with APP_SNAPSHOT_SUITE=<key>
DEFAULT_SELFTEST = "default self-test"  # --selftest with no suite named
CONTROL_EVENT = "control-event"  # --selftest with APP_SELFTEST_SUITE=control-event
FORMS = (SELFTEST, SNAPSHOT, DEFAULT_SELFTEST, CONTROL_EVENT)
# The application's name for what runs when no self-test key matches.
DEFAULT_SELFTEST_KEY = "default self-test"

# A row's `cpu`: beside its lane, one processor slot for a suite that computes most of its time,
# or every slot for one whose timing checks must not share the processors.
ONE_CPU = 1
ALL_CPUS = "all"
# The lock of the rows that bind listening ports on every interface.
FORWARDING_PORTS = "forwarding-ports"
# Seconds a repeated row's run may wait for the machine to be quiet before it starts.
QUIET_WAIT = 60


@dataclass(frozen=True)
class LastLine:
    """The line a passing run ends with. `{snapshot}` stands for the run's snapshot folder; with
    `after_semicolon` the line may also carry text before "; " and this one."""

    text: str
    after_semicolon: bool = False

    def matches(self, line: str, snapshot: str) -> bool:
        wanted = self.text.replace("{snapshot}", snapshot)
        return line == wanted or (self.after_semicolon and line.endswith("; " + wanted))

    def describe(self, snapshot: str) -> str:
        wanted = self.text.replace("{snapshot}", snapshot)
        ending = f' or a line ending "; {wanted}"' if self.after_semicolon else ""
        return f'"{wanted}"{ending}'


SELFTEST_PASS = LastLine("SELFTEST PASS")
SNAPSHOT_DONE = LastLine("SNAPSHOT done {snapshot}", after_semicolon=True)
CRASH_READY = LastLine(agent_crash_companion.READY_LINE)


@dataclass(frozen=True)
class Kind:
    """A fixture kind as a row uses it: with a parameter for the kind, and fixed members the row
    adds to the kind's description."""

    name: str
    parameter: Optional[str] = None
    members: tuple = ()  # (key, value) pairs


@dataclass(frozen=True)
class Launch:
    """One start of kestrune within a run. A two-process suite has several, in order, sharing the
    run's folders; each has its own arguments, environment and expected last line."""

    name: str = "kestrune"
    arguments: tuple = ()
    environment: tuple = ()  # (name, value) pairs beside the form's own
    last_line: Optional[LastLine] = None  # None: the row's
    # The companion ends this launch: its group is left to clean up until the companion is
    # done, and the launch passes only when it ended by the companion's SIGKILL.
    ended_by_companion: bool = False


@dataclass(frozen=True)
class Suite:
    key: str
    form: str
    last_line: LastLine
    limit: int = 120  # seconds for the whole run
    arguments: tuple = ()
    environment: tuple = ()
    fixtures: tuple = ()  # kind names or Kind uses (fixture_kinds.py), set up in this order
    display: int = 1  # 1 or 2 (device pixels per logical pixel)
    account: bool = False  # needs the "test" account (connected scenarios)
    launches: tuple = (Launch(),)
    images: Optional[int] = None  # a snapshot run's exact number of PNGs, when it is fixed
    # PNGs the suite writes as plain renders of a view, with no layout sidecar (paths under the
    # snapshot folder).
    plain_renders: tuple = ()
    # The driver's side of a suite, run beside each launch: waits for lines, writes markers; the
    # reasons it returns, if any, fail the run.
    companion: Optional[Callable] = field(default=None, compare=False)
    # The variable's value when it is not the row's key (a key both forms know, say).
    value: Optional[str] = None
    cpu: object = None  # None, ONE_CPU or ALL_CPUS
    # A layout mode that shows preview values and must do none of the real work: any "PASS "
    # line fails it.
    preview_only: bool = False
    locks: tuple = ()  # names of CTest resource locks: no two rows that share one run at once
    # A timed budget, kept out of the test run ("scripts/test --long" runs it).
    long: bool = False
    # (variable, file name): a file the run leaves in its run folder at the path the variable
    # names, collected with its output; a run that leaves none fails.
    report: Optional[tuple] = None
    # On an X display of its own (Xvfb with openbox, run_environment.XDisplay), not offscreen.
    x11: bool = False
    # Runs one after another, each after a wait for a quiet machine and watched by the outside
    # sampler; a row of more than one is judged by repeated_runs.py, pass, fail or inconclusive.
    repeat: int = 1

    @property
    def label(self) -> str:
        return "verification-long" if self.long else "verification"

    @property
    def repeated(self) -> bool:
        return self.repeat > 1

    def whole_limit(self, runs: Optional[int] = None) -> int:
        """Seconds for all of the row's runs (`runs`, or its own count) with their quiet waits;
        `limit` is one run's."""
        runs = runs or self.repeat
        return runs * (self.limit + QUIET_WAIT) if self.repeated else self.limit

    def resource_groups(self, cpus: int) -> str:
        """Its CTest resource group on a machine of `cpus` processors: a lane, and the processor
        slots it takes beside it."""
        taken = {None: 0, ONE_CPU: 1, ALL_CPUS: cpus}[self.cpu]
        return "lane:1" + (f",cpu:{taken}" if taken else "")

    def kind_uses(self) -> list:
        return [use if isinstance(use, Kind) else Kind(use) for use in self.fixtures]

    def suite_key(self) -> Optional[str]:
        """The value of APP_SELFTEST_SUITE or APP_SNAPSHOT_SUITE, none for the default self-test."""
        if self.form == DEFAULT_SELFTEST:
            return None
        if self.form == CONTROL_EVENT:
            return "control-event"
        return self.value or self.key


def crash_row(key: str, *arguments: str) -> Suite:
    """The application killed with its agent loaded, judged by the aftermath the companion sees."""
    return Suite(key=key, form=SELFTEST, value="agent-crash", last_line=CRASH_READY, limit=60,
                 arguments=arguments, fixtures=("agent-crash",),
                 launches=(Launch(ended_by_companion=True),), companion=agent_crash_companion.judge)


CRASH_ROWS = (
    crash_row("agent-crash"),
    crash_row("agent-crash-until-stop", "--until-stop"),
    crash_row("agent-crash-confirmation", "--confirmation"),
    crash_row("agent-crash-until-stop-confirmation", "--until-stop", "--confirmation"),
)

# The binding panel's content in both appearances, rendered without a layout report.
SERIAL_BINDING_RENDERS = ("serial-binding-content-light.png", "serial-binding-content-dark.png")

def proxy_row(key: str, jump_login: str, images: int, *destination_members) -> Suite:
    """The HTTP CONNECT and SOCKS5 routes with their credentials, then the jump host, which
    takes its key ("key") or its password ("password")."""
    return Suite(key=key, form=SNAPSHOT, value="authenticated-proxies", last_line=SNAPSHOT_DONE,
                 limit=180, account=True, images=images,
                 fixtures=(Kind("proxy-destination", members=destination_members), "http-proxy",
                           "socks5-proxy", Kind("jump-host", parameter=jump_login)))


PROXY_ROWS = (
    proxy_row("authenticated-proxies", "key", 4),
    proxy_row("authenticated-proxies-password", "password", 4),
    # Each route imported from a Windows export first.
    proxy_row("authenticated-proxies-windows", "key", 6, ("windowsImport", True)),
)

def gateway_row(key: str, environment: tuple) -> Suite:
    """One local rule on loopback and on every interface, in the families `environment` picks."""
    return Suite(key=key, form=SELFTEST, value="gateway-forwarding", environment=environment,
                 last_line=SELFTEST_PASS, limit=90, account=True,
                 fixtures=(Kind("forwarding", parameter="gateway"), "forwarding-peer"),
                 companion=forwarding_companion.marker_loop, locks=(FORWARDING_PORTS,))


# The gateway self-test's rows: IPv4 alone, then IPv6 added, then IPv6 alone.
GATEWAY_ROWS = (
    ("gateway-forwarding", ()),
    ("gateway-forwarding-ipv6", (("APP_GATEWAY_IPV6", "1"),)),
    ("gateway-forwarding-ipv6-only", (("APP_GATEWAY_IPV6", "1"), ("APP_GATEWAY_IPV6_ONLY", "1"))),
)

# The proxy-exclusion rows: the whole scenario, then the refused case alone.
EXCLUSION_ROWS = (
    ("proxy-exclusions", ()),
    ("proxy-exclusions-failure", (("APP_PROXY_EXCLUSION_CASE", "failure-only"),)),
)

def performance_row(profile: str, limit: int) -> Suite:
    """One profile of the performance run with every budget enforced, on a real display, alone on
    the machine, five times."""
    return Suite(key=f"performance-{profile}", form=SELFTEST, value="performance",
                 last_line=SELFTEST_PASS, limit=limit,
                 environment=(("APP_PERFORMANCE_PROFILE", profile),),
                 report=("APP_PERFORMANCE_REPORT", "performance-report.json"), cpu=ALL_CPUS,
                 long=True, x11=True, repeat=5)


PERFORMANCE_ROWS = (
    performance_row("standard", 300),
    performance_row("large", 600),
    performance_row("large-mixed", 600),
    performance_row("large-mixed-varied", 600),
)

SUITES = (
    # Needs a build that names an update feed (scripts/test configures one).
    Suite(key="updates", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # 27 categories and two states, in two appearances.
    Suite(key="configuration-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120,
          images=58),
    # The settings window in two appearances.
    Suite(key="updates-snapshot", form=SNAPSHOT, value="updates", last_line=SNAPSHOT_DONE,
          limit=60, images=2),
    # A seeded host-key import result in the configuration window, focus not required.
    Suite(key="host-key-trust-result-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=2),
    # The event-log window empty and with its sample, in two appearances.
    Suite(key="event-log", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=4),
    # Every window that carries the product's name, in two appearances: seven captures each.
    Suite(key="branding", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=14),
    # A key the dispatch does not know runs the settings gallery: 36 captures per appearance.
    Suite(key="settings-gallery", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=240, images=72,
          cpu=ONE_CPU),
    # Marked text painted on a fresh canvas's first draw, in both appearances at two sizes.
    Suite(key="composition-rendering", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # Uncommitted marked text in a preview window that starts no child, captured in both
    # appearances and found light in the picture where the composition is drawn.
    # The composition model, the configuration window's keys beside a raw od fixture that reads
    # the chords and committed text typed into its window, then vim and less on the engine; no
    # multiplexer named, so its SKIP line.
    Suite(key="terminal-input", form=SELFTEST, last_line=SELFTEST_PASS, limit=90),
    # The same with tmux under two terminal windows in turn: split, Unicode, accessible text,
    # resize, pane move, copy mode, detach and reattach to one server.
    Suite(key="terminal-input-tmux", form=SELFTEST, value="terminal-input", last_line=SELFTEST_PASS,
          limit=120, environment=(("APP_TMUX_TEST_BINARY", "/usr/bin/tmux"),)),
    Suite(key="terminal-input-snapshot", form=SNAPSHOT, value="terminal-input",
          last_line=SNAPSHOT_DONE, limit=60, images=2),
    # The title-query policy through the stores, Change Settings and Restart of a local shell,
    # then the exact replies of three policies set live on one python3 child; no server.
    Suite(key="title-queries", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The Features page with policies 1 and 2, in both appearances.
    Suite(key="title-queries-snapshot", form=SNAPSHOT, value="title-queries",
          last_line=SNAPSHOT_DONE, limit=60, images=4),
    # A serial Open of a missing device keeping its local modes and diagnostic, the modes through
    # Default Settings into a new model, and a Local Terminal's live Terminal page in both
    # appearances with its frame unchanged.
    Suite(key="local-mode-extras", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # The local modes through Save, Load, a reload, a refused live edit and a captured Restart;
    # nine python3 line probes on pseudo-terminals, one per combination; the Terminal page at
    # each value in both appearances.
    Suite(key="local-modes", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=6),
    # Two batches of 2 x 8 MiB as fast as the sessions read, then the paste back-pressure; the
    # timing budgets are reported here and enforced only outside CI.
    Suite(key="performance", form=SELFTEST, last_line=SELFTEST_PASS, limit=120,
          environment=(("APP_PERFORMANCE_PROFILE", "standard"), ("APP_PERFORMANCE_BASELINE", "1")),
          report=("APP_PERFORMANCE_REPORT", "performance-report.json"), cpu=ONE_CPU),
    # A local shell's session log changed live by Cancel, three direct changes with fixed answers,
    # two Applies and a Restart; every logged byte fed by the suite. No server.
    Suite(key="live-logging", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The Logging page of a live reconfiguration, then Apply's refusal of a relative path, in
    # both appearances.
    Suite(key="live-logging-snapshot", form=SNAPSHOT, value="live-logging", last_line=SNAPSHOT_DONE,
          limit=60, images=4),
    # An idle child-less terminal stops painting and new output paints it; its paint bound must
    # not share the processors.
    Suite(key="rendering", form=SELFTEST, last_line=SELFTEST_PASS, limit=60, cpu=ALL_CPUS),
    # A print job from 240 lines of a child-less terminal: frozen past later output, a PDF of
    # several pages read back by poppler, and text over 4 MiB refused.
    Suite(key="printing", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # A local terminal's print dialog on its window in both appearances, cancelled.
    Suite(key="printing-snapshot", form=SNAPSHOT, value="printing", last_line=SNAPSHOT_DONE,
          limit=60, images=2),
    # Reset Terminal on a logged local shell: child, engine, settings and log kept, modes off,
    # refused while typed input is queued, an ended terminal's reset in its Event Log.
    Suite(key="reset", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # A child-less reset transcript whose first three rows must show light text in both
    # captures.
    Suite(key="reset-layout", form=SNAPSHOT, value="reset", environment=(("APP_RESET_LAYOUT_ONLY", "1"),),
          last_line=SNAPSHOT_DONE, limit=60, images=2),
    # The default self-test's first steps, up to the local shell's normal exit.
    Suite(key="control-event", form=CONTROL_EVENT, last_line=SELFTEST_PASS, limit=90),
    # Windows serial sessions bound in the device-binding panel, then the mapped review, import,
    # Undo and Redo: two content renders and two review captures. No device, no server.
    Suite(key="serial-binding", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=4,
          plain_renders=SERIAL_BINDING_RENDERS),
    # The same without the traversal and layout checks.
    Suite(key="serial-binding-remaining", form=SNAPSHOT, value="serial-binding",
          environment=(("APP_SERIAL_BINDING_REMAINING", "1"),), last_line=SNAPSHOT_DONE, limit=60,
          images=4, plain_renders=SERIAL_BINDING_RENDERS),
    # Break on the fixture's two pseudo-terminal lines through trelk, a fake helper's driver
    # error and time-out, a local shell and a line that never opened; the Event Log, the two
    # fake helpers' windows and the Serial page in two appearances.
    Suite(key="serial-break", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=8,
          fixtures=("serial-pair",)),
    # A second model's Session page over a scripted device list: its automatic scans, choices,
    # Save and Load and a manual refresh, then its window in two appearances. No device.
    Suite(key="serial-devices", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # Manual key exchanges on two pinned SSH command sessions and a captured Restart, the Event
    # Log; then four fake helpers' failed exchanges (one waits out the real 30 s deadline), local
    # and serial refusals and the key-exchange page, each in two appearances.
    Suite(key="manual-rekey", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=150, fixtures=("hostkeys",),
          account=True, images=12),
    # Disconnect while a fake helper leaves a requested exchange pending: the control cleared and
    # the helper reaped. No fixture, no capture.
    Suite(key="manual-rekey-disconnect", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=0),
    # The Kex page's limit fields typed into and refused on Return; the limits through every
    # store, a live data-triggered exchange, a captured Restart and an explicit zero; four
    # variants of the page in two appearances.
    Suite(key="ssh-rekey", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, fixtures=("hostkeys",),
          account=True, images=10),
    # Every button preset extends locally, a serial Open of a missing device, a mouse paste over
    # a queued 2 MiB paste: local fixture children, no device, no server.
    Suite(key="mouse-presets", form=SELFTEST, last_line=SELFTEST_PASS, limit=90),
    # The button preset through Save, Load, reload, archive and live changes; the selection page
    # for each preset in two appearances, each followed by its routing check on a byte-echo child.
    Suite(key="mouse-presets-snapshot", form=SNAPSHOT, value="mouse-presets",
          last_line=SNAPSHOT_DONE, limit=120, images=6),
    # The mouse paste target and its name through Save, Load, reload, archive, live changes and a
    # missing serial device's Open; the Copy page for each target and a blank name in two
    # appearances, each target followed by its routing checks on byte-echo children; the four
    # queue checks on 2 MiB pastes. Local fixture children, no device, no server.
    Suite(key="mouse-targets", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=10),
    # An empty selection target pasting nothing; all three named clipboards' Copy page at its top
    # and with the Insert name field scrolled into view, in two appearances.
    Suite(key="mouse-target-extras", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=4),
    # The hide-pointer option through Save, Load, reload, Default Settings, live changes, a
    # captured Restart and a missing serial device's Open; then keys, commits and focus changes on
    # a raw python3 child through a recording pointer writer. No device, no server.
    Suite(key="mouse-pointer", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # Two windows of shell children whose canvases record their pointer writers: ownership across
    # focus moves, live edits, the application's deactivation, ended input and a detached canvas.
    Suite(key="mouse-pointer-lifecycle", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The Window/Appearance page with the hide-pointer option off and on in two appearances.
    Suite(key="mouse-pointer-ui", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=4),
    # Both clipboard-shortcut modes named through every saved and live road; the Copy page valid
    # and with a blank name refused; named copy and paste across byte-echo children, the ended
    # source, fresh banks, names without contents, the 32-name limit, a queued 2 MiB paste.
    Suite(key="named-clipboard", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=4),
    # Both modes selection through every saved and live road; the Copy page; two byte-echo
    # children's private clipboards, the ended guard, a queued 2 MiB paste.
    Suite(key="selection-clipboard", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=2),
    # Two processes over one lifetime file: the seed fills the shared named clipboard and exports
    # a profile naming it; the fresh check finds the name and no contents.
    Suite(key="named-lifetime", form=SELFTEST, last_line=SELFTEST_PASS, limit=60,
          fixtures=("named-lifetime",),
          launches=(Launch("seed", environment=(("APP_NAMED_LIFETIME_PHASE", "seed"),)), Launch("check"))),
    # A session's Ctrl+Shift clipboard choice through Save, Load, reload, archive, a Local
    # Terminal, live Cancel and Apply and a captured Restart; eleven chords into a raw byte-echo
    # child; then a missing serial device's Open and an ended session's copy, paste and marked
    # text. Local fixture children, no device, no server.
    Suite(key="clipboard-shortcuts", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The same with the Copy page captured with the choice off and on in two appearances.
    Suite(key="clipboard-shortcuts-snapshot", form=SNAPSHOT, value="clipboard-shortcuts",
          last_line=SNAPSHOT_DONE, limit=60, images=4),
    # The retained-session checks alone, in either form, with no capture.
    Suite(key="clipboard-shortcuts-remaining", form=SELFTEST, value="clipboard-shortcuts",
          environment=(("APP_CLIPBOARD_REMAINING_ONLY", "1"),), last_line=SELFTEST_PASS, limit=60),
    Suite(key="clipboard-shortcuts-snapshot-remaining", form=SNAPSHOT, value="clipboard-shortcuts",
          environment=(("APP_CLIPBOARD_REMAINING_ONLY", "1"),), last_line=SELFTEST_PASS, limit=60,
          images=0),
    # The same for the Insert-key choice: 25 steps of Insert, Ctrl+Shift, Control, Alt and keypad
    # Clear chords into a raw byte-echo child in the terminal and system modes, 74 bytes read back.
    Suite(key="insert-shortcuts", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    Suite(key="insert-shortcuts-snapshot", form=SNAPSHOT, value="insert-shortcuts",
          last_line=SNAPSHOT_DONE, limit=60, images=4),
    # Both clipboard-shortcut modes "none" through Save, Load, reload, archive, a Local Terminal,
    # live Cancel and Apply and a captured Restart; the Copy page with every mode in two
    # appearances; the four chords into a raw byte-echo child, ended and composing, and over a
    # queued 2 MiB bracketed paste. Local fixture children, no device, no server.
    Suite(key="clipboard-no-action", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=10),
    # With the scrollbar on the left, without and then with the sunken edge: the scroller's own
    # action through 100 fed lines of history, the scrollbar hidden live and shown again, and a
    # serial Open of a missing device keeping the side and the helper's diagnostic.
    # The scrollbar side through Save, Load, reload, Default Settings, a Local Terminal, live
    # Cancel and Apply (grid, frame and the shell's tty size kept), Duplicate and a captured
    # Restart; a raw python3 fixture comparing one click's SGR bytes on both sides, a word
    # selection and the composition geometry on both sides, the clipboard counted; then the
    # history phase without and with the sunken edge.
    Suite(key="left-scrollbar", form=SELFTEST, last_line=SELFTEST_PASS, limit=90),
    Suite(key="left-scrollbar-history", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # Four scrollbar variants on the Window page (three of them) and as child-less terminal
    # previews, in two appearances, the knob style checked against the terminal's background.
    Suite(key="left-scrollbar-ui", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=14),
    # The four previews alone.
    Suite(key="left-scrollbar-terminal-ui", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=8),
    # On the 2x display, a Local Terminal with the sunken edge and 16 pt padding: Save and Load,
    # its opening size against the kernel's PTY, the red first cell at the padded origin and its
    # double-click selection, live Cancel, zero padding with and without the edge, a refused
    # 33 pt and an exact 68 x 20 grid at 32 pt.
    Suite(key="text-padding", form=SELFTEST, last_line=SELFTEST_PASS, limit=60, display=2),
    # The Window/Appearance page and a Local Terminal with that padding, in two appearances.
    Suite(key="text-padding-snapshot", form=SNAPSHOT, value="text-padding", last_line=SNAPSHOT_DONE,
          limit=60, display=2, images=4),
    # On the 2x display, a python3 child's window queries and requests byte for byte: position and
    # pixel queries withheld by default, a same-batch move and resize after a live opt-in, fresh
    # replies after a direct resize and move, withheld again after a live reblock.
    Suite(key="window-geometry", form=SELFTEST, last_line=SELFTEST_PASS, limit=60, display=2),
    # Four Local Terminals with a left scrollbar, 16 pt padding, the sunken edge off and on and
    # reset on display activity on and off: the padding removed live with the view at the oldest
    # line, the shell's prompt redraw, the scroller's moves and a quiet quarter second. Each run
    # logs to its own "redraw-*.log", so the data folder must be new (the driver's fresh store).
    Suite(key="scroll-after-apply", form=SELFTEST, last_line=SELFTEST_PASS, limit=90),
    # An oversized paste, a second paste over a queued one, Control-C over a queued and over a
    # bracketed paste on the wire, a child that never reads its replies: local python3 children.
    Suite(key="backpressure", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # A window that refused an oversized paste, with a rendering preview, in two appearances;
    # every text row found drawn in each capture.
    Suite(key="backpressure-snapshot", form=SNAPSHOT, value="backpressure", last_line=SNAPSHOT_DONE,
          limit=60, images=2),
    # Eight immediate shell exits relaunched in one session, one whose last output comes inside the
    # tick that reaps it, a Disconnect, then passive Telnet
    # connections to six servers that close at once, one after 300,000 bytes: the last output in
    # the terminal and the raw logs before exactly one completion; the last window in two
    # appearances.
    Suite(key="final-output", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("final-output",), images=2),
    # The Telnet connections alone.
    Suite(key="final-output-network", form=SNAPSHOT, value="final-output",
          environment=(("APP_FINAL_OUTPUT_NETWORK_ONLY", "1"),), last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("final-output",), images=2),
    # A Windows export's rekey limits reviewed, never imported: the report scrolled, two captures.
    Suite(key="windows-rekey-review", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # Single DES on, off and absent: each review scrolled to two depths in two appearances.
    Suite(key="windows-ssh2-des-review", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=12),
    # Prefer-known host keys on, off and absent, likewise.
    Suite(key="windows-prefer-known-review", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=12),
    # An order beginning with the warning marker, reviewed and never imported: the Cipher and
    # HostKey reports at three depths with a probe line before each picture, the KEX report at
    # two, each depth in two appearances; nothing saved or started.
    Suite(key="windows-cipher-review", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=6),
    Suite(key="windows-host-key-review", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=6),
    Suite(key="windows-kex-review", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=4),
    # "Cipher.reg" reviewed (two captures) and imported, then the migrated "Order" through the
    # stores, a ChaCha20 session with its data re-key and Restart, the Cipher page for three
    # drafts in both appearances, the imported weak-cipher sheet captured and continued once, the
    # helper's stored order giving AES, Cancel, GCM and AES past the single-DES switch, and a
    # wrong pin refused.
    Suite(key="windows-cipher-order", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90,
          fixtures=("orders-cipher",), account=True, images=10),
    # The same import stored directly and the same sessions from the warning on, no page pictures.
    Suite(key="windows-cipher-order-remaining", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("orders-cipher",), account=True, images=2),
    # The import stored directly, then the Cipher page's dark pictures and both non-SSH ones; no
    # connection, but the fixture is read.
    Suite(key="windows-cipher-order-layout-remaining", form=SNAPSHOT, last_line=SNAPSHOT_DONE,
          limit=45, fixtures=("orders-cipher",), images=4),
    # "HostKey.reg" reviewed (two captures) and imported, then the base profile's rsa-first order
    # through the stores, a session with its data re-key and Restart, the Host keys page for
    # three drafts in both appearances, the imported weak-algorithm sheet captured and continued
    # to the RSA question; then the phases of the row below.
    Suite(key="windows-host-key-order", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90,
          fixtures=("orders-hostkey",), account=True, images=10),
    # The import stored directly; the helper's stored order asks about Ed25519, a wrong pin is
    # refused, the weak sheet cancelled, and the planted cached RSA key warned about, cancelled
    # and continued with the trust file unchanged.
    Suite(key="windows-host-key-order-remaining", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("orders-hostkey",), account=True, images=0),
    # The import stored directly, then the Host keys page pictures; no connection, but the fixture
    # is read.
    Suite(key="windows-host-key-order-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("orders-hostkey",), images=6),
    # "Kex.reg" reviewed (two captures) and imported, then the imported Order through the stores,
    # a Diffie-Hellman session with its data re-key and Restart; then the phases of the row below.
    Suite(key="windows-kex", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, fixtures=("orders-kex",),
          account=True, images=10),
    # The import stored directly; the Kex page for three drafts in both appearances, "Missing"
    # taking the helper's stored ECDH-first order and then a stored group-15-first one (which the
    # helper's built-in order would not negotiate), the weak key-exchange sheet captured and
    # continued once, then cancelled before any output.
    Suite(key="windows-kex-remaining", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("orders-kex",), account=True, images=8),
    # A session forwarding the agent with agent authentication off: reviewed in two appearances,
    # Cancel, Keep Existing, reload, Undo and Redo; no agent source chosen, nothing started.
    Suite(key="windows-agent-forwarding", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # A session's tunnels from the accept-all policies (binds per rule, in order) and one with
    # explicit sources: reviewed in two appearances, Cancel, Keep Existing, reload, archive, Undo,
    # Redo and the export with one unsupported rule refused whole; no listener starts.
    Suite(key="windows-default-forwarding", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=2),
    Suite(key="windows-forwarding", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # The core Windows import checks: the seven Windows import groups (six serial helper
    # launches on the application's own pseudo-terminal pair), then the fixture export reviewed
    # beside a running local terminal, cancelled, imported with Replace Existing, undone and
    # redone, its preferences, proxy and archive round trip, its Windows key path refused before
    # anything opens, a damaged export and a Windows 1252 name; no server.
    Suite(key="windows-import", form=SELFTEST, last_line=SELFTEST_PASS, limit=120),
    # The fixture export's review sheet in both appearances with focus, never applied.
    Suite(key="windows-import-snapshot", form=SNAPSHOT, value="windows-import",
          last_line=SNAPSHOT_DONE, limit=60, images=2),
    # The same after the core Windows import checks, which must all pass first.
    Suite(key="windows-proxy-import", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=2),
    # A spaced proxy exclusion list imported normalised beside a refused "?" sibling never echoed:
    # reviewed in two appearances, Cancel, Keep Existing, reload, archive, Undo, Redo and the
    # refused sibling alone refused whole; nothing connects or starts.
    Suite(key="windows-proxy-exclusions", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=2),
    # Rlogin and Telnet preferences from a mixed export: reviewed in two appearances, Cancel, Keep
    # Existing, reload, archive, the Default Settings dormant for SSH and active once switched,
    # Undo, Redo and an invalid-only export refused; nothing connects.
    Suite(key="windows-rlogin", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    Suite(key="windows-telnet", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # The mouse preset and the mouse paste target from a mixed export beside a seeded
    # "Compromise": reviewed in two appearances, Cancel, Replace Existing with its identity,
    # reload, archive and Default Settings, Undo, Redo, the source and an invalid-only export
    # refused; then each imported preset's Selection page, or each target's Copy page, in two
    # appearances with its routing checks on byte-echo children. No device, no server.
    Suite(key="windows-mouse", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=8),
    Suite(key="windows-mousepaste", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=10),
    # A remote-command session and a no-shell one: reviewed without the command text in two
    # focused appearances, Cancel, Keep Existing with the modes and the dormant command, reload,
    # Undo and Redo; nothing connects.
    Suite(key="windows-ssh-session", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # Serial framing on an SSH session and odd-parity Default Settings beside two skipped serial
    # sessions: reviewed and the Serial page captured in two appearances each, Cancel, Keep
    # Existing, reload, archive, the framing dormant until Serial on a device path, Undo, Redo and
    # an invalid-only export refused; no terminal, agent or device opens.
    Suite(key="windows-serial", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=4),
    # A session imported with a 16K data limit and a pinned key, opened against the fixture's
    # sshd, the draft's limits switched off, then Restart: a new session from the captured
    # profile that re-keys by data again and writes no host-key cache. No captures.
    Suite(key="windows-rekey-restart", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("hostkeys",), account=True, images=0),
    # Eight sessions' rekey limits from one export beside a seeded "Data": reviewed in two
    # appearances, Cancel, Replace Existing with its identity, reload, archive, the dormant raw
    # Default Settings, Undo, Redo, the source and an invalid-only export refused; then against
    # the fixture's sshd with the helper's stored 16K: the data limit, Restart past a "0" draft,
    # the explicit zero and the inherited default, the Kex page for five sessions in two
    # appearances, and the one-minute timer during a 64 s remote command.
    Suite(key="windows-rekey", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=200,
          fixtures=("hostkeys",), account=True, images=12),
    # The Insert and Control-Shift C/V clipboard choices from a mixed export beside a seeded
    # "Clipboard migration": reviewed in two appearances, Cancel, Replace Existing with its
    # identity, reload, archive, the defaults in a fresh draft, Undo, Redo, the source and an
    # invalid-only export refused; then three imported sessions' Copy pages in two appearances,
    # each followed by its four chords pressed into a raw od child. No fixture, no server.
    Suite(key="windows-clipboard", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=8),
    # The host-key sheet against seven fake helpers; no live fixture, no server.
    Suite(key="host-keys", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The same, then three connections through trelk to the fixture's sshd, its host-key sheet
    # answered Cancel, Connect Once and Trust and Connect: the fingerprint, the shell's marker and
    # the trust file after each.
    Suite(key="host-keys-live", form=SELFTEST, value="host-keys", last_line=SELFTEST_PASS, limit=90,
          account=True, fixtures=(Kind("shell-prompt", parameter="host-keys"),)),
    # The unknown-key and changed-key sheets of a fake helper, in two appearances.
    Suite(key="host-keys-snapshot", form=SNAPSHOT, value="host-keys", last_line=SNAPSHOT_DONE,
          limit=60, images=4),
    # The unknown-key sheet for a bracketed IPv6 endpoint, in two appearances.
    Suite(key="canonical-endpoints", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # A saved session pinned to a decoy and the fixture's key: its command, Restart past a decoy
    # draft, the SFTP console and an upload with no trust prompt; then the decoy alone refused in
    # terminal, console and transfer; the host-key page in two appearances.
    Suite(key="hostkey-pins", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, fixtures=("hostkeys",),
          account=True, images=2),
    # The same on the copy a Windows export's import gives: first the mixed export reviewed (the
    # pin kept as a requirement, the unusable session skipped, the cache ignored) in two
    # appearances, Cancel, Keep Existing, reload, archive, Undo, Redo, the source kept and an
    # unusable-only export refused; the decoy alone also comes through an export.
    Suite(key="hostkey-pins-windows", form=SNAPSHOT, value="hostkey-pins",
          environment=(("APP_VERIFY_WINDOWS_PINS", "1"),), last_line=SNAPSHOT_DONE, limit=120,
          fixtures=("hostkeys",), account=True, images=4),
    # Only that import, ended right after it: the fixture is read and nothing is connected.
    Suite(key="hostkey-pins-windows-review", form=SNAPSHOT, value="hostkey-pins",
          environment=(("APP_VERIFY_WINDOWS_PINS", "1"), ("APP_VERIFY_WINDOWS_PINS_REVIEW_ONLY", "1")),
          last_line=SNAPSHOT_DONE, limit=30, fixtures=("hostkeys",), account=True, images=2),
    # The algorithm-warning sheet against seven fake helpers; no live fixture, no server.
    Suite(key="algorithm-warnings", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The same, then one connection through trelk to the fixture's sshd whose seeded Default
    # Settings rank every cipher below the warning marker: the weak-algorithm sheet with the
    # session's fixed identity, Continue Once, the unknown key Connect Once, the closing local
    # question, the shell's marker; preferences and trust as seeded.
    Suite(key="algorithm-warnings-live-algorithm", form=SELFTEST, value="algorithm-warnings",
          last_line=SELFTEST_PASS, limit=60, account=True,
          fixtures=(Kind("shell-prompt", parameter="algorithm"),)),
    # Likewise with the server's RSA key cached and ranked below the marker: the weak cached-key
    # sheet in place of any host-key question, the trust file byte for byte as seeded.
    Suite(key="algorithm-warnings-live-cached-key", form=SELFTEST, value="algorithm-warnings",
          last_line=SELFTEST_PASS, limit=60, account=True,
          fixtures=(Kind("shell-prompt", parameter="cached-key"),)),
    # The plain and cached-key warning sheets of a fake helper in two appearances, and the dark
    # cached-key one again once settled.
    Suite(key="algorithm-warnings-snapshot", form=SNAPSHOT, value="algorithm-warnings",
          last_line=SNAPSHOT_DONE, limit=60, images=5),
    # A serial profile's IPv4, agent and no-PTY options through Save, Load, reload, an archive,
    # Default Settings and Restart, its failing helper reaped; no server.
    # A serial draft with blanks and line breaks around its name, device and user, launched raw:
    # the window's validated profile and title, Restart past a replaced draft, both helpers
    # reaped; no server.
    Suite(key="canonical-connections", form=SELFTEST, last_line=SELFTEST_PASS, limit=30),
    Suite(key="connection-options", form=SELFTEST, last_line=SELFTEST_PASS, limit=45),
    # The same, then two connections through trelk to the fixture's sshd, with a remote PTY and
    # without: Connect Once, the shell started, no connection page in a live Change Settings,
    # the shell's own word on its terminal, the helper reaped.
    Suite(key="connection-options-live", form=SELFTEST, value="connection-options",
          last_line=SELFTEST_PASS, limit=90, account=True, fixtures=("options-live",)),
    # The network, agent and PTY pages of an SSH draft, then the disabled network page of a
    # serial one, in both appearances.
    Suite(key="connection-options-snapshot", form=SNAPSHOT, value="connection-options",
          last_line=SNAPSHOT_DONE, limit=60, images=8),
    # An explicit cipher order (chacha20 first) through the stores and Default Settings, a live
    # session negotiating ChaCha20 both ways with its data re-key, Restart with the captured order,
    # the Cipher page for three drafts in both appearances, the weak-cipher sheet captured and
    # continued once, the helper's stored order giving AES, and Cancel before any output.
    Suite(key="cipher-order", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, fixtures=("kex",),
          account=True, images=8),
    # The Cipher page alone, nothing saved and nothing connected; the fixture file is still read.
    Suite(key="cipher-order-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=45, fixtures=("kex",),
          images=6),
    # The same page's dark explicit and inherited pictures and both non-SSH ones, focus not required.
    Suite(key="cipher-order-layout-remaining", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=45,
          fixtures=("kex",), images=4),
    # An explicit key-exchange order (dh-group14-sha1 first) through the stores and Default
    # Settings, a Diffie-Hellman session with its data re-key, Restart with the captured order, the
    # Kex page for three drafts in both appearances, and the weak key-exchange sheet captured and
    # continued once with the record and the trust store unchanged.
    Suite(key="kex-order", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, fixtures=("kex",),
          account=True, images=8),
    # The Kex page pictures and the warning, nothing saved.
    Suite(key="kex-order-visual", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, fixtures=("kex",),
          account=True, images=8),
    # The Kex page alone, nothing saved and nothing connected; the fixture file is still read.
    Suite(key="kex-order-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=45, fixtures=("kex",),
          images=6),
    # A Windows export's cached host keys reviewed against a seeded trust file, then the stale,
    # approved, no-new and result states seeded and captured: no import, no connection.
    Suite(key="windows-host-key-cache-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=10, fixtures=("hostkeys-cache",)),
    # The same export imported for real: refused without approval, Cancel, a stale review, the
    # approved import with Undo and Redo and a second review (four sheets, two appearances); then
    # sessions admitted by the imported Ed25519 and ECDSA keys, Restart from the record, a pin
    # that matches no key, and Cancel on the conflicting RSA key's changed-key sheet.
    Suite(key="windows-host-key-cache", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=8,
          fixtures=("hostkeys-cache",), account=True),
    # The host-key page of an explicit, an inherited and a raw draft in both appearances, the
    # window's frame unchanged; the fixture is read but nothing connects.
    Suite(key="host-key-order-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=6,
          fixtures=("hostkeys-rsa",), account=True),
    # Save, Load, a fresh model, an archive and the Default Settings keep the rsa-first order; the
    # session re-keys by data, and so does Restart after the draft's order changed; the layout
    # captures; then WARN first and no pin: the weak-algorithm sheet in both appearances,
    # Continue Once, the RSA host-key sheet, Connect Once, no trust written; then the remaining
    # phases below.
    Suite(key="host-key-order", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=150, images=8,
          fixtures=("hostkeys-rsa",), account=True),
    # The host-key page with the base profile (rsa first, pinned), then a session with neither
    # order nor pin: the helper's stored order asks about its Ed25519 key, Connect Once, the
    # marker; then a pin that matches nothing refused with no sheet, no output and no trust file.
    Suite(key="host-key-order-remaining", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("hostkeys-rsa",), account=True),
    # The trust file seeded with the fixture's RSA line and the prefer-known profile built, then
    # the Host keys page in four policy states and both appearances: no connection.
    Suite(key="prefer-known-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=8,
          fixtures=("hostkeys-rsa",)),
    # The policy through Save, Load, a fresh model, an archive and the Default Settings; the first
    # launch (no live Host keys page); Restart past a disabled draft pinned elsewhere; explicit off
    # and the helper's stored 0 ask about Ed25519, its stored 1 asks nothing; the weak-cached
    # warning cancelled, then captured and continued; two pins that must refuse; the Host keys
    # page as in the layout row.
    Suite(key="prefer-known", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=150, images=10,
          fixtures=("hostkeys-rsa",), account=True),
    # The same with the Windows import's sessions in place of the built ones, after the import
    # itself (two review captures) and the helper's stored policy off.
    Suite(key="windows-prefer-known", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=180, images=12,
          fixtures=("hostkeys-rsa",), account=True),
    # The import's review alone, its "Enabled" session checked, then the Host keys page with the
    # imported sessions: no connection.
    Suite(key="windows-prefer-known-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=10, fixtures=("hostkeys-rsa",)),
    # The single-DES template built, then the Cipher page in five states and both appearances:
    # no connection, no Default Settings.
    Suite(key="ssh2-des-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=10,
          fixtures=("single-des",)),
    # The template through Save, Load, a fresh model, an archive and the Default Settings; a
    # launch whose live settings withhold the Cipher page; Restart past three draft edits; the
    # explicit and inherited switch and order, each connection re-keyed by data with its cipher
    # both ways; the WARN-first sheet in both appearances, cancelled then continued; a wrong pin
    # refused, no pin asked about; then the Cipher page as in the layout row.
    Suite(key="ssh2-des", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=150, images=12,
          fixtures=("single-des",), account=True),
    # The same with the sessions of a Windows export, after its review in both appearances.
    Suite(key="windows-ssh2-des", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=180, images=14,
          fixtures=("single-des",), account=True),
    # The export reviewed and its "Enabled" checked, then the Cipher page with the imported
    # sessions: no connection.
    Suite(key="windows-ssh2-des-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          images=12, fixtures=("single-des",)),
    # The authentication sheet against four fake helpers; no live fixture, no server.
    Suite(key="authentication", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The sheet checks, then two logins through trelk to the fixture's server, every sheet
    # answered through its buttons: continued to the shell, then cancelled at the credential.
    Suite(key="authentication-password", form=SELFTEST, value="authentication",
          last_line=SELFTEST_PASS, limit=120, account=True, fixtures=("auth-password",)),
    Suite(key="authentication-kbdint", form=SELFTEST, value="authentication",
          last_line=SELFTEST_PASS, limit=120, account=True, fixtures=("auth-kbdint",)),
    Suite(key="authentication-encrypted-key", form=SELFTEST, value="authentication",
          last_line=SELFTEST_PASS, limit=120, account=True, fixtures=("auth-encrypted-key",)),
    # The local, server and validation sheets of a fake helper, in two appearances.
    Suite(key="authentication-snapshot", form=SNAPSHOT, value="authentication",
          last_line=SNAPSHOT_DONE, limit=60, images=6),
    *PROXY_ROWS,
    # Plain SFTP uploads and downloads through the real copy helper (Restart, a missing file,
    # host-key Cancel, Disconnect), then the File Transfer window in both directions and
    # appearances.
    Suite(key="transfers", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, fixtures=("sftp-key",),
          account=True, images=4),
    # Password logins typed into the transfer window's sheets (a blank user name, then a
    # cancelled password), Cancel Transfer during a paced partial download, then the four
    # captures.
    Suite(key="transfers-auth", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90,
          fixtures=("sftp-password",), account=True, images=4),
    # The SFTP console typed into: a folder made, a binary file put and got back, a failing get
    # survived, two captures, a refused second target, quit, Restart past a decoy draft,
    # Disconnect.
    Suite(key="sftp-console", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, fixtures=("sftp-key",),
          account=True, images=2),
    # The console's quit, Restart and Disconnect alone.
    Suite(key="sftp-console-retry", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("sftp-key",), account=True, images=0),
    # Keep-partial transfers steered by "pace" and "drop": a cut download resumed, a stopped
    # upload refused over an altered prefix and resumed, a changed source refused, a closed
    # window's stage dropped; then the File Transfer window in four captures.
    Suite(key="sftp-resume", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=180, fixtures=("sftp-key",),
          account=True, images=4),
    # Modification times kept with "-p" (a batch upload, a staged file and folder download, a
    # Restart that keeps the captured option) and fresh without it, then two captures.
    Suite(key="transfer-times", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=200,
          fixtures=("sftp-key",), account=True, images=2),
    # Three Restarts refused before launch (source gone, key gone, a folder for the source) keep
    # the window's session and request; two captures; then the recovered Restart.
    Suite(key="transfer-retry-errors", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("sftp-key",), account=True, images=2),
    # Links inside a tree, as its root and in a batch refused with nothing published; a tree of
    # regular files published privately. No captures.
    Suite(key="download-link-policy", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120,
          fixtures=("sftp-key",), account=True, images=0),
    # A batch merged into an existing folder under Skip and Replace, the captured Replace
    # restarted; single sources, a link in the way, a missing source, Cancel and a moved
    # destination publish nothing; two captures.
    Suite(key="existing-downloads", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=160,
          fixtures=("sftp-key",), account=True, images=2),
    # Two files uploaded into one folder, restarted after a decoy draft, refused onto a file and
    # for three bad sources; two captures.
    Suite(key="batch-transfers", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("sftp-key",), account=True, images=2),
    # A file and a folder whose names hold backslashes downloaded by those names; no captures.
    Suite(key="literal-downloads", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=80,
          fixtures=("sftp-key",), account=True, images=0),
    # Backslash names kept by a batch and a recursive upload.
    Suite(key="literal-transfer-names", form=SELFTEST,
          last_line=LastLine("SELFTEST PASS literal-transfer-names"), limit=60,
          fixtures=("sftp-key",), account=True),
    # Several remote files into one new folder: the two-line form, Restart, failing sources, an
    # active Cancel, a staged conflict, the 32-file maximum and the preflight; six captures.
    Suite(key="batch-downloads", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=180,
          fixtures=("sftp-key",), account=True, images=6),
    # The same from the active Cancel on.
    Suite(key="batch-downloads-remaining", form=SNAPSHOT, value="batch-downloads",
          environment=(("APP_BATCH_DOWNLOAD_REMAINING", "1"),), last_line=SNAPSHOT_DONE, limit=150,
          fixtures=("sftp-key",), account=True, images=6),
    # A folder published privately, Restart refused and replayed, Cancel, a missing folder and a
    # file, trees past the folder limits and raced stages; two captures.
    Suite(key="directory-downloads", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=200,
          fixtures=("sftp-key",), account=True, images=2),
    # A name planted in a running download's stage, alone.
    Suite(key="directory-downloads-collision", form=SNAPSHOT, value="directory-downloads",
          environment=(("APP_DIRECTORY_DOWNLOAD_CASE", "collision-only"),), last_line=SNAPSHOT_DONE,
          limit=60, fixtures=("sftp-key",), account=True, images=0),
    # A folder uploaded into an existing folder and retried, into an absent path, and refused
    # with a link cycle or a FIFO inside; two captures.
    Suite(key="recursive-transfers", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90,
          fixtures=("sftp-key",), account=True, images=2),
    # The same with only the absent path and the refusals.
    Suite(key="recursive-transfers-absent", form=SNAPSHOT, value="recursive-transfers",
          environment=(("APP_RECURSIVE_CASE", "absent-only"),), last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("sftp-key",), account=True, images=2),
    # Literal wildcard names downloaded as a file, a batch and a folder beside the decoys they
    # would select as patterns, with private modes, no stage, trust or agent left; six captures.
    Suite(key="wildcard-downloads", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90,
          fixtures=("sftp-key",), account=True, images=6),
    # Literal names uploaded as a file, a batch into an existing folder and a folder beside their
    # decoys, then missing pattern-like sources refused before any window; six captures.
    Suite(key="wildcard-uploads", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90,
          fixtures=("sftp-key",), account=True, images=6),
    # The upload form's layout alone with sample literal paths on a host never contacted.
    Suite(key="wildcard-uploads-layout", form=SNAPSHOT, value="wildcard-uploads",
          environment=(("APP_LITERAL_UPLOAD_LAYOUT_ONLY", "1"),), last_line=SNAPSHOT_DONE, limit=60,
          images=2),
    # One file and two folders with literal names published privately from the form and replayed
    # by Restart, a later FIFO and link root refused, 4100 entries over the shared budget, 32
    # roots, then the Cancel and closing blocks; four captures. Making and listing the 4100
    # files takes a processor of its own.
    Suite(key="mixed-downloads", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=300,
          fixtures=("sftp-key",), account=True, images=4, cpu=ONE_CPU),
    # From the shared entry budget on.
    Suite(key="mixed-downloads-limits", form=SNAPSHOT, value="mixed-downloads",
          environment=(("APP_MIXED_DOWNLOAD_PHASE", "limits"),), last_line=SNAPSHOT_DONE, limit=150,
          fixtures=("sftp-key",), account=True, images=2),
    # From the 32 roots on.
    Suite(key="mixed-downloads-maximum", form=SNAPSHOT, value="mixed-downloads",
          environment=(("APP_MIXED_DOWNLOAD_PHASE", "maximum"),), last_line=SNAPSHOT_DONE, limit=120,
          fixtures=("sftp-key",), account=True, images=2),
    # A one-line mixed batch refused before any helper, two captures, and the closing checks of
    # stage, trust, agent and sources.
    Suite(key="mixed-downloads-layout", form=SNAPSHOT, value="mixed-downloads",
          environment=(("APP_MIXED_DOWNLOAD_PHASE", "layout"),), last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("sftp-key",), account=True, images=2),
    # A mixed download cancelled once its 8 MiB first root is partly staged, then the same.
    Suite(key="mixed-downloads-cancel", form=SNAPSHOT, value="mixed-downloads",
          environment=(("APP_MIXED_DOWNLOAD_PHASE", "cancel"),), last_line=SNAPSHOT_DONE, limit=90,
          fixtures=("sftp-key",), account=True, images=2),
    # One file and two folders with literal names uploaded with their times and replayed by
    # Restart, a regular-file target refused unchanged, a Cancel leaving a true prefix, then bad
    # selections refused before any helper; four captures.
    Suite(key="mixed-uploads", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=180,
          fixtures=("sftp-key",), account=True, images=4),
    # The File Transfer window's four captures alone.
    Suite(key="transfers-ui", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=4),
    # The private agent's guardian ends unasked, then a fresh agent, Stop and a replacement.
    Suite(key="agent-exit", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=4),
    # A one-second key expires through the 2 s identity monitor, which pauses and resumes.
    Suite(key="agent-expiry", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=2),
    # A set of five key files with one passphrase, refused selections and lifetime, Stop Loading,
    # a locked and a stopped agent.
    Suite(key="agent-key-set", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=4),
    # Reloads that lengthen and shorten a key's lifetime, a batch that keeps the one it started
    # with, a refused custom text; then the same four captures from the window's preview alone.
    Suite(key="agent-lifetime", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=4),
    Suite(key="agent-lifetime-layout", form=SNAPSHOT, value="agent-lifetime", arguments=("--layout",),
          last_line=SNAPSHOT_DONE, limit=60, images=4),
    # Keys without expiry only for an agent started with the opt-in: refused, allowed, signing
    # past an earlier expiry, a timed reload, a batch, Remove, a locked Stop and Quit's clean-up;
    # then four preview states of the window alone.
    Suite(key="agent-until-stop", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=4),
    Suite(key="agent-until-stop-layout", form=SNAPSHOT, value="agent-until-stop", arguments=("--layout",),
          last_line=SNAPSHOT_DONE, limit=60, images=8),
    # Two identities exported from the agent alone as OpenSSH and RFC 4716 after their files
    # moved; no selection, locked, onto a folder and stopped exports leave their destination.
    Suite(key="agent-public-export", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, images=2),
    # The private agent forwarded through trelk to the fixture's sshd, its signature checked by the
    # server's ssh-add and denied after Remove All; Save/Load/reload, Restart, no socket without
    # forwarding, a stopped agent refused while the SFTP console and an upload need none.
    Suite(key="agent-forwarding", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=180,
          fixtures=("hostkeys",), account=True, images=2),
    # The Auth page of a preview profile alone: no fixture, server or agent.
    Suite(key="agent-forwarding-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # Per-signature confirmation: default-off signing, Deny and Allow Once on the sheet, no window
    # and unsafe requests refused, a batch's captured policy, a forwarded connection's two remote
    # requests (allowed once, then denied), and Remove, Lock, Stop and Quit with one pending.
    Suite(key="agent-confirmation", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=180,
          fixtures=("hostkeys",), account=True, images=4),
    # A named pipe and a hard link planted as requests, each refused at once without a sheet.
    Suite(key="agent-confirmation-special-files", form=SNAPSHOT, value="agent-confirmation",
          arguments=("--special-files",), last_line=SNAPSHOT_DONE, limit=60, images=0),
    # Both keys loaded with confirmation, then straight to the forwarded connection and the rest.
    Suite(key="agent-confirmation-remaining", form=SNAPSHOT, value="agent-confirmation",
          arguments=("--remaining",), last_line=SNAPSHOT_DONE, limit=120, fixtures=("hostkeys",),
          account=True, images=0),
    # An encrypted Ed25519 key, 0600, decrypted to OpenSSH, kept by a generation whose generator
    # is missing; the SSH Keys window with focus.
    Suite(key="keys", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=2),
    # RSA-4096 and P-256 through QKF 3, encrypted OpenSSH and back, a wrong passphrase, in-place
    # unprotect, the fingerprint, the authorized_keys export; the two tabs with focus.
    Suite(key="key-conversion", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=180, images=4, cpu=ONE_CPU),
    # The same four captures from preview values, no generator started.
    Suite(key="key-conversion-ui", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=4,
          preview_only=True),
    # A literal comment through generation, conversion and both public exports, an empty and an
    # absent choice, refused comments keeping the destination, the editor's Cancel and an invalid
    # Apply, a mismatched confirmation; both tabs and the editor sheet.
    Suite(key="key-comments", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=6),
    # P-384 and P-521 through the key window's model, converted, exported, loaded into the private
    # agent and signing after their files moved, verified by ssh-keygen without an agent.
    Suite(key="ecdsa-curves", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=120, images=4),
    # Against the certificates fixture: certificate loads and refusals, logins from the agent's
    # memory with each signature confirmed, removal, an untrusted authority, a six-second
    # certificate outlived, a two-second pair and four key types.
    Suite(key="agent-certificate", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=240,
          fixtures=("certificates",), account=True, images=6),
    # Six Telnet cases saved, reloaded and archived, each judged by its listener (negotiation
    # and environment bytes), one restarted past draft edits, one past its excluded proxy; the
    # Telnet page active and inactive in both appearances.
    Suite(key="telnet-options", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("telnet-judges",), account=True, images=4),
    # Four Rlogin cases likewise, judged by their greetings, PTYs closed after each end, one
    # restarted past draft edits; four refused inputs; the Rlogin page in three states.
    Suite(key="rlogin-options", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60,
          fixtures=("rlogin-judges",), account=True, images=6),
    # A serial profile's explicit transport preferences through Save, Load, reload, an archive,
    # the store's version, Default Settings and Restart, its helper reaped; then the keepalive and
    # terminal-type fields typed into natively, an invalid type refused on Return.
    Suite(key="transport-preferences", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The same, then one session through trelk to the fixture's sshd with compression, 1 s
    # keepalives and its own terminal type: zlib in the log, the connection pages closed during
    # Change Settings, the remote TERM and a silent 2.3 s sleep, a clean end, no trust file.
    Suite(key="transport-preferences-live", form=SELFTEST, value="transport-preferences",
          last_line=SELFTEST_PASS, limit=90, account=True,
          fixtures=(Kind("shell-prompt", parameter="transport-preferences"),)),
    # The Connection, Data and SSH pages with explicit transport preferences, then the pages of
    # serial, Raw, Telnet and Rlogin drafts, in both appearances.
    Suite(key="transport-preferences-snapshot", form=SNAPSHOT, value="transport-preferences",
          last_line=SNAPSHOT_DONE, limit=60, images=14),
    # A serial profile's framing and exact odd baud through Save, Load, reload, an archive and a
    # Restart past draft edits, its missing device ending the helper; then each network kind's
    # default port through Save, Load and reload.
    Suite(key="protocols", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The Session page with an SSH draft and the same switched to Telnet, then the Serial page
    # with unusual framing, in both appearances.
    Suite(key="protocols-snapshot", form=SNAPSHOT, value="protocols", last_line=SNAPSHOT_DONE,
          limit=60, images=6),
    # A SOCKS5 proxy through Save, Load, reload and Default Settings, a serial launch carrying it
    # reaped and restarted past a draft without it; then the Proxy page in both appearances.
    Suite(key="proxy", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # The Proxy page's captures alone.
    Suite(key="proxy-ui", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # An excluded loopback host reached directly past the refusing HTTP proxy, its list kept by
    # storage and by a Restart past draft edits; a prefix pattern that excludes nothing, refused
    # by the proxy with no host key trusted; the Proxy page in both appearances.
    *(Suite(key=key, form=SNAPSHOT, value="proxy-exclusions", environment=environment,
            last_line=SNAPSHOT_DONE, limit=90, fixtures=("proxy-destination", "refusing-proxy"),
            account=True, images=2)
      for key, environment in EXCLUSION_ROWS),
    # Local, SOCKS and remote rules on loopback and on every interface of both families, each
    # handed to the peer's probes by its markers; Restart from the window's record.
    Suite(key="forwarding-both", form=SELFTEST, last_line=SELFTEST_PASS, limit=120, account=True,
          fixtures=(Kind("forwarding", parameter="both"), "forwarding-peer"),
          companion=forwarding_companion.marker_loop, locks=(FORWARDING_PORTS,)),
    *(gateway_row(key, environment) for key, environment in GATEWAY_ROWS),
    # Three typed rules, one per kind, through Save and Load; the Tunnels page in both
    # appearances with focus. Then the page holding three both-family rules.
    Suite(key="forwarding", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    Suite(key="forwarding-both-layout", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # A Local Terminal's shell asks for cell sizes: blocked by default and after a live Cancel,
    # allowed by Apply on the same PTY, sizes past the limits or the display declined, two in a
    # row, under Scale font, blocked again; the opt-in through Save, Load and an archive. Then two
    # windows: moves blocked, allowed for the requesting one alone, clamped, refused for an
    # invalid coordinate and during a full-screen change, blocked again.
    Suite(key="application-resize", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The same shell on the 2x display asks for sizes in backing pixels: blocked by default, then
    # after the live opt-in the requested size with its grid, an odd width rounded up and an
    # omitted height kept, bad sizes declined, a zero height taking the display's, a cell request
    # after a pixel one, and Scale font keeping the grid.
    Suite(key="application-pixel-resize", form=SELFTEST, last_line=SELFTEST_PASS, limit=60, display=2),
    # The Terminal/Features page with the application-request block on and off, both appearances.
    Suite(key="application-resize-snapshot", form=SNAPSHOT, value="application-resize",
          last_line=SNAPSHOT_DONE, limit=60, images=4),
    # Duplicate Session on a Local Terminal (its options, a PTY and output of its own, the draft
    # kept, its stop leaving the source's shell running), on an SSH session and on an SFTP console
    # of the driver's sshd; refused with no window, during Change Settings and for a stored
    # transfer request; nothing saved. The local pair in two appearances.
    Suite(key="duplication", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=90, fixtures=("hostkeys",),
          account=True, images=4),
    # Real silent bells typed into a Local Terminal's shell with every window's taskbar callbacks
    # recorded: requests and withdrawals per owner through activation, focus, live changes, a
    # duplicate, stop, a captured Restart and close; then a missing serial device's ended window.
    Suite(key="dock-bell", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The Terminal/Bell page for two bell sounds with the taskbar option off and on, both
    # appearances.
    Suite(key="dock-bell-ui", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=8),
    # A Local Terminal with its scrollbar on the left in and out of full screen by the window's
    # toggle and by Alt-Return, the scroller, text origin and kernel PTY size checked after each
    # change; a raw-mode fixture records what every Alt-Return variant sends; the choices through
    # Save, Load, Cancel, Apply and Restart.
    Suite(key="full-screen-scrollbar", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The Window page with the full-screen scrollbar on and the Window/Behaviour page with the
    # Alt-Return shortcut on, both appearances, no focus needed.
    Suite(key="full-screen-scrollbar-snapshot", form=SNAPSHOT, value="full-screen-scrollbar",
          last_line=SNAPSHOT_DONE, limit=60, images=4),
    # The keep-on-top option through Save, Load, reload and Default Settings into a Local
    # Terminal that floats with its Event Log and lifts the configuration window; Duplicate and a
    # captured Restart keep the level against the draft, live Cancel and Apply change only their
    # own window, a sheet attaches to the floating window, closing the last one lets the
    # configuration window down, and a missing serial device's ended window floats. Every level
    # is read from the window itself.
    Suite(key="window-level", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The Window/Behaviour page with the option off and on, both appearances.
    Suite(key="window-level-ui", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=4),
    # Two Local Terminals with their own fonts, titles and preview lines, the second captured
    # again once stopped, both appearances.
    Suite(key="multiple-sessions", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=6),
    # A child-less window whose Restart failed, with its retained output, both appearances.
    Suite(key="restart-failure", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=2),
    # A Raw session to the loopback peer, which resets it: the output and the diagnostic kept, a
    # Restart failing on its moved log folder, then one that reopens the peer in the same window.
    Suite(key="network-loss", form=SELFTEST, last_line=SELFTEST_PASS, limit=60, fixtures=("network-peer",)),
    # The same with a silent peer: the window narrowed, the configuration window opened and closed
    # with Escape, the main thread sampled every 25 ms; then a Disconnect that Restart waits for.
    Suite(key="network-stall", form=SELFTEST, last_line=SELFTEST_PASS, limit=60, fixtures=("network-peer",),
          cpu=ALL_CPUS),
    # Two serial profiles on a missing device, one named with 1,282 characters, as the whole saved
    # list: the table's fixed rows, native and model selections, the double action opening the
    # selected one (its helper reaped) and the removal; no server.
    Suite(key="saved-sessions", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The configuration window on the Default Settings row and on the long-name row, both
    # appearances.
    Suite(key="saved-sessions-snapshot", form=SNAPSHOT, value="saved-sessions",
          last_line=SNAPSHOT_DONE, limit=60, images=4),
    # A saved session beside a running Local Terminal, replaced by name from a sessions file:
    # review, Cancel, import keeping its id across a reload, Undo, Redo, Undo refused after a later
    # edit, the export at 0600 and a malformed file refused; no server.
    Suite(key="session-archive", form=SELFTEST, last_line=SELFTEST_PASS, limit=60),
    # The import review sheet of a staged sessions file, both appearances.
    Suite(key="session-archive-snapshot", form=SNAPSHOT, value="session-archive",
          last_line=SNAPSHOT_DONE, limit=60, images=2),
    # A Local Terminal's live Window/Appearance page, its Apply refused at font size 100 and the
    # terminal after the Apply at 18, both appearances.
    Suite(key="live-settings", form=SNAPSHOT, last_line=SNAPSHOT_DONE, limit=60, images=6),
    # The whole default self-test: both phases, every check group of the second.
    Suite(key="default-selftest", form=DEFAULT_SELFTEST, last_line=SELFTEST_PASS, limit=630,
          cpu=ONE_CPU),
    *CRASH_ROWS,
    *PERFORMANCE_ROWS,
)

# Rows whose suite is built only in part: none at present.
HELD = ()


def find(key: str, suites=SUITES) -> Optional[Suite]:
    return next((suite for suite in suites if suite.key == key), None)
