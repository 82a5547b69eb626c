"""Each row's measured passing time in seconds on the two-core CI machine, under the load of the
whole test run (its worst, when runs differ). CMake gives it to CTest as the row's cost, so the
longest rows start first; the lane plan is checked against it (lane_plan_test.py). A row's
issue adds its line when it adds the row; after a CI run, timings.py prints the lines to
refresh them from build/verification/timings.txt.
"""

DURATIONS = {
    "updates": 1.3,
    "configuration-layout": 37.5,
    "updates-snapshot": 2.6,
    "host-key-trust-result-layout": 2.4,
    "event-log": 3.4,
    "branding": 10.7,
    "settings-gallery": 42.8,
    "composition-rendering": 1.4,
    "control-event": 3.2,
    "serial-binding": 4.5,
    "serial-binding-remaining": 4.5,
    "windows-rekey-review": 2.5,
    "windows-ssh2-des-review": 11.1,
    "windows-prefer-known-review": 11.2,
    "host-keys": 3.4,
    "host-keys-snapshot": 9.3,
    "canonical-endpoints": 5.3,
    "authentication": 3.2,
    "authentication-password": 13.1,
    "authentication-kbdint": 13.7,
    "authentication-encrypted-key": 15.1,
    "authentication-snapshot": 10.3,
    "transfers": 6.4,
    "transfers-auth": 6.5,
    "sftp-console": 3.6,
    "sftp-console-retry": 3.6,
    "sftp-resume": 6.8,
    "transfer-times": 4.8,
    "transfer-retry-errors": 3.5,
    "recursive-transfers": 3.7,
    "recursive-transfers-absent": 3.4,
    "transfers-ui": 4.2,
    "agent-exit": 6.0,
    "agent-expiry": 8.6,
    "agent-key-set": 6.1,
    "agent-crash": 3.9,
    "agent-crash-until-stop": 4.1,
    "agent-crash-confirmation": 4.6,
    "agent-crash-until-stop-confirmation": 4.3,
}
