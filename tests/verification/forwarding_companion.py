"""The driver's side of the forwarding self-tests: the marker loop, in the "forwarding" fixture's
folder, where the application writes its markers. For each case in order it waits for the
case's "-ready" marker, probes the case (forwarding_probes.py) and then creates its "-checked"
marker; a probe that fails creates none and is the run's reason, with the case and what the probe
saw. A refused "remote-all" forward ({"accepted": false}) gets its marker without a probe. In
the both-family self-test, once "remote-all-stopped" is there, it creates "all-peer-checks-done".
"""

import json
import os
import stat

import forwarding_probes
from forwarding_peer import ForwardingPeer

READY_LIMIT = 4096  # bytes of a "-ready" marker
CLEANUP_MARKER = "all-peer-checks-done"


class MarkerFault(Exception):
    pass


def read_accepted(path: str) -> bool:
    """The "accepted" value of a "-ready" marker, which holds {"accepted": bool} and nothing
    else; a link, a file that is not regular or one over the limit is refused."""
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
        with os.fdopen(descriptor, "rb") as marker:
            if not stat.S_ISREG(os.fstat(descriptor).st_mode):
                raise MarkerFault("it is not a regular file")
            data = marker.read(READY_LIMIT + 1)
    except OSError as error:
        raise MarkerFault(str(error)) from error
    try:
        value = json.loads(data) if len(data) <= READY_LIMIT else None
    except ValueError:
        value = None
    if not (isinstance(value, dict) and set(value) == {"accepted"}
            and isinstance(value["accepted"], bool)):
        raise MarkerFault(f'it holds {data[:80]!r}, not {{"accepted": true or false}}')
    return value["accepted"]


def check_case(peer: ForwardingPeer, case, ready_path: str) -> None:
    """Raises ProbeFault or MarkerFault when the case handed over is not as it should be."""
    accepted = read_accepted(ready_path) if peer.both_families else True
    if not accepted:
        if case.label != forwarding_probes.REFUSABLE:
            raise MarkerFault("the application handed it over as refused")
        return  # no forward exists to probe
    forwarding_probes.probe(case, peer.listening_port(case), peer.forwarding.destination_port)


def marker_loop(run) -> list:
    """The companion of the forwarding rows (suite_table.py)."""
    peer = next(fixture for fixture in run.fixtures if isinstance(fixture, ForwardingPeer))
    folder = peer.forwarding.folder
    for case in peer.cases:
        ready = case.label + "-ready"
        if not run.wait_for_path(folder.path(ready)):
            return [f'no "{ready}" marker came']
        try:
            check_case(peer, case, folder.path(ready))
        except (forwarding_probes.ProbeFault, MarkerFault) as fault:
            return [f"the probe of {case.label} failed: {fault}"]
        folder.write_private(case.label + "-checked", b"")
    if peer.both_families:
        stopped = forwarding_probes.REFUSABLE + "-stopped"
        if not run.wait_for_path(folder.path(stopped)):
            return [f'no "{stopped}" marker came']
        folder.write_private(CLEANUP_MARKER, b"")
    return []
