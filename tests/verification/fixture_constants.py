"""The values the verification scenarios and this driver share: the fixed credentials of the
run's own loopback servers and the prefixes of the fixture folders, all built on the one
temporary root. app/src/app/verification/core/fixture_constants.h holds the same values for the
application; fixture_constants_test.py compares the two. None of them is ever printed: the
scenarios search their output for them as leaks, so the letter strings are ones that terminal or
log text does not hold by chance.
"""

TEMPORARY_ROOT = "/tmp"

# Folder prefixes; mkdtemp adds the random suffix.
HOST_KEYS_FIXTURE_PREFIX = TEMPORARY_ROOT + "/tidewell-hostkeys-"
CERTIFICATES_FIXTURE_PREFIX = TEMPORARY_ROOT + "/tidewell-certificates-"
AGENT_CRASH_FIXTURE_PREFIX = TEMPORARY_ROOT + "/tidewell-agent-crash-"
TELNET_FIXTURE_PREFIX = TEMPORARY_ROOT + "/tidewell-telnet-"
RLOGIN_FIXTURE_PREFIX = TEMPORARY_ROOT + "/tidewell-rlogin-"
FINAL_OUTPUT_FIXTURE_PREFIX = TEMPORARY_ROOT + "/tidewell-final-output-"
SERIAL_BREAK_FIXTURE_PREFIX = TEMPORARY_ROOT + "/kestrune-break-"
NAMED_LIFETIME_FIXTURE_PREFIX = TEMPORARY_ROOT + "/kestrune-named-lifetime-"
# Where the serial Break fixture's lines live: this system's pseudo-terminal slaves.
PSEUDO_TERMINAL_PREFIX = "/dev/pts/"

# The account every fixture server accepts, and nobody else.
FIXTURE_USER = "test"

# The authenticated proxies.
PROXY_USER = "xlvgu-eoqcpwr-xauq"
PROXY_PASSWORD = "relay-harness-codekeys"
DECLINED_PROXY_PASSWORD = "declined-relay-codekeys"

# The SSH jump host: its user, its key's passphrase and its password.
JUMP_USER = "hfjo-hvuymiz-wqug"
JUMP_PASSPHRASE = "hop-station-secretwords"
JUMP_PASSWORD = "wqkzvj"

# The "authentication" self-test: the encrypted client key, the account's password and the
# echoed keyboard-interactive answer.
ENCRYPTED_KEY_PASSPHRASE = "transitory-κρυφός"
AUTHENTICATION_PASSWORD = "zqjxvk"
KEYBOARD_ANSWER = "vxqzj"
