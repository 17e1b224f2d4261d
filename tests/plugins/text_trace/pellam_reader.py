#!/usr/bin/env python3
"""Reads a Pellam text trace and checks the form of every line.

Written from the line formats alone, sharing nothing with the plug-in: each
line is "<time> <unit> [<core> ]<kind> ...". Prints the number of lines of
each kind ("IT 12") and exits 0, or prints "line N: <reason>: <text>" and
exits 1 at the first line it cannot read. Standard library only.

Usage: pellam_reader.py TRACE [--expect-unit UNIT]
"""

import argparse
import re
import sys

UNITS = ("clk", "fs", "ps", "ns", "us", "ms", "s", "tic")
ADDRESS = r"(?:[0-9a-f]{8}|[0-9a-f]{16})"
ISET = r"[ATJX?]"
ATOMICS = ("ADD", "BIC", "EOR", "ORR", "SMAX", "SMIN", "UMAX", "UMIN", "SWP", "CASc", "CASd", "ACC", "RCWCLR",
           "RCWSWP", "RCWSET", "RCWSCLR", "RCWSSWP", "RCWSSET", "RCWCASc", "RCWCASd", "RCWSCASc", "RCWSCASd")

# Each kind: its name in the summary and the pattern of the text after the
# prefix.
KINDS = [
    ("IT", re.compile(r"IT \((\d+)\) " + ADDRESS + r" (?:[0-9a-f]{4}|[0-9a-f]{8}|\?) " + ISET +
                      r" (?:\S+ )?: (.*)")),
    ("IS", re.compile(r"IS \((\d+)\) " + ADDRESS + r" (?:[0-9a-f]{4}|[0-9a-f]{8}|\?) " + ISET +
                      r" (?:\S+ )?: (.*)")),
    ("MT", re.compile(r"MT " + ADDRESS + r" [0-9a-f]")),
    ("M", re.compile(r"M([RW])(?:_GCS)?(\d+)(X|L|T|\?|_[A-Za-z]+)? " + ADDRESS +
                     r"( [0-9a-f]{2}(?:_?[0-9a-f]{2})*)?(?: \((?:ABORTED|FAILED|UNSUPPORTED)\))?")),
    ("TW1", re.compile(r"TW1 " + ADDRESS + r" 0x[0-9a-f]{2}(?: \(ABORTED\))?")),
    ("T", re.compile(r"T([RW])(\d+) " + ADDRESS + r" ([0-9a-f_]*)(?: \(ABORTED\))?")),
    ("E", re.compile(r"E " + ADDRESS + r" (?:\S+ 00000019 CoreEvent_ModeChange|(?:[0-9a-f]{8}){1,2} CoreEvent_\S+"
                     r"|(?:[0-9a-f]{8} )?IntInvoke [0-9a-f]{2})")),
    ("F", re.compile(r"F[DIR] \(\d+\) " + ADDRESS + " " + ADDRESS + " " + ISET)),
    ("EV", re.compile(r"EV (.+)")),
    ("R", re.compile(r"R (?:\S* [0-9a-f]{8}|cpsr [0-9a-f]{8,16}|s\d+ [0-9a-f-]{8}|[dq]\d+ [0-9a-f]{16,32}"
                     r"|(?:memmap|ext)_debug_0x[0-9a-f]+|<unknown CP15 system register> [0-9a-f]{8})")),
]


# The interrupt-controller lines: register accesses, ITS commands, table
# walks and writes, translations, LPI pending changes and messages. A field
# value is "0x" and 2, 4, 8 or 16 digits, or a flag 0 or 1.
GIC_VALUE = r"(?:0x(?:[0-9a-f]{16}|[0-9a-f]{8}|[0-9a-f]{4}|[0-9a-f]{2})|[01])"
GIC_FIELDS = r"(?: [A-Z0-9_]+:" + GIC_VALUE + r")"
GIC_BANK = r"(?:rd_\d{1,3}_\d{1,3}_\d{1,3}_\d{1,3}\.)?"
GIC_KINDS = [
    ("RR", re.compile(r"RR " + GIC_BANK + r"\S* [0-9a-f]{8}(?::[0-9a-f]{8})?")),
    ("GIC_R", re.compile(r"R " + GIC_BANK + r"\S* (?:[0-9a-f]{8}:[0-9a-f]{8}|[0-9a-f]{16})")),
    ("EXEC", re.compile(r"EXEC [A-Z]+" + GIC_FIELDS + "*")),
    ("EXEC_END", re.compile(r"EXEC_END \S* (?:SUCCESS|ERROR \S*)")),
    ("DECODE", re.compile(r"DECODE 0x[0-9a-f]{8} [0-9a-f]{16}(?::[0-9a-f]{16}){3} .* (?:SUCCESS|ERROR)")),
    ("TABLE_RD", re.compile(r"TABLE_RD(?: [A-Z_]+)?" + GIC_FIELDS + r"+(?: FAULT)?")),
    ("TABLE_WR", re.compile(r"TABLE_WR [A-Z_]+" + GIC_FIELDS + "+")),
    ("INVALID", re.compile(r"INVALID" + GIC_FIELDS)),
    ("TRANSLATE", re.compile(r"TRANSLATE DeviceID:0x[0-9a-f]{8} EventID:0x[0-9a-f]{8} (?:START|SUCCESS|IGNORED)")),
    ("PEND", re.compile(r"(?:SET|CLR)PEND 0x[0-9a-f]{8}")),
    ("VPEND", re.compile(r"V(?:SET|CLR)PEND 0x[0-9a-f]{8} VPT_ADDR 0x[0-9a-f]{16}")),
    # A length of one byte in decimal; an unnamed command's code in one or
    # two digits without leading zeros.
    ("MESSAGE", re.compile(r"(?:SEND|RECV) (?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d) "
                           r"(?:UNKNOWN_COMMAND_0x(?:[1-9a-f][0-9a-f]?|0)|(?!UNKNOWN_COMMAND_0x)\S*) "
                           r"(?:[0-9a-f]{2}(?::[0-9a-f]{2})*)?")),
]


KINDS.extend(GIC_KINDS)

class FormError(Exception):
    pass


def check_memory(match):
    """The data of an M line holds as many bytes as its size says (when
    shown), in groups of four."""
    size = int(match.group(2))
    lock = match.group(3)
    if lock and lock.startswith("_") and lock[1:] not in ATOMICS:
        raise FormError("unknown atomic operation " + lock[1:])
    data = match.group(4)
    if data is None:
        return
    groups = data.strip().split("_")
    shown = sum(len(group) // 2 for group in groups)
    if shown != min(size, 64):
        raise FormError("%d data bytes for a size of %d" % (shown, size))
    if any(len(group) != 8 for group in groups[:-1]):
        raise FormError("data not in groups of four bytes")


def check_tags(match):
    count = int(match.group(2))
    digits = match.group(3).replace("_", "")
    if len(digits) != count:
        raise FormError("%d tags for %d granules" % (len(digits), count))


def read_body(body):
    for name, pattern in KINDS:
        match = pattern.fullmatch(body)
        if match is None:
            continue
        if name == "M":
            check_memory(match)
        elif name == "T":
            check_tags(match)
        return "TW" if name == "TW1" else ("T" + match.group(1) if name == "T" else name)
    return None


def read_line(text, units):
    fields = text.split(" ", 2)
    if len(fields) < 3 or not fields[0].isdigit():
        raise FormError("no time")
    if fields[1] not in UNITS:
        raise FormError("unknown unit " + fields[1])
    units.add(fields[1])
    rest = fields[2]
    kind = read_body(rest)
    if kind is None and " " in rest:
        # A core label stands before the line's own text.
        label, body = rest.split(" ", 1)
        if label:
            kind = read_body(body)
    if kind is None:
        raise FormError("no line kind")
    return kind


def read_trace(lines):
    counts = {}
    units = set()
    for number, text in enumerate(lines, 1):
        try:
            kind = read_line(text, units)
        except FormError as error:
            raise FormError("line %d: %s: %s" % (number, error, text)) from None
        counts[kind] = counts.get(kind, 0) + 1
        if len(units) > 1:
            raise FormError("line %d: a second unit: %s" % (number, text))
    return counts, units


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the form of a Pellam text trace.")
    parser.add_argument("trace")
    parser.add_argument("--expect-unit", choices=UNITS)
    arguments = parser.parse_args(argv[1:])
    expect_unit = arguments.expect_unit
    with open(arguments.trace, "r", encoding="ascii", newline="") as trace:
        text = trace.read()
    if text and not text.endswith("\n"):
        print("the last line has no line end", file=sys.stderr)
        return 1
    try:
        counts, units = read_trace(text.split("\n")[:-1] if text else [])
    except FormError as error:
        print(error, file=sys.stderr)
        return 1
    if expect_unit is not None and units and units != {expect_unit}:
        print("unit %s, not %s" % (units.pop(), expect_unit), file=sys.stderr)
        return 1
    for kind in sorted(counts):
        print("%s %d" % (kind, counts[kind]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
