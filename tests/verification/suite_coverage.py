"""The keys of the application's two suite tables that have no row in suite_table.py, and why:
NOT_RUN for keys that are never run, with the reason, and PENDING for keys whose row comes with
an issue still open, with its tag ("[S24c]"; a tag without a letter names a series whose issues
are not filed yet). A key with a row is in neither. tests/app/verification/core/
suite_coverage_test.cpp compares the rows and these two with the tables through
`driver.py --list-keys`, so that a key can be neither forgotten nor invented, and requires a
pending key's suite to be one the application lacks, unless its rows are held (suite_table.HELD)
because its suite is built only in part: an issue that lands a suite adds its rows and removes
its line here.
"""

from suite_table import DEFAULT_SELFTEST, DEFAULT_SELFTEST_KEY, SELFTEST, SNAPSHOT

UNBUILT = 'answers "not implemented" for good: the managed-agent and SSH-authentication scenarios'

NOT_RUN = {
    (SELFTEST, "agent-quit"): UNBUILT,
    (SELFTEST, "ssh-failures"): UNBUILT,
    (SNAPSHOT, "managed-agent"): UNBUILT,
    (SNAPSHOT, "managed-agent-ui"): UNBUILT,
    (SNAPSHOT, "managed-agent-layout"): UNBUILT,
    (SNAPSHOT, "public-export"): UNBUILT,
    (SNAPSHOT, "qkf-versions"): UNBUILT,
    (SNAPSHOT, "rsa-strength"): UNBUILT,
    (SNAPSHOT, "ssh-failures"): UNBUILT,
    (SNAPSHOT, "ssh-session"): UNBUILT,
    (SNAPSHOT, "user-certificate"): UNBUILT,
    (SELFTEST, "algorithm-audit"):
        "manual, never in CI: waits up to 600 s for a person to cancel the warning it shows",
}

PENDING = {}


def table_key(row) -> str:
    """The key of the application's tables that a row runs: its variable's value, or the default
    self-test for a run that names none ("control-event" is no key of the table, so it too
    reaches the default self-test, and is listed as the value it sets)."""
    if row.form == DEFAULT_SELFTEST:
        return DEFAULT_SELFTEST_KEY
    return row.suite_key()


def listing(rows, held=()) -> list:
    """(status, form, key, what) for every row ("row", its key), every key not run ("not-run",
    the reason) and every key pending ("pending", the tag); a pending key whose rows are held
    ("held", the tag) runs by key a suite that is built only in part, up to what its issue adds."""
    held_keys = {(row.form, table_key(row)) for row in held}
    lines = [("row", row.form, table_key(row), row.key) for row in rows]
    lines += [("not-run", form, key, reason) for (form, key), reason in NOT_RUN.items()]
    lines += [("held" if (form, key) in held_keys else "pending", form, key, tag)
              for (form, key), tag in PENDING.items()]
    return lines
