#!/usr/bin/env python3
"""The remote debug server's call table and callbacks through an independent
client (Python standard library and the codec of voka_wire.py): per-target
servers over scripted targets and a broker server over a broker double, at
each protocol version that changes the encoding."""

import socket
import struct
import sys
import time
import unittest

import voka_wire
from voka_wire import Client, Codec, SAMPLES, words

VERSIONS = (0x20000, 0x30000, 0x60000, 0x70000, 0x70001, 0x70002)


class Reply:
    """Reads one reply body at a version; every read must fit the body."""

    def __init__(self, data, version):
        self.c = Codec(version, data)
        self.version = version

    def u8(self):
        return self.c._take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.c._take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.c._take(4))[0]

    def u64(self):
        return struct.unpack("<Q", self.c._take(8))[0]

    def word(self):
        return self.u32() if self.version == 0x20000 else self.u64()

    def raw(self, n):
        return self.c._take(n)

    def sized(self):
        n = self.u32()
        return self.raw(n).split(b"\0")[0].decode()

    def limited(self, n):
        return self.c._read_text(n)

    def record(self, name):
        r = {}
        SAMPLES[name][0](self.c, voka_wire._ReadDict(r))
        return r

    def rest(self):
        return self.c.data[self.c.at:]

    def done(self):
        assert self.c.at == len(self.c.data), "%d bytes left" % (len(self.c.data) - self.c.at)


def sized(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data


def record(name, version, **fields):
    return voka_wire.encode(name, version, dict(SAMPLES[name][1], **fields))


def word(version, value):
    return struct.pack("<I" if version == 0x20000 else "<Q", value)


class Server(voka_wire.Server):
    def __init__(self, *options):
        super().__init__(*options, accept=False)

    def ask(self, text, reply=("ok", "last", "result", "released", "application")):
        return self.command(text, reply=reply)


class Target:
    """A client bound to one server, at one version."""

    def __init__(self, server, name=b"core", version=None):
        """version None: no announcement (the channel takes the server's
        last one, 2.0 on a fresh server)."""
        self.client = Client(server.port)
        self.assertion(self.client.bind(name) == words(7, 0))
        self.version = 0x20000
        self.sequence = None
        if version is not None:
            self.announce(version)

    @staticmethod
    def assertion(ok):
        assert ok

    def announce(self, version):
        text = "TROX_VERSION %d.%d" % (version >> 16, version & 0xFFFF)
        rc = self.call(6, struct.pack("<I", len(text)) + text.encode() + struct.pack("<I", 0)).u32()
        assert rc == 0
        self.version = version
        if version >= 0x70001:
            self.sequence = 100

    def send(self, number, body=b"", kind=0):
        payload = words(kind, number) + body
        if self.sequence is not None:
            self.sequence += 1
            payload = words(3, self.sequence) + payload
        self.client.send(payload)

    def reply(self, number, timeout=5.0):
        data = self.client.read_frame(timeout)
        if self.sequence is not None:
            assert data[:8] == words(3, self.sequence), data[:8].hex()
            data = data[8:]
        assert data[:8] == words(0, number), (number, data[:8].hex())
        return Reply(data[8:], self.version)

    def call(self, number, body=b"", kind=0):
        self.send(number, body, kind)
        return self.reply(number)

    def rc_only(self, number, body=b""):
        r = self.call(number, body)
        rc = r.u32()
        r.done()
        return rc

    def close(self):
        self.client.close()


class ServerCase(unittest.TestCase):
    def setUp(self):
        self.server = Server()
        self.addCleanup(self.server.kill)
        self.addCleanup(self.no_sanitizer_report)

    def no_sanitizer_report(self):
        time.sleep(0.1)
        reports = [e for e in self.server.errors if "Sanitizer" in e]
        self.assertFalse(reports, "\n".join(self.server.errors))

    def target(self, name=b"core", version=None):
        t = Target(self.server, name, version)
        self.addCleanup(t.close)
        return t


class CallGroups(ServerCase):
    """Every call group against the scripted target, at every version."""

    def test_interface_calls(self):
        for version in VERSIONS:
            with self.subTest(version=hex(version)):
                t = self.target(version=version)
                r = t.call(0)
                self.assertEqual((1, 0), (r.u16(), r.u32()))
                r.done()
                r = t.call(1, struct.pack("<H", 3))
                self.assertEqual((3, 0), (r.u16(), r.u32()))
                r.done()
                r = t.call(2)
                features = r.record("features")
                self.assertEqual("Scripted", features["targetName"])
                self.assertEqual(15, features["nPCRegNum"])
                self.assertEqual(0, r.u32())
                r.done()
                r = t.call(3, struct.pack("<I", 5))
                self.assertEqual(5, r.u32())
                self.assertEqual("last", r.limited(5))
                self.assertEqual(0, r.u32())
                r.done()
                r = t.call(145)
                self.assertEqual("core", r.record("targetinfo")["instanceName"])
                self.assertEqual(0, r.u32())
                r.done()
                command = b"hello"
                r = t.call(6, struct.pack("<I", len(command)) + command + struct.pack("<I", 12))
                self.assertEqual(b"echo:hello\0\0", r.raw(12))
                self.assertEqual(0, r.u32())
                r.done()
                self.assertEqual("last bypass 5 hello 12", self.server.ask("last core"))
                t.close()
        # Below 7.0.1 a release calls the entry's legacy release after the reply.
        self.assertIn("legacy 4", self.server.ask("released"))

    def test_breakpoints_round_trip(self):
        for version in VERSIONS:
            with self.subTest(version=hex(version)):
                t = self.target(version=version)
                request = record("bpt", version, conditions="r0 == 2")
                r = t.call(8, request)
                number = r.u32()
                self.assertEqual(0, r.u32())
                r.done()
                r = t.call(138, struct.pack("<I", number))
                self.assertEqual(request, voka_wire.encode("bpt", version, r.record("bpt")))
                self.assertEqual(0, r.u32())
                r.done()
                r = t.call(7, words(0, 100))
                count = r.u32()
                listed = [r.record("bptdesc")["bptNumber"] for _ in range(count)]
                self.assertIn(number, listed)
                self.assertEqual(0, r.u32())
                r.done()
                self.assertEqual(0, t.rc_only(10, words(number, 0)))
                self.assertEqual(0, t.rc_only(9, struct.pack("<I", number)))
                self.assertEqual(3, t.rc_only(9, struct.pack("<I", number)))
                t.close()

    def test_execution_calls(self):
        for version in VERSIONS:
            with self.subTest(version=hex(version)):
                t = self.target(version=version)
                for number, name in ((11, "execmode"), (12, "resetlevel"), (19, "exception"), (21, "pipestage"),
                                     (110, "pipestagefield")):
                    r = t.call(number, words(0, 10))
                    self.assertEqual(2, r.u32())
                    entries = [r.record(name) for _ in range(2)]
                    self.assertEqual(0, r.u32(), number)
                    r.done()
                    if name == "execmode":
                        self.assertEqual(["Stop", "Run"], [e["name"] for e in entries])
                self.assertEqual(0, t.rc_only(13, words(1)))
                r = t.call(14)
                self.assertEqual((1, 0), (r.u32(), r.u32()))
                self.assertEqual(0, t.rc_only(15, struct.pack("<IBB", 7, 1, 0)))
                self.assertEqual("last singleStep 7 1 0", self.server.ask("last core"))
                self.assertEqual(0, t.rc_only(16, words(2)))
                self.assertEqual(0, t.rc_only(17))
                self.assertEqual(0, t.rc_only(18))
                self.assertEqual(0, t.rc_only(20, words(3, 2)))
                self.assertEqual("last assertException 3 2", self.server.ask("last core"))
                r = t.call(111, struct.pack("<I", 20) + b"image.axf\0")
                self.assertEqual(0, r.u32())
                r.done()
                self.assertEqual("application image.axf", self.server.ask("application", reply=("application",)))
                r = t.call(113)
                self.assertEqual((0x123456789 & (0xFFFFFFFF if version == 0x20000 else ~0), 0), (r.word(), r.u32()))
                r = t.call(114, b"\1")
                self.assertEqual((2000, 0), (r.word(), r.u32()))
                r = t.call(115)
                self.assertEqual(0x8000, r.word())
                r.done()
                r = t.call(116)
                self.assertEqual((1, 0x8000), (r.u8(), r.word()))
                r.done()
                r = t.call(139, words(0, 3, 16, 8))
                self.assertEqual(1, r.u32())
                self.assertEqual(b"app.axf".ljust(16, b"\0"), r.raw(16))
                self.assertEqual(b"-v".ljust(8, b"\0"), r.raw(8))
                self.assertEqual(0, r.u32())
                r.done()
                self.assertEqual(0, t.rc_only(140, sized("a.axf") + b"\1\0" + sized("--x")))
                self.assertEqual("last load a.axf 1 0 --x", self.server.ask("last core"))
                self.assertEqual(0, t.rc_only(141, sized("a.axf")))
                r = t.call(142, words(0, 5))
                self.assertEqual(2, r.u32())
                self.assertEqual([0x8000, 0x8004], [r.word(), r.word()])
                self.assertEqual(0, r.u32())
                r.done()
                t.close()

    def test_memory_and_register_calls(self):
        for version in VERSIONS:
            with self.subTest(version=hex(version)):
                t = self.target(version=version)
                side = b"\1" if version >= 0x60000 else words(1)
                data = bytes(range(64))
                address = record("fulladdress", version, overlay=0, space=0, addr=0x100)
                r = t.call(24, address + words(16, 4) + data + side)
                self.assertEqual((16, 0), (r.u32(), r.u32()))
                r.done()
                self.assertEqual("last memWrite 0 256 16 4 1", self.server.ask("last core"))
                r = t.call(25, address + words(16, 4) + side)
                self.assertEqual(16, r.u32())
                self.assertEqual(data, r.raw(64))
                self.assertEqual(0, r.u32())
                r.done()
                # A target that claims more units than asked is held to what was prepared.
                far = record("fulladdress", version, overlay=0, space=0, addr=(4 << 20) - 4)
                r = t.call(25, far + words(2, 4) + side)
                self.assertEqual(2, r.u32())
                r.raw(8)
                self.assertEqual(3, r.u32())
                r.done()
                for number, name, body in ((22, "memspace", words(0, 4)), (23, "memblock", words(0, 0, 4))):
                    r = t.call(number, body)
                    self.assertEqual(2, r.u32())
                    [r.record(name) for _ in range(2)]
                    self.assertEqual(0, r.u32())
                    r.done()
                r = t.call(26, words(0, 9))
                self.assertEqual((2, 50, 51, 0), (r.u32(), r.u32(), r.u32(), r.u32()))
                r = t.call(117, address)
                self.assertEqual(0x1100, r.record("fulladdress")["addr"])
                r.done()
                r = t.call(118, address)
                self.assertEqual(0x100 - 0x1000 & (0xFFFFFFFF if version == 0x20000 else 2 ** 64 - 1),
                                 r.record("fulladdress")["addr"])
                # Groups: count, rc, then the groups; compound: count, values, rc.
                r = t.call(27, words(0, 5))
                self.assertEqual((2, 0), (r.u32(), r.u32()))
                self.assertEqual(["Core", "System"], [r.record("reggroup")["name"] for _ in range(2)])
                r.done()
                r = t.call(28, words(0, 0, 5))
                self.assertEqual((2, 0), (r.u32(), r.u32()))
                self.assertEqual(["R0", "PC"], [r.record("reginfo")["name"] for _ in range(2)])
                r.done()
                self.assertEqual("last regGetMap 0 dwarf=0", self.server.ask("last core"))
                r = t.call(29, words(1, 0, 5))
                self.assertEqual((2, 100, 101, 0), (r.u32(), r.u32(), r.u32(), r.u32()))
                r.done()
                reg = record("reg", version, regNumber=3)
                r = t.call(30, words(1) + reg + words(0x101))
                self.assertEqual((1, 0), (r.u32(), r.u32()))
                r.done()
                self.assertEqual("last regWrite 1 1", self.server.ask("last core"))
                r = t.call(31, words(1) + record("reg", version, regNumber=3) + b"\0")
                self.assertEqual(1, r.u32())
                self.assertEqual(reg, voka_wire.encode("reg", version, r.record("reg")))
                self.assertEqual(0, r.u32())
                r.done()
                t.close()

    def test_cache_and_parameter_calls(self):
        for version in VERSIONS:
            with self.subTest(version=hex(version)):
                t = self.target(version=version)
                r = t.call(98, words(5))
                r.record("cacheinfo")
                self.assertEqual(0, r.u32())
                r.done()
                location = record("location", version, space=5, addr=0x20)
                r = t.call(99, location + words(2, 1))
                self.assertEqual(2, r.u32())
                self.assertEqual(bytes([0x20] * 16 + [0x21] * 16), r.raw(32))
                self.assertEqual([0x70, 0, 1, 0x71, 1, 1], [r.u8() for _ in range(6)])
                self.assertEqual(0, r.u32())
                r.done()
                lines = bytes([0xAB] * 32) + bytes([1, 1, 1, 2, 0, 1])
                r = t.call(100, location + words(2) + lines + words(1))
                self.assertEqual((2, 0), (r.u32(), r.u32()))
                r.done()
                self.assertEqual("last cacheWrite 32 2 ab 02 1 1 1", self.server.ask("last core"))
                r = t.call(102, words(0, 10))
                self.assertEqual(2, r.u32())
                [r.record("paraminfo") for _ in range(2)]
                self.assertEqual(0, r.u32())
                r.done()
                value = record("paramvalue", version, parameterID=4, intValue=9)
                r = t.call(103, words(1) + value)
                self.assertEqual((1, 0), (r.u8(), r.u32()))
                r.done()
                expected = "last setParameters 1 4 9 4294967295" if version >= 0x60000 else \
                    "last setParameters 1 0 0 4294967295"
                self.assertEqual(expected, self.server.ask("last core"))
                r = t.call(143, sized("speed"))
                self.assertEqual("speed" if version >= 0x60000 else "", r.record("paraminfo").get("name", ""))
                self.assertEqual(0, r.u32())
                r.done()
                # Ids are read only from 7.0.2 on; before, the target is asked for id 0.
                r = t.call(144, words(2, 5, 3, 6, 3))
                self.assertEqual(2, r.u32())
                [r.record("paramvalue") for _ in range(2)]
                self.assertEqual(0, r.u32())
                r.done()
                self.assertEqual("last getParameterValues 2 5 6" if version > 0x70001 else
                                 "last getParameterValues 2 0 0", self.server.ask("last core"))
                t.close()

    def test_profiling_with_and_without(self):
        for name, rc in ((b"core", 0), (b"plain", 4)):
            for version in (0x20000, 0x60000, 0x70000, 0x70002):
                with self.subTest(target=name, version=hex(version)):
                    t = self.target(name, version)
                    self.assertEqual(rc, t.rc_only(32, words(1, 1, 9, 2, 3) + word(version, 4) + word(version, 5)))
                    self.assertEqual(rc, t.rc_only(33, words(1)))
                    self.assertEqual(rc, t.rc_only(34, words(1, 2, 3)))
                    r = t.call(35, words(1, 8))
                    result, count = r.u32(), r.u32()
                    values = [r.u64() for _ in range(count)]
                    self.assertEqual(rc, r.u32())
                    r.done()
                    self.assertEqual(((2, 2, [10, 11]) if rc == 0 else (0, 0, [])), (result, count, values))
                    r = t.call(125)
                    count = r.u32()
                    if version >= 0x70000:
                        self.assertEqual(rc, r.u32())
                    r.done()
                    self.assertEqual(77 if rc == 0 else 0, count)
                    r = t.call(126, words(5))
                    count = r.u32()
                    [r.record("instruction") for _ in range(count)]
                    self.assertEqual((2 if rc == 0 else 0, rc), (count, r.u32()))
                    r.done()
                    self.assertEqual(rc, t.rc_only(146, sized("bus") + (words(3) if version >= 0x60000 else b"")))
                    self.assertEqual(rc, t.rc_only(148))
                    t.close()

    def test_disassembler_with_and_without(self):
        for name in (b"core", b"plain"):
            for version in (0x20000, 0x70000):
                with self.subTest(target=name, version=hex(version)):
                    t = self.target(name, version)
                    full = name == b"core"
                    r = t.call(129)
                    self.assertEqual((1, 0), (r.u8(), r.u32()))
                    r = t.call(152)
                    if version >= 0x70000:
                        self.assertEqual(2 if full else 0, r.u32())
                    r.done()
                    self.assertEqual(2 if full else 0xFFFFFFFF, t.call(153).u32())
                    r = t.call(154)
                    names = [(r.u32(), r.sized()) for _ in range(r.u32())]
                    r.done()
                    self.assertEqual([(0, "A32"), (1, "T32")] if full else [], names)
                    location = record("location", version, space=1, addr=0x40)
                    r = t.call(156, location)
                    where = r.record("location")
                    self.assertEqual((0x41 if full else 0, "main.c" if full else "", 42 if full else 0),
                                     (where["addr"], r.sized(), r.u32()))
                    if version >= 0x70000:
                        self.assertEqual(0 if full else 3, r.u32())
                    r.done()
                    r = t.call(158, location + words(1, 5))
                    lines = []
                    for _ in range(r.u32()):
                        lines.append((r.record("location")["addr"], r.sized(), r.sized()))
                    r.record("location")
                    if version >= 0x70000:
                        self.assertEqual(0 if full else 3, r.u32())
                    r.done()
                    self.assertEqual(3 if full else 0, len(lines))
                    t.close()

    def test_calls_not_carried_out_and_unknown(self):
        t = self.target(version=0x70000)
        r = t.call(104, words(0, 3))
        self.assertEqual((0, 4), (r.u32(), r.u32()))
        self.assertEqual(4, t.rc_only(105, words(0, 2, 1, 2)))
        self.assertEqual(4, t.rc_only(108, bytes(16)))
        self.assertEqual(4, t.rc_only(112, words(4) + b"abc\0"))
        self.assertEqual(4, t.rc_only(107, words(0)))
        self.assertEqual(0, t.rc_only(107, words(0xFFFFFFFF)))
        for number in (50, 172, 150, 160, 166, 0xFFFFFFFF):
            with self.subTest(number=number):
                self.assertEqual(2, t.rc_only(number))

    def test_fresh_server_encodes_at_2_0_and_6_0_prefix_is_no_sequence(self):
        t = self.target()
        r = t.call(113)
        r.word()
        self.assertEqual(0, r.u32())
        r.done()
        t.announce(0x60000)
        # A 6.0 packet starting with 3 has no sequence prefix: a kind of no
        # meaning, dropped, and the channel goes on.
        t.client.send(words(3, 5, 0, 18))
        self.assertTrue(t.client.no_frame())
        self.assertEqual(0, t.rc_only(18))


class BrokerCalls(ServerCase):
    def test_select_list_targets_and_shutdown(self):
        for version in (0x20000, 0x70000):
            with self.subTest(version=hex(version)):
                b = self.target(b"_BROKER_CHANNEL_", version)
                r = b.call(164, word(version, 1) + words(0, 10))
                self.assertEqual((1, 0), (r.u32(), r.u32()))
                r.done()
                r = b.call(163, words(0) + word(version, 0x51) + word(version, 0x52) + b"\1\1\1")
                self.assertEqual(1, r.word())
                r.done()
                self.server.next_line(prefix="select 9")
                r = b.call(164, word(version, 1) + words(0, 10))
                self.assertEqual((0, 2), (r.u32(), r.u32()))
                self.assertEqual(["core", "plain"], [r.record("targetinfo")["instanceName"] for _ in range(2)])
                r.done()
                self.server.ask("broker error oops")
                cb = b.client.read_frame()
                if b.sequence is not None:
                    cb = cb[8:]
                c = Reply(cb, version)
                self.assertEqual((1, 166, 0x51), (c.u32(), c.u32(), c.word()))
                if version >= 0x60000:
                    self.assertEqual((2, 17), (c.u32(), c.u32()))
                self.assertEqual((4, "oops"), (c.u32(), c.sized()))
                c.done()
                # Shutdown: no reply; the simulation is released and then forgotten.
                b.send(161, words(1))
                self.server.next_line(prefix="simulation released 1")
                self.server.next_line(prefix="host shutdown 1")
                self.assertTrue(b.client.no_frame())
                r = b.call(164, word(version, 1) + words(0, 10))
                self.assertEqual((1, 0), (r.u32(), r.u32()))
                self.assertIn("released 1", self.server.ask("released"))
                b.close()
                self.server.kill()
                self.server = Server()
                self.addCleanup(self.server.kill)

    def test_factories_by_listed_handle_only(self):
        b = self.target(b"_BROKER_CHANNEL_", 0x70000)
        for handle, rc in ((1, 0), (2, 0), (0, 1), (3, 1), (0x7F0000001000, 1)):
            with self.subTest(handle=handle):
                r = b.call(170, word(0x70000, handle) + words(0, 5))
                rc_got, count = r.u32(), r.u32()
                infos = [r.record("paraminfo") for _ in range(count)]
                r.done()
                self.assertEqual((rc, 1 if rc == 0 else 0), (rc_got, count))
                if rc == 0:
                    self.assertEqual(["first", "second"][handle - 1], infos[0]["name"])
        values = record("paramvalue", 0x70000, parameterID=7) + record("paramvalue", 0x70000, parameterID=0xFFFFFFFF)
        tail = word(0x70000, 1) + word(0x70000, 2) + b"\1\1\1"
        r = b.call(171, word(0x70000, 9) + values + tail)
        self.assertEqual(0, r.word())
        r.done()
        r = b.call(171, word(0x70000, 2) + values + tail)
        self.assertEqual(1, r.word())
        self.server.next_line(prefix="instantiate second 1")

    def test_target_calls_to_broker_and_select_to_target(self):
        b = self.target(b"_BROKER_CHANNEL_")
        self.assertEqual(4, b.rc_only(25, bytes(32)))
        self.assertEqual(4, b.rc_only(2))
        t = self.target()
        self.assertEqual(4, t.rc_only(163, bytes(20)))


class Hostile(ServerCase):
    """Bodies cut short, counts at their limits, sizes past the bounds: each is
    answered (or, for the data buffers, refused in the log) and the channel
    goes on."""

    BODIES = {
        1: b"\1\0", 3: words(4), 6: words(3) + b"abc" + words(0), 7: words(0, 1), 8: None, 9: words(1),
        10: words(1, 1), 13: words(0), 15: words(1) + b"\0\0", 16: words(0), 20: words(0, 0),
        22: words(0, 1), 23: words(0, 0, 1), 24: None, 25: None, 26: words(0, 1), 27: words(0, 1),
        28: words(0, 0, 1), 29: words(0, 0, 1), 30: None, 31: None, 32: words(0, 0), 33: words(0),
        34: words(0, 0, 0), 35: words(0, 1), 37: words(0, 1), 98: words(5), 99: None, 100: None,
        102: words(0, 1), 103: words(0), 104: words(0, 0), 105: words(0, 1, 7), 107: words(0), 108: bytes(8),
        111: words(3) + b"ab\0", 112: words(3) + b"ab\0", 114: b"\0", 119: words(0, 0), 120: words(0, 0),
        121: None, 122: None, 123: bytes(8), 124: bytes(8), 126: words(1), 127: words(0), 128: words(0),
        138: words(1), 139: words(0, 1, 4, 4), 140: sized("a") + b"\0\0" + sized("b"), 141: sized("a"),
        142: words(0, 1), 143: sized("x"), 144: words(0), 146: sized("x"), 147: sized("x"), 156: None,
        157: sized("f") + words(1), 158: None, 159: None, 164: bytes(12), 170: bytes(12),
    }

    def body(self, number, version):
        body = self.BODIES[number]
        if body is not None:
            return body
        address = record("fulladdress", version, space=0, addr=0)
        location = record("location", version, space=5, addr=0)
        return {
            8: record("bpt", version), 24: address + words(1, 1) + b"\1\0",
            25: address + words(1, 1) + b"\0", 30: words(1) + record("reg", version) + words(0),
            31: words(1) + record("reg", version) + b"\0", 99: location + words(1, 0),
            100: location + words(1) + bytes(16) + b"\0\0\0" + words(0), 121: address + words(1),
            122: address + words(0), 156: location, 158: location + words(0, 1), 159: location,
        }[number]

    def test_every_call_cut_at_every_length(self):
        t = self.target(version=0x70000)
        for number in sorted(self.BODIES):
            body = self.body(number, 0x70000)
            for cut in range(len(body)):
                with self.subTest(number=number, cut=cut):
                    t.send(number, body[:cut])
                    r = t.reply(number)
                    rest = r.rest()
                    # Either the short body's rc 3, or a call whose next fields
                    # are optional at this length: never a read past the body.
                    if rest != words(3):
                        self.assertNotEqual(number, 24)
            with self.subTest(number=number, whole=True):
                t.send(number, body)
                t.reply(number)
        self.assertEqual(0, t.rc_only(17))

    def test_counts_at_their_limits(self):
        t = self.target(version=0x70000)
        huge = 0xFFFFFFFF
        r = t.call(7, words(0, huge))
        self.assertEqual(0, r.u32())
        self.assertEqual(3, t.rc_only(30, words(huge) + bytes(40)))
        self.assertEqual(3, t.rc_only(31, words(huge) + bytes(40)))
        self.assertEqual(3, t.rc_only(103, words(huge)))
        self.assertEqual(3, t.rc_only(3, words(huge)))
        command = b"x" * 100000
        self.assertEqual(3, t.rc_only(6, words(len(command)) + command + words(0)))
        r = t.call(6, words(99999) + b"x" * 99999 + words(4))
        r.raw(4)
        self.assertEqual(0, r.u32())
        # Units times size past 32 bits, past 64 MiB, and one byte past what
        # the reply's frame holds: rc 3 and the line with its reason.
        address = record("fulladdress", 0x70000, space=0, addr=0)
        for units, size in ((0x10000, 0x10001), (0x4000001, 1), (huge, huge), (1 << 31, 2),
                            ((64 << 20) - 15, 1)):
            with self.subTest(units=units, size=size):
                self.assertEqual(3, t.rc_only(25, address + words(units, size) + b"\0"))
        self.assertTrue(self.server.wait_error(
            "VOKAServer::handleRequest: cannot allocate data buffer: Cannot allocate memory"))
        # Lines past the frame; a space without a line size: the target's code.
        location = record("location", 0x70000, space=5, addr=0)
        self.assertEqual(3, t.rc_only(99, location + words(0x800000, 0)))
        uncached = record("location", 0x70000, space=1, addr=0)
        self.assertEqual(3, t.rc_only(99, uncached + words(1, 0)))
        self.assertEqual(3, t.rc_only(100, uncached + words(1) + bytes(16) + b"\0\0\0" + words(0)))
        self.assertTrue(self.server.wait_error(
            "VOKAServer::handleRequest: cannot get cache len size: IllegalArgument"))
        # 4 MiB is served, and the channel still is.
        r = t.call(25, address + words(4 << 20, 1) + b"\0")
        self.assertEqual(4 << 20, r.u32())
        self.assertEqual(0, t.rc_only(17))
        # Behind a sequence prefix the frame holds 8 bytes less.
        s = self.target(version=0x70001)
        self.assertEqual(3, s.rc_only(25, address + words((64 << 20) - 23, 1) + b"\0"))
        # A response area the frame cannot hold is refused before the target's bypass.
        command = b"hello"
        self.assertEqual(3, t.rc_only(6, words(len(command)) + command + words((64 << 20) - 11)))
        self.assertFalse(self.server.ask("last core").startswith("last bypass"))


class Callbacks(ServerCase):
    def callbacks(self, t, *flags, count=16):
        enable = bytearray(count)
        for flag in flags:
            enable[flag] = 1
        return t.rc_only(4, bytes(enable))

    def callback(self, t, timeout=5.0):
        data = t.client.read_frame(timeout)
        if t.sequence is not None:
            self.assertEqual(3, struct.unpack("<I", data[:4])[0])
            seq = struct.unpack("<I", data[4:8])[0]
            data = data[8:]
        else:
            seq = None
        return Reply(data, t.version), seq

    def answer(self, t, number, body, seq):
        payload = words(2, number) + body
        if seq is not None:
            payload = words(3, seq) + payload
        t.client.send(payload)

    def test_mode_change_reaches_each_client_at_its_version(self):
        old = self.target(version=0x20000)
        new = self.target(version=0x70001)
        self.assertEqual(0, self.callbacks(old, 5, count=14))
        self.assertEqual(0, self.callbacks(new, 5))
        # The 2.0 client still reads 4-byte words after 7.1 was announced.
        r = old.call(113)
        self.assertEqual(0x23456789, r.word())
        self.assertEqual(0, r.u32())
        r.done()
        self.server.ask("notify core mode 2 7", reply=("result",))
        for t in (old, new):
            c, _ = self.callback(t)
            self.assertEqual((1, 5, 2, 7), (c.u32(), c.u32(), c.u32(), c.u32()))
            c.done()
        # The target's own stop notifies both.
        new.send(18)
        c, _ = self.callback(new)
        self.assertEqual((1, 5, 0, 0), (c.u32(), c.u32(), c.u32(), c.u32()))
        self.assertEqual(0, new.reply(18).u32())

    def test_added_twice_notifies_twice_and_plain_target_refuses(self):
        t = self.target(version=0x70000)
        self.callbacks(t, 6)
        self.callbacks(t, 6)
        self.server.ask("notify core reset 3", reply=("result",))
        for _ in range(2):
            c, _ = self.callback(t)
            self.assertEqual((1, 6, 3), (c.u32(), c.u32(), c.u32()))
        p = self.target(b"plain", 0x70000)
        self.assertEqual(4, self.callbacks(p, 6))
        self.assertEqual(0, t.rc_only(5))
        self.server.ask("notify core reset 4", reply=("result",))
        self.assertTrue(t.client.no_frame())

    def test_output_goes_to_clients_or_to_standard_output_whole(self):
        t = self.target(version=0x70000)
        self.callbacks(t, 4)
        self.assertEqual("result 5", self.server.ask("notify core output 1 6869006a6b", reply=("result",)))
        c, _ = self.callback(t)
        self.assertEqual((1, 4), (c.u32(), c.u32()))
        self.assertEqual(b"hi\0", c.rest())
        t.rc_only(5)
        # Without a client every byte goes to the standard output, zero bytes
        # included, and the count says so.
        self.assertEqual("AB\0CDresult 5", self.server.ask("notify core output 1 4142004344", reply=("AB",)))

    def test_waiting_callbacks_get_answers(self):
        t = self.target(version=0x70001)
        self.callbacks(t, 0, 2, 9, 10)
        self.server.proc.stdin.write(b"notify core open f.txt rb\n")
        self.server.proc.stdin.flush()
        c, seq = self.callback(t)
        self.assertEqual((1, 0, "f.txt", "rb"), (c.u32(), c.u32(), c.sized(), c.sized()))
        self.answer(t, 0, words(42), seq)
        self.assertEqual("result 42", self.server.next_line(prefix="result"))
        self.server.proc.stdin.write(b"notify core lookup main\n")
        self.server.proc.stdin.flush()
        c, seq = self.callback(t)
        # The symbol goes as a limited text of its length: its last character
        # gives way to the 0 byte.
        self.assertEqual((1, 10, 4, "mai", 64), (c.u32(), c.u32(), c.u32(), c.limited(5), c.u32()))
        self.answer(t, 10, b"0x8000\0" + words(1), seq)
        self.assertEqual("result 1 0x8000", self.server.next_line(prefix="result"))
        # A 2.0 client never gets bypass or symbol look-ups.
        old = self.target(version=0x20000)
        self.callbacks(old, 9, 10, count=14)
        t.rc_only(5)
        self.assertEqual("result 0 untouched", self.server.ask("notify core bypass cmd", reply=("result",)))
        self.assertTrue(old.client.no_frame())

    def test_console_input_waits_for_notice_and_ends_with_channel(self):
        t = self.target(version=0x70001)
        # Registered before the callbacks: remembered, then given to them.
        command = b"AcceptsAppliInput:Probe"
        r = t.call(6, words(len(command)) + command + words(2))
        self.assertEqual((b"\0\0", 0), (r.raw(2), r.u32()))
        self.callbacks(t)
        self.server.proc.stdin.write(b"notify core input 0 8\n")
        self.server.proc.stdin.flush()
        c, seq = self.callback(t)
        self.assertEqual((1, 1, 0, 8), (c.u32(), c.u32(), c.u32(), c.u32()))
        self.answer(t, 1, words(0), seq)
        # The notice's reply and the second input callback may come in either order.
        t.send(107, words(0xFFFFFFFF))
        frames = [t.client.read_frame(), t.client.read_frame()]
        reply = [f for f in frames if f[8:16] == words(0, 107)]
        self.assertEqual([words(3, t.sequence, 0, 107, 0)], reply)
        (callback,) = [f for f in frames if f[8:12] == words(1)]
        seq = struct.unpack("<I", callback[4:8])[0]
        self.assertEqual(words(1, 1, 0, 8), callback[8:])
        self.answer(t, 1, words(12) + b"typed\n" + bytes(6), seq)
        # Never more than count bytes reach the target.
        self.assertEqual("result 8 74797065640a0000", self.server.next_line(prefix="result"))
        # A client that goes away ends the wait: the line then comes from the entry.
        self.server.proc.stdin.write(b"notify core input 0 32\n")
        self.server.proc.stdin.flush()
        c, seq = self.callback(t)
        self.answer(t, 1, words(0), seq)
        t.close()
        self.assertEqual("result 11 66726f6d20737464696e0a", self.server.next_line(prefix="result"))

    def test_kill_reaches_every_client_and_disconnects(self):
        a = self.target(version=0x70000)
        b = self.target(version=0x20000)
        self.callbacks(a)
        self.callbacks(b, count=14)
        self.server.ask("notify core kill", reply=("result",))
        for t in (a, b):
            c, _ = self.callback(t)
            self.assertEqual((1, 8), (c.u32(), c.u32()))
            with self.assertRaises((EOFError, ConnectionError)):
                t.client.read_frame(5)

    def test_refresh_below_7_is_a_mode_change(self):
        t = self.target(version=0x60000)
        self.callbacks(t, 5, 13)
        self.server.ask("notify core refresh 2", reply=("result",))
        c, _ = self.callback(t)
        self.assertEqual((1, 5, 0, 0), (c.u32(), c.u32(), c.u32(), c.u32()))
        n = self.target(version=0x70000)
        self.callbacks(n, 13)
        t.rc_only(5)
        self.server.ask("notify core refresh 2", reply=("result",))
        c, _ = self.callback(n)
        self.assertEqual((1, 13, 2), (c.u32(), c.u32(), c.u32()))

    def test_broker_callbacks_outlive_the_server(self):
        b = self.target(b"_BROKER_CHANNEL_", 0x70000)
        r = b.call(163, words(0) + word(0x70000, 1) + word(0x70000, 2) + b"\1\0\1")
        self.assertEqual(1, r.word())
        self.server.ask("broker message hello")
        c, _ = self.callback(b)
        self.assertEqual((1, 167, 2, "hello"), (c.u32(), c.u32(), c.word(), c.sized()))
        self.server.ask("broker shutdown")
        self.assertTrue(b.client.no_frame())
        b.send(165, word(0x70000, 1) + b"\0")
        self.assertTrue(b.client.no_frame())
        self.server.ask("broker message gone")
        self.assertTrue(b.client.no_frame())
        b.close()
        time.sleep(0.2)
        self.server.ask("destroy broker")
        for what in ("error x", "message y", "shutdown", "killed"):
            self.server.ask("broker " + what)
        self.server.stop()


class Shutdown(ServerCase):
    """The stop ends within 2 s whatever the clients do: one in the middle of
    a call, one that sends a thousand reads of 1 MiB and never reads an answer,
    a console-input wait; a callback awaiting its answer holds it no longer
    than the call time-out and then 2 s."""

    callbacks = Callbacks.callbacks
    callback = Callbacks.callback
    answer = Callbacks.answer

    def busy_clients(self):
        """On the other target: a callback awaiting its answer holds its own
        server while it waits."""
        in_call = self.target(b"plain", 0x70000)
        in_call.client.sock.sendall(struct.pack("<I", 1000) + words(0, 25) + bytes(20))
        flooder = self.target(b"plain", 0x70000)
        flooder.client.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        read = words(0, 25) + record("fulladdress", 0x70000, overlay=0, space=0, addr=0) + words(1 << 20, 1) + b"\0"
        flooder.client.sock.sendall((struct.pack("<I", len(read)) + read) * 1000)
        # The others are still served.
        started = time.monotonic()
        other = self.target(b"plain", 0x70000)
        other.call(113)
        self.assertLess(time.monotonic() - started, 2)

    def test_stop_with_busy_clients_and_a_console_wait(self):
        t = self.target(version=0x70001)
        command = b"AcceptsAppliInput:Probe"
        t.call(6, words(len(command)) + command + words(2))
        self.callbacks(t)
        self.assertEqual("ok", self.server.ask("background core input 0 8"))
        c, seq = self.callback(t)
        self.assertEqual((1, 1, 0, 8), (c.u32(), c.u32(), c.u32(), c.u32()))
        # Nothing typed yet: the target waits for the notice.
        self.answer(t, 1, words(0), seq)
        self.busy_clients()
        self.assertLess(self.server.stop(), 2000)

    def test_stop_with_a_callback_awaiting_its_answer(self):
        self.server.kill()
        self.server = Server("--call-timeout-ms", "1500")
        t = self.target(version=0x70000)
        self.callbacks(t, 0)
        self.assertEqual("ok", self.server.ask("background core open f.txt rb"))
        c, _ = self.callback(t)
        self.assertEqual((1, 0), (c.u32(), c.u32()))
        self.busy_clients()
        self.assertLess(self.server.stop(), 1500 + 2000)


if __name__ == "__main__":
    voka_wire.SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
