"""The base of the kinds whose server is one of the network peers in fixtures/ (peer_base.py and
the programs beside it): the peer runs as the run's account from a fresh fixture folder, gets
its settings on standard input and announces its listeners (or devices) on its first line, which
is also the description the kind gives, in a file of its own folder. What a judge refused during
the run is copied into the run's collection folder when the kind stops.
"""

import os
import shutil

import fixture_constants
import server_process
from fixture import Description, Fixture
from fixture_folder import FixtureFolder

PYTHON = "/usr/bin/python3"
RECORD = "refused.jsonl"
LOG = "peer.log"
# The folder of a peer that the application never reads from.
PRIVATE_PREFIX = fixture_constants.TEMPORARY_ROOT + "/kv-peer-"


class PeerFixture(Fixture):
    """Subclasses name their `program`, the `prefix` of their folder, the `variable` of their
    description (None for none) and the `settings` of their peer."""

    program = None
    prefix = PRIVATE_PREFIX
    variable = None
    record_name = None  # the record's name in the collection folder

    def __init__(self, run, parameter=None) -> None:
        super().__init__(run, parameter)
        self.folder = self.server = None

    def start(self) -> None:
        self.folder = FixtureFolder(self.prefix, self.run.account)
        self.check()
        self.server = server_process.ServerProcess(
            [PYTHON, os.path.join(self.run.fixture_programs, self.program)],
            {"record": self.folder.path(RECORD), **self.settings()}, self.folder.path(LOG),
            self.run.account, cwd=self.folder.root)

    def check(self) -> None:
        """Raises when the machine cannot give the peer what its suite relies on."""

    def settings(self) -> dict:
        return {}

    @property
    def announced(self):
        return self.server.announced

    def ready(self) -> None:
        if self.server.process.poll() is not None:
            raise server_process.ServerError(f"the peer ended{self.server.log_tail()}")

    def pids(self) -> list:
        return [self.server.pid] if self.server else []

    def logs(self) -> list:
        return [self.folder.path(LOG)] if self.folder else []

    def description(self):
        if self.variable is None:
            return None
        return Description(self.variable, self.folder.root, dict(self.announced))

    def stop(self) -> None:
        if self.server:
            self.server.stop()
        if self.folder:
            self.keep_record()
            self.folder.remove()

    def keep_record(self) -> None:
        record = self.folder.path(RECORD)
        if os.path.exists(record):
            os.makedirs(self.run.collected, exist_ok=True)
            shutil.copyfile(record, os.path.join(self.run.collected,
                                                 f"{self.record_name}-refused.jsonl"))
