"""Each row's measured passing time in seconds on the two-core CI machine, under the load of the
whole test run (its worst, when runs differ). CMake gives it to CTest as the row's cost, so the
longest rows start first; the lane plan is checked against it (lane_plan_test.py). A row's
issue adds its line when it adds the row; after a CI run, timings.py prints the lines to
refresh them from build/verification/timings.txt.
"""

DURATIONS = {
    "updates": 5.0,
    "configuration-layout": 30.0,
    "updates-snapshot": 5.0,
    "host-key-trust-result-layout": 5.0,
    "event-log": 5.0,
    "branding": 10.0,
    "settings-gallery": 40.0,
    "composition-rendering": 5.0,
    "control-event": 10.0,
    "windows-rekey-review": 5.0,
    "windows-ssh2-des-review": 10.0,
    "windows-prefer-known-review": 10.0,
    "host-keys": 10.0,
    "host-keys-snapshot": 5.0,
    "canonical-endpoints": 5.0,
    "authentication": 10.0,
    "authentication-password": 20.0,
    "authentication-kbdint": 20.0,
    "authentication-encrypted-key": 20.0,
    "authentication-snapshot": 5.0,
    "transfers": 30.0,
    "transfers-auth": 20.0,
    "transfers-ui": 5.0,
    "sftp-console": 30.0,
    "sftp-console-retry": 20.0,
    "sftp-resume": 60.0,
    "agent-exit": 20.0,
    "agent-expiry": 20.0,
    "agent-crash": 10.0,
    "agent-crash-until-stop": 10.0,
    "agent-crash-confirmation": 10.0,
    "agent-crash-until-stop-confirmation": 10.0,
}
