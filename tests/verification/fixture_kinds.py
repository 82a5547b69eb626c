"""Fixture kinds: the servers and files a suite needs around its run, by name. Each kind is a class
whose start() prepares the fixture in the run (servers are the driver's own children, started as
the run's account) and whose stop() ends what it started, by pid; suite_run.py starts a row's kinds
in order before the first launch and stops them in reverse after the last. A row naming a kind that
is not in KINDS is refused before anything starts.
"""

import abc


class Fixture(abc.ABC):
    """One fixture of one run. `run` is the suite_run.Run it belongs to."""

    def __init__(self, run) -> None:
        self.run = run

    @abc.abstractmethod
    def start(self) -> None:
        """Sets the fixture up; raises when it cannot."""

    @abc.abstractmethod
    def stop(self) -> None:
        """Ends what start() began, each process by its pid."""

    def pids(self) -> list:
        """The fixture's own processes, which live on between the launches of a run."""
        return []


# kind name -> Fixture subclass
KINDS: dict = {}


def unknown_kinds(suite, kinds=None) -> list:
    known = KINDS if kinds is None else kinds
    return [kind for kind in suite.fixtures if kind not in known]
