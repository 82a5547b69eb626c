"""The peers that end, stall or carry a session's line, as fixture kinds:
- "network-peer" (APP_NETWORK_LOSS_FIXTURE_PORT, no description): the raw peer of the
  connection-loss suites (fixtures/network_loss_peer.py);
- "final-output" (APP_FINAL_OUTPUT_FIXTURE) {ports}: six servers that send a final marker and
  close (fixtures/final_output_peer.py);
- "serial-pair" (APP_CONNECTION_FIXTURE_INFO) {devices}: two pseudo-terminal lines held open
  for the whole run (fixtures/serial_holder.py), both where the suite looks for lines.
"""

import fixture_constants
import server_process
from asyncssh_fixture import CONNECTION_FIXTURE
from peer_fixture import PeerFixture


class NetworkPeer(PeerFixture):
    program = "network_loss_peer.py"
    record_name = "network-peer"

    def environment(self) -> dict:
        return {"APP_NETWORK_LOSS_FIXTURE_PORT": str(self.announced)}


class FinalOutput(PeerFixture):
    program = "final_output_peer.py"
    prefix = fixture_constants.FINAL_OUTPUT_FIXTURE_PREFIX
    variable = "APP_FINAL_OUTPUT_FIXTURE"


class SerialPair(PeerFixture):
    program = "serial_holder.py"
    prefix = fixture_constants.SERIAL_BREAK_FIXTURE_PREFIX
    variable = CONNECTION_FIXTURE

    def ready(self) -> None:
        super().ready()
        # The suite refuses any other line, so a machine without them fails here, saying why.
        outside = [line for line in self.announced["devices"]
                   if not line.startswith(fixture_constants.PSEUDO_TERMINAL_PREFIX)]
        if outside:
            raise server_process.ServerError(
                f"lines outside {fixture_constants.PSEUDO_TERMINAL_PREFIX}: {outside}")


KINDS = {"network-peer": NetworkPeer, "final-output": FinalOutput, "serial-pair": SerialPair}
