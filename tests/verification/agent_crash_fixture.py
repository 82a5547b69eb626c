"""The "agent-crash" fixture kind: a fresh crash fixture folder owned by the run's account, in
which the application writes its key and the ready file that APP_AGENT_CRASH_READY names.
"""

import fixture_constants
from folder_file_fixture import folder_file_kind

READY_VARIABLE = "APP_AGENT_CRASH_READY"

KINDS = folder_file_kind("agent-crash", fixture_constants.AGENT_CRASH_FIXTURE_PREFIX,
                         READY_VARIABLE, "ready.json")
