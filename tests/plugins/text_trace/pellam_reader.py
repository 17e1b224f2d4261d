#!/usr/bin/env python3
"""Reads a Pellam text trace and checks the form of every line.

Written from the line formats alone, sharing nothing with the plug-in: each
line is "<time> <unit> [<core> ]<kind> ...". Prints the number of lines of
each kind ("IT 12") and exits 0, or prints "line N: <reason>: <text>" and
exits 1 at the first line it cannot read. Standard library only.

Usage: pellam_reader.py TRACE [--expect-unit UNIT] [--memory-accesses]
"""

import argparse
import re
import sys

UNITS = ("clk", "fs", "ps", "ns", "us", "ms", "s", "tic")
ADDRESS = r"(?:[0-9a-f]{8}|[0-9a-f]{16})"
ISET = r"[ATJXO?]"
ATOMICS = ("ADD", "BIC", "EOR", "ORR", "SMAX", "SMIN", "UMAX", "UMIN", "SWP", "CASc", "CASd", "ACC", "RCWCLR",
           "RCWSWP", "RCWSET", "RCWSCLR", "RCWSSWP", "RCWSSET", "RCWCASc", "RCWCASd", "RCWSCASc", "RCWSCASd")

# The memory-system level: a physical address (12 or 16 digits), its
# security-state suffix, and the annotation a translation adds to an
# instruction or memory address (":" and the physical address, a memory type
# on data addresses, "," and the physical address of the access's last byte
# in another page).
PHYSICAL = r"(?:[0-9a-f]{12}|[0-9a-f]{16})"
STATE = r"(?:_(?:NS|S|RT|RL|\(Error\)))?"
MEMORY_TYPE = r"(?: [A-Za-z(][\w()-]*(?: \S+ Inner=\S+ Outer=\S+)?)?"
ANNOTATED = ADDRESS + r"(?::" + PHYSICAL + STATE + MEMORY_TYPE + r"(?:," + PHYSICAL + STATE + r")?)?"
DESCRIPTOR = (r"(?:FAULT|TABLE|BLOCK|PAGETABLE|SECTION|SUPERSECTION|LARGEPAGE|SMALLPAGE|\?\?\?)"
              r"(?: [A-Za-z0-9]+=(?:0x)?[0-9a-f]+)*(?:\?\?\?)?")

# Each kind: its name in the summary and the pattern of the text after the
# prefix.
KINDS = [
    ("IT", re.compile(r"IT \((\d+)\) " + ANNOTATED + r" (?:[0-9a-f]{4}|[0-9a-f]{8}|\?) " + ISET +
                      r" (?:\S+ )?: (.*)")),
    ("IS", re.compile(r"IS \((\d+)\) " + ANNOTATED + r" (?:[0-9a-f]{4}|[0-9a-f]{8}|\?) " + ISET +
                      r" (?:\S+ )?: (.*)")),
    ("MT", re.compile(r"MT " + ADDRESS + r" [0-9a-f]")),
    ("M", re.compile(r"M([RW])(?:_GCS)?(\d+)(X|L|T|\?|_[A-Za-z]+)? " + ANNOTATED +
                     r"( [0-9a-f]{2}(?:_?[0-9a-f]{2})*)?(?: \((?:ABORTED|FAILED|UNSUPPORTED)\))?")),
    ("TW1", re.compile(r"TW1 " + ADDRESS + r" 0x[0-9a-f]{2}(?: \(ABORTED\))?")),
    ("T", re.compile(r"T([RW])(\d+) " + ADDRESS + r" ([0-9a-f_]*)(?: \(ABORTED\))?")),
    ("E", re.compile(r"E " + ADDRESS + r" (?:\S+ 00000019 CoreEvent_ModeChange|(?:[0-9a-f]{8}){1,2} CoreEvent_\S+"
                     r"|(?:[0-9a-f]{8} )?IntInvoke [0-9a-f]{2})")),
    ("F", re.compile(r"F[DIR] \(\d+\) " + ADDRESS + " " + ADDRESS + " " + ISET)),
    ("EV", re.compile(r"EV (.+)")),
    ("R", re.compile(r"R (?:\S* [0-9a-f]{8}|cpsr [0-9a-f]{8,16}|s\d+ [0-9a-f-]{8}|[dq]\d+ [0-9a-f]{16,32}"
                     r"|(?:memmap|ext)_debug_0x[0-9a-f]+|<unknown CP15 system register> [0-9a-f]{8}"
                     r"|(?:\S+|<unknown CP15 system register>) [0-9a-f]{8}:[0-9a-f]{8}|\S+ (?:[0-9a-f]{16}){1,2})")),
    ("TTW", re.compile(r"TT[WU] [ID]TLB (?:LPAE|VMSA|D128) \d+:-?\d+ " + PHYSICAL +
                       r" (?:\(ABORTED\)|[0-9a-f]{16} : (?:[0-9a-f]{16} : )?" + DESCRIPTOR + ")")),
    ("GPTW", re.compile(r"GPTW [ID]SIDE L\d+ " + PHYSICAL + r" [0-9a-f]{16} : [0-9a-f]{16} "
                        r"(?:FAULT|(?:BLOCK|TABLE|CONTIGUOUS|GRANULE) TYPE=0x[0-9a-f]{2}"
                        r"(?: (?:GPI|ADDR)=0x[0-9a-f]+)*(?: PGS=\d+KB| CRS=\d+MB)?)?")),
    ("CACHE MAINTENANCE", re.compile(r"CACHE MAINTENANCE \S+ cache \S+ \S+ " + ADDRESS +
                                     r"(?::" + PHYSICAL + STATE + r" (?:\d+[BKMGTP]|\?\?)" + MEMORY_TYPE + ")?")),
    ("E", re.compile(r"E (?:DebugEvent_\S+ [0-9a-f]{8}|PMUOverflow_(?:INSTRUCTION_COUNTER|COUNTER\d+_EVENT\d+)"
                     r"|PMU_Snapshot|WFI_END|WFE_END|simulation_stopped|simulation_breakpoint_hit)")),
    ("SPE", re.compile(r"SPE(?:_DISCARDED)? (\d+) " + PHYSICAL + r" ([0-9a-f_]*)")),
    ("BTE", re.compile(r"BTE " + PHYSICAL + r" [0-9a-f]{8} [01]{2}")),
    ("ETE", re.compile(r"ETE  .* # .*")),
    ("HDBSS", re.compile(r"HDBSS(?: ABORTED\(structure full\)| ENTRY_INDEX=\d+ ENTRY_ADDR=0x[0-9a-f]{16})"
                         r" ENTRY_DATA=0x[0-9a-f]{16} IPA=0x[0-9a-f]{16} NSIPA=[01] TTWL=\d+(?: VALID=[01])?")),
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

# The 64-bit level's register lines: a 64-bit core register in 16 uppercase
# digits; a wide register's bytes, last first, "_" before every fourth; a
# 128-bit system register as two 16-digit halves.
V8_KINDS = [
    ("R64", re.compile(r"R \S+ [0-9A-F]{16}")),
    ("RWIDE", re.compile(r"R \S+ ((?:[0-9a-f]{8}_)*[0-9a-f]{2,8}|)")),
    ("R128", re.compile(r"R \S+ [0-9a-f]{16}:[0-9a-f]{16}")),
]

# A generic source's line: its name, then ":" and " <field>=<value>" per
# field. A value is "0x" and hexadecimal digits (with ":" and the byte count
# for other sizes than 1, 2, 4 and 8), Y or N, "?" and a number, a quoted
# text, the unsupported-type words or an enumeration name.
GENERIC_VALUE = r'(?:0x[0-9a-f]*(?::\d+)?|\?\d+|"[^"\n]*"|Yet unsupported type\.|[^\s=]+)'
GENERIC = re.compile(r"([A-Za-z][A-Za-z0-9_.]*)(?::((?: [A-Za-z0-9_]+=" + GENERIC_VALUE + r")+))?")
GENERIC_FIELD = re.compile(r" ([A-Za-z0-9_]+)=(" + GENERIC_VALUE + r")")

# A memory access just outside a core, in a trace that holds them: its data,
# cut to the bytes its record held, stands after a blank for a write or an
# answered read. Tried before a core's memory line, which reads alike.
MEMORY_ACCESS = ("MEMORY", re.compile(r"M([RW])(\d+)[?XLT]? " + ANNOTATED + r"( [0-9a-f_]*)?"
                                      r"( \((?:ABORTED|FAILED|UNKNOWN)\))?"))

class FormError(Exception):
    pass


# Lines of the memory-system components that are not cores, named by their
# component ("tlb", "cluster0.bus"); addresses of 12 or 16 digits.
WIDE_ADDRESS = r"(?:[0-9a-f]{12}|[0-9a-f]{16})"
STATE = r"(?:_NS|_S|_RT|_RL|_\(Error\))?"
SIZE_TEXT = r"(?:\d+[BKMGTP]|\?\?)"
RESPONSES = r"(?:OK |EXOKAY |SLVERR |DECERR |\?\d+\?)"
COMPONENT_KINDS = [
    ("TLB", re.compile(r"TLB (FILL|EVICT) \S+ " + SIZE_TEXT + r" 0x[0-9a-f]{8,16}" + STATE +
                       r"(?: EL\d+_(?:s|ns|rt|rl|\(Error\)))?(?: vmid=[0-9a-f]+| hyp| error)?(?:, nG asid=[0-9a-f]+)?"
                       r"(:0x[0-9a-f]{10,16}" + STATE + r" .+ xn=[0-9a-f]+ pxn=[0-9a-f]+ ContiguousHint=[0-9a-f]+"
                       r" xs=[0-9a-f]+ Assured=[0-9a-f]+ AMEC=[0-9a-f]+)?")),
    ("WALKCACHE", re.compile(r"WALKCACHE (FILL|EVICT) \S+ " + SIZE_TEXT + r" 0x[0-9a-f]{8,16}"
                             r"(?:_NS(?: hyp| vmid=[0-9a-f]+))?, asid=[0-9a-f]+"
                             r"(:0x[0-9a-f]{10,16}(?:_NS)?  aptable=[0-9a-f]+ xntable=[0-9a-f]+ pxntable=[0-9a-f]+"
                             r" assured=[01])?")),
    ("CACHE", re.compile(r"CACHE \S+ LINE (?:[0-9a-f]{2}\.[0-9a-f]{2} (?:FILL|EVICT|CLEAN|INVAL)|"
                         r"[0-9a-f]{4} (?:ALLOC|INVAL|DIRTY|CLEAN)) 0x" + WIDE_ADDRESS + STATE)),
    ("BUS", re.compile(r"(?:B|\S+ )([RW])(\d+)[DI][XL_][P_](?:RL|RT|N|S)(?:\([^)]*\))?"
                       r"  O[W_][R_][C_][B_][S_] I[W_][R_][C_][B_][S_] [0-9a-f]{2} " + WIDE_ADDRESS + " " + RESPONSES +
                       r"([0-9a-f_]*)")),
    ("MU", re.compile(r"MU(\d+)_(\S+) " + WIDE_ADDRESS + r"(?:_NS)? ([0-9a-f_]*)")),
]


def count_bytes(data):
    """The bytes of a data text: two digits each, in groups of four."""
    if not data:
        return 0
    groups = data.split("_")
    if any(len(group) != 8 for group in groups[:-1]) or any(len(group) % 2 for group in groups):
        raise FormError("data not in groups of four bytes")
    return sum(len(group) // 2 for group in groups)


def check_component(name, match):
    """A fill carries its physical side, an eviction none; a bus write and an
    atomic update show as many bytes as their length says."""
    if name in ("TLB", "WALKCACHE") and (match.group(1) == "FILL") != (match.group(2) is not None):
        raise FormError("physical side of a %s line" % match.group(1).lower())
    if name == "BUS":
        shown = count_bytes(match.group(3))
        if shown not in (0, int(match.group(2))) or (match.group(1) == "W" and shown != int(match.group(2))):
            raise FormError("%d data bytes for a length of %s" % (shown, match.group(2)))
    if name == "MU":
        if match.group(2) not in ATOMICS + ("CAS",) and re.fullmatch(r"\?\d+\?", match.group(2)) is None:
            raise FormError("unknown atomic operation " + match.group(2))
        if match.group(2) == "CASc":
            raise FormError("CASc is written CAS")
        if count_bytes(match.group(3)) != int(match.group(1)):
            raise FormError("%d bytes for a length of %s" % (count_bytes(match.group(3)), match.group(1)))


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


def check_sample(match):
    """A profiling sample shows at most its size in bytes, in groups of
    eight."""
    groups = match.group(2).split("_") if match.group(2) else []
    shown = sum(len(group) // 2 for group in groups)
    if shown > int(match.group(1)):
        raise FormError("%d sample bytes for a size of %s" % (shown, match.group(1)))
    if any(len(group) != 16 for group in groups[:-1]):
        raise FormError("sample not in groups of eight bytes")


def check_tags(match):
    count = int(match.group(2))
    digits = match.group(3).replace("_", "")
    if len(digits) != count:
        raise FormError("%d tags for %d granules" % (len(digits), count))


def check_generic(match):
    """Each integer shows its bytes as two digits each: 1, 2, 4 or 8 bytes,
    or as many as the count after it says."""
    for field in GENERIC_FIELD.finditer(match.group(2) or ""):
        value = field.group(2)
        if not value.startswith("0x"):
            continue
        digits, _, count = value[2:].partition(":")
        if count:
            if len(digits) != 2 * int(count):
                raise FormError("%d digits for %s bytes in %s" % (len(digits), count, field.group(1)))
        elif len(digits) not in (2, 4, 8, 16):
            raise FormError("%d digits in %s" % (len(digits), field.group(1)))


# Keywords of the other kinds: a line beginning with one is never a generic
# source's.
KEYWORDS = {"IT", "IS", "MT", "TW1", "TR", "TW", "E", "FD", "FI", "FR", "EV", "R", "TTW", "TTU", "GPTW", "CACHE",
            "SPE", "SPE_DISCARDED", "BTE", "ETE", "HDBSS", "RR", "EXEC", "EXEC_END", "DECODE", "TABLE_RD",
            "TABLE_WR", "INVALID", "TRANSLATE", "SETPEND", "CLRPEND", "VSETPEND", "VCLRPEND", "SEND", "RECV",
            "TLB", "WALKCACHE", "B"}


def check_memory_access(match):
    """A memory access shows its data for a write or an answered read (never
    more bytes than its size), and none for an aborted read."""
    data = match.group(3)
    aborted = match.group(4) == " (ABORTED)"
    if (data is None) != (match.group(1) == "R" and aborted):
        raise FormError("data of a %s access" % ("aborted read" if aborted else "completed"))
    shown = count_bytes(data[1:]) if data else 0
    if shown > int(match.group(2)):
        raise FormError("%d data bytes for a size of %s" % (shown, match.group(2)))


CHECKS = {"M": check_memory, "MEMORY": check_memory_access, "T": check_tags, "SPE": check_sample,
          "RWIDE": lambda match: count_bytes(match.group(1))}
CHECKS.update((name, lambda match, name=name: check_component(name, match)) for name, _ in COMPONENT_KINDS)
# Kinds counted under another's name: a memory access reads as a core's
# memory line.
COUNTED_AS = {"TW1": "TW", "MEMORY": "M"}


def read_body(body, kinds):
    """The kind of the first pattern that reads the line and whose checks
    pass; the first check's complaint when patterns read it but none passes;
    None when no pattern reads it."""
    complaint = None
    for name, pattern in kinds:
        match = pattern.fullmatch(body)
        if match is None:
            continue
        try:
            CHECKS.get(name, lambda match: None)(match)
        except FormError as error:
            complaint = complaint or error
            continue
        return "T" + match.group(1) if name == "T" else COUNTED_AS.get(name, name)
    if complaint is not None:
        raise complaint
    match = GENERIC.fullmatch(body)
    if match is not None and match.group(1) not in KEYWORDS and not re.match(r"M[RW]", match.group(1)):
        check_generic(match)
        return "GENERIC"
    return None


def read_line(text, units, kinds):
    fields = text.split(" ", 2)
    if len(fields) < 3 or not fields[0].isdigit():
        raise FormError("no time")
    if fields[1] not in UNITS:
        raise FormError("unknown unit " + fields[1])
    units.add(fields[1])
    rest = fields[2]
    kind = read_body(rest, kinds)
    if kind is None and " " in rest:
        # A core label stands before the line's own text; the simulation
        # event line of a single core's own file has an empty one.
        label, body = rest.split(" ", 1)
        if label or body.startswith("E simulation_"):
            kind = read_body(body, kinds)
    if kind is None:
        raise FormError("no line kind")
    return kind


def read_trace(lines, memory_accesses=False):
    kinds = ([MEMORY_ACCESS] if memory_accesses else []) + KINDS + V8_KINDS + COMPONENT_KINDS
    counts = {}
    units = set()
    for number, text in enumerate(lines, 1):
        try:
            kind = read_line(text, units, kinds)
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
    parser.add_argument("--memory-accesses", action="store_true",
                        help="the trace holds the memory accesses just outside the cores (MR and MW lines whose "
                             "data may be cut)")
    arguments = parser.parse_args(argv[1:])
    expect_unit = arguments.expect_unit
    with open(arguments.trace, "r", encoding="ascii", newline="") as trace:
        text = trace.read()
    if text and not text.endswith("\n"):
        print("the last line has no line end", file=sys.stderr)
        return 1
    try:
        counts, units = read_trace(text.split("\n")[:-1] if text else [], arguments.memory_accesses)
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
