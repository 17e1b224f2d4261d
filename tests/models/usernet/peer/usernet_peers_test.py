#!/usr/bin/env python3
"""User-mode networking against peers that share none of its code: Python
standard-library TCP and UDP echo servers, a name server stand-in and a
server that sends urgent data and resets, on 127.0.0.1, reached by the
scripted guest, and a Python client that reaches the guest through a port
forward.

Usage: usernet_peers_test.py <scripted guest program>
"""
import os
import socket
import subprocess
import sys
import tempfile
import unittest

from peers import TcpEchoServer, UdpEchoServer, UrgentThenResetServer

GUEST = None
MEBIBYTE = 1 << 20


def run_guest(*args, timeout=180):
    result = subprocess.run([GUEST] + [str(a) for a in args], capture_output=True, text=True, timeout=timeout)
    return result.returncode, result.stdout + result.stderr


def dns_answer(query):
    """A response to the query: same id, QR and RA set, one A record."""
    header = query[:2] + b"\x81\x80" + query[4:6] + b"\x00\x01\x00\x00\x00\x00"
    answer = b"\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\xc0\x00\x02\x01"
    return header + query[12:] + answer


class PeersTest(unittest.TestCase):
    def test_tcp_mebibyte_each_way_through_the_nat(self):
        server = TcpEchoServer()
        try:
            code, output = run_guest("tcp", server.port, MEBIBYTE)
            self.assertEqual(0, code, output)
            self.assertIn("ok", output)
            self.assertEqual(MEBIBYTE, server.received)
            self.assertTrue(server.saw_end, "the guest's FIN reaches the host as end of stream")
        finally:
            server.close()

    def test_urgent_byte_and_reset_reach_the_guest(self):
        for apart in (True, False):
            with self.subTest(apart=apart):
                server = UrgentThenResetServer(apart)
                try:
                    code, output = run_guest("urgent", server.port, timeout=60)
                    self.assertEqual(0, code, output)
                    self.assertIsNone(server.error)
                    self.assertTrue(server.reset_sent)
                finally:
                    server.close()

    def test_udp_echo(self):
        server = UdpEchoServer()
        try:
            code, output = run_guest("udp", server.port)
            self.assertEqual(0, code, output)
            self.assertEqual(1, server.queries)
        finally:
            server.close()

    def test_name_query_to_the_gateway_reaches_the_hosts_name_server(self):
        try:
            server = UdpEchoServer(53, dns_answer)
        except OSError as e:
            self.skipTest("127.0.0.1 port 53 cannot be bound here: %s" % e)
        try:
            with tempfile.TemporaryDirectory() as scratch:
                path = os.path.join(scratch, "resolv.conf")
                with open(path, "w") as f:
                    f.write("nameserver 127.0.0.1\nsearch lab.example\n")
                code, output = run_guest("dns", path)
            self.assertEqual(0, code, output)
            self.assertEqual(1, server.queries)
        finally:
            server.close()

    def test_host_client_reaches_guest_server_through_a_forward(self):
        proc = subprocess.Popen([GUEST, "forward"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            line = proc.stdout.readline()
            self.assertTrue(line.startswith("forward-port "), line)
            port = int(line.split()[1])
            payload = bytes((i * 31 + 7) & 255 for i in range(200000))
            with socket.create_connection(("127.0.0.1", port), timeout=60) as conn:
                conn.sendall(payload)
                conn.shutdown(socket.SHUT_WR)
                echoed = bytearray()
                while True:
                    data = conn.recv(65536)
                    if not data:
                        break
                    echoed += data
            self.assertEqual(payload, bytes(echoed))
            rest = proc.communicate(timeout=60)[0]
            self.assertEqual(0, proc.returncode, rest)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


if __name__ == "__main__":
    GUEST = sys.argv[1]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
