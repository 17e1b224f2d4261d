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
import selectors
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest

SERVER = None
RECORD_TOOL = None
WELCOME, REFUSED = 123456, 123457


def words(*values):
    return struct.pack("<%dI" % len(values), *values)


def frame(payload):
    return struct.pack("<I", len(payload)) + payload


def outside_ephemeral_range(count):
    """Random first ports of count consecutive ports outside the range the
    system gives outgoing connections their own ports from, which a machine
    busy with connections keeps crowded (endless)."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(field) for field in f.read().split())
    except (OSError, ValueError):
        low, high = 32768, 60999
    spans = [(first, last - count + 1) for first, last in ((1024, low - 1), (high + 1, 65535))
             if last - count + 1 >= first]
    # An ephemeral range that takes every unprivileged port leaves no other.
    spans = spans or [(1024, 65536 - count)]
    while True:
        first, last = random.choice(spans)
        yield random.randint(first, last)


def reserve_ports(test, count):
    """The first of count consecutive ports of 127.0.0.1 that a listener
    setting SO_REUSEADDR, as the server does, can bind: also those whose
    earlier connections linger in TIME_WAIT. Chosen outside the ephemeral
    range, which outgoing connections keep taking from. Each stays bound here
    with SO_REUSEADDR and unlistened until the test's clean-up, so that the
    server may take it while nobody else can bind it. Returns the first port
    and the holding sockets (one that listens makes its port busy for the
    server)."""
    starts = outside_ephemeral_range(count)
    for _ in range(1000):
        start = next(starts)
        held = []
        try:
            for port in range(start, start + count):
                hold = socket.socket()
                held.append(hold)
                hold.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                hold.bind(("127.0.0.1", port))
        except OSError:
            for hold in held:
                hold.close()
            continue
        for hold in held:
            test.addCleanup(hold.close)
        return start, held
    raise RuntimeError("no %d consecutive ports a listener can bind" % count)


def first_frames(socks, timeout):
    """The first frame each socket receives, read in parallel: a list with a
    frame's bytes, "closed" or None (nothing within the time) per socket."""
    selector = selectors.DefaultSelector()
    buffers = {}
    results = {}
    for sock in socks:
        sock.setblocking(False)
        buffers[sock] = b""
        selector.register(sock, selectors.EVENT_READ)
    deadline = time.monotonic() + timeout
    while len(results) < len(socks) and time.monotonic() < deadline:
        for key, _ in selector.select(max(0.0, deadline - time.monotonic())):
            sock = key.fileobj
            try:
                data = sock.recv(4096)
            except ConnectionResetError:
                data = b""
            if not data:
                results[sock] = "closed"
                selector.unregister(sock)
                continue
            buffers[sock] += data
            have = buffers[sock]
            if len(have) >= 4 and len(have) >= 4 + struct.unpack("<I", have[:4])[0]:
                results[sock] = have[4:4 + struct.unpack("<I", have[:4])[0]]
                selector.unregister(sock)
    selector.close()
    for sock in socks:
        sock.setblocking(True)
    return [results.get(sock) for sock in socks]


def resident_kib(pid):
    """The resident size of process pid in KiB (VmRSS)."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Client:
    """One connection: reads whole frames with a time limit."""

    def __init__(self, port, expect_welcome=True):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        # Grown in place: a frame of 64 MiB arrives in thousands of pieces.
        self.buffer = bytearray()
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
        out = bytes(self.buffer[:n])
        del self.buffer[:n]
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

    def __init__(self, *options, env=None, start=0, end=0, accept=True):
        """start and end 0: a port of the system's choice."""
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
        return resident_kib(self.proc.pid)

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.proc.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        line = self.command("stop", reply=("stopped",))
        self.proc.wait(10)
        # A sanitizer's report of the server process fails the test.
        time.sleep(0.1)
        reports = [e for e in self.errors if "Sanitizer" in e]
        assert not reports, "\n".join(self.errors)
        assert self.proc.returncode == 0, self.proc.returncode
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
        start, held = reserve_ports(self, 4)
        held[0].listen()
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


class OpenFileLimit(unittest.TestCase):
    def test_newcomers_without_a_handle_are_refused_and_it_is_said_once(self):
        # The server may open 128 files: the idle clients beyond what that
        # leaves find no handle, and each gets the refusal or a close rather
        # than waiting unanswered.
        server = Server("--nofile", 128)
        self.addCleanup(server.kill)
        clients = [socket.create_connection(("127.0.0.1", server.port), timeout=5) for _ in range(200)]
        for sock in clients:
            self.addCleanup(sock.close)
        answers = first_frames(clients, 30)
        kinds = [struct.unpack("<II", a)[0] if isinstance(a, bytes) and len(a) == 8 else a for a in answers]
        self.assertNotIn(None, kinds)
        self.assertLessEqual(set(kinds), {WELCOME, REFUSED, "closed"})
        self.assertGreater(kinds.count(WELCOME), 50)
        self.assertGreater(kinds.count(REFUSED), 0)
        self.assertTrue(server.wait_error("server:VOKAComm: accept on socket failed"))
        self.assertEqual(["server:VOKAComm: accept on socket failed, GetLastError = 24"],
                         [line for line in list(server.errors) if "accept" in line])
        # Once handles are free again a newcomer is welcome.
        for sock in clients:
            sock.close()
        deadline = time.monotonic() + 30
        while server.command("channels") != "channels 0" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual("channels 0", server.command("channels"))
        Client(server.port).close()
        self.assertLess(server.stop(), 2000)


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

    def test_peer_whose_requests_are_slow_to_serve(self):
        # 3,000 requests in one go, each costing the receiver 2 ms or more:
        # a newcomer is welcomed and the good client answered while they are
        # served (each within the client's bounds), and every one of them is
        # still answered, in order.
        slow = Client(self.server.port)
        self.assertEqual(words(7, 0), slow.bind(b"slow"))
        requests = [words(0, 2) + struct.pack("<I", n) for n in range(3000)]
        slow.sock.sendall(b"".join(frame(r) for r in requests))
        newcomer = Client(self.server.port)
        self.assertEqual(words(7, 0), newcomer.bind())
        self.assert_good_echo()
        served = int(self.server.command("served", reply=("served",)).split()[1])
        self.assertLess(served, len(requests))
        for request in requests:
            self.assertEqual(request, slow.read_frame(60))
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


# ---------------------------------------------------------------------------
# Record encoding, written from the tables of the protocol: one description
# per record serves both directions (a Codec either writes r[field] or reads
# it into r).

VERSIONS = (0x20000, 0x20001, 0x30000, 0x30001, 0x60000, 0x6FFFF, 0x70000, 0x70001, 0x70002)


class Codec:
    def __init__(self, version, data=None):
        self.version = version
        self.text_limit = 64 if version < 0x70000 else 1024
        self.reading = data is not None
        self.data = data or b""
        self.at = 0
        self.out = bytearray()

    def _take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("short body")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def _int(self, r, field, size, signed=False):
        if self.reading:
            r[field] = int.from_bytes(self._take(size), "little", signed=signed)
        else:
            self.out += (r[field] & ((1 << (8 * size)) - 1)).to_bytes(size, "little")

    def u8(self, r, f): self._int(r, f, 1)
    def u16(self, r, f): self._int(r, f, 2)
    def u32(self, r, f): self._int(r, f, 4)
    def u64(self, r, f): self._int(r, f, 8)

    def word(self, r, f):
        self._int(r, f, 4 if self.version == 0x20000 else 8)

    def skip_u32_zero(self):
        if self.reading:
            self._take(4)
        else:
            self.out += bytes(4)

    def filler(self, n):
        if self.reading:
            assert self._take(n) == b"\xff" * n
        else:
            self.out += b"\xff" * n

    def _read_text(self, limit):
        window = self.data[self.at:self.at + limit]
        end = window.find(b"\0")
        if end >= 0:
            self.at += end + 1
            return window[:end].decode()
        if len(window) < limit:
            raise ValueError("short text")
        self.at += limit
        return window.decode()

    def ztext(self, r, f):
        if self.reading:
            r[f] = self._read_text(1024)
        else:
            self.out += r[f].encode() + b"\0"

    def limited(self, r, f, n):
        if self.reading:
            r[f] = self._read_text(n)
        else:
            self.out += r[f].encode()[:n - 1] + b"\0"

    def filling(self, r, f, n):
        if self.reading:
            r[f] = self._read_text(n)
        else:
            text = r[f].encode()[:n]
            self.out += text + (b"\0" if len(text) < n else b"")

    def raw_text(self, r, f, n):
        """A text field sent as a raw block of n bytes."""
        if self.reading:
            r[f] = self._take(n).split(b"\0")[0].decode()
        else:
            self.out += r[f].encode().ljust(n, b"\0")[:n]


def location(c, r, prefix=""):
    c.u32(r, prefix + "space")
    c.word(r, prefix + "addr")


def fulladdress(c, r):
    c.u32(r, "overlay")
    location(c, r)


def features(c, r):
    if c.version >= 0x60000:
        c.limited(r, "targetName", c.text_limit)
        c.limited(r, "targetVersion", c.text_limit)
    else:
        c.ztext(r, "targetName")
        c.ztext(r, "targetVersion")
    c.u32(r, "nrBreakpointsAvailable")
    c.u8(r, "fOverlaySupportAvailable")
    c.u8(r, "fProfilingAvailable")
    if c.version in (0x20000, 0x30000):
        c.filler(32)
    for f in ("nrResetLevels", "nrExecModes", "nrExceptions", "nrMemSpaces", "nrRegisterGroups", "nrPipeStages",
              "nPCRegNum"):
        c.u32(r, f)
    if c.version >= 0x60000:
        c.u16(r, "handledBreakpoints")
        c.u32(r, "nrOfHWThreads")
    if c.version >= 0x70000:
        c.u8(r, "nExtendedTargetFeaturesRegNumValid")
        c.u32(r, "nExtendedTargetFeaturesRegNum")
        c.limited(r, "canonicalRegisterDescription", 1024)
        c.limited(r, "canonicalMemoryDescription", 1024)
        c.u8(r, "canCompleteMultipleInstructionsPerCycle")


def bpt(c, r):
    from6 = c.version >= 0x60000
    fulladdress(c, r)
    if from6:
        c.word(r, "sizeOfAddressRange")
    c.u32(r, "enabled")
    c.raw_text(r, "conditions", 1024 if from6 else 256)
    if from6:
        c.u8(r, "useFormalCondition")
        c.u32(r, "conditionOperator")
        c.word(r, "comparisonValue")
        c.u32(r, "threadID")
        c.u32(r, "ignoreCount")
        if c.version >= 0x70000:
            c.u32(r, "bitwidth")
    if c.version > 0x20000:
        for f in ("type", "regNumber", "temporary"):
            c.u32(r, f)
    if from6:
        c.u8(r, "triggerType")
        c.u32(r, "continueExecution")


def bptdesc(c, r):
    c.u32(r, "bptNumber")
    bpt(c, r)


def execmode(c, r):
    c.u32(r, "number")
    c.ztext(r, "name")


def resetlevel(c, r):
    c.u32(r, "number")
    c.limited(r, "name", c.text_limit)


def exception(c, r):
    c.u32(r, "number")
    c.limited(r, "name", c.text_limit)
    location(c, r, "vector.")


def pipestage(c, r):
    if c.version >= 0x60000:
        c.u32(r, "id")
        c.limited(r, "name", c.text_limit)
    else:
        c.ztext(r, "name")
    c.skip_u32_zero()
    if c.version >= 0x60000:
        c.u32(r, "contentInfoRegisterId")


def pipestagefield(c, r):
    if c.version >= 0x60000:
        c.u32(r, "pipeStageId")
        c.u32(r, "registerId")


def memspace(c, r):
    c.ztext(r, "name")
    c.ztext(r, "description")
    for f in ("memSpaceId", "bitsPerMau"):
        c.u32(r, f)
    c.word(r, "maxAddress")
    c.u32(r, "nrMemBlocks")
    c.u32(r, "isProgramMemory")
    if c.version > 0x20000:
        c.u64(r, "minAddress")
        c.u32(r, "isVirtualMemory")
        (c.u32 if c.version > 0x30000 else c.u8)(r, "isCache")
    if c.version >= 0x60000:
        c.u8(r, "endianness")
        c.u8(r, "invariance")
    if c.version >= 0x70000:
        c.u32(r, "dwarfMemSpaceId")
        c.u32(r, "canonicalMemoryNumber")


def memblock(c, r):
    c.limited(r, "name", c.text_limit)
    c.limited(r, "description", 1024)
    c.u16(r, "id")
    c.u16(r, "parentID")
    c.word(r, "startAddr")
    c.word(r, "endAddr")
    c.u32(r, "cyclesToAccess")
    c.u32(r, "readWrite")
    if c.version >= 0x60000:
        for i in range(32):
            c.u32(r, "mau%d" % i)
        c.u8(r, "endianness")
        c.u8(r, "invariance")


def reggroup(c, r):
    c.u32(r, "groupID")
    c.limited(r, "name", 1024)
    c.u32(r, "numRegsInGroup")
    if c.version > 0x20000:
        c.filling(r, "description", c.text_limit)
        c.u8(r, "flag")


def reginfo(c, r):
    c.limited(r, "name", c.text_limit)
    c.limited(r, "description", 1024)
    for f in ("regNumber", "bitsWide", "hasSideEffects", "type"):
        c.u32(r, f)
    if r["type"] == 1:
        c.u32(r, "count")
    if c.version > 0x20000:
        c.u32(r, "display")
        if r["display"] == 5:
            c.u32(r, "numSymbols")
            for i in range(r["numSymbols"]):
                c.ztext(r, "symbol%d" % i)
        elif r["display"] == 4:
            c.ztext(r, "fpFormat")
    if c.version >= 0x60000:
        for f, form in (("lsbOffset", c.u32), ("dwarfIndex", c.u32), ("isProfiled", c.u8),
                        ("isPipeStageField", c.u8), ("threadID", c.u32), ("attribute", c.u32)):
            form(r, f)
    if c.version >= 0x70000:
        c.u32(r, "canonicalRegisterNumber")


def reg(c, r):
    c.u32(r, "regNumber")
    for i in range(16):
        c.u8(r, "byte%d" % i)
    if c.version >= 0x60000:
        c.u16(r, "offset128")
    if c.version > 0x20000:
        c.u8(r, "isUndefined")
    if c.version >= 0x60000:
        c.u32(r, "attribute")


def cacheinfo(c, r):
    if c.version > 0x20000:
        for f in ("cacheLineSize", "cacheTagBits", "associativity"):
            c.u16(r, f)
        c.u8(r, "writeThrough")


def paraminfo(c, r):
    if c.version >= 0x60000:
        c.u32(r, "id")
        c.limited(r, "name", c.text_limit)
        c.u32(r, "dataType")
        c.limited(r, "description", 1024)
        c.u32(r, "isRunTime")
        for f in ("minValue", "maxValue", "defaultValue"):
            c.word(r, f)
        c.limited(r, "defaultString", 1024)


def paramvalue(c, r):
    if c.version >= 0x60000:
        c.u32(r, "parameterID")
        c.u32(r, "dataType")
        c.word(r, "intValue")
        c.limited(r, "stringValue", 1024)


def targetinfo(c, r):
    c.u32(r, "id")
    c.limited(r, "targetName", c.text_limit)
    c.limited(r, "instanceName", c.text_limit)
    c.limited(r, "version", 1024)
    c.limited(r, "description", 1024)
    c.limited(r, "componentType", c.text_limit)
    c.u32(r, "numberOfParameters")
    c.u8(r, "executesSoftware")
    c.u32(r, "isHardwareModel")
    c.limited(r, "systemName", c.text_limit)
    c.u32(r, "systemID")
    c.limited(r, "systemDescription", 1024)
    if c.version >= 0x70000:
        c.u8(r, "canRunInBackground")


def profilesetup(c, r):
    for f in ("a", "b", "c"):
        c.u32(r, f)
    c.word(r, "start")
    c.word(r, "end")


def profiletrace(c, r):
    c.u32(r, "kind")
    if r["kind"] == 0:
        location(c, r)
    elif r["kind"] == 1:
        c.u32(r, "value")


def regaccess(c, r):
    if c.version >= 0x60000:
        c.u32(r, "regNumber")
        c.word(r, "reads")
        c.word(r, "writes")


def memaccess(c, r):
    if c.version >= 0x60000:
        c.u64(r, "address")
        c.word(r, "reads")
        c.word(r, "writes")


def instruction(c, r):
    if c.version >= 0x60000:
        c.u32(r, "value")
        c.limited(r, "mnemonic", 1024)
        c.limited(r, "description", 1024)
        c.word(r, "count")


BPT_SAMPLE = dict(overlay=0, space=1, addr=0x800000001000, sizeOfAddressRange=4, enabled=1, conditions="r0 == 1",
                  useFormalCondition=1, conditionOperator=2, comparisonValue=0x55, threadID=1, ignoreCount=3,
                  bitwidth=32, type=1, regNumber=5, temporary=0, triggerType=2, continueExecution=1)

# The same values as the samples of voka_record_tool.
SAMPLES = {
    "location": (location, dict(space=3, addr=0x123456789)),
    "fulladdress": (fulladdress, dict(overlay=2, space=3, addr=0x123456789)),
    "features": (features, dict(targetName="core", targetVersion="r1p0", nrBreakpointsAvailable=8,
                                fOverlaySupportAvailable=1, fProfilingAvailable=0, nrResetLevels=1, nrExecModes=2,
                                nrExceptions=3, nrMemSpaces=4, nrRegisterGroups=5, nrPipeStages=6, nPCRegNum=15,
                                handledBreakpoints=4, nrOfHWThreads=2, nExtendedTargetFeaturesRegNumValid=1,
                                nExtendedTargetFeaturesRegNum=99, canonicalRegisterDescription="regs",
                                canonicalMemoryDescription="mems", canCompleteMultipleInstructionsPerCycle=1)),
    "bpt": (bpt, BPT_SAMPLE),
    "bptdesc": (bptdesc, dict(BPT_SAMPLE, bptNumber=9)),
    "execmode": (execmode, dict(number=1, name="Run")),
    "resetlevel": (resetlevel, dict(number=2, name="Warm")),
    "exception": (exception, {"number": 3, "name": "IRQ", "vector.space": 0, "vector.addr": 0x18}),
    "pipestage": (pipestage, dict(id=4, name="EX", contentInfoRegisterId=7)),
    "pipestagefield": (pipestagefield, dict(pipeStageId=4, registerId=7)),
    "memspace": (memspace, dict(name="Memory", description="Main", memSpaceId=1, bitsPerMau=8,
                                maxAddress=0xFFFFFFFFFF, nrMemBlocks=2, isProgramMemory=1, minAddress=0x100,
                                isVirtualMemory=0, isCache=1, endianness=1, invariance=0, dwarfMemSpaceId=5,
                                canonicalMemoryNumber=6)),
    "memblock": (memblock, dict({"mau%d" % i: 0 for i in range(32)}, mau0=1, mau1=2, mau2=4, name="RAM",
                                description="Main RAM", id=1, parentID=0, startAddr=0x1000, endAddr=0x1FFF,
                                cyclesToAccess=2, readWrite=2, endianness=0, invariance=0)),
    "reggroup": (reggroup, dict(groupID=1, name="Core", numRegsInGroup=16, description="Core registers", flag=1)),
    "reginfo": (reginfo, dict(name="R0", description="General", regNumber=0, bitsWide=32, hasSideEffects=0, type=1,
                              count=2, display=5, numSymbols=2, symbol0="a", symbol1="b", fpFormat="ieee",
                              lsbOffset=0, dwarfIndex=0, isProfiled=1, isPipeStageField=0, threadID=0, attribute=1,
                              canonicalRegisterNumber=3)),
    "reg": (reg, dict({"byte%d" % i: i for i in range(16)}, regNumber=7, offset128=1, isUndefined=1, attribute=2)),
    "cacheinfo": (cacheinfo, dict(cacheLineSize=64, cacheTagBits=20, associativity=4, writeThrough=1)),
    "paraminfo": (paraminfo, dict(id=1, name="speed", dataType=3, description="Clock", isRunTime=1, minValue=-1,
                                  maxValue=100, defaultValue=10, defaultString="ten")),
    "paramvalue": (paramvalue, dict(parameterID=1, dataType=3, intValue=-5, stringValue="abc")),
    "targetinfo": (targetinfo, dict(id=1, targetName="ORVAN_Vantel-H52x4_core", instanceName="cpu0", version="1.0",
                                    description="A core", componentType="Core", numberOfParameters=3,
                                    executesSoftware=1, isHardwareModel=0, systemName="Sys", systemID=9,
                                    systemDescription="A system", canRunInBackground=1)),
    "profilesetup": (profilesetup, dict(a=1, b=2, c=3, start=0x10, end=0x20)),
    "profiletrace": (profiletrace, dict(kind=0, space=1, addr=0x40)),
    "regaccess": (regaccess, dict(regNumber=5, reads=10, writes=11)),
    "memaccess": (memaccess, dict(address=0x8000, reads=1, writes=2)),
    "instruction": (instruction, dict(value=7, mnemonic="add", description="Add", count=99)),
}


def encode(name, version, record=None):
    describe, sample = SAMPLES[name]
    c = Codec(version)
    describe(c, dict(record if record is not None else sample))
    return bytes(c.out)


def decode(name, version, data):
    describe, _ = SAMPLES[name]
    c = Codec(version, data)
    r = {}
    # Fields whose presence depends on earlier ones are read in order, so a
    # missing key means the field was not on the wire.
    describe(c, _ReadDict(r))
    if c.at != len(data):
        raise ValueError("%d bytes left over" % (len(data) - c.at))
    return r


class _ReadDict(dict):
    """Collects what a reading Codec stores; absent keys read as 0."""

    def __init__(self, target):
        super().__init__()
        self.target = target

    def __setitem__(self, key, value):
        self.target[key] = value
        super().__setitem__(key, value)

    def __missing__(self, key):
        return 0


def masked(name, version, sample):
    """The sample as a peer of that version sees it: words cut at 0x20000."""
    expected = {}
    probe = Codec(version)
    fields = []

    class Recorder(dict):
        def __getitem__(self, key):
            fields.append(key)
            return sample[key]

    SAMPLES[name][0](probe, Recorder())
    for key in fields:
        value = sample[key]
        expected[key] = value
    return expected


class Records(unittest.TestCase):
    """Python's bytes read by C++ and C++'s bytes read by Python give equal
    records, for every record and every version that changes the encoding."""

    @classmethod
    def setUpClass(cls):
        cls.proc = subprocess.Popen([RECORD_TOOL, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    text=True)

    @classmethod
    def tearDownClass(cls):
        cls.proc.stdin.close()
        cls.proc.wait(30)
        cls.proc.stdout.close()

    def tool(self, *args):
        self.proc.stdin.write(" ".join(str(a) for a in args) + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def test_every_record_both_ways(self):
        for name in SAMPLES:
            for version in VERSIONS:
                with self.subTest(record=name, version=hex(version)):
                    mine = encode(name, version)
                    theirs = bytes.fromhex(self.tool("encode", name, "%x" % version))
                    self.assertEqual(mine.hex(), theirs.hex())
                    read = decode(name, version, theirs)
                    expected = masked(name, version, SAMPLES[name][1])
                    for key, value in expected.items():
                        got = read.get(key, 0)
                        if isinstance(value, int) and value < 0:
                            got -= 1 << (8 * (4 if version == 0x20000 or key in ("dwarfIndex",) else 8))
                        if isinstance(value, int) and version == 0x20000 and key in ("addr", "maxAddress",
                                                                                       "comparisonValue"):
                            value &= 0xFFFFFFFF
                        self.assertEqual(value, got, key)
                    if mine:
                        self.assertEqual(mine.hex(), self.tool("decode", name, "%x" % version, mine.hex()))

    def test_edges(self):
        # Limits: a 100-character register name is cut at 6.x, whole at 7.0.
        record = dict(SAMPLES["reginfo"][1], name="r" * 100)
        self.assertEqual(b"r" * 63 + b"\0", encode("reginfo", 0x6FFFF, record)[:64])
        self.assertEqual(b"r" * 100 + b"\0", encode("reginfo", 0x70000, record)[:101])
        self.assertEqual(encode("reginfo", 0x70000, record).hex(),
                         self.tool("decode", "reginfo", "70000", encode("reginfo", 0x70000, record).hex()))
        # A short body is refused, not read past.
        body = encode("bpt", 0x70001)
        self.assertEqual("fail", self.tool("decode", "bpt", "70001", body[:-1].hex()))


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    RECORD_TOOL = sys.argv.pop(1)
    unittest.main(verbosity=2)
