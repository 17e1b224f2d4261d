#!/usr/bin/env python3
"""Reads the counter module's checkpoint stream "root" with nothing but the
Python standard library (module json): the objects "registers" and
"internal", the points stored in ascending order; then writes changed streams
from its own table and checks what the module makes of each on restore.

Usage: checkpoint_reader_test.py <counter_checkpoint program> [--seeds <dir>]
With --seeds, writes the saved stream and the changed ones as files into <dir>
(the seeds of the checkpoint fuzz target) instead of testing.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = {}
LAST = 2**64 - 1

# (name, changes to "registers", changes to "internal", keys removed from
# "registers", the module's report after the restore or None for a refused
# stream)
CHANGES = [
    ("stopped at a written count",
     {"cntcr": 0}, {"savedcountvalue": 123456, "timer": "None", "signal_timer": "None",
                    "event_timer": "None", "signalcbpoints": [700, 500], "eventcbpoints": []},
     [], {"count": "123456", "signal": "500,700", "event": "", "after10": "123456"}),
    ("running from 1000 at scale 1.5, 10 ticks in",
     {"cntscr": 0x01800000, "activescale": 0x01800000},
     {"savedcountvalue": 1000, "timer": str(LAST - 1000 - 10), "signalcbpoints": [],
      "eventcbpoints": [], "signal_timer": "None", "event_timer": "None"},
     [], {"count": "1015", "signal": "", "event": "", "after10": "1030"}),
    ("an older stream without the scale",
     {"cntcr": 1}, {"timer": str(LAST - 10)},
     ["cntscr", "activescale"], {"count": "10", "signal": "100,200,300", "event": "450", "after10": "20"}),
    ("a point that is not a number", {}, {"signalcbpoints": [1, "2"]}, [], None),
    ("a negative point", {}, {"eventcbpoints": [-5]}, [], None),
    ("a register too wide", {"cntcr": 2**32}, {}, [], None),
    ("a missing member", {}, {}, ["cntfid0"], None),
]


def changed(saved, registers, internal, removed):
    stream = json.loads(json.dumps(saved))
    stream["registers"].update(registers)
    stream["internal"].update(internal)
    for key in removed:
        del stream["registers"][key]
    return stream


def write_seeds(directory):
    """The saved stream and each changed one, as the fuzz target's seeds."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "root")
        run("save", path)
        with open(path) as saved_file:
            saved = json.load(saved_file)
    streams = [("saved", saved)] + [(name, changed(saved, *rest[:3])) for name, *rest in CHANGES]
    for name, stream in streams:
        with open(os.path.join(directory, name.replace(" ", "_").replace(",", "")), "w") as out:
            json.dump(stream, out, indent=4)


def run(mode, path):
    result = subprocess.run([TOOL["path"], mode, path], capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout


def restored(stream):
    """What the module reports after restoring `stream`: a dict of its lines."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "root")
        with open(path, "w") as out:
            json.dump(stream, out)
        code, text = run("restore", path)
    if code != 0:
        return None
    return dict(line.split(" ", 1) if " " in line else (line, "") for line in text.splitlines())


class CounterCheckpoint(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "root")
            code, _ = run("save", path)
            assert code == 0, "the save failed"
            with open(path) as saved:
                cls.saved = json.load(saved)

    def test_saved_stream(self):
        registers = self.saved["registers"]
        internal = self.saved["internal"]
        self.assertEqual(self.saved["version"], [11, 23, 25])
        self.assertEqual(registers["cntcr"], 5)
        self.assertEqual(registers["cntsr"], 0)
        self.assertEqual(registers["cntfid0"], 100000000)
        self.assertEqual(registers["cntscr"], 0x02000000)
        self.assertEqual(registers["activescale"], 0x02000000)
        # Started at 0 and run 10 ticks: the counter timer has 2^64 - 1 - 10 left.
        self.assertEqual(internal["savedcountvalue"], 0)
        self.assertEqual(internal["lowwatermark"], 0)
        self.assertEqual(internal["timer"], str(LAST - 10))
        # Under scale 2 the count 20 reaches 100 after 40 more ticks.
        self.assertEqual(internal["signal_timer"], "40")
        self.assertEqual(internal["event_timer"], "215")
        self.assertEqual(internal["signalcbpoints"], [100, 200, 300])
        self.assertEqual(internal["eventcbpoints"], [450])

    def test_saved_stream_restores_as_saved(self):
        self.assertEqual(restored(self.saved),
                         {"count": "20", "signal": "100,200,300", "event": "450", "after10": "40"})

    def test_changed_streams(self):
        for name, registers, internal, removed, expected in CHANGES:
            with self.subTest(name):
                self.assertEqual(restored(changed(self.saved, registers, internal, removed)), expected)


if __name__ == "__main__":
    TOOL["path"] = sys.argv.pop(1)
    if len(sys.argv) == 3 and sys.argv[1] == "--seeds":
        write_seeds(sys.argv[2])
    else:
        unittest.main()
