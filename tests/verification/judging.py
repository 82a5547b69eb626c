"""Judging one launch: it passes on exit status 0 (for a launch its companion ends, on the
companion's SIGKILL) with the suite's expected last line, and for a snapshot suite every PNG it
wrote has a PNG signature and, unless the row names it a plain render, its layout sidecar. Lines are never
counted or searched: a result line may carry child text that imitates "PASS" or "SELFTEST PASS".
A row that fixes its number of PNGs gets exactly that many.
"""

import os
from typing import Optional

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
SIDECAR_SUFFIX = "-layout.json"


def last_line(output: bytes) -> str:
    text = output.decode("utf-8", errors="replace")
    lines = text.rstrip("\n").split("\n")
    return lines[-1]


def snapshot_faults(folder: str, plain_renders: tuple = ()) -> list:
    """What is wrong with the captures in `folder`: a PNG without its signature, or without its
    sidecar unless its path under `folder` is one of `plain_renders`."""
    faults = []
    if not os.path.isdir(folder):
        return faults
    for top, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.endswith(".png"):
                continue
            path = os.path.join(top, name)
            relative = os.path.relpath(path, folder)
            sidecar = path[:-len(".png")] + SIDECAR_SUFFIX
            if relative not in plain_renders and not os.path.isfile(sidecar):
                faults.append(f"{relative} has no {name[:-len('.png')]}{SIDECAR_SUFFIX}")
            with open(path, "rb") as image:
                if image.read(len(PNG_SIGNATURE)) != PNG_SIGNATURE:
                    faults.append(f"{relative} is not a PNG")
    return faults


def image_count_fault(folder: str, images: Optional[int]) -> list:
    """The fault of a run that wrote another number of PNGs than its row names."""
    if images is None:
        return []
    found = sum(name.endswith(".png") for _, _, files in os.walk(folder) for name in files)
    return [] if found == images else [f"{found} PNGs, not {images}"]


def end_fault(status: Optional[int], ended_by_companion: bool, killed_by_companion: bool):
    """Why the way the launch ended fails it, or None. A launch its companion ends passes only
    by the companion's SIGKILL; any other passes only by exit status 0."""
    if ended_by_companion:
        if killed_by_companion and status is None:
            return None
        if status is None:
            return "ended by a signal the driver did not send"
        return f"exit status {status} before the driver's SIGKILL"
    if status == 0:
        return None
    return "ended by a signal" if status is None else f"exit status {status}"


def pass_line_fault(output: bytes) -> list:
    """A preview-only run establishes nothing: a PASS line means it did the real work."""
    passes = [line for line in output.decode("utf-8", "replace").splitlines() if line.startswith("PASS ")]
    return [f'a preview-only run printed "{passes[0]}"'] if passes else []


def verdict(status: Optional[int], output: bytes, expected, snapshot: str,
            check_snapshots: bool, timed_out: bool = False, limit: float = 0,
            images: Optional[int] = None, ended_by_companion: bool = False,
            killed_by_companion: bool = False, plain_renders: tuple = (),
            preview_only: bool = False) -> list:
    """Why the launch failed; empty when it passed. `status` is None when a signal ended it;
    `killed_by_companion` says the companion sent the SIGKILL that ended it."""
    if timed_out:
        return [f"killed at the time limit of {limit:g} s"]
    reasons = []
    fault = end_fault(status, ended_by_companion, killed_by_companion)
    if fault:
        reasons.append(fault)
    line = last_line(output)
    if not expected.matches(line, snapshot):
        reasons.append(f'the last line is "{line}", not {expected.describe(snapshot)}')
    if check_snapshots:
        reasons.extend(snapshot_faults(snapshot, plain_renders))
        reasons.extend(image_count_fault(snapshot, images))
    if preview_only:
        reasons.extend(pass_line_fault(output))
    return reasons
