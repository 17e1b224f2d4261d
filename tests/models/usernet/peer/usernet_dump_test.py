#!/usr/bin/env python3
"""The packet dump of user-mode networking read by an independent reader:
the scripted guest runs ARP, DHCP, a ping, UDP and TCP with
TOVARO_USERNET_DUMP=etherin,etherout; its dump becomes a capture through
Debian's text2pcap, which tshark then reads with checksum checks on.

Usage: usernet_dump_test.py <scripted guest program>
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from peers import TcpEchoServer, UdpEchoServer

GUEST = None
HEADER = re.compile(r"^#(\d+) (\w+):$")
LINE = re.compile(r"^([0-9a-f]{6})  ((?: [0-9a-f]{2}| {3}){16}) \| (.*) \|$")


def parse_dump(text):
    """(tag, bytes) per dumped packet; every line must follow the format."""
    packets = []
    for line in text.splitlines():
        header = HEADER.match(line)
        if header:
            packets.append((header.group(2), bytearray()))
            continue
        body = LINE.match(line)
        if body and packets:
            offset = int(body.group(1), 16)
            assert offset == len(packets[-1][1]), line
            data = bytes.fromhex(body.group(2).replace(" ", ""))
            shown = "".join(chr(b) if 0x20 <= b < 0x7F else "." for b in data)
            assert shown == body.group(3), line
            packets[-1][1].extend(data)
    return packets


def write_capture(packets, scratch):
    """The dumped packets as a capture file made by text2pcap; its path."""
    hexdump = os.path.join(scratch, "dump.txt")
    with open(hexdump, "w") as f:
        for _, data in packets:
            for at in range(0, len(data), 16):
                f.write("%06x %s\n" % (at, " ".join("%02x" % b for b in data[at:at + 16])))
    capture = os.path.join(scratch, "dump.pcap")
    subprocess.run(["text2pcap", "-q", hexdump, capture], check=True, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return capture


def tshark(capture, *args):
    result = subprocess.run(["tshark", "-n", "-r", capture, "-o", "ip.check_checksum:TRUE", "-o",
                             "tcp.check_checksum:TRUE", "-o", "udp.check_checksum:TRUE"] + list(args),
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError("tshark failed: " + result.stderr)
    return result.stdout


class DumpTest(unittest.TestCase):
    def test_tshark_reads_the_dump(self):
        for tool in ("text2pcap", "tshark"):
            if shutil.which(tool) is None:
                self.fail(tool + " is missing: scripts/install-deps.sh installs it")
        tcp = TcpEchoServer()
        udp = UdpEchoServer()
        with tempfile.TemporaryDirectory() as scratch:
            resolv = os.path.join(scratch, "resolv.conf")
            with open(resolv, "w") as f:
                f.write("nameserver 127.0.0.1\nnameserver 127.0.0.2\nsearch lab.example corp.lab.example\n")
            env = dict(os.environ, TOVARO_USERNET_DUMP="etherin,etherout")
            result = subprocess.run([GUEST, "dump", resolv, str(tcp.port), str(udp.port)], capture_output=True,
                                    text=True, timeout=120, env=env)
            tcp.close()
            udp.close()
            self.assertEqual(0, result.returncode, result.stdout[-2000:] + result.stderr)
            packets = parse_dump(result.stdout)
            self.assertEqual({"etherin", "etherout"}, {tag for tag, _ in packets})
            self.assertGreater(len(packets), 20)

            capture = write_capture(packets, scratch)

            lengths = tshark(capture, "-T", "fields", "-e", "frame.len").split()
            self.assertEqual([len(data) for _, data in packets], [int(n) for n in lengths])
            protocols = tshark(capture, "-T", "fields", "-e", "frame.protocols").splitlines()
            for number, stack in enumerate(protocols, 1):
                self.assertRegex(stack, r"^eth:ethertype:(arp|ip:(icmp|udp|tcp))", "frame %d" % number)
                self.assertNotIn("malformed", stack, "frame %d" % number)
            for kind in ("dhcp", "icmp", "tcp", "arp"):
                self.assertTrue(any(":" + kind in p for p in protocols), kind)
            bad = tshark(capture, "-Y", "ip.checksum.status == 0 || tcp.checksum.status == 0 || "
                                        "udp.checksum.status == 0 || icmp.checksum.status == 0 || _ws.malformed "
                                        "|| _ws.expert.severity >= error",
                         "-T", "fields", "-e", "frame.number")
            self.assertEqual("", bad.strip(), "frames with a bad checksum or a decoding error")

            acks = tshark(capture, "-Y", "dhcp.option.dhcp == 5", "-T", "fields", "-e", "dhcp.option.type").split()
            self.assertEqual(1, len(acks))
            codes = [int(c) for c in acks[0].split(",")]
            self.assertEqual([53, 54, 51, 1, 3, 6, 28, 119], codes[:8])
            details = tshark(capture, "-Y", "dhcp.option.dhcp == 5", "-V")
            self.assertIn("Domain Name Server: 172.20.51.254", details)
            self.assertIn("Domain Name Server: 172.20.51.252", details)
            self.assertIn("Option: (255) End", details)
            # The second name points back at the first one's suffix.
            self.assertIn("FQDN: lab.example\n", details)
            self.assertIn("FQDN: corp.lab.example\n", details)


if __name__ == "__main__":
    GUEST = sys.argv[1]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
