"""The "agent-crash" fixture kind: a fresh crash fixture folder owned by the run's account, in
which the application writes its key and the ready file that APP_AGENT_CRASH_READY names. It
starts no server and writes no description; the folder goes at stop.
"""

import fixture_constants
from fixture import Fixture
from fixture_folder import FixtureFolder

READY_VARIABLE = "APP_AGENT_CRASH_READY"
READY_NAME = "ready.json"


class AgentCrash(Fixture):
    def __init__(self, run, parameter=None) -> None:
        super().__init__(run, parameter)
        self.folder = None

    def start(self) -> None:
        self.folder = FixtureFolder(fixture_constants.AGENT_CRASH_FIXTURE_PREFIX, self.run.account)

    def environment(self) -> dict:
        return {READY_VARIABLE: self.folder.path(READY_NAME)}

    def stop(self) -> None:
        if self.folder:
            self.folder.remove()


KINDS = {"agent-crash": AgentCrash}
