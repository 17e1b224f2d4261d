#!/usr/bin/env python3
"""An independent client of the remote debug server's wire layers, written
with the Python standard library alone: framing (u32 little-endian length,
then the payload), the welcome and refusal frames, connection requests,
binding a channel by name, calls, callbacks and sequence prefixes, and peers
that misbehave. Runs against the test server program given as argument."""

import os
import queue
import random
import resource
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest

SERVER = None
WELCOME, REFUSED = 123456, 123457


def words(*values):
    return struct.pack("<%dI" % len(values), *values)


def frame(payload):
    return struct.pack("<I", len(payload)) + payload


def free_port_range(count=16):
    """A start port below which count ports were free a moment ago."""
    for _ in range(50):
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        start = probe.getsockname()[1]
        probe.close()
        if start + count > 65535:
            continue
        ok = True
        for port in range(start, start + count):
            s = socket.socket()
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                ok = False
            finally:
                s.close()
            if ok is False:
                break
        if ok:
            return start
    raise RuntimeError("no free port range")


class Client:
    """One connection: reads whole frames with a time limit."""

    def __init__(self, port, expect_welcome=True):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""
        self.id = None
        if expect_welcome:
            kind, self.id = struct.unpack("<II", self.read_frame())
            assert kind == WELCOME, kind

    def send(self, payload):
        self.sock.sendall(frame(payload))

    def read_exact(self, n, timeout):
        deadline = time.monotonic() + timeout
        while len(self.buffer) < n:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(1 << 20)
            except socket.timeout:
                raise TimeoutError
            if not data:
                raise EOFError
            self.buffer += data
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def read_frame(self, timeout=5.0):
        (length,) = struct.unpack("<I", self.read_exact(4, timeout))
        return self.read_exact(length, timeout)

    def no_frame(self, timeout=0.3):
        try:
            self.read_frame(timeout)
        except TimeoutError:
            return True
        return False

    def bind(self, name=b"echo"):
        self.send(words(7) + name + b"\0")
        return self.read_frame()

    def close(self):
        self.sock.close()


class Server:
    """The test server process with its output lines collected."""

    def __init__(self, *options, env=None, start=None, end=None, accept=True):
        if start is None:
            start = free_port_range()
            end = start + 15
        full_env = dict(os.environ)
        full_env.update(env or {})
        self.proc = subprocess.Popen(
            [SERVER, "--start", str(start), "--end", str(end)] + [str(o) for o in options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=full_env)
        self.lines = queue.Queue()
        self.errors = []
        threading.Thread(target=self._pump, args=(self.proc.stdout, self.lines.put), daemon=True).start()
        threading.Thread(target=self._pump, args=(self.proc.stderr, self.errors.append), daemon=True).start()
        first = self.next_line(10, prefix=("port", "failed"))
        self.port = int(first.split()[1]) if first.startswith("port") else None
        if self.port and accept:
            self.command("accept 1")

    @staticmethod
    def _pump(stream, put):
        for raw in stream:
            put(raw.decode(errors="replace").rstrip("\n"))

    def next_line(self, timeout=5.0, prefix=None):
        deadline = time.monotonic() + timeout
        while True:
            line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            if prefix is None or line.startswith(prefix):
                return line

    def command(self, text, reply=("ok", "answer", "channels", "stopped")):
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()
        return self.next_line(30, prefix=reply)

    def wait_error(self, text, timeout=5.0):
        """Whether a line of the standard error holds text (it is read by
        another thread, so it may come after the reply on the output)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(text in line for line in list(self.errors)):
                return True
            time.sleep(0.02)
        return False

    def rss_kib(self):
        with open("/proc/%d/status" % self.proc.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.proc.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        line = self.command("stop", reply=("stopped",))
        self.proc.wait(10)
        return int(line.split()[1])

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            stream.close()


class Framing(unittest.TestCase):
    def setUp(self):
        self.server = Server()
        self.addCleanup(self.server.kill)

    def test_ids_count_up_and_are_never_reused(self):
        first = Client(self.server.port)
        first.close()
        second = Client(self.server.port)
        self.assertEqual(second.id, first.id + 1)

    def test_bind_echo_and_unknown_name(self):
        client = Client(self.server.port)
        client.send(words(7) + b"nobody\0")
        self.assertTrue(client.no_frame())
        # An empty frame and an unknown first word are ignored; the stream
        # stays in step.
        client.send(b"")
        client.send(words(9, 9))
        self.assertEqual(words(7, 0), client.bind())
        client.send(words(0, 2, 1234))
        self.assertEqual(words(0, 2, 1234), client.read_frame())

    def test_connection_request_answered(self):
        client = Client(self.server.port)
        client.send(words(0, 5, 77))
        self.assertEqual(words(0, 5, 77), client.read_frame())

    def test_callback_from_client_dropped(self):
        client = Client(self.server.port)
        client.bind()
        client.send(words(1, 5))
        self.assertEqual("VOKAServer: Dropping malformed CALLBACK packet", self.server.next_line())
        client.send(words(0, 3))
        self.assertEqual(words(0, 3), client.read_frame())

    def test_sequence_prefix_above_0x70000(self):
        client = Client(self.server.port)
        client.bind()
        for version, prefix in ((0x70000, b""), (0x70001, None)):
            self.server.command("version %d %x" % (client.id, version))
            result = []
            caller = threading.Thread(
                target=lambda: result.append(self.server.command("call %d 5" % client.id)))
            caller.start()
            callback = client.read_frame()
            if prefix is None:
                kind, number, real, call = struct.unpack("<IIII", callback)
                self.assertEqual((3, 1, 5), (kind, real, call))
                client.send(words(3, number, 2, 5))
            else:
                self.assertEqual(words(1, 5), callback)
                client.send(words(2, 5))
            caller.join()
            self.assertEqual(["answer " + (words(2, 5) if prefix is not None else words(3, 1, 2, 5)).hex()],
                             result)
        # A prefixed call is routed by the kind behind the prefix.
        client.send(words(3, 9, 0, 2))
        self.assertEqual(words(3, 9, 0, 2), client.read_frame())

    def test_timed_out_call_and_late_answer(self):
        client = Client(self.server.port)
        client.bind()
        self.server.command("version %d 70001" % client.id)
        self.assertEqual("answer none", self.server.command("call %d 5" % client.id))
        self.assertTrue(self.server.wait_error("server:VOKAComm: cond timeout"))
        first = client.read_frame()
        self.assertEqual(0, struct.unpack("<I", first[4:8])[0])
        self.assertEqual("answer none", self.server.command("call0 %d 5" % client.id))

    def test_closing_bound_and_unbound_channels(self):
        unbound = Client(self.server.port)
        bound = Client(self.server.port)
        bound.bind()
        unbound.close()
        bound.close()
        self.assertEqual("closed %d" % bound.id, self.server.next_line(prefix="closed"))
        time.sleep(0.2)
        self.assertTrue(all(not line.startswith("closed") for line in list(self.server.lines.queue)))

    def test_stop_with_clients(self):
        clients = [Client(self.server.port) for _ in range(5)]
        clients[0].bind()
        self.assertLess(self.server.stop(), 2000)
        for client in clients:
            with self.assertRaises((EOFError, ConnectionResetError)):
                client.read_frame(2)


class Listener(unittest.TestCase):
    def test_port_ranges(self):
        start = free_port_range()
        busy = socket.socket()
        busy.bind(("127.0.0.1", start))
        busy.listen()
        self.addCleanup(busy.close)
        server = Server(start=start, end=start + 3)
        self.addCleanup(server.kill)
        self.assertEqual(start + 1, server.port)
        server.stop()
        one = Server(start=start + 2, end=start + 2)
        self.addCleanup(one.kill)
        self.assertEqual(start + 2, one.port)
        self.assertLess(one.stop(), 2000)
        backwards = Server(start=start + 3, end=start + 2)
        self.addCleanup(backwards.kill)
        self.assertIsNone(backwards.port)
        backwards.proc.wait(10)
        self.assertTrue(backwards.wait_error("server:VOKAComm: Failed to connect to any port in range, GetLastError = "))

    def test_client_waits_while_accepting_is_clear(self):
        server = Server(accept=False)
        self.addCleanup(server.kill)
        client = Client(server.port, expect_welcome=False)
        before = server.cpu_seconds()
        self.assertTrue(client.no_frame(1.0))
        self.assertLess(server.cpu_seconds() - before, 0.1)
        server.command("accept 1")
        self.assertEqual(WELCOME, struct.unpack("<II", client.read_frame())[0])
        self.assertLess(server.stop(), 2000)

    def test_trace_lines_at_level_2(self):
        server = Server(env={"VOKA_COMM_LOG": "2"})
        self.addCleanup(server.kill)
        client = Client(server.port)
        self.assertEqual("server:VOKAComm: New client connected, Channel ID = %d" % client.id,
                         server.next_line(prefix="server:VOKAComm: New client"))


class ChannelLimit(unittest.TestCase):
    def test_1023_channels_then_refusal(self):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        if hard != resource.RLIM_INFINITY and hard < 2100:
            self.skipTest("open-file hard limit %d is below 2,100" % hard)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, 2100), hard))
        server = Server("--nofile", 2100)
        self.addCleanup(server.kill)
        clients = [Client(server.port) for _ in range(1023)]
        refused = Client(server.port, expect_welcome=False)
        kind, refused_id = struct.unpack("<II", refused.read_frame())
        self.assertEqual((REFUSED, clients[-1].id + 1), (kind, refused_id))
        with self.assertRaises((EOFError, ConnectionResetError)):
            refused.read_frame(2)
        clients.pop().close()
        deadline = time.monotonic() + 5
        while server.command("channels") != "channels 1022" and time.monotonic() < deadline:
            time.sleep(0.05)
        newcomer = Client(server.port)
        self.assertEqual(refused_id + 1, newcomer.id)
        self.assertLess(server.stop(), 2000)
        for client in clients:
            client.close()


class HostilePeers(unittest.TestCase):
    """Whatever the others do, a well-behaved client's echo comes within 1 s,
    memory stays bounded and stop ends within 2 s."""

    STALL_MS = 1500

    def setUp(self):
        self.server = Server("--stall-ms", self.STALL_MS)
        self.addCleanup(self.server.kill)
        self.good = Client(self.server.port)
        self.good.bind()

    def assert_good_echo(self):
        payload = words(0, 2) + os.urandom(16)
        started = time.monotonic()
        self.good.send(payload)
        self.assertEqual(payload, self.good.read_frame(1.0))
        self.assertLess(time.monotonic() - started, 1.0)

    def finish(self, rss_limit_kib=400 * 1024):
        self.assert_good_echo()
        self.assertLess(self.server.rss_kib(), rss_limit_kib)
        self.assertLess(self.server.stop(), 2000)

    def raw(self):
        sock = socket.create_connection(("127.0.0.1", self.server.port), timeout=5)
        self.addCleanup(sock.close)
        return sock

    def test_garbage_and_cut_frames(self):
        garbage = self.raw()
        garbage.sendall(os.urandom(5000))
        cut = self.raw()
        cut.sendall(struct.pack("<I", 1000) + b"x" * 10)
        cut.close()
        self.assert_good_echo()
        self.finish()

    def test_oversized_lengths_close_the_channel(self):
        for length in (0xFFFFFFFF, (64 << 20) + 1):
            peer = Client(self.server.port)
            peer.sock.sendall(struct.pack("<I", length))
            with self.assertRaises((EOFError, ConnectionResetError)):
                peer.read_frame(3)
            self.assert_good_echo()
        self.finish()

    def test_one_byte_a_second(self):
        slow = Client(self.server.port)
        slow.bind()
        stream = frame(words(0, 2, 7))
        closed = False
        for byte in stream:
            try:
                slow.sock.send(bytes([byte]))
            except OSError:
                closed = True
                break
            self.assert_good_echo()
            time.sleep(1.0)
        if not closed:
            # The frame took longer than the stall time: the channel is gone.
            with self.assertRaises((EOFError, ConnectionResetError)):
                slow.read_frame(3)
        self.finish()

    def test_peer_that_never_reads(self):
        flood = Client(self.server.port)
        flood.bind()
        flood.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        flood.sock.setblocking(False)
        chunk = frame(words(0, 2) + b"f" * 65536) * 16
        sent_until = time.monotonic() + 3 * self.STALL_MS / 1000
        while time.monotonic() < sent_until:
            try:
                flood.sock.send(chunk)
            except BlockingIOError:
                time.sleep(0.01)
            except OSError:
                break
            self.assert_good_echo()
        self.finish()

    def test_200_random_peers(self):
        def peer():
            try:
                sock = socket.create_connection(("127.0.0.1", self.server.port), timeout=5)
                rng = random.Random()
                for _ in range(20):
                    body = bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 64)))
                    choice = rng.randrange(4)
                    if choice == 0:
                        sock.sendall(frame(words(7) + b"echo\0"))
                    elif choice == 1:
                        sock.sendall(frame(words(0, rng.randrange(200)) + body))
                    else:
                        sock.sendall(frame(body))
                sock.close()
            except OSError:
                pass

        threads = [threading.Thread(target=peer) for _ in range(200)]
        for thread in threads:
            thread.start()
        self.assert_good_echo()
        for thread in threads:
            thread.join()
        self.finish()


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
