"""The "named-lifetime" fixture kind: a fresh folder owned by the run's account, in which the
application keeps the record that APP_NAMED_LIFETIME_FILE names. Every launch of the run is given
the same path, so a later launch reads what an earlier one left.
"""

import fixture_constants
from folder_file_fixture import folder_file_kind

KINDS = folder_file_kind("named-lifetime", fixture_constants.NAMED_LIFETIME_FIXTURE_PREFIX,
                         "APP_NAMED_LIFETIME_FILE", "lifetime.json")
