"""Fixture kinds: the servers and files a suite needs around its run, by the name a row gives
(suite_table.py). Each kind is a fixture.Fixture subclass. A row naming a kind that is not in
KINDS is refused before anything starts.
"""

import agent_crash_fixture
import asyncssh_fixture
import authentication_fixtures
import certificate_fixture
import forwarding_fixture
import forwarding_peer
import host_key_cache_fixture
import judge_fixtures
import named_lifetime_fixture
import proxy_fixtures
import session_peers
import sshd_fixture
import sshd_variants
import transport_fixtures
from fixture import Description, Fixture  # noqa: F401 (the kinds' base, for the rows' own)

# kind name -> Fixture subclass
KINDS: dict = {
    **asyncssh_fixture.KINDS,
    **transport_fixtures.KINDS,
    **authentication_fixtures.KINDS,
    **agent_crash_fixture.KINDS,
    **named_lifetime_fixture.KINDS,
    **sshd_fixture.KINDS,
    **certificate_fixture.KINDS,
    **sshd_variants.KINDS,
    **host_key_cache_fixture.KINDS,
    **forwarding_fixture.KINDS,
    **proxy_fixtures.KINDS,
    **judge_fixtures.KINDS,
    **session_peers.KINDS,
    **forwarding_peer.KINDS,
}


def unknown_kinds(suite, kinds=None) -> list:
    known = KINDS if kinds is None else kinds
    return [use.name for use in suite.kind_uses() if use.name not in known]
