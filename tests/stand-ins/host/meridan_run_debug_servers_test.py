#!/usr/bin/env python3
"""meridan-run's debug servers where they cannot serve everybody, end to end,
read by clients that share none of the program's code (Python standard
library and the codecs of scripts/tavi_client.py and voka_wire.py).

ServersThatCannotStart: with every port of a server's range held by another
program (the Tavi server's 7100-7163, started by its option or by the
environment, and the remote VOKA server's 7000-7063), meridan-run says which
range and that every port of it is in use, and ends with status 1 (the
remote VOKA server in the three lines docs/running.md shows); eight
programs started at once with all but the last four ports held: four listen
on those four and serve a debugger, the other four end so. The ranges are
fixed: it runs in a network namespace of its own (tests/support/
crowded_loopback.py 0), where no other program holds or takes those ports,
and skips elsewhere (fails where CI is set).

TaviOpenFileLimit: at an open-file limit of 128, 300 debuggers that connect
and send CONNECT at once are each answered or closed, none left silent; the
server says why once, with the system's reason; once they have gone, a
debugger is served again.

Usage: meridan_run_debug_servers_test.py <meridan-run> [TestClass[.test_method]]
"""
import os
import re
import resource
import selectors
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "debug", "voka_server"))
from tavi_client import CONNECT, OK_REPLY  # noqa: E402
from voka_wire import Client  # noqa: E402

PROGRAM = None
# Generous bounds: the platform is built on a machine that may be loaded;
# none of them is waited for unless something is wrong.
START_BOUND = 180
END_BOUND = 120
ANSWER_BOUND = 30


class Program:
    """One meridan-run, its standard output and error collected line by line
    as they come."""

    def __init__(self, *options, env=None, nofile=None):
        """nofile: the (soft, hard) open-file limit the program starts with."""
        self.dir = tempfile.TemporaryDirectory()
        full_env = dict(os.environ, SERVER_VOKA_PRINT_PORT="0")
        full_env.update(env or {})
        limit = None if nofile is None else (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, nofile))
        self.proc = subprocess.Popen([PROGRAM, "--timelimit", "600"] + list(options), cwd=self.dir.name,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     env=full_env, preexec_fn=limit)
        self.lines = []
        self.ended = False
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            with self.changed:
                self.lines.append(raw.decode(errors="replace"))
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_for(self, pattern, bound=START_BOUND):
        """The match of the first output line that matches pattern; None once
        the output has ended (or the bound passed) without one."""
        expression = re.compile(pattern)
        deadline = time.monotonic() + bound
        seen = 0
        with self.changed:
            while True:
                for line in self.lines[seen:]:
                    match = expression.match(line)
                    if match:
                        return match
                seen = len(self.lines)
                left = deadline - time.monotonic()
                if self.ended or left <= 0:
                    return None
                self.changed.wait(left)

    def finish(self, bound=END_BOUND):
        """The exit status, the output read to its end."""
        status = self.proc.wait(timeout=bound)
        self.reader.join(bound)
        return status

    def stop(self):
        self.proc.terminate()
        return self.finish()

    def output(self):
        with self.changed:
            return "".join(self.lines)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.reader.join(END_BOUND)
        self.proc.stdout.close()
        self.dir.cleanup()


def hold(test, first, last, leave=()):
    """Listens on every port of 127.0.0.1 from first to last but those in
    leave, as other programs would, until the test's clean-up."""
    for port in range(first, last + 1):
        if port in leave:
            continue
        holder = socket.socket()
        test.addCleanup(holder.close)
        holder.bind(("127.0.0.1", port))
        holder.listen()


def served(kind, port):
    """Whether a debugger of the server's kind gets its welcome on port;
    false when the server closes the connection instead."""
    try:
        if kind == "voka":
            Client(port).sock.close()
            return True
        with socket.create_connection(("127.0.0.1", port), timeout=ANSWER_BOUND) as sock:
            sock.sendall(CONNECT)
            reply = b""
            while not reply.endswith(b"\r\n\r\n"):
                data = sock.recv(4096)
                if not data:
                    break
                reply += data
            return reply == OK_REPLY
    except (OSError, AssertionError):
        return False


# The servers, and how each is started and says where it listens and why it
# cannot.
SERVERS = [
    ("the Tavi server by its option", "tavi", ["--tavi-server", "--tavi-print-port-number"], {}, (7100, 7163),
     r"Tavi server started listening to port (\d+)$",
     "Error: Starting Tavi TCP server failed: Error starting TCP server. Every port from 7100 to 7163 is in use.\n"),
    ("the Tavi server by the environment", "tavi", [], {"TAVI_START_SERVER": "1", "TAVI_PRINT_PORT_NUMBER": "1"},
     (7100, 7163), r"Tavi server started listening to port (\d+)$",
     "Error: Starting Tavi TCP server failed: Error starting TCP server. Every port from 7100 to 7163 is in use.\n"),
    ("the remote VOKA server", "voka", ["--voka-server"], {}, (7000, 7063),
     r"VOKA server started listening to port (\d+)$",
     "Error: VOKAServer: failed to bind to any port in range: every port from 7000 to 7063 is in use\n"),
]


def documented_lines(marker):
    """The fenced text block of docs/running.md that holds marker."""
    with open(os.path.join(HERE, "..", "..", "..", "docs", "running.md"), encoding="utf-8") as doc:
        blocks = re.findall(r"^```text\n(.*?)^```$", doc.read(), re.M | re.S)
    found = [block for block in blocks if marker in block]
    assert len(found) == 1, found
    return found[0]


class ServersThatCannotStart(unittest.TestCase):
    def setUp(self):
        if os.environ.get("CROWDED_LOOPBACK_INSIDE") != "1":
            reason = "holds the servers' fixed port ranges: needs a loopback of its own (crowded_loopback.py 0)"
            if "CI" in os.environ:
                self.fail(reason)
            self.skipTest(reason)

    def start(self, options, env):
        program = Program(*options, env=env)
        self.addCleanup(program.close)
        return program

    def assert_ended_saying_why(self, program, failure):
        status = program.finish()
        output = program.output()
        self.assertEqual(1, status, output)
        self.assertIn(failure, output)
        self.assertNotIn("VOKA Debug Server started", output)

    def test_every_port_of_the_range_held(self):
        for name, kind, options, env, (first, last), _, failure in SERVERS:
            with self.subTest(server=name):
                hold(self, first, last)
                program = self.start(options, env)
                self.assert_ended_saying_why(program, failure)
                if kind == "voka":
                    self.assertIn(documented_lines("server:VOKAComm:"), program.output())
                self.doCleanups()

    def test_eight_programs_at_once_on_the_four_ports_left(self):
        for name, kind, options, env, (first, last), listening, failure in SERVERS:
            with self.subTest(server=name):
                left = set(range(last - 3, last + 1))
                hold(self, first, last, leave=left)
                programs = [self.start(options, env) for _ in range(8)]
                ports = [program.wait_for(listening) for program in programs]
                runners = [(program, int(port.group(1))) for program, port in zip(programs, ports) if port]
                self.assertEqual(left, set(port for _, port in runners), "".join(p.output() for p in programs))
                for program, port in runners:
                    self.assertTrue(served(kind, port), program.output())
                for program, port in zip(programs, ports):
                    if port is None:
                        self.assert_ended_saying_why(program, failure)
                for program, _ in runners:
                    self.assertEqual(143, program.stop(), program.output())
                self.doCleanups()


class TaviOpenFileLimit(unittest.TestCase):
    DEBUGGERS = 300

    def test_debuggers_at_the_limit_are_each_answered_or_closed(self):
        program = Program("--tavi-server", "--tavi-print-port-number", nofile=(128, 128))
        self.addCleanup(program.close)
        port = program.wait_for(r"Tavi server started listening to port (\d+)$")
        self.assertIsNotNone(port, program.output())
        port = int(port.group(1))
        # The platform has made its own handles by then.
        self.assertIsNotNone(program.wait_for(r"Simulation is started$"), program.output())

        debuggers = []
        selector = selectors.DefaultSelector()
        for _ in range(self.DEBUGGERS):
            sock = socket.socket()
            self.addCleanup(sock.close)
            sock.setblocking(False)
            sock.connect_ex(("127.0.0.1", port))
            debuggers.append(sock)
            selector.register(sock, selectors.EVENT_WRITE)
        # Each sends CONNECT once connected and reads until the reply's
        # header has come or the server has closed the connection.
        replies = {sock: b"" for sock in debuggers}
        outcome = {}
        deadline = time.monotonic() + ANSWER_BOUND
        while len(outcome) < len(debuggers) and time.monotonic() < deadline:
            for key, events in selector.select(max(0.0, deadline - time.monotonic())):
                sock = key.fileobj
                try:
                    if events & selectors.EVENT_WRITE:
                        sock.send(CONNECT)
                        selector.modify(sock, selectors.EVENT_READ)
                        continue
                    data = sock.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    outcome[sock] = "closed"
                    selector.unregister(sock)
                    continue
                replies[sock] += data
                if replies[sock].endswith(b"\r\n\r\n"):
                    outcome[sock] = replies[sock]
                    selector.unregister(sock)
        selector.close()
        kinds = [outcome.get(sock) for sock in debuggers]
        self.assertEqual(0, kinds.count(None), "silent debuggers")
        self.assertLessEqual(set(kinds), {OK_REPLY, "closed"})
        # About 110 handles are left for debuggers under this limit.
        self.assertGreater(kinds.count(OK_REPLY), 50)
        self.assertGreater(kinds.count("closed"), 0)

        for sock in debuggers:
            sock.close()
        # Their handles come back as the server sees them go.
        deadline = time.monotonic() + ANSWER_BOUND
        while not served("tavi", port):
            self.assertLess(time.monotonic(), deadline, "no debugger served once the others had gone")
        self.assertEqual(143, program.stop(), program.output())
        failures = [line for line in program.output().splitlines() if "accepting a connection failed" in line]
        self.assertEqual(["framework.TcpServer:Error:TaviTcpServer: accepting a connection failed (Too many open "
                          "files); accepting again in 100 ms"], failures)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
