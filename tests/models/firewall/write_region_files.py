#!/usr/bin/env python3
"""Writes the firewall's JSON region files that the firewall tests read.

An independent writer: the files come from the table below through Python's
json module, sharing nothing with the reader under test. The firewall's reader
also takes hexadecimal integers ("0x" or "0X"), which JSON itself has not: a
value written as hexadecimal("0x...") is placed in the text bare.

    write_region_files.py <directory>          the files, as <name>.json
    write_region_files.py --seeds <directory>  fuzz seeds: the component number
                                               and NUM_RGN as two bytes, then
                                               the file
"""

import json
import sys
from pathlib import Path


class hexadecimal(str):
    """An integer the file spells in hexadecimal."""


def region(base, size, mulnpo2=False):
    return {"base_address": base, "size": size, "MULnPO2": mulnpo2}


# name: (component, NUM_RGN, content). Content that is a str is written as it
# stands (files that are not JSON).
FILES = {
    # Four regions of component 1; both hexadecimal prefixes; a size above 255
    # (300 keeps its low 8 bits, 44) and one of 2^200 bytes; an unknown member.
    "fc1_four_regions": (1, 3, {
        "FirewallComponents": [{
            "ComponentID": 1,
            "Comment": "ignored",
            "Regions": [
                region(hexadecimal("0x20000000"), 12),
                region(hexadecimal("0X30000000"), hexadecimal("0x10"), True),
                region(0x40000000, 300),
                region(hexadecimal("0xFFFFF000"), 200),
            ],
        }],
    }),
    # Component 2 three times: three regions (not NUM_RGN + 1, ignored), then
    # regions at 0x1000..., then at 0x9000... (appended after the first set).
    "duplicate_component": (2, 3, {
        "FirewallComponents": [
            {"ComponentID": 2, "Regions": [region(0x100000, 12)] * 3},
            {"ComponentID": 1, "Regions": [region(0x500000, 12)] * 4},
            {"ComponentID": 2, "Regions": [region(0x1000 * (i + 1), 12 + i) for i in range(4)]},
            {"ComponentID": 2, "Regions": [region(0x9000 * (i + 1), 16) for i in range(4)]},
        ],
    }),
    # NUM_RGN regions where NUM_RGN + 1 are needed.
    "short_list": (1, 3, {
        "FirewallComponents": [{"ComponentID": 1, "Regions": [region(0x1000, 12)] * 3}],
    }),
    # A whole entry for component 1, then one whose third region has a text
    # size: the second entry adds nothing, the first stays.
    "wrong_type": (1, 1, {
        "FirewallComponents": [
            {"ComponentID": 1, "Regions": [region(0x7000, 12), region(0x8000, 12)]},
            {"ComponentID": 1, "Regions": [region(0x1000, 12), {"base_address": 0x2000, "size": "12",
                                                               "MULnPO2": False}]},
        ],
    }),
    # A negative component number.
    "negative_component": (1, 0, {
        "FirewallComponents": [{"ComponentID": -1, "Regions": [region(0x1000, 12)]}],
    }),
    # A root that is not an object.
    "root_array": (1, 0, [{"ComponentID": 1, "Regions": [region(0x1000, 12)]}]),
    # Not JSON at all.
    "bad_syntax": (1, 0, '{"FirewallComponents": [{"ComponentID": 1,'),
    # The region the transaction checks use: component 1, region 1 of
    # exactly 4 KiB at 0x20000000, region 0 elsewhere.
    "checks": (1, 1, {
        "FirewallComponents": [{
            "ComponentID": 1,
            "Regions": [region(hexadecimal("0x80000000"), 12), region(hexadecimal("0x20000000"), 12)],
        }],
    }),
}


def text_of(content):
    if isinstance(content, str) and not isinstance(content, hexadecimal):
        return content
    text = json.dumps(content, indent=2)
    # Bare hexadecimal integers: the reader's extension, not JSON's.
    for value in hexadecimals(content):
        text = text.replace(json.dumps(value), value)
    return text


def hexadecimals(content):
    if isinstance(content, hexadecimal):
        yield str(content)
    elif isinstance(content, dict):
        for value in content.values():
            yield from hexadecimals(value)
    elif isinstance(content, list):
        for value in content:
            yield from hexadecimals(value)


def main(argv):
    if len(argv) == 3 and argv[1] == "--seeds":
        directory = Path(argv[2])
        directory.mkdir(parents=True, exist_ok=True)
        for name, (component, regions, content) in FILES.items():
            data = bytes([component, regions]) + text_of(content).encode("ascii")
            (directory / ("file_" + name)).write_bytes(data)
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    directory = Path(argv[1])
    directory.mkdir(parents=True, exist_ok=True)
    for name, (_, _, content) in FILES.items():
        (directory / (name + ".json")).write_text(text_of(content), encoding="ascii")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
