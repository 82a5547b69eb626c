"""Whether a repeated row's run can be judged, from the outside sampler's sidecar
(outside_sampler.py). A run is quiet when the machine let it run as if alone:

- the application's main thread waited in the run queue for at most 1% of the sampled time, and
  for at most 10 ms between any two samples (100 ms apart);
- steal stayed at most 1% of all processor time;
- processes outside the driver's tree (the application, its children, the run's X server and
  window manager, the driver itself) used at most 10% of one processor on average.

The budgets stay wall-clock times; this only says whether a missed one may be a neighbour's.
"""

from dataclasses import dataclass, field

WAIT_SHARE = 0.01
WAIT_PER_SAMPLE_NS = 10_000_000
STEAL_SHARE = 0.01
OTHERS_PROCESSORS = 0.10


@dataclass
class Figures:
    """What the samples of one run say; `noise` holds why it is not quiet, empty when it is."""

    seconds: float = 0.0
    wait_share: float = 0.0
    worst_wait_ms: float = 0.0
    steal_share: float = 0.0
    others: float = 0.0  # processors' worth, on average
    application: float = 0.0  # the same for the application's tree
    noise: list = field(default_factory=list)
    watched: bool = True  # the sampler saw the application run

    @property
    def quiet(self) -> bool:
        return not self.noise


def figures(sidecar: dict) -> Figures:
    samples = sidecar.get("samples") or []
    if len(samples) < 2:
        return Figures(noise=[f"{len(samples)} samples: the run was not watched"], watched=False)
    first, last = samples[0], samples[-1]
    found = Figures(seconds=last["seconds"] - first["seconds"])
    if found.seconds <= 0:
        found.noise.append("the samples span no time")
        return found
    ticks = sidecar["clockTicks"]

    def change(name: str) -> float:
        return last[name] - first[name]

    found.wait_share = change("mainRunQueueNs") / 1e9 / found.seconds
    found.worst_wait_ms = max(after["mainRunQueueNs"] - before["mainRunQueueNs"]
                              for before, after in zip(samples, samples[1:])) / 1e6
    every = change("allTicks")
    found.steal_share = change("stealTicks") / every if every > 0 else 0.0
    found.others = (change("busyTicks") - change("runTicks")) / ticks / found.seconds
    found.application = change("applicationTicks") / ticks / found.seconds
    if found.wait_share > WAIT_SHARE:
        found.noise.append(f"run-queue wait {100 * found.wait_share:.1f}%")
    if found.worst_wait_ms * 1e6 > WAIT_PER_SAMPLE_NS:
        found.noise.append(f"{found.worst_wait_ms:.1f} ms of run-queue wait in one sample")
    if found.steal_share > STEAL_SHARE:
        found.noise.append(f"steal {100 * found.steal_share:.1f}%")
    if found.others > OTHERS_PROCESSORS:
        found.noise.append(f"other processes {100 * found.others:.0f}% of a processor")
    return found
