#!/usr/bin/env python3
"""An independent reader and writer of the event recorder's recording file.

Standard library only; shares no code with the recorder. Commands:

  write CASE PATH          write the named hand-made recording to PATH
  check PATH FILENAME      check, byte for byte, a recording the recorder
                           wrote with recordingFileName FILENAME; print its
                           header instance, time base, events and end record
  read PATH                read PATH as a player does (every parse rule and
                           message); print the messages, the time base and the
                           loaded events
  events PATH N ...        write a recording of N-field events given as
                           "stamp,icount,TYPE,keysym,rx,ry,ax,ay,button,region"

Events print as "E stamp icount TYPE keysym rel_x rel_y abs_x abs_y button
region" with decimal numbers.
"""

import os
import re
import stat
import sys
import time

TYPES = ["None", "KEYDOWN", "KEYUP", "MOUSEBUTTONDOWN", "MOUSEBUTTONUP", "MOUSEMOTION", "QUIT"]
COMMENT1 = ("# This is a VisEventRecording recording file. See VisEventRecorder.quenta for details. "
            "This line is a comment. Feel free to edit this file.\n")
COMMENT2 = "# E record: E eventType, keysym, rel_x, rel_y, abs_x, abs_y, button, region_name\n"
E_FORMAT = "E %10d %10d %-15s 0x%02x %4d %4d %4d %4d %d %s\n"

# Hand-made recordings: each a byte string as a user or tool would write it.
CASES = {
    "header_only": b"# a comment\n\n   \nH 0x00000000, x, date, f # header\nZ 55 # end\n",
    "keydown": b"E 0 0 KEYDOWN 0x31 0 0 0 0 0 NULL\n",
    "lowercase_type": b"E 0 0 keydown 0x31 0 0 0 0 0 NULL\n",
    "trailing_word": b"E 5 0 KEYUP 0x31 0 0 0 0 0 NULL extra\n",
    "trailing_comment": b"E 5 0 KEYUP 0x31 0 0 0 0 0 NULL # a note\n",
    "backwards": b"E 20 0 KEYDOWN 0x31 0 0 0 0 0 NULL\nE 10 0 QUIT 0 0 0 0 0 0 NULL\n",
    "lower_e": b"e 0 0 KEYDOWN 0x31 0 0 0 0 0 NULL\n",
    "control_byte": b"\x01 0 0 KEYDOWN\n",
    "t_hex": b"T 0x10\n",
    "t_letters": b"T 12abc\n",
    "t_alone": b"T\nE 1 0 KEYDOWN 0x31 0 0 0 0 0 NULL\n",
    "long_line": b"E" + b" " * 4994 + b"0 0 X\n",
    "crlf": b"# comment\r\nT 1000\r\nE 7 9 MOUSEMOTION 0x00 -3 4 10 20 0 render_lcd\r\n",
    "half_line": b"E 1 0 KEYDOWN 0x31 0 0 0 0 0 NULL\nE 2 0 KEYUP 0x31 0 0 0 0 0 NULL\nE 3 0 KEYD",
    "big_time_base": b"T 1000000000000\nE 3000000000000 0 KEYDOWN 0x31 0 0 0 0 0 NULL\n",
}


def fail(text):
    sys.stderr.write("visrec.py: %s\n" % text)
    sys.exit(1)


def show_event(fields):
    print("E %d %d %s %d %d %d %d %d %d %s" % tuple(fields))


# ---- check: what the recorder wrote, exactly ----

E_LINE = re.compile(r"^E +(\d+) +(\d+) (\S+) +0x([0-9a-f]+) +(-?\d+) +(-?\d+) +(-?\d+) +(-?\d+) (-?\d+) (\S+)\n$")
H_LINE = re.compile(r"^H 0x00000000, (.*), (\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}), (.*) "
                    r"# version, instance, date, original_filename\n$")


def check(path, filename):
    mode = stat.S_IMODE(os.stat(path).st_mode)
    if mode != 0o600:
        fail("mode %o, not 600" % mode)
    with open(path, "rb") as f:
        data = f.read().decode("ascii")
    if data and not data.endswith("\n"):
        fail("the last line is not whole")
    lines = data.splitlines(keepends=True)
    if lines[0:2] != [COMMENT1, COMMENT2]:
        fail("comment lines differ: %r" % lines[0:2])
    header = H_LINE.match(lines[2])
    if not header or header.group(3) != filename:
        fail("header differs: %r" % lines[2])
    date = header.group(2)
    if lines[2] != "H 0x%08x, %s, %s, %s # version, instance, date, original_filename\n" % (
            0, header.group(1), date, filename):
        fail("header not as written by %%: %r" % lines[2])
    made = time.mktime(time.strptime(date, "%a %b %d %H:%M:%S %Y"))
    # A minute's margin: a loaded machine may take seconds between the
    # recorder's header and this check.
    if abs(time.time() - made) > 60 or date != time.ctime(made):
        fail("date %r is not now (%r)" % (date, time.ctime()))
    print("H %s" % header.group(1))
    base = re.match(r"^T (\d+) # timebase 1/N seconds for 1Hz master clock\n$", lines[3])
    if not base:
        fail("time base differs: %r" % lines[3])
    print("T %s" % base.group(1))
    rest = lines[4:]
    for i, line in enumerate(rest):
        if line.startswith("Z"):
            end = re.match(r"^Z +(\d+) # simulation terminated\n$", line)
            if not end or i != len(rest) - 1 or line != "Z %10d # simulation terminated\n" % int(end.group(1)):
                fail("end record differs or is not last: %r" % line)
            print("Z %s" % end.group(1))
            continue
        m = E_LINE.match(line)
        if not m:
            fail("event record differs: %r" % line)
        fields = [int(m.group(1)), int(m.group(2)), m.group(3), int(m.group(4), 16), int(m.group(5)),
                  int(m.group(6)), int(m.group(7)), int(m.group(8)), int(m.group(9)), m.group(10)]
        if fields[2] not in TYPES:
            fail("unknown type %r" % fields[2])
        if E_FORMAT % tuple(fields) != line:
            fail("event record not as %% writes it: %r" % line)
        show_event(fields)


# ---- read: as a player reads ----

def is_space(c):
    return c in b" \t\n\v\f\r"


def is_alnum(c):
    return (48 <= c <= 57) or (65 <= c <= 90) or (97 <= c <= 122)


def scan_number(text, pos):
    """strtoull/strtol in base 0 over ASCII: (sign, magnitude, new position)."""
    p = pos
    while p < len(text) and is_space(text[p]):
        p += 1
    sign = 1
    if p < len(text) and text[p] in b"+-":
        sign = -1 if text[p] == 45 else 1
        p += 1
    digits = "0123456789abcdef"
    base = 10
    if text[p:p + 2].lower() == b"0x" and p + 2 < len(text) and chr(text[p + 2]).lower() in digits:
        base, p = 16, p + 2
    elif text[p:p + 1] == b"0":
        base = 8
    start = p
    while p < len(text) and chr(text[p]).lower() in digits[:base]:
        p += 1
    if p == start:
        return 1, 0, pos
    return sign, int(text[start:p], base), p


def scan_unsigned(text, pos):
    sign, value, p = scan_number(text, pos)
    value = min(value, 2 ** 64 - 1)
    return (value if sign > 0 else (-value) % 2 ** 64), p


def scan_field(text, pos):
    sign, value, p = scan_number(text, pos)
    value = max(-2 ** 63, min(2 ** 63 - 1, sign * value))
    value &= 0xFFFFFFFF
    return value - 2 ** 32 if value >= 2 ** 31 else value, p


def pieces(data):
    """What reads into a 4096-byte buffer give: up to a line feed or 4095 bytes."""
    at = 0
    while at < len(data):
        end = data.find(b"\n", at, at + 4095)
        end = at + 4095 if end < 0 else end + 1
        yield data[at:end]
        at = end


def read(path, regions=("NULL",)):
    messages, events, rate = [], [], 1
    name = path
    with open(path, "rb") as f:
        data = f.read()
    for number, line in enumerate(pieces(data), 1):
        cut = len(line)
        for stop in (b"#", b"\n"):
            found = line.find(stop)
            if 0 <= found < cut:
                cut = found
        line = line[:cut]
        while line and is_space(line[-1]):
            line = line[:-1]
        start = 0
        while start < len(line) and is_space(line[start]):
            start += 1
        line = line[start:]
        if not line or line[:1] in (b"H", b"Z"):
            continue
        text = line[1:]
        shown = text.decode("latin-1")
        if line[:1] == b"T":
            value, p = scan_unsigned(text, 0)
            if p != len(text):
                messages.append("%s:%d: syntax error in time base (T) record '%s'" % (name, number, shown))
            else:
                rate = value
            continue
        if line[:1] != b"E":
            c = line[0]
            messages.append("%s:%d: unknown '%s'-record (ASCII 0x%02X) in VisEventRecorder recording file "
                            "(see VisEventRecord.quenta for details)" % (name, number,
                                                                         chr(c) if 32 <= c < 127 else "?", c))
            continue
        stamp, p = scan_unsigned(text, 0)
        icount, p = scan_unsigned(text, p)
        if events and stamp < events[-1][0]:
            messages.append("%s:%d: timestamp goes backwards in time in event (E) record '%s'" % (name, number, shown))
        while p < len(text) and is_space(text[p]):
            p += 1
        q = p
        while q < len(text) and is_alnum(text[q]):
            q += 1
        kind = text[p:q].decode("ascii")
        if kind not in TYPES:
            messages.append("%s:%d: unknown event type '%s' in E record" % (name, number, kind))
            kind = "None"
        values = []
        for _ in range(6):
            value, q = scan_field(text, q)
            values.append(value)
        while q < len(text) and is_space(text[q]):
            q += 1
        r = q
        while r < len(text) and (is_alnum(text[r]) or text[r] == 95):
            r += 1
        region = text[q:r].decode("ascii")
        if not region or r != len(text):
            messages.append("%s:%d: syntax error in event (E) record '%s'" % (name, number, shown))
            continue
        if region not in regions:
            messages.append("%s:%d: unknown region name '%s' in E record" % (name, number, region))
            region = "NULL"
        events.append([stamp, icount, kind, values[0] & 0xFFFFFFFF] + values[1:] + [region])
    for text in messages:
        print("! " + text)
    print("T %d" % rate)
    for fields in events:
        show_event(fields)


def write_events(path, specs):
    with open(path, "wb") as f:
        f.write(COMMENT1.encode() + COMMENT2.encode())
        f.write(b"T 100000000 # timebase 1/N seconds for 1Hz master clock\n")
        for spec in specs:
            s = spec.split(",")
            fields = [int(s[0]), int(s[1]), s[2], int(s[3], 0)] + [int(v) for v in s[4:9]] + [s[9]]
            f.write((E_FORMAT % tuple(fields)).encode())


def main(argv):
    if len(argv) == 3 and argv[0] == "write":
        with open(argv[2], "wb") as f:
            f.write(CASES[argv[1]])
    elif len(argv) == 3 and argv[0] == "check":
        check(argv[1], argv[2])
    elif len(argv) >= 2 and argv[0] == "read":
        read(argv[1], tuple(["NULL"] + argv[2:]))
    elif len(argv) >= 2 and argv[0] == "events":
        write_events(argv[1], argv[2:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
