"""The Telnet and Rlogin judges (fixtures/judge_peer.py) as fixture kinds, one listener per case,
each described as {"ports": {case: port}} in a folder of its own.
- "telnet-judges" (APP_TELNET_FIXTURE): the six cases of the Telnet options, each with its
  negotiation (active, or passive after half a second of silence) and environment encoding (RFC
  1408 or BSD) for the user "test"; "default" is this helper's own default, active and BSD, and
  "proxy-excluded" must come directly. The proxy of that case is 127.0.0.1 port 9, which must
  never be reached: the kind refuses to start while something listens there.
- "rlogin-judges" (APP_CONNECTION_FIXTURE_INFO): the four Rlogin cases, each with the greeting
  it expects; "DEFAULT" expects this helper's defaults, the running account's name and 38400.
"""

import socket

import fixture_constants
from asyncssh_fixture import CONNECTION_FIXTURE
from peer_fixture import PeerFixture
from sshd_fixture import login_name

TELNET_FIXTURE = "APP_TELNET_FIXTURE"
# case -> (passive, RFC 1408 environment)
TELNET_CASES = {
    "active-bsd": (False, False),
    "passive-rfc": (True, True),
    "passive-bsd": (True, False),
    "active-rfc": (False, True),
    "default": (False, False),
    "proxy-excluded": (True, True),
}
UNREACHED_PROXY = ("127.0.0.1", 9)
RLOGIN_REMOTE_USER = "remote-test"
DEFAULT_SPEED = "38400"  # the first of the helper's default "38400,38400"


def nothing_listens(address) -> bool:
    try:
        with socket.create_connection(address, timeout=2):
            return False
    except OSError:
        return True


class Judges(PeerFixture):
    """Subclasses name their `mode` and give their `cases()`."""

    program = "judge_peer.py"
    mode = None

    def cases(self) -> dict:
        raise NotImplementedError

    def settings(self) -> dict:
        return {"mode": self.mode, "cases": self.cases()}


class TelnetJudges(Judges):
    mode, record_name = "telnet", "telnet-judges"
    prefix, variable = fixture_constants.TELNET_FIXTURE_PREFIX, TELNET_FIXTURE

    def check(self) -> None:
        if not nothing_listens(UNREACHED_PROXY):
            raise OSError("something listens on 127.0.0.1 port 9, the proxy that the "
                          "proxy-excluded case must never reach")

    def cases(self) -> dict:
        return {key: {"passive": passive, "rfc": rfc, "user": fixture_constants.FIXTURE_USER}
                for key, (passive, rfc) in TELNET_CASES.items()}


class RloginJudges(Judges):
    mode, record_name = "rlogin", "rlogin-judges"
    prefix, variable = fixture_constants.RLOGIN_FIXTURE_PREFIX, CONNECTION_FIXTURE

    def cases(self) -> dict:
        local = login_name(self.run.account)
        greetings = {
            "EXPLICIT": ["κ user | ;$'", "vt100/57600"],
            "EMPTY": ["", "xterm/1"],
            "DEFAULT": [local, "vt100/" + DEFAULT_SPEED],
            "SPEEDONLY": [local, "xterm/4000000"],
        }
        return {label: {"greeting": [user, RLOGIN_REMOTE_USER, terminal]}
                for label, (user, terminal) in greetings.items()}


KINDS = {"telnet-judges": TelnetJudges, "rlogin-judges": RloginJudges}
