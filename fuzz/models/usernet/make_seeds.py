#!/usr/bin/env python3
"""Writes the seed inputs of the user-mode networking fuzz targets from the
cases of its tests. Run from anywhere; the seeds land beside this file."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
GUEST_MAC = bytes.fromhex("525400123456")
STACK_MAC = bytes.fromhex("0002f7efffff")
BROADCAST_MAC = b"\xff" * 6


def ip(text):
    return bytes(int(p) for p in text.split("."))


GUEST, GATEWAY, OUTSIDE = ip("172.20.51.1"), ip("172.20.51.254"), ip("198.51.100.7")


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def ipv4(src, dst, proto, payload, ttl=64, ident=1, frag=0):
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(payload), ident, frag, ttl, proto, 0, src, dst)
    header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
    return header + payload


def frame(payload, kind=0x0800, dst=STACK_MAC):
    return dst + GUEST_MAC + struct.pack("!H", kind) + payload


def arp(op, target):
    return frame(struct.pack("!HHBBH6s4s6s4s", 1, 0x0800, 6, 4, op, GUEST_MAC, GUEST, b"\0" * 6, target),
                 0x0806, BROADCAST_MAC)


def udp(src, dst, sport, dport, payload):
    body = struct.pack("!HHHH", sport, dport, 8 + len(payload), 0) + payload
    pseudo = src + dst + struct.pack("!BBH", 0, 17, len(body))
    return body[:6] + struct.pack("!H", checksum(pseudo + body) or 0xFFFF) + body[8:]


def tcp(src, dst, sport, dport, seq, ack, flags, payload=b"", options=b""):
    body = struct.pack("!HHIIBBHHH", sport, dport, seq, ack, (20 + len(options)) // 4 << 4, flags, 65535, 0, 0)
    body += options + payload
    pseudo = src + dst + struct.pack("!BBH", 0, 6, len(body))
    return body[:16] + struct.pack("!H", checksum(pseudo + body)) + body[18:]


def echo(kind, data):
    body = struct.pack("!BBHHH", kind, 0, 0, 7, 1) + data
    return body[:2] + struct.pack("!H", checksum(body)) + body[4:]


def dhcp(kind, options=b"", ciaddr=b"\0" * 4):
    message = struct.pack("!BBBBIHH4s4s4s4s", 1, 1, 6, 0, 0x1234, 0, 0, ciaddr, b"\0" * 4, b"\0" * 4, b"\0" * 4)
    message += GUEST_MAC + b"\0" * (10 + 64 + 128) + b"\x63\x82\x53\x63"
    return message + bytes([53, 1, kind]) + options + b"\xff"


def dhcp_frame(message):
    return frame(ipv4(b"\0" * 4, b"\xff" * 4, 17, udp(b"\0" * 4, b"\xff" * 4, 68, 67, message)), dst=BROADCAST_MAC)


def records(*frames, step=0x10):
    """Frames for the frames target: one offload byte, then the records."""
    out = b"\x00"
    for f in frames:
        out += struct.pack("!HB", len(f), step) + f
    return out


def write(directory, name, data):
    path = os.path.join(HERE, directory)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


SYN_OPTIONS = bytes([2, 4, 5, 0xB4, 3, 3, 7, 0])
REQUEST_LIST = bytes([55, 6, 1, 3, 6, 15, 28, 119])
request = dhcp(3, bytes([50, 4]) + GUEST + REQUEST_LIST)
big_ping = echo(8, bytes(range(256)) * 12)
pieces = [big_ping[i:i + 1480] for i in range(0, len(big_ping), 1480)]
fragments = [frame(ipv4(GUEST, GATEWAY, 1, p, ident=9, frag=(i * 185) | (0x2000 if i + 1 < len(pieces) else 0)))
             for i, p in enumerate(pieces)]

frames_seeds = {
    "arp": records(arp(1, GATEWAY), arp(1, OUTSIDE), arp(1, ip("172.20.51.255"))),
    "dhcp": records(arp(1, GATEWAY), dhcp_frame(dhcp(1, REQUEST_LIST)), dhcp_frame(request)),
    "ping": records(arp(1, GATEWAY), frame(ipv4(GUEST, GATEWAY, 1, echo(8, b"ping"))),
                    frame(ipv4(GUEST, OUTSIDE, 1, echo(8, b"ping"), ttl=0)), frame(ipv4(GUEST, OUTSIDE, 47, b"x" * 40))),
    "fragments": records(arp(1, GATEWAY), *reversed(fragments)),
    "udp": records(arp(1, GATEWAY), frame(ipv4(GUEST, GATEWAY, 17, udp(GUEST, GATEWAY, 5353, 53, b"query"))),
                   frame(ipv4(GUEST, OUTSIDE, 17, udp(GUEST, OUTSIDE, 6000, 9, b"datagram"))), step=0x14),
    "tcp": records(arp(1, GATEWAY),
                   frame(ipv4(GUEST, OUTSIDE, 6, tcp(GUEST, OUTSIDE, 40000, 80, 1000, 0, 0x02, options=SYN_OPTIONS))),
                   frame(ipv4(GUEST, OUTSIDE, 6, tcp(GUEST, OUTSIDE, 40000, 80, 1001, 0, 0x10))),
                   frame(ipv4(GUEST, OUTSIDE, 6, tcp(GUEST, OUTSIDE, 40000, 80, 1001, 0, 0x18, b"GET / HTTP/1.0\r\n"))),
                   frame(ipv4(GUEST, OUTSIDE, 6, tcp(GUEST, OUTSIDE, 40000, 80, 1017, 0, 0x11))),
                   frame(ipv4(GUEST, GATEWAY, 6, tcp(GUEST, GATEWAY, 40001, 80, 5, 0, 0x02))),
                   frame(ipv4(GUEST, OUTSIDE, 6, tcp(GUEST, OUTSIDE, 40000, 80, 1018, 0, 0x04))), step=0x1D),
    "truncated": records(b"\xff" * 13, frame(ipv4(GUEST, GATEWAY, 1, echo(8, b"x"))[:12]),
                         frame(ipv4(GUEST, OUTSIDE, 6, tcp(GUEST, OUTSIDE, 1, 2, 3, 4, 0x02))[:30])),
}
for name, data in frames_seeds.items():
    write("seeds_UserNetFrames", name, data)

dhcp_seeds = {
    "discover": b"\x00" + dhcp(1, REQUEST_LIST),
    "request": b"\x00" + request,
    "decline_release": b"\x00" + dhcp(4, ciaddr=GUEST) + b"\xff\xfe\xfd\x01" + dhcp(7, ciaddr=GUEST),
    "inform": b"\x00" + dhcp(8, REQUEST_LIST, ciaddr=ip("192.168.1.77")),
    "other_server": b"\x00" + dhcp(3, bytes([54, 4]) + ip("1.2.3.4")),
    "expiry": b"\x00" + request + b"\xff\xfe\xfd\x60" + dhcp(1),
    "option_past_end": b"\x00" + dhcp(1, bytes([55, 1, 3, 12, 200]) + b"host")[:-1],
}
for name, data in dhcp_seeds.items():
    write("seeds_UserNetDhcp", name, data)

resolv_seeds = {
    "servers": b"# comment\nnameserver 10.0.0.1\nnameserver ::1\n  nameserver\t192.0.2.53  # trailing\n",
    "search": b"search a.example, b.example\r\ndomain d.example\n",
    "many": b"nameserver 1.1.1.1\nnameserver 2.2.2.2\nnameserver 3.3.3.3\nnameserver 4.4.4.4\nsearch a b c d e f g h\n",
    "domain": b"domain corp.example\n; note\nnameserver 10.0.0.256\n",
}
for name, data in resolv_seeds.items():
    write("seeds_UserNetResolvConf", name, data)

config_seeds = {
    "options": b"\x00 ,TCP.DACK=Off, \t,tcp.forward_wait:20,tcp.send_buffer=1g",
    "subnet": b"\x0110.0.2.15/24",
    "subnet_short": b"\x0110/8",
    "subnet_bad": b"\x01not a subnet",
    "ports": b"\x022222=22,127.0.0.1:8080=10.0.2.15:80,8080,,1.2.3:99=9,",
    "search": b"\x03a.example, b.example",
}
for name, data in config_seeds.items():
    write("seeds_UserNetConfigText", name, data)
