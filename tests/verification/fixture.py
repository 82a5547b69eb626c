"""The base of every fixture kind. A fixture starts what a suite needs around its run (servers are
the driver's own children, started as the run's account), answers a bounded readiness probe, and
names what the application should be told: a description (the members of a JSON file in a fixture
folder, named by an environment variable) and further environment variables. suite_run.py starts
a row's fixtures in order, probes them, writes each description once every fixture is ready, and
stops them in reverse, each process by its pid, a failed run's keeping their servers' logs first.
The kinds are listed in fixture_kinds.py.
"""

import abc
from dataclasses import dataclass, field
from typing import Optional


@dataclass
class Description:
    """What one fixture adds to the description file that `variable` names. The fixture whose
    `folder` is set holds the file; the others of the same variable only add members."""

    variable: str
    folder: Optional[str] = None
    members: dict = field(default_factory=dict)


class Fixture(abc.ABC):
    """One fixture of one run. `run` is the suite_run.Run it belongs to; `parameter` is what the
    row gives this kind (a key, a password, a prompt), or None."""

    def __init__(self, run, parameter=None) -> None:
        self.run = run
        self.parameter = parameter

    @abc.abstractmethod
    def start(self) -> None:
        """Sets the fixture up; raises when it cannot."""

    @abc.abstractmethod
    def stop(self) -> None:
        """Ends what start() began, each process by its pid. Runs also after a failed start."""

    def ready(self) -> None:
        """Returns once what start() began answers, within the probe's own bound; raises when it
        does not."""

    def pids(self) -> list:
        """The fixture's own processes, which live on between the launches of a run."""
        return []

    def logs(self) -> list:
        """The logs its servers write, which a failed run keeps beside its output."""
        return []

    def description(self) -> Optional[Description]:
        """The fixture's part of a description file, or None."""
        return None

    def environment(self) -> dict:
        """Variables beside the descriptions', for every launch of the run."""
        return {}
