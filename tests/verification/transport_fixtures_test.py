"""The transport kinds against a python3-asyncssh client: single DES with data-driven repeat key
exchanges, every cipher and exchange the order kinds offer, the RSA host key's trust-file line,
and sessions with binary pipes, exit statuses and a PTY shell."""

import asyncio
import logging
import os
import sys
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shared"))

warnings.filterwarnings("ignore")  # python3-cryptography's notes on Blowfish, CAST5 and SEED

import asyncssh  # noqa: E402
from asyncssh_pieces import register_single_des  # noqa: E402

import ssh_keys  # noqa: E402
import transport_fixtures  # noqa: E402
from asyncssh_fixture_test import ServedCase  # noqa: E402

register_single_des()  # for this test's own client

DES_COMMAND = "head -c 98304 /dev/zero; sleep 0.5; printf 'OK\\n'"


class CompletedExchanges(logging.Handler):
    """Counts the client's completed key exchanges, the first one included."""

    def __init__(self) -> None:
        super().__init__(logging.DEBUG)
        self.count = 0

    def emit(self, record) -> None:
        self.count += record.getMessage().endswith("Completed key exchange")


class SingleDesTest(ServedCase):
    kind = transport_fixtures.SingleDes

    def test_single_des_carries_a_command_across_the_clients_re_exchanges(self):
        exchanges = CompletedExchanges()
        logger = logging.getLogger("asyncssh")
        logger.addHandler(exchanges)
        logger.setLevel(logging.DEBUG)
        asyncssh.set_debug_level(1)
        self.addCleanup(logger.removeHandler, exchanges)

        async def command():
            async with self.connect(encryption_algs=["des-cbc"], rekey_bytes=16384,
                                    compression_algs=None) as connection:
                process = await connection.create_process(DES_COMMAND, encoding=None)
                # asyncssh counts only what it sends against its limit: 16 KiB go up at a time
                # while the output comes down.
                for _ in range(6):
                    process.stdin.write(bytes(16384))
                    await process.stdin.drain()
                    await asyncio.sleep(0.05)
                process.stdin.write_eof()
                output = await process.stdout.read()
                await process.wait()
                return process.exit_status, output, connection.get_extra_info("send_cipher")

        status, output, cipher = self.serve(command())
        self.assertEqual(cipher, "des-cbc")
        self.assertEqual((status, len(output)), (0, 98307))
        self.assertEqual(output, bytes(98304) + b"OK\n")
        self.assertGreaterEqual(exchanges.count, 4, "the re-exchanges did not complete")

    def test_commands_get_binary_pipes_and_their_exit_status(self):
        async def command():
            async with self.connect() as connection:
                return await connection.run("cat; printf '\\000\\377' >&2; exit 3",
                                            input=b"\x00\xfe\r\n", encoding=None)

        ran = self.serve(command())
        self.assertEqual((ran.exit_status, ran.stdout, ran.stderr), (3, b"\x00\xfe\r\n", b"\0\xff"))

    def test_a_terminal_session_is_a_shell_with_the_fixture_prompt(self):
        async def shell():
            async with self.connect() as connection:
                process = await connection.create_process(term_type="xterm",
                                                          term_size=(80, 24), encoding=None)
                seen = await process.stdout.readuntil(b"TIDEWELL_FIXTURE_READY> ")
                process.stdin.write(b"printf '\\nSHELL_OK\\n'; tty; exit 4\r")
                rest = await process.stdout.read()
                await process.wait()
                return seen, rest, process.exit_status

        seen, rest, status = self.serve(shell())
        lines = rest.decode().splitlines()
        self.assertIn("SHELL_OK", lines)
        self.assertTrue(any(line.startswith("/dev/pts/") for line in lines), lines)
        self.assertEqual(status, 4)


class OrdersTest(ServedCase):
    kind = None
    def test_each_offered_cipher_and_exchange_carries_a_session(self):
        cases = [(transport_fixtures.CipherOrders, "encryption_algs", "send_cipher", algorithm)
                 for algorithm in transport_fixtures.EVERY_CIPHER]
        cases += [(transport_fixtures.KexOrders, "kex_algs", None, algorithm)
                  for algorithm in transport_fixtures.EVERY_KEX]
        for kind, option, extra, algorithm in cases:
            with self.subTest(algorithm):
                self.start(kind)

                async def command():
                    async with self.connect(**{option: [algorithm]}) as connection:
                        ran = await connection.run("printf ORDER_OK")
                        return ran.stdout, extra and connection.get_extra_info(extra)

                output, negotiated = self.serve(command())
                self.assertEqual(output, "ORDER_OK")
                if extra:
                    self.assertEqual(negotiated, algorithm)

    def test_the_rsa_host_key_is_fingerprinted_and_cached_as_the_trust_file_writes_it(self):
        self.start(transport_fixtures.HostKeyOrders)

        async def offered():
            async with self.connect(server_host_key_algs=["rsa-sha2-256"]) as connection:
                return connection.get_server_host_key()

        key = self.serve(offered())
        public = ssh_keys.Key("", key.export_public_key("openssh").decode().strip())
        cache = ssh_keys.oracle().cache_text(public.public_key())
        port = self.members["port"]
        self.assertEqual(self.members["cachedKey"], f"rsa2@{port}:127.0.0.1 {cache}\n")
        self.assertEqual(self.members["fingerprint"], key.get_fingerprint("sha256"))


if __name__ == "__main__":
    unittest.main()
