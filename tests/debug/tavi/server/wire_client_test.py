#!/usr/bin/env python3
"""A debugger's side of the Tavi wire, written from the protocol description
alone (Python 3 standard library, no code shared with the server): its own
U64JSON encoder and decoder, frames, handshakes and HTTP messages.

Usage: wire_client_test.py <server program>
The server program prints "listening on port <port>, target <instance id>"
and serves until its standard input ends.
"""
import json
import re
import socket
import struct
import subprocess
import sys
import threading
import unittest

MASK64 = (1 << 64) - 1
OK_REPLY = b"TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp\r\n\r\n"
CONNECT = b"CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json, TaviJson\r\n\r\n"
SERVER = {}


# ---- U64JSON, from the word table of the encoding ----

class Double(float):
    """A number sent as NumberDouble."""


def encode(value):
    if value is None:
        return [0xCD << 56]
    if value is True:
        return [0xCF << 56]
    if value is False:
        return [0xCE << 56]
    if isinstance(value, Double):
        return [0xCA << 56, struct.unpack("<Q", struct.pack("<d", value))[0]]
    if isinstance(value, int):
        if value < 0:
            if value >= -(1 << 60):
                return [value & 0x1FFFFFFFFFFFFFFF]
            return [0xC1 << 56, value & MASK64]
        if value < (1 << 60) or value >= 0xF << 60:
            return [value]
        return [0xC0 << 56, value]
    if isinstance(value, str):
        data = value.encode("utf-8")
        m = len(data)
        if m <= 6 or (m <= 255 and 0x20 <= data[6] <= 0x7F):
            if m <= 6:
                head = bytes([m]) + data + bytes(6 - m) + b" "
                return list(struct.unpack("<Q", head))
            raw = bytes([m]) + data
            raw += bytes(-len(raw) % 8)
            return list(struct.unpack("<%dQ" % (len(raw) // 8), raw))
        raw = data + bytes(-m % 8)
        return [(0xCC << 56) | m] + list(struct.unpack("<%dQ" % (len(raw) // 8), raw))
    if isinstance(value, list):
        body = [w for element in value for w in encode(element)]
        return [(0xA0 << 56) | (len(body) + 2), len(value)] + body
    if isinstance(value, dict):
        body = []
        for name, member in value.items():
            body += encode(name) + encode(member)
        return [(0xB0 << 56) | (len(body) + 2), len(value)] + body
    raise TypeError(value)


def request(request_id, dest, method, params, notification=False):
    body = [request_id if not notification else 0, dest] + encode(method) + encode(dict({"instId": dest}, **params))
    kind = 0xE1 if notification else 0xE0
    return [(kind << 56) | (0x20 << 48) | (len(body) + 1)] + body


def decode(words, at=0):
    """The value at words[at] and the index after it."""
    w = words[at]
    top, nibble = w >> 56, w >> 60
    if nibble in (0x0, 0xF):
        return w, at + 1
    if nibble == 0x1:
        return (w | (0xF << 60)) - (1 << 64), at + 1
    if 0x2 <= nibble <= 0x7:
        m = w & 0xFF
        count = m // 8 + 1
        raw = struct.pack("<%dQ" % count, *words[at:at + count])
        return raw[1:1 + m].decode("utf-8"), at + count
    n = w & ((1 << 56) - 1)
    if top == 0x80:
        return list(words[at + 1:at + 1 + n]), at + 1 + n
    if top in (0xA0, 0xB0):
        end, count, at = at + n, words[at + 1], at + 2
        if top == 0xA0:
            items = []
            for _ in range(count):
                item, at = decode(words, at)
                items.append(item)
            assert at == end
            return items, end
        members = {}
        for _ in range(count):
            name, at = decode(words, at)
            members[name], at = decode(words, at)
        assert at == end
        return members, end
    if top == 0xC0:
        return words[at + 1], at + 2
    if top == 0xC1:
        return words[at + 1] - (1 << 64) if words[at + 1] >> 63 else words[at + 1], at + 2
    if top == 0xCA:
        return struct.unpack("<d", struct.pack("<Q", words[at + 1]))[0], at + 2
    if top in (0xCB, 0xCC):
        count = (n + 7) // 8
        raw = struct.pack("<%dQ" % count, *words[at + 1:at + 1 + count])[:n]
        return (raw if top == 0xCB else raw.decode("utf-8")), at + 1 + count
    if top == 0xCD:
        return None, at + 1
    if top in (0xCE, 0xCF):
        return top == 0xCF, at + 1
    raise ValueError("word 0x%x starts no value" % w)


def decode_response(words):
    assert words[0] >> 56 == 0xE2, "not a response: 0x%x" % words[0]
    assert (words[0] >> 48) & 0xFF == 0x20
    assert words[0] & ((1 << 48) - 1) == len(words)
    code = words[3] & 0xFFFFFFFF
    if code == 0:
        result, end = decode(words, 4)
        assert end == len(words)
        return {"id": words[1], "dest": words[2], "result": result}
    message, end = decode(words, 4)
    return {"id": words[1], "dest": words[2], "code": code, "message": message}


# ---- The wire ----

class Connection:
    def __init__(self, handshake=CONNECT):
        self.sock = socket.create_connection(("127.0.0.1", SERVER["port"]), timeout=20)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.held = b""
        if handshake:
            self.sock.sendall(handshake)

    def close(self):
        self.sock.close()

    def read_until(self, complete):
        while True:
            length = complete(self.held)
            if length:
                unit, self.held = self.held[:length], self.held[length:]
                return unit
            data = self.sock.recv(65536)
            if not data:
                raise EOFError("server closed the connection; held %r" % self.held)
            self.held += data

    def header(self):
        return self.read_until(lambda b: b.find(b"\r\n\r\n") + 4 if b"\r\n\r\n" in b else 0)

    def closed(self):
        try:
            while self.sock.recv(65536):
                pass
            return True
        except ConnectionResetError:
            return True

    def send_u64(self, words):
        self.sock.sendall(b"TaviU64Json:" + struct.pack("<I", 8 * len(words)) +
                          struct.pack("<%dQ" % len(words), *words) + b"\n")

    def read_u64(self):
        def complete(b):
            if len(b) < 16:
                return 0
            assert b[:12] == b"TaviU64Json:", b[:16]
            n = struct.unpack("<I", b[12:16])[0]
            return n + 17 if len(b) >= n + 17 else 0
        frame = self.read_until(complete)
        assert frame[-1:] == b"\n"
        return list(struct.unpack("<%dQ" % ((len(frame) - 17) // 8), frame[16:-1]))

    def call_u64(self, words):
        self.send_u64(words)
        return decode_response(self.read_u64())

    def send_json(self, value):
        text = json.dumps(value).encode()
        self.sock.sendall(b"TaviJson:%d:" % len(text) + text + b"\n")

    def read_json(self):
        def complete(b):
            match = re.match(rb"TaviJson:(\d+):", b)
            if not match:
                assert len(b) < 20 or b.startswith(b"TaviJson:"), b[:20]
                return 0
            total = match.end() + int(match.group(1)) + 1
            return total if len(b) >= total else 0
        frame = self.read_until(complete)
        assert frame.endswith(b"\n")
        return json.loads(frame[frame.index(b":", 9) + 1:-1])

    def post(self, value):
        body = json.dumps(value).encode()
        self.sock.sendall(b"POST / HTTP/1.1\r\nContent-Type: application/json-rpc\r\nContent-Length: %d\r\n\r\n"
                          % len(body) + body)
        head = self.header()
        length = int(re.search(rb"\r\nContent-Length: (\d+)\r\n", head).group(1))
        return head, json.loads(self.read_until(lambda b: length if len(b) >= length else 0))


def register_u64(conn, name):
    reply = conn.call_u64(request(1, 0, "instanceRegistry_registerInstance", {"instName": name, "uniquify": True}))
    assert "result" in reply, reply
    return reply["result"]["instId"]


class WireTest(unittest.TestCase):
    def test_handshake_reply_is_exact(self):
        conn = Connection()
        self.assertEqual(OK_REPLY, conn.header())
        conn.close()

    def test_refusals_are_answered_and_closed(self):
        cases = [
            (b"PUT / HTTP/1.1\r\n\r\n",
             b"TaviRpc/1.0 405 Method Not Allowed (please specify CONNECT)\r\nAllow: CONNECT\r\n\r\n"),
            (b"CONNECT /x TaviRpc/1.0\r\nSupported-Formats: TaviU64Json\r\n\r\n",
             b"TaviRpc/1.0 404 Not found (please always specify '/' as path)\r\n\r\n"),
            (b"GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
             b"Sec-WebSocket-Protocol: TaviU64Json\r\n\r\n",
             b"TaviRpc/1.0 501 Not implemented (server does not support any of the formats supported by the "
             b"client)\r\n\r\n"),
        ]
        for handshake, reply in cases:
            with self.subTest(handshake=handshake):
                conn = Connection(handshake)
                self.assertEqual(reply, conn.header())
                self.assertTrue(conn.closed())
                conn.close()

    def test_u64json_registration_and_calls(self):
        conn = Connection()
        self.assertEqual(OK_REPLY, conn.header())
        first = register_u64(conn, "py.dbg")
        self.assertGreaterEqual(first, 2)
        self.assertNotEqual(SERVER["target"], first)
        payload = {"text": "x" * 300, "short": "abc", "seven": "abcdef\n", "negative": -5, "big": (1 << 63) + 1,
                   "huge negative": -(1 << 62), "half": Double(1.5), "flags": [True, False, None], "nested": {"a": []}}
        reply = conn.call_u64(request(first << 32 | 2, SERVER["target"], "instance_ping", {"payload": payload}))
        self.assertEqual(first << 32 | 2, reply["id"])
        self.assertEqual(first, reply["dest"])
        self.assertEqual(payload, reply["result"])

        reply = conn.call_u64(request(first << 32 | 3, SERVER["target"], "no_such_function", {}))
        self.assertEqual(0xE110, reply["code"])
        self.assertEqual("TaviFunctionDecoder::taviHandleRequest(): Function 'no_such_function' not supported by "
                         "instance instId=%d" % SERVER["target"], reply["message"])

        other = Connection()
        other.header()
        second = register_u64(other, "py.dbg")
        self.assertNotEqual(first, second)
        # A connection speaks only for its own instances.
        reply = other.call_u64(request(first << 32 | 4, SERVER["target"], "instance_ping", {}))
        self.assertEqual(0xE100, reply["code"])
        self.assertEqual("Request id names caller instance %d, which is not registered through this connection."
                         % first, reply["message"])
        conn.close()
        other.close()

    def test_taviJson_framing(self):
        conn = Connection(b"CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviJson\r\n\r\n")
        self.assertEqual(OK_REPLY, conn.header())
        conn.send_json({"jsonrpc": "2.0", "id": 1, "method": "instanceRegistry_registerInstance",
                        "params": {"instId": 0, "instName": "py.json", "uniquify": True,
                                   "__sendIntegersAsObjects": True}})
        reply = conn.read_json()
        me = reply["result"]["instId"]
        self.assertTrue(reply["result"]["instName"].startswith("py.json"))
        conn.send_json({"jsonrpc": "2.0", "id": me << 32 | 2, "method": "instance_ping",
                        "params": {"instId": SERVER["target"], "payload": [1, "two", 1 << 40]}})
        reply = conn.read_json()
        self.assertEqual([1, "two", {"__TaviU64H": 256, "__Tavi64L": 0}], reply["result"])
        self.assertEqual({"__TaviU64H": me, "__Tavi64L": 2}, reply["id"])
        conn.close()

    def test_http_post(self):
        conn = Connection(handshake=None)
        head, body = conn.post({"jsonrpc": "2.0", "id": 1, "method": "instanceRegistry_registerInstance",
                                "params": {"instId": 0, "instName": "py.http", "uniquify": True}})
        self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), head)
        self.assertIn(b"\r\nContent-Type: application/json-rpc\r\n", head)
        me = body["result"]["instId"]
        head, body = conn.post({"jsonrpc": "2.0", "id": me << 32 | 2, "method": "instance_ping",
                                "params": {"instId": SERVER["target"], "payload": "over HTTP"}})
        self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), head)
        self.assertEqual("over HTTP", body["result"])
        conn.close()

    def test_hostile_bytes_do_not_stop_the_connection(self):
        conn = Connection()
        conn.header()
        me = register_u64(conn, "py.hostile")
        conn.sock.sendall(b"TaviU64Json:\xf0\xff\xff\xff" + b"\xff" * 100)
        conn.sock.sendall(b"TaviJson:8:" + b"[" * 8 + b"\n")
        ping = request(me << 32 | 5, SERVER["target"], "instance_ping", {"payload": "alive"})
        frame = b"TaviU64Json:" + struct.pack("<I", 8 * len(ping)) + struct.pack("<%dQ" % len(ping), *ping) + b"\n"
        for byte in frame:
            conn.sock.sendall(bytes([byte]))
        self.assertEqual("alive", decode_response(conn.read_u64())["result"])
        conn.close()


def main():
    program = sys.argv.pop(1)
    server = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    log = []
    try:
        for line in server.stdout:
            line = line.decode(errors="replace")
            match = re.match(r"listening on port (\d+), target (\d+)", line)
            if match:
                break
            log.append(line)
        if not match:
            print("the server ended without a port:\n" + "".join(log))
            return 1
        SERVER["port"], SERVER["target"] = int(match.group(1)), int(match.group(2))
        # The server's log lines are read as they come, so that it never
        # blocks on a full pipe.
        reader = threading.Thread(target=lambda: log.extend(l.decode(errors="replace") for l in server.stdout))
        reader.daemon = True
        reader.start()
        result = unittest.main(exit=False, verbosity=2).result
        if not result.wasSuccessful():
            print("server log:\n" + "".join(log))
        return 0 if result.wasSuccessful() else 1
    finally:
        server.stdin.close()
        server.wait(timeout=30)


if __name__ == "__main__":
    sys.exit(main())
