#!/usr/bin/env python3
"""The virtio network device end to end, against peers sharing none of its
code: the scripted driver gets an address by DHCP from user-mode networking
and moves 256 KiB each way through a Python echo server on 127.0.0.1, on the
modern and the legacy transport, with offloads and without. The frames the
device handed to user-mode networking and got from it are dumped, turned
into a capture by Debian's text2pcap and read by tshark with checksum checks.

Usage: virtio_peers_test.py <virtio_driver program>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "usernet", "peer"))
from peers import TcpEchoServer  # noqa: E402
from usernet_dump_test import parse_dump, tshark, write_capture  # noqa: E402

DRIVER = None
BYTES = 256 * 1024


class EndToEndTest(unittest.TestCase):
    def exchange(self, transport, offload):
        for tool in ("text2pcap", "tshark"):
            if shutil.which(tool) is None:
                self.fail(tool + " is missing: scripts/install-deps.sh installs it")
        server = TcpEchoServer()
        env = dict(os.environ, TOVARO_USERNET_DUMP="etherin,etherout")
        try:
            result = subprocess.run([DRIVER, "tcp", str(server.port), str(BYTES), transport, offload],
                                    capture_output=True, text=True, timeout=240, env=env)
        finally:
            server.close()
        lines = [line for line in result.stdout.splitlines() if not line.startswith(("#", "0"))]
        self.assertEqual(0, result.returncode, "\n".join(lines[-20:]) + result.stderr[-2000:])
        self.assertIn("ok", lines)
        self.assertEqual(BYTES, server.received)
        self.assertTrue(server.saw_end)

        packets = parse_dump(result.stdout)
        self.assertEqual({"etherin", "etherout"}, {tag for tag, _ in packets})
        with tempfile.TemporaryDirectory() as scratch:
            capture = write_capture(packets, scratch)
            lengths = tshark(capture, "-T", "fields", "-e", "frame.len").split()
            self.assertEqual([len(data) for _, data in packets], [int(n) for n in lengths])
            protocols = tshark(capture, "-T", "fields", "-e", "frame.protocols").splitlines()
            self.assertTrue(any(":dhcp" in p for p in protocols), "DHCP")
            self.assertTrue(any(":tcp" in p for p in protocols), "TCP")
            bad = tshark(capture, "-Y", "ip.checksum.status == 0 || tcp.checksum.status == 0 || "
                                        "udp.checksum.status == 0 || _ws.malformed", "-T", "fields",
                         "-e", "frame.number")
            self.assertEqual("", bad.strip(), "frames with a bad checksum or a decoding error")
            largest = max(len(data) for tag, data in packets if tag == "etherin")
            if offload == "none":
                self.assertLessEqual(largest, 1514)
            else:
                self.assertGreater(largest, 1514, "the guest's large segments reach the host whole")

    def test_modern_with_offloads(self):
        self.exchange("modern", "gso, gro")

    def test_modern_without_offloads(self):
        self.exchange("modern", "none")

    def test_legacy_with_offloads(self):
        self.exchange("legacy", "gso, gro")

    def test_legacy_without_offloads(self):
        self.exchange("legacy", "none")


if __name__ == "__main__":
    DRIVER = sys.argv[1]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
