"""The proxies (fixtures/proxy_peer.py) as fixture kinds, each adding its port to the connection
description that the destination holds:
- "http-proxy" {httpPort}: HTTP CONNECT with Basic authentication;
- "socks5-proxy" {socksPort}: SOCKS5 with a user name and password;
- "refusing-proxy" {proxyPort}: an HTTP proxy that refuses every request.
The first two accept only the proxy user and password of fixture_constants.py and relay only to
the run's destination (found as the jump host finds it), never to a host the client names.
"""

import fixture_constants
import fixture_descriptions
from asyncssh_fixture import CONNECTION_FIXTURE
from authentication_fixtures import DESTINATION_HOST, destination_port
from fixture import Description
from peer_fixture import PeerFixture

TARGET = "target.json"


class ProxyFixture(PeerFixture):
    program = "proxy_peer.py"
    mode = member = None

    def settings(self) -> dict:
        return {"mode": self.mode}

    def description(self) -> Description:
        return Description(CONNECTION_FIXTURE, None, {self.member: self.announced})


class RelayingProxy(ProxyFixture):
    def settings(self) -> dict:
        return {**super().settings(), "user": fixture_constants.PROXY_USER,
                "password": fixture_constants.PROXY_PASSWORD, "target": self.folder.path(TARGET)}

    def ready(self) -> None:
        super().ready()
        fixture_descriptions.write_json(
            self.folder.path(TARGET),
            {"host": DESTINATION_HOST, "port": destination_port(self.run, self)},
            self.run.account)


class HttpProxy(RelayingProxy):
    mode, member, record_name = "http", "httpPort", "http-proxy"


class Socks5Proxy(RelayingProxy):
    mode, member, record_name = "socks5", "socksPort", "socks5-proxy"


class RefusingProxy(ProxyFixture):
    mode, member, record_name = "refusing", "proxyPort", "refusing-proxy"


KINDS = {"http-proxy": HttpProxy, "socks5-proxy": Socks5Proxy, "refusing-proxy": RefusingProxy}
