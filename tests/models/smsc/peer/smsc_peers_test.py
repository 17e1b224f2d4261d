#!/usr/bin/env python3
"""The ethernet controller against peers that share none of its code: a
packet server speaking the pipe protocol, a UDP echo server reached through
the host bridge and user-mode networking, and Debian's text2pcap and tshark
reading the packet dump. Everything listens on 127.0.0.1.

Usage: smsc_peers_test.py <scripted driver program>
"""
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "usernet", "peer"))
from peers import UdpEchoServer  # noqa: E402

DRIVER = None
DRIVER_MAC = bytes.fromhex("525400123456")


def message(kind, payload=b""):
    return b"S" + bytes([kind]) + struct.pack("<H", len(payload)) + payload


def data_message(status, frame):
    return message(3, struct.pack("<H", status) + frame)


def frame_of(length, seed):
    return bytes((seed + i * 7) & 255 for i in range(length))


def receive_exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            break
        data += chunk
    return data


def receive_message(conn):
    header = receive_exactly(conn, 4)
    if len(header) < 4:
        return None
    magic, kind, length = struct.unpack("<cBH", header)
    return magic, kind, receive_exactly(conn, length)


class PacketServer:
    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(1)
        self.sock.settimeout(30)
        self.port = self.sock.getsockname()[1]

    def accept(self):
        conn, _ = self.sock.accept()
        conn.settimeout(30)
        return conn

    def close(self):
        self.sock.close()


class Driver:
    """The scripted driver with the pipe back end, driven line by line."""

    def __init__(self, port, env_value=None):
        env = dict(os.environ, TOVARO_SMSC_INTERFACE=env_value or "pipe:%d" % port)
        env.pop("TOVARO_SMSC_DUMP", None)
        self.proc = subprocess.Popen([DRIVER, "script"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)
        self.lines = []

    def ask(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("the driver ended")
            line = line.strip()
            self.lines.append(line)
            if line.split(" ")[0] in ("sent", "no", "frame", "none"):
                return line

    def finish(self):
        out, err = self.proc.communicate("quit\n", timeout=60)
        return self.lines + out.splitlines(), err


def setup_fields(payload):
    one, size, prms, rxen, allmulti = struct.unpack("<IIBBB", payload[:11])
    return {"one": one, "size": size, "promiscuous": prms, "receive": rxen, "allmulti": allmulti,
            "table": payload[11:19], "mac": payload[19:25]}


class PipeTest(unittest.TestCase):
    def test_exchange_with_a_packet_server(self):
        server = PacketServer()
        driver = Driver(server.port)
        try:
            conn = server.accept()
            # The reset's setup changes: receive disabled, then the MAC
            # address; the driver's RXEN write follows.
            setups = [receive_message(conn) for _ in range(3)]
            for magic, kind, payload in setups:
                self.assertEqual((b"S", 1, 28), (magic, kind, len(payload)))
            first, second, third = (setup_fields(p) for _, _, p in setups)
            self.assertEqual((1, 28, 0, 0), (first["one"], first["size"], first["promiscuous"], first["receive"]))
            self.assertEqual(bytes(6), first["mac"])
            self.assertEqual(DRIVER_MAC, second["mac"])
            self.assertEqual(1, third["receive"])

            sent = frame_of(60, 3)
            self.assertEqual("sent", driver.ask("send " + sent.hex()))
            self.assertEqual((b"S", 3, b"\x00\x00" + sent), receive_message(conn))
            odd = frame_of(61, 4)
            self.assertEqual("sent", driver.ask("send " + odd.hex()))
            self.assertEqual((b"S", 3, b"\x00\x00" + odd), receive_message(conn))

            conn.sendall(data_message(0x0101, frame_of(64, 1)))  # before the welcome: dropped
            conn.sendall(message(2, b"hello"))
            conn.sendall(data_message(0x0C00, frame_of(64, 2)))
            conn.sendall(data_message(0x0000, frame_of(61, 5)))
            self.assertEqual("frame 0c00 " + frame_of(64, 2).hex(), driver.ask("recv 5000"))
            self.assertEqual("frame 1000 " + frame_of(61, 5).hex(), driver.ask("recv 5000"))
            self.assertEqual("none", driver.ask("recv 200"))

            conn.sendall(message(4))
            conn.sendall(data_message(0, frame_of(60, 9)))  # after Close: never read
            self.assertEqual("none", driver.ask("recv 500"))
            self.assertEqual("sent", driver.ask("send " + sent.hex()))
            self.assertEqual((b"S", 3, b"\x00\x00" + sent), receive_message(conn))
            lines, _ = driver.finish()
            self.assertNotIn("Connection Closed.", lines, "Close ends reception without a read failing")
            conn.close()
        finally:
            server.close()
            if driver.proc.poll() is None:
                driver.proc.kill()

    def test_server_that_hangs_up(self):
        server = PacketServer()
        driver = Driver(server.port)
        try:
            conn = server.accept()
            for _ in range(3):
                receive_message(conn)
            conn.sendall(message(2))
            conn.close()
            self.assertEqual("none", driver.ask("recv 500"))
            self.assertEqual("sent", driver.ask("send " + frame_of(60, 1).hex()))
            lines, _ = driver.finish()
            self.assertEqual(1, lines.count("Connection Closed."), lines)
        finally:
            server.close()

    def test_no_server(self):
        # Bound and never listened on, for the whole test: a connection to
        # the port is refused, and nobody else can take it meanwhile.
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        self.addCleanup(probe.close)
        port = probe.getsockname()[1]
        driver = Driver(port)
        self.assertEqual("sent", driver.ask("send " + frame_of(60, 1).hex()))
        self.assertEqual("none", driver.ask("recv 100"))
        _, err = driver.finish()
        self.assertIn("Failed to connect to port %d. Error=" % port, err)
        self.assertEqual(0, driver.proc.returncode)


DUMP_HEADER = re.compile(r"^#(\d{6}) (Recv Packet|Send Packet) len=(\d{4})$")
DUMP_LINE = re.compile(r"^([0-9a-f]{4}) ((?: [0-9a-f]{2}){1,16})$")


def parse_dump(text):
    """(number, label, bytes) per dumped frame; other lines are not the dump's."""
    frames = []
    for line in text.splitlines():
        header = DUMP_HEADER.match(line)
        if header:
            frames.append((int(header.group(1)), header.group(2), int(header.group(3)), bytearray()))
            continue
        body = DUMP_LINE.match(line)
        if body and frames:
            assert int(body.group(1), 16) == len(frames[-1][3]), line
            frames[-1][3].extend(bytes.fromhex(body.group(2).replace(" ", "")))
    return frames


class EndToEndTest(unittest.TestCase):
    def run_udp(self, dump=None):
        server = UdpEchoServer()
        env = dict(os.environ)
        env.pop("TOVARO_SMSC_INTERFACE", None)
        env.pop("TOVARO_SMSC_DUMP", None)
        if dump is not None:
            env["TOVARO_SMSC_DUMP"] = dump
        try:
            result = subprocess.run([DRIVER, "udp", str(server.port)], capture_output=True, text=True,
                                    timeout=120, env=env)
        finally:
            server.close()
        self.assertEqual(0, result.returncode, result.stdout[-2000:] + result.stderr[-2000:])
        self.assertIn("ok", result.stdout.splitlines())
        self.assertEqual(1, server.queries)
        return result

    def test_udp_echo_through_the_bridge_and_user_mode_networking(self):
        self.run_udp()

    def test_dump_goes_where_the_variable_says_and_tshark_reads_it(self):
        for tool in ("text2pcap", "tshark"):
            if shutil.which(tool) is None:
                self.fail(tool + " is missing: scripts/install-deps.sh installs it")
        to_stdout = parse_dump(self.run_udp("yes").stdout)
        self.assertEqual(4, len(to_stdout))
        result = self.run_udp("stderr")
        self.assertEqual([], parse_dump(result.stdout))
        frames = parse_dump(result.stderr)
        self.assertEqual([1, 2, 3, 4], [n for n, _, _, _ in frames])
        self.assertEqual(["Send Packet", "Recv Packet", "Send Packet", "Recv Packet"], [l for _, l, _, _ in frames])
        for _, _, length, data in frames:
            self.assertEqual(length, len(data))
        with tempfile.TemporaryDirectory() as scratch:
            dump = os.path.join(scratch, "dump.txt")
            with open(dump, "w") as f:
                f.write(result.stderr)
            capture = os.path.join(scratch, "dump.pcap")
            subprocess.run(["text2pcap", "-q", dump, capture], check=True, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            decoded = subprocess.run(["tshark", "-n", "-r", capture, "-o", "udp.check_checksum:TRUE", "-o",
                                      "ip.check_checksum:TRUE", "-T", "fields", "-e", "frame.len", "-e",
                                      "frame.protocols", "-e", "_ws.malformed", "-e", "_ws.expert"],
                                     capture_output=True, text=True, timeout=120)
            self.assertEqual(0, decoded.returncode, decoded.stderr)
            rows = [line.split("\t") for line in decoded.stdout.splitlines()]
            self.assertEqual([str(length) for _, _, length, _ in frames], [row[0] for row in rows])
            self.assertEqual(["eth:ethertype:arp", "eth:ethertype:arp", "eth:ethertype:ip:udp:data",
                              "eth:ethertype:ip:udp:data"], [row[1] for row in rows])
            for row in rows:
                self.assertEqual("", "".join(row[2:]).strip(), row)


if __name__ == "__main__":
    DRIVER = sys.argv.pop(1)
    unittest.main()
