#!/usr/bin/env python3
"""meridan-run tracing the Meridan platform through libDorvik.so, end to end.

The plug-in is named in VLM_TRACE_PLUGINS as users name it
(<<exec_path>>Dorvik.dll); the stand-in cores fire the events of a
ZENTRA_STANDIN_EVENTS script written here. The trace is read twice, sharing no
code with the plug-in: here, for one IT line per instruction per core and each
scripted event's line in its instruction's step, and by pellam_reader.py for
the form of every line. Standard library only.

Usage: meridan_run_trace_test.py PATH_TO_MERIDAN_RUN PATH_TO_PELLAM_READER
"""

import os
import subprocess
import sys
import tempfile
import unittest

MERIDAN_RUN = None
PELLAM_READER = None

# Each core's path and the label its lines carry: the shortest path ending
# that tells the cores apart.
CORES = {"Meridan.extsys0.cpu": "extsys0.cpu", "Meridan.host.cluster0.cpu0": "cluster0.cpu0",
         "Meridan.host.cluster0.cpu1": "cluster0.cpu1", "Meridan.host.cluster0.cpu2": "cluster0.cpu2",
         "Meridan.host.cluster0.cpu3": "cluster0.cpu3", "Meridan.se.cpu": "se.cpu"}
CYCLES = 2000

# Each scripted event: its core, its instruction, the script's fields, and
# the line the trace shows for it (after the line prefix). The cluster's
# cores have a memory-management part, which writes an address that fits in
# 32 bits with 8 digits; the microcontrollers are M-profile cores.
SCRIPTED = [
    ("Meridan.host.cluster0.cpu0", 5, "CORE_REGS PHYS_ID=R0_usr VALUE=3", "R r0 00000003"),
    ("Meridan.host.cluster0.cpu0", 5, "CORE_LOADS VADDR=0x2000 RESPONSE=1 SIZE=4 ELEMENT_SIZE=4 DATA=#78563412",
     "MR4 00002000 12345678"),
    ("Meridan.host.cluster0.cpu1", 7, "EXCEPTION PC=0x8004 VECTOR=SupervisorCall",
     "E 00008004 00000002 CoreEvent_SupervisorCall"),
    ("Meridan.host.cluster0.cpu2", 11, "BRA_DIR PC=0x8008 TARGET_PC=0x8100 TARGET_ISET=1 INST_COUNT=11",
     "FD (11) 00008008 00008100 T"),
    # In the second slice of the run.
    ("Meridan.host.cluster0.cpu3", 1999, "EVENT MESSAGE=\"late\"", "EV late"),
    ("Meridan.se.cpu", 3, "EVENT MESSAGE=\"hello\"", "EV hello"),
    ("Meridan.se.cpu", 9, "MODE_CHANGE MODE=svc", "E 00000000 svc 00000019 CoreEvent_ModeChange"),
    ("Meridan.extsys0.cpu", 150, "XPSR VALUE=0x01000000", "R cpsr 01000000"),
    # The 64-bit level's sources of a cluster core: 64-bit and wide
    # registers, system-register writes and the two generic sources.
    ("Meridan.host.cluster0.cpu0", 13, "CORE_REGS64 ID=X1 VALUE=0x1122334455667788", "R X1 1122334455667788"),
    ("Meridan.host.cluster0.cpu0", 13, "SVE_REG_WRITE ID=Z1 VALUE=#0102030405060708", "R Z1 08070605_04030201"),
    ("Meridan.host.cluster0.cpu0", 13, "SME_REG_WRITE ID=ZA1V VALUE=#aabb", "R ZA1V bbaa"),
    ("Meridan.host.cluster0.cpu0", 17, "SYSREG_WRITE64 REGNUM=TTBR0_EL1 VALUE=0x1234567890abcdef",
     "R TTBR0_EL1 12345678:90abcdef"),
    ("Meridan.host.cluster0.cpu0", 17, "SYSREG_WRITE128 REGNUM=0x480 VALUE=0x000000000000000a000000000000000b",
     "R c1_0_c2_0 000000000000000a:000000000000000b"),
    ("Meridan.host.cluster0.cpu0", 19,
     "INFO_EXCEPTION_REASON CODE=0x15 TAKEN=1 KIND=IRQ REASON=\"svc call\" SYNDROME=#0102",
     "INFO_EXCEPTION_REASON: CODE=0x00000015 TAKEN=Y KIND=IRQ REASON=\"svc call\" SYNDROME=0x0201:2"),
    ("Meridan.host.cluster0.cpu0", 19, "SIGNAL NUMBER=3 SIGNAL=nVIRQ DESCRIPTION=\"low\"",
     "SIGNAL: NUMBER=0x00000003 ASSERTED=N SIGNAL=nVIRQ DESCRIPTION=\"low\" PAYLOAD=0x:0"),
]


# The line the simulation's stop writes last, after the line prefix.
STOPPED = "VOKA E simulation_stopped"


def split(text):
    """A line's time, unit, core label and the text after them."""
    return (text.split(" ", 3) + ["", "", "", ""])[:4]


class TracedRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        folder = cls.directory.name
        script = os.path.join(folder, "events.txt")
        with open(script, "w", encoding="ascii") as events:
            for core, count, fields, _ in SCRIPTED:
                events.write("%s %d %s %s\n" % (core, count, core, fields))
        cls.trace = os.path.join(folder, "trace.log")
        env = dict(os.environ, ZENTRA_STANDIN_EVENTS=script, SDL_VIDEODRIVER="dummy",
                   VLM_TRACE_PLUGINS="|trace-file=%s||trace_generic_events=1||trace_branches=1|"
                                     "<<exec_path>>Dorvik.dll" % cls.trace)
        done = subprocess.run([MERIDAN_RUN, "--cyclelimit", str(CYCLES)], capture_output=True, text=True,
                              timeout=240, cwd=folder, env=env)
        cls.code, cls.out, cls.err = done.returncode, done.stdout, done.stderr
        with open(cls.trace, "r", encoding="ascii") as trace:
            cls.lines = trace.read().split("\n")
        cls.lines.pop()  # after the last line end
        cls.stopped = cls.lines.pop() if cls.lines and cls.lines[-1].endswith(" " + STOPPED) else None

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def test_the_run_attaches_the_trace_to_every_core(self):
        self.assertEqual(0, self.code, self.err)
        attached = [line for line in self.out.splitlines() if line.startswith("Attaching the Pellam trace")]
        self.assertEqual(sorted("Attaching the Pellam trace to component %s." % core for core in CORES),
                         sorted(attached))
        self.assertNotIn("When loading plugin", self.out + self.err)
        self.assertNotIn("ZENTRA_STANDIN_EVENTS", self.err)

    def test_the_trace_ends_with_the_simulations_stop_at_the_runs_last_time(self):
        self.assertIsNotNone(self.stopped, self.lines[-1:])
        time, unit, _, _ = split(self.stopped)
        self.assertEqual("ps", unit)
        self.assertGreaterEqual(int(time), max(int(split(text)[0]) for text in self.lines))
        self.assertNotIn(STOPPED, "\n".join(self.lines))

    def test_one_instruction_line_per_instruction_per_core_in_picoseconds(self):
        last = {}
        for text in self.lines:
            time, unit, label, body = split(text)
            self.assertEqual("ps", unit, text)
            self.assertTrue(time.isdigit(), text)
            self.assertIn(label, CORES.values(), text)
            if body.startswith("IT ("):
                count = int(body[4:body.index(")")])
                self.assertEqual(last.get(label, 0) + 1, count, text)
                last[label] = count
        self.assertEqual({label: CYCLES for label in CORES.values()}, last)

    def test_each_scripted_event_stands_in_its_instructions_step(self):
        # Every other line, with the step it stands in: the core's last IT
        # line before it, whose prefix (time, unit, label) it repeats.
        in_steps = set()
        step = {}
        for text in self.lines:
            time, unit, label, body = split(text)
            if body.startswith("IT ("):
                step[label] = (int(body[4:body.index(")")]), text[:len(text) - len(body)])
            elif label in step and text.startswith(step[label][1]):
                in_steps.add((label, step[label][0], body))
        for core, count, _, line in SCRIPTED:
            with self.subTest(core=core, line=line):
                self.assertIn((CORES[core], count, line), in_steps)
        self.assertEqual(len(SCRIPTED), len(self.lines) - CYCLES * len(CORES))

    def test_an_independent_reader_accepts_every_line(self):
        done = subprocess.run([sys.executable, PELLAM_READER, "--expect-unit", "ps", self.trace],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn("IT %d\n" % (CYCLES * len(CORES)), done.stdout)
        self.assertIn("EV 2\n", done.stdout)
        self.assertIn("GENERIC 2\n", done.stdout)


if __name__ == "__main__":
    MERIDAN_RUN, PELLAM_READER = (os.path.abspath(path) for path in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1])
