#!/usr/bin/env python3
"""The transport alone, through a small server program with a fake global
instance: handshakes and refusals, the three formats, hostile bytes. The
client is the independent one of scripts/tavi_client.py.

Usage: wire_client_test.py <server program>
The server program prints "listening on port <port>, target <instance id>"
and serves until its standard input ends.
"""
import os
import re
import struct
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, Double, decode_response, register_u64, request  # noqa: E402

SERVER = {}


def connection(handshake=CONNECT):
    return Connection(SERVER["port"], handshake)


class WireTest(unittest.TestCase):
    def test_handshake_reply_is_exact(self):
        conn = connection()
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
                conn = connection(handshake)
                self.assertEqual(reply, conn.header())
                self.assertTrue(conn.closed())
                conn.close()

    def test_u64json_registration_and_calls(self):
        conn = connection()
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

        other = connection()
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
        conn = connection(b"CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviJson\r\n\r\n")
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
        conn = connection(handshake=None)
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
        conn = connection()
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
