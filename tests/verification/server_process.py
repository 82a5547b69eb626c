"""A fixture server as a child of the driver: started as the run's account with its settings on
standard input (never on its command line, which every user can read), its port read from the
first line it prints (or, for a peer with several listeners, the JSON value of that line), probed
for its SSH banner, and stopped by its pid. The fixture kinds start their servers through it.
"""

import json
import os
import select
import signal
import socket
import subprocess
import time

START_LIMIT = 60.0  # seconds for a server to print its port on a loaded machine
BANNER_LIMIT = 10.0  # seconds for an SSH server to send its banner
STOP_LIMIT = 5.0  # seconds between SIGTERM and SIGKILL


class ServerError(Exception):
    pass


class ServerProcess:
    def __init__(self, command, settings: dict, log_path: str, account=None, cwd=None) -> None:
        identity = {}
        if account is not None:
            identity = {"user": account.uid, "group": account.gid, "extra_groups": []}
        with open(log_path, "wb") as log:
            self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=log, cwd=cwd, **identity)
        if account is not None:
            os.chown(log_path, account.uid, account.gid)
        self.log_path = log_path
        try:
            self.process.stdin.write(json.dumps(settings).encode())
            self.process.stdin.close()
            self.announced = self.read_announcement()
        except BaseException:
            self.stop()
            raise

    @property
    def pid(self) -> int:
        return self.process.pid

    @property
    def port(self) -> int:
        return self.announced

    def read_announcement(self):
        """The JSON value of the server's first line: its port, or what names its ports."""
        line = b""
        deadline = time.monotonic() + START_LIMIT
        stream = self.process.stdout
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([stream], [], [], left)[0]:
                raise ServerError(f"no port within {START_LIMIT:g} s{self.log_tail()}")
            chunk = os.read(stream.fileno(), 64)
            if not chunk:
                raise ServerError(f"it ended with status {self.process.wait()}{self.log_tail()}")
            line += chunk
        try:
            return json.loads(line)
        except ValueError as error:
            raise ServerError(f"it announced {line!r}, not JSON{self.log_tail()}") from error

    def log_tail(self) -> str:
        try:
            with open(self.log_path, "rb") as log:
                lines = log.read().decode(errors="replace").strip().splitlines()
        except OSError:
            return ""
        return f": {lines[-1]}" if lines else ""

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(STOP_LIMIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()


def wait_for_ssh_banner(port: int, limit: float = BANNER_LIMIT) -> None:
    """Returns once the server on 127.0.0.1 at `port` has sent "SSH-2.0-"; raises ServerError at
    the limit."""
    deadline = time.monotonic() + limit
    banner = b""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=limit) as connection:
            while b"SSH-2.0-" not in banner and len(banner) < 4096:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                connection.settimeout(left)
                chunk = connection.recv(256)
                if not chunk:
                    break
                banner += chunk
    except OSError as error:
        raise ServerError(f"port {port} did not answer: {error}") from error
    if b"SSH-2.0-" not in banner:
        raise ServerError(f'port {port} sent no "SSH-2.0-" banner within {limit:g} s')
