"""The asyncssh fixture kinds against a python3-asyncssh client: who may log in, both zlib forms,
the pacing markers, the "drop" rule, and that nothing a connection queued is carried out once it
has ended.
"""

import asyncio
import os
import shutil
import stat
import sys
import tempfile
import time
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures"))

warnings.filterwarnings("ignore")  # python3-cryptography's notes on Blowfish, CAST5 and SEED

import asyncssh  # noqa: E402

import asyncssh_fixture  # noqa: E402
import ssh_keys  # noqa: E402
from fixture_folder import FixtureFolder  # noqa: E402
from fixture_testing import FakeRun  # noqa: E402
from ssh_fixture_server import FixtureSftp  # noqa: E402

MIB = 1 << 20
POLL = 0.02


def pattern(size: int) -> bytes:
    return bytes(i % 251 for i in range(251)) * (size // 251) + bytes(range(size % 251))


class ServedCase(unittest.TestCase):
    kind = asyncssh_fixture.SftpKey

    def setUp(self):
        if self.kind is not None:
            self.start(self.kind)
        self.local = tempfile.mkdtemp(prefix="kv-local-")
        self.addCleanup(shutil.rmtree, self.local)

    def start(self, kind, run=None):
        """A fixture of `kind`, stopped at the end; its description's members become the case's."""
        fixture = kind(run or FakeRun())
        self.addCleanup(fixture.stop)
        fixture.start()
        fixture.ready()
        self.members = fixture.description().members
        return fixture

    def served_file(self, name: str, data: bytes) -> str:
        path = os.path.join(self.members["root"], name)
        with open(path, "wb") as out:
            out.write(data)
        os.chmod(path, 0o644)
        return path

    def marker(self, name: str) -> str:
        path = os.path.join(self.members["root"], name)
        with open(path, "w"):
            pass
        return path

    def connect(self, **options):
        options.setdefault("username", "test")
        if "privateKeyPath" in self.members:
            options.setdefault("client_keys", [self.members["privateKeyPath"]])
        else:
            options.setdefault("client_keys", None)
            options.setdefault("password", self.members["password"])
        return asyncssh.connect("127.0.0.1", self.members["port"], known_hosts=None,
                                agent_path=None, **options)

    async def refused(self, attempts: dict) -> list:
        """The names of the attempts (name -> connect options) that the server turns away."""
        turned_away = []
        for name, options in attempts.items():
            try:
                async with self.connect(**options):
                    pass
            except asyncssh.PermissionDenied:
                turned_away.append(name)
        return turned_away

    def serve(self, coroutine):
        return asyncio.run(quietly(coroutine))

    def assertPaced(self, measured: tuple) -> None:
        """The fixture's free bytes at least, and no more than its pacer lets through in the
        seconds since the copy began (about 300 KiB in a second, far from an unpaced copy's
        megabytes). A loaded machine stretches the measured second, and the pacer's allowance
        with it."""
        moved, seconds = measured
        pacer = FixtureSftp.pacer
        self.assertGreaterEqual(moved, pacer.free)
        self.assertLessEqual(moved, pacer.free + pacer.rate * seconds)


async def quietly(coroutine):
    """`coroutine` within two minutes; the copier's own tasks that a cut ends stay unreported."""
    asyncio.get_running_loop().set_exception_handler(lambda loop, context: None)
    return await asyncio.wait_for(coroutine, 120)


class Progress:
    """What a copy has moved so far, as its progress handler says."""

    def __init__(self) -> None:
        self.done = 0

    def __call__(self, source, target, done, total) -> None:
        self.done = done

    async def until(self, size: int, limit: float = 30) -> None:
        deadline = time.monotonic() + limit
        while self.done < size:
            if time.monotonic() > deadline:
                raise AssertionError(f"only {self.done} bytes moved")
            await asyncio.sleep(POLL)


class KeyLoginTest(ServedCase):
    def test_only_the_account_with_the_fixture_key_logs_in(self):
        other = FixtureFolder("/tmp/kv-keys-")
        self.addCleanup(other.remove)
        stranger = ssh_keys.generate(other, "stranger")

        async def attempts():
            async with self.connect() as connection:
                async with connection.start_sftp_client() as sftp:
                    listed = await sftp.listdir(self.members["root"])
            return listed, await self.refused({
                "another user": {"username": "root"},
                "another key": {"client_keys": [stranger.path]},
                "no key": {"client_keys": None, "password": "test"}})

        listed, refused = self.serve(attempts())
        self.assertIn("host_ed25519", listed)
        self.assertEqual(refused, ["another user", "another key", "no key"])

    def test_both_zlib_forms_are_offered(self):
        async def negotiated(form: str):
            async with self.connect(compression_algs=[form]) as connection:
                async with connection.start_sftp_client() as sftp:
                    await sftp.listdir(self.members["root"])
                return [connection.get_extra_info(name)
                        for name in ("send_compression", "recv_compression")]

        for form in ("zlib@openssh.com", "zlib"):
            with self.subTest(form):
                self.assertEqual(self.serve(negotiated(form)), [form, form])

    def test_a_peer_on_another_loopback_address_is_cut_before_it_logs_in(self):
        async def from_elsewhere():
            try:
                async with self.connect(local_addr=("127.0.0.2", 0)):
                    return "logged in"
            except (asyncssh.Error, OSError):
                return "cut"

        self.assertEqual(self.serve(from_elsewhere()), "cut")


class PasswordLoginTest(ServedCase):
    kind = asyncssh_fixture.SftpPassword

    def test_the_drawn_password_is_the_only_way_in(self):
        password = self.members["password"]
        self.assertRegex(password, "^[a-z]{6}$")
        wrong = "".join(chr((ord(letter) - 96) % 26 + 97) for letter in password)
        key_folder = FixtureFolder("/tmp/kv-keys-")
        self.addCleanup(key_folder.remove)
        key = ssh_keys.generate(key_folder, "id")

        async def attempts():
            methods = await asyncssh.get_server_auth_methods(
                "127.0.0.1", self.members["port"], username="test")
            async with self.connect():
                pass
            return methods, await self.refused({
                "another user": {"username": "root"},
                "a wrong password": {"password": wrong},
                "a key": {"client_keys": [key.path], "password": None}})

        methods, refused = self.serve(attempts())
        self.assertEqual(methods, ["password"])
        self.assertEqual(refused, ["another user", "a wrong password", "a key"])

    def test_reads_of_a_large_file_are_paced_without_a_marker(self):
        source = self.served_file("large", pattern(8 * MIB))
        self.assertPaced(self.serve(moved_in_a_second(self, source, os.path.join(self.local, "a"))))


async def moved_in_a_second(case: ServedCase, source: str, target: str) -> tuple:
    """What a download of `source` has moved in about a second after its first bytes arrived
    (the whole size when it has completed by then), and the seconds since it began."""
    progress = Progress()
    async with case.connect() as connection:
        async with connection.start_sftp_client() as sftp:
            began = time.monotonic()
            copy = asyncio.ensure_future(sftp.get(source, target, progress_handler=progress))
            await progress.until(1)
            for _ in range(50):
                await asyncio.sleep(POLL)
            moved = os.path.getsize(source) if copy.done() else progress.done
            seconds = time.monotonic() - began
            copy.cancel()
            connection.abort()
    return moved, seconds


class FileSystemTest(ServedCase):
    NAMES = [b"back\\slash", b"semi;dollar$quote'", "κ".encode(), "e\u0301".encode(),
             b"trailing\\\\", b"with space"]

    def test_names_are_bytes_and_links_and_fifos_are_listed_as_they_are(self):
        root = self.members["root"].encode()
        for name in self.NAMES:
            self.served_file(os.fsdecode(name), name)
        os.symlink("/etc/passwd", os.path.join(root, b"link"))
        os.mkfifo(os.path.join(root, b"fifo"), 0o644)

        async def listing():
            async with self.connect() as connection:
                async with connection.start_sftp_client(path_encoding=None) as sftp:
                    names = {entry.filename: stat.S_IFMT(entry.attrs.permissions)
                             for entry in await sftp.readdir(root)}
                    contents = {}
                    for name in self.NAMES:
                        async with sftp.open(os.path.join(root, name), "rb") as remote:
                            contents[name] = await remote.read()
                    await sftp.mkdir(os.path.join(root, "κ\\up".encode()))
                    return names, contents

        names, contents = self.serve(listing())
        self.assertEqual(contents, {name: name for name in self.NAMES})
        self.assertTrue(set(self.NAMES) <= set(names), names)
        self.assertEqual((names[b"link"], names[b"fifo"]), (stat.S_IFLNK, stat.S_IFIFO))
        self.assertIn("κ\\up".encode(), os.listdir(root))

    def test_a_fifo_opened_in_one_connection_stalls_only_that_one(self):
        fifo = os.path.join(self.members["root"], "fifo")
        os.mkfifo(fifo, 0o644)

        async def both():
            stalled, other = await self.connect(), await self.connect()
            try:
                stalled_sftp = await stalled.start_sftp_client()
                opening = asyncio.ensure_future(stalled_sftp.open(fifo, "rb"))
                await asyncio.sleep(0.5)
                sftp = await asyncio.wait_for(other.start_sftp_client(), 10)
                listed = await asyncio.wait_for(sftp.listdir(self.members["root"]), 10)
                return listed, opening.done()
            finally:
                stalled.abort()
                other.abort()

        listed, opened = self.serve(both())
        self.assertIn("fifo", listed)
        self.assertFalse(opened)

    def test_a_wide_folder_and_a_deep_tree_over_one_connection(self):
        wide = os.path.join(self.members["root"], "wide")
        os.mkdir(wide)
        for number in range(4100):
            open(os.path.join(wide, f"entry-{number:04}"), "w").close()
        deep = self.members["root"]
        for level in range(65):
            deep = os.path.join(deep, f"d{level}")
            os.mkdir(deep)
        self.served_file(os.path.relpath(os.path.join(deep, "leaf"), self.members["root"]),
                         b"leaf")

        async def walk():
            async with self.connect() as connection:
                async with connection.start_sftp_client() as sftp:
                    listed = await sftp.listdir(wide)
                    await sftp.get(os.path.join(self.members["root"], "d0"), self.local,
                                   recurse=True)
                    return listed

        self.assertEqual(len(set(self.serve(walk())) - {".", ".."}), 4100)
        copied = os.path.join(self.local, "d0", *[f"d{level}" for level in range(1, 65)], "leaf")
        with open(copied, "rb") as leaf:
            self.assertEqual(leaf.read(), b"leaf")


class PacingTest(ServedCase):
    def test_a_marker_paces_its_direction_until_it_goes(self):
        source = self.served_file("large", pattern(8 * MIB))
        marker = self.marker("slow-download")
        self.assertPaced(self.serve(moved_in_a_second(self, source, os.path.join(self.local, "a"))))
        os.remove(marker)

        async def whole_download():
            async with self.connect() as connection:
                async with connection.start_sftp_client() as sftp:
                    await sftp.get(source, os.path.join(self.local, "b"))

        self.serve(whole_download())
        with open(os.path.join(self.local, "b"), "rb") as copied:
            self.assertEqual(copied.read(), pattern(8 * MIB))

    def test_drop_cuts_the_running_transfer_and_spares_a_later_connection(self):
        source = self.served_file("large", pattern(8 * MIB))
        small = self.served_file("small", b"spared")
        self.marker("slow-download")

        async def cut_then_spared():
            progress = Progress()
            async with self.connect() as connection:
                async with connection.start_sftp_client() as sftp:
                    copy = asyncio.ensure_future(
                        sftp.get(source, os.path.join(self.local, "cut"),
                                 progress_handler=progress))
                    await progress.until(128 * 1024)
                    self.marker("drop")
                    with self.assertRaises((asyncssh.Error, OSError)):
                        await copy
            async with self.connect() as connection:
                async with connection.start_sftp_client() as sftp:
                    await sftp.get(small, os.path.join(self.local, "small"))
            return progress.done

        moved = self.serve(cut_then_spared())
        self.assertLess(moved, 8 * MIB)
        with open(os.path.join(self.local, "small"), "rb") as copied:
            self.assertEqual(copied.read(), b"spared")

    def paced_upload_source(self) -> tuple:
        """A local file of 4 MiB, with uploads paced."""
        data = pattern(4 * MIB)
        source = os.path.join(self.local, "upload")
        with open(source, "wb") as out:
            out.write(data)
        self.marker("slow-upload")
        return data, source

    def test_writes_queued_by_an_ended_connection_never_reach_the_file(self):
        data, source = self.paced_upload_source()
        ends = {"drop": lambda connection: self.marker("drop"),
                "the client going": lambda connection: connection.abort()}
        for name, end in ends.items():
            with self.subTest(name):
                target = os.path.join(self.members["root"], "upload " + name)
                self.serve(upload_until_ended(self, source, target, end))
                size = os.path.getsize(target)
                time.sleep(1.0)  # a paced server would let about 256 KiB more through
                self.assertEqual(os.path.getsize(target), size)
                self.assertLess(size, len(data))
                with open(target, "rb") as written:
                    self.assertEqual(written.read(), data[:size], "not a prefix")
                if os.path.exists(os.path.join(self.members["root"], "drop")):
                    os.remove(os.path.join(self.members["root"], "drop"))

    def test_a_session_is_noted_ended_only_once_its_queued_writes_are_done(self):
        _, source = self.paced_upload_source()
        target = os.path.join(self.members["root"], "noted upload")
        sessions = os.path.join(self.members["root"], "sftp-sessions")
        self.serve(upload_until_ended(self, source, target, lambda connection: connection.abort()))
        deadline = time.monotonic() + 10
        while read_text(sessions) != "+-" and time.monotonic() < deadline:
            time.sleep(POLL)
        self.assertEqual(read_text(sessions), "+-")
        size = os.path.getsize(target)
        time.sleep(1.0)
        self.assertEqual(os.path.getsize(target), size)


def read_text(path: str) -> str:
    try:
        with open(path, encoding="ascii") as text:
            return text.read()
    except FileNotFoundError:
        return ""


async def upload_until_ended(case: ServedCase, source: str, target: str, end) -> None:
    """An upload with many writes in flight, ended by `end` once 128 KiB are written."""
    progress = Progress()
    connection = await case.connect()
    try:
        sftp = await connection.start_sftp_client()
        copy = asyncio.ensure_future(sftp.put(source, target, block_size=16384, max_requests=128,
                                              progress_handler=progress))
        await progress.until(128 * 1024)
        end(connection)
        await asyncio.wait([copy], timeout=10)
    finally:
        connection.abort()
        await connection.wait_closed()
    # The server notices a client that went only a moment later.
    await asyncio.sleep(0.2)


if __name__ == "__main__":
    unittest.main()
