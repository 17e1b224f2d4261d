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


# The memory system's events: the firing core and its instruction, the
# instance that fires (a path below the platform's "Meridan."), the script's
# fields, the label of the core the instance is traced under and the line
# (None for a translation, which writes none). A core's translations annotate
# the addresses of its loads in the same step: the load's last byte lies in
# the next page, translated elsewhere. The cluster's shared cache is below no
# core: it is traced under the first core listed.
MEMORY_SYSTEM = [
    ("Meridan.host.cluster0.cpu0", 20, "host.cluster0.cpu0",
     "MMU_TTB_READ SIDE=Data DESC_KIND=1 STAGE=1 LEVEL=3 PADDR=0x80001018 DATA=0x60000080002743 OUTADDR=0x80002000",
     "cluster0.cpu0", "TTW DTLB LPAE 1:3 000080001018 0060000080002743 : BLOCK ATTRIDX=0 NS=0 AP=1 SH=3 AF=1 nT=0 "
                      "nG=0 16E=0 PXN=1 XN=1 ADDR=0x0000000080002000"),
    ("Meridan.host.cluster0.cpu0", 20, "host.cluster0.cpu0",
     "MMU_TRANS SIDE=Data PAGESIZE=12 VADDR=0x2000 PADDR=0x80002000 NSDESC=1", "cluster0.cpu0", None),
    ("Meridan.host.cluster0.cpu0", 20, "host.cluster0.cpu0",
     "MMU_TRANS SIDE=Data PAGESIZE=12 VADDR=0x3000 PADDR=0x90005000", "cluster0.cpu0", None),
    ("Meridan.host.cluster0.cpu0", 20, "host.cluster0.cpu0",
     "CORE_LOADS VADDR=0x2ffe RESPONSE=1 SIZE=4 ELEMENT_SIZE=4 DATA=#78563412",
     "cluster0.cpu0", "MR4 00002ffe:000080002ffe_NS,000090005001 12345678"),
    ("Meridan.host.cluster0.cpu1", 25, "host.cluster0.cpu1",
     "GPT_LOOKUP SIDE=Data LEVEL=1 PADDR=0x80000000 DESTADDR=0x80ff0008 DATA=0xf1 PAGEBITS=25",
     "cluster0.cpu1", "GPTW DSIDE L1 000080000000 0000000080ff0008 : 00000000000000f1 CONTIGUOUS TYPE=0x01 GPI=0x0f"
                      " CRS=32MB"),
    ("Meridan.host.cluster0.cpu0", 30, "host.cluster0.cpu0.tlb",
     "MMU_TLB_FILL SIDE=Data PAGESIZE=12 VBASE=0x400000 PBASE=0x80400000 ASID=0x1f NS=1 REGIME_EL=1 nG=1 NSDesc=1 "
     "MEMTYPE=Normal OUTERCACHE_TYPE=WriteBack OUTERCACHE_RA=1 INNERCACHE_TYPE=WriteBack INNERCACHE_RA=1 "
     "INNERCACHE_WA=1 SH=InnerShareable XN=1 SECURITY_STATE=1",
     "cluster0.cpu0", "TLB FILL tlb 4K 0x00400000_NS EL1_ns vmid=0, nG asid=1f:0x0080400000_NS Normal "
                      "InnerShareable Inner=WriteBackWriteAllocate Outer=WriteBackNonWriteAllocate xn=1 pxn=0 "
                      "ContiguousHint=0 xs=0 Assured=0 AMEC=0"),
    ("Meridan.host.cluster0.cpu0", 30, "host.cluster0.cpu0.walkcache",
     "WALK_CACHE_FILL PAGESIZE=12 VBASE=0x400000 LEVEL=3 PADDR=0x80010000 ASID=0x1f NS=1 NSTable=1",
     "cluster0.cpu0", "WALKCACHE FILL walkcache 4K 0x00400000_NS vmid=0, asid=1f:0x0080010000_NS  aptable=0 "
                      "xntable=0 pxntable=0 assured=0"),
    ("Meridan.host.cluster0.cpu0", 30, "host.cluster0.cpu0.l1dcache",
     "CACHE_LINE_FILL PADDR=0x80001040 NS=1 SET=0x3f WAY=7",
     "cluster0.cpu0", "CACHE l1dcache LINE 3f.07 FILL 0x000080001040_NS"),
    ("Meridan.host.cluster0.cpu0", 40, "host.cluster0.l2", "ALLOC_WRITE NS_ADDR=0x80001040 ENTRY_INDEX=5 PAS=1",
     "extsys0.cpu", "CACHE Meridan.host.cluster0.l2 LINE 0005 ALLOC 0x000080001040_NS"),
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
            for core, count, instance, fields, _, _ in MEMORY_SYSTEM:
                events.write("%s %d Meridan.%s %s\n" % (core, count, instance, fields))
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
        # A core's own events and those of the components below it.
        below = [(core, count, None, line) for core, count, _, _, label, line in MEMORY_SYSTEM
                 if line is not None and label == CORES[core]]
        for core, count, _, line in SCRIPTED + below:
            with self.subTest(core=core, line=line):
                self.assertIn((CORES[core], count, line), in_steps)
        written = [event for event in MEMORY_SYSTEM if event[5] is not None]
        self.assertEqual(len(SCRIPTED) + len(written), len(self.lines) - CYCLES * len(CORES))

    def test_each_memory_system_event_writes_its_line_under_its_core_at_its_instructions_time(self):
        # The time of each core's instructions, by label and count.
        times = {}
        for text in self.lines:
            time, _, label, body = split(text)
            if body.startswith("IT ("):
                times[(label, int(body[4:body.index(")")]))] = time
        written = {tuple(split(text)[:1] + split(text)[2:]) for text in self.lines}
        for core, count, _, _, label, line in MEMORY_SYSTEM:
            if line is None:
                continue
            with self.subTest(line=line):
                self.assertIn((times[(CORES[core], count)], label, line), written)

    def test_an_independent_reader_accepts_every_line(self):
        done = subprocess.run([sys.executable, PELLAM_READER, "--expect-unit", "ps", self.trace],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn("IT %d\n" % (CYCLES * len(CORES)), done.stdout)
        self.assertIn("EV 2\n", done.stdout)
        self.assertIn("GENERIC 2\n", done.stdout)
        for kind, count in (("TTW", 1), ("GPTW", 1), ("M", 2), ("TLB", 1), ("WALKCACHE", 1), ("CACHE", 2)):
            self.assertIn("%s %d\n" % (kind, count), done.stdout)



# The interrupt controller's components lie below no core, so they are
# traced under the first core and share its file; each line carries the
# component's short name among the first core's components, on this platform
# its whole path.
GIC = "Meridan.host.gic."
GIC_CORE = "Meridan.extsys0.cpu"

# Each event the first core fires on a component during one of its
# instructions: the count, the component below GIC, the source and its
# fields, and the line. The model's ITS enumerations share the beginnings
# "KIND_" and "ERR_", which the lines leave out; the messages' commands keep
# their names whole.
GIC_SCRIPTED = [
    (20, "gicd", "GICv3_Distributor.MemoryMapped_Read VALUE=0x12 REG_NAME=\"GICD_CTLR\"", "RR GICD_CTLR 00000012"),
    (20, "gicr0", "GICv3_Redistributor.MemoryMapped_Read VALUE=6 REG_NAME=\"GICR_WAKER\" BANKED=1 A1=1 A0=3",
     "RR rd_0_0_1_3.GICR_WAKER 00000006"),
    (20, "gicr0", "GICv3_Redistributor.MemoryMapped_Write VALUE=1 UPDATED_VALUE=7 REG_NAME=\"GICR_CTLR\" "
     "BANKED=2 A3=255 A2=100 A1=99 A0=10", "R rd_255_100_99_10.GICR_CTLR 00000001"),
    (21, "gicr1.internal", "GICv3_MemoryMapped_Write64 VALUE=0x1 REG_NAME=\"GICR_PROPBASER\"",
     "R GICR_PROPBASER 00000000:00000001"),
    (21, "its", "GICv3_ITS.MemoryMapped_Read64 VALUE=0x80000801 REG_NAME=\"GITS_BASER0\"",
     "RR GITS_BASER0 00000000:80000801"),
    (21, "its", "GICv3_ITS.MemoryMapped_Write64 VALUE=0xb80000004000f403 REG_NAME=\"GITS_CBASER\"",
     "R GITS_CBASER b8000000:4000f403"),
    (22, "gicc0", "GICv3_RegUpdated64 VALUE=0x4000000000000027 REG_NAME=\"ICH_LR0_EL2\"",
     "R ICH_LR0_EL2 4000000000000027"),
    (22, "gicc0", "GICv3_CPUInterface.virtual.MemoryMapped_Read REG_NAME=\"\"", "RR  00000000"),
    # One ITS command from decode to completion, with its table write.
    (30, "its", "GICv3_CommandDecode OFFSET=0x40 DATA_0=0x0000000200000008 DATA_1=4 DATA_2=0x8000000080010000 "
     "VALID=1 COMMAND_NAME=\"MAPD\"",
     "DECODE 0x00000040 0000000200000008:0000000000000004:8000000080010000:0000000000000000 MAPD SUCCESS"),
    (30, "its", "GICv3_CommandStart_MAPD VALID=1 DEVICE=2 ITT_ADDRESS=0x80010000 SIZE=4",
     "EXEC MAPD VALID:1 DEVICE:0x00000002 ITT_ADDRESS:0x0000000080010000 SIZE:0x04"),
    (30, "its", "GICv3_MAPDMap DEVICE_ID=2 ITT_ADDRESS=0x80010000 INTERRUPT_BITS=4",
     "TABLE_WR DEVICE_MAP DEVICE_ID:0x00000002 ITT_ADDRESS:0x0000000080010000 INTERRUPT_BITS:0x04"),
    (30, "its", "GICv3_CommandComplete COMMAND_TYPE=KIND_MAPD ERROR=ERR_NONE SUCCESS=1", "EXEC_END MAPD SUCCESS"),
    # A command that fails, on the GICv4 ITS; its DEVICE has 16 bits.
    (40, "its4", "GICv3_CommandStart_VMOVP VCPU=3 TARGET_ADDRESS=0x20000 SEQUENCE_NUM=1 ITS_LIST=1",
     "EXEC VMOVP VCPU:0x0003 TARGET_ADDRESS:0x0000000000020000 SEQUENCE_NUM:0x0001 ITS_LIST:0x0001"),
    (40, "its4", "GICv3_CommandStart_VMAPI DEVICE=0x2345 VCPU=0 ID=0 PHYSICAL_ID=0x2005",
     "EXEC VMAPI DEVICE:0x2345 VCPU:0x0000 ID:0x00000000 PHYSICAL_ID:0x00002005"),
    (40, "its4", "GICv3_CommandComplete COMMAND_TYPE=KIND_VMAPI ERROR=ERR_DEVICE_OOR SUCCESS=0",
     "EXEC_END VMAPI ERROR DEVICE_OOR"),
    # Table reads, their faults, the invalid target, a table write and a
    # translation.
    (50, "its", "GICv3_TableWalk_ITT ITT_ADDRESS=0x80010000 ID=5 PHYSICAL_ID=0x2005 COLLECTION_ID=1",
     "TABLE_RD ITT ITT_ADDRESS:0x0000000080010000 ID:0x00000005 PHYSICAL_ID:0x00002005 COLLECTION_ID:0x0001"),
    (50, "its", "GICv3_TableWalk_DeviceInvalid DEVICE_ID=7", "TABLE_RD DEVICE_ID:0x00000007 FAULT"),
    (50, "its", "GICv3_TableWalk_CollectionInvalid ID=9", "TABLE_RD COLLECTION ID:0x0009 FAULT"),
    (50, "its", "Ravlen.Warning.GICv3_InvalidTargetAddress PROCESSOR_NUM=0x11",
     "INVALID PROCESSOR_NUM:0x0000000000000011"),
    (50, "its", "GICv3_MAPCMapMonolithic COLLECTION_ID=2 PROC_NUM=3",
     "TABLE_WR COLLECTION_MAP ID:0x0002 TARGET:0x0000000000000003"),
    (50, "its", "GICv3_ITS_TranslationStart DEVICE_ID=2 EVENT_ID=5 START=1",
     "TRANSLATE DeviceID:0x00000002 EventID:0x00000005 START"),
    (50, "its", "GICv3_ITS_TranslationStatus DEVICE_ID=2 EVENT_ID=5",
     "TRANSLATE DeviceID:0x00000002 EventID:0x00000005 IGNORED"),
    # LPI pending changes on the two redistributors.
    (60, "gicr0", "GICv3_LPI_PendingUpdate INTERRUPT_ID=8192 SETnCLEAR=1", "SETPEND 0x00002000"),
    (60, "gicr1", "GICv3_VLPI_PendingUpdate INTERRUPT_ID=0x20 VPTADDR=0x81000000",
     "VCLRPEND 0x00000020 VPT_ADDR 0x0000000081000000"),
    # Messages of each bit of trace_gicv3_comms: the CPU interface (1), a
    # redistributor (2), an internal redistributor and the distributor (4).
    # A length need not match the bytes; an unnamed command without bytes
    # ends in a space.
    (70, "gicc0", "GICv3_CPUInterface_Comms_Send COMMAND=ACTIVATE DATA_LENGTH=3 DATA=#200500",
     "SEND 3 ACTIVATE 20:05:00"),
    (70, "gicr0", "GICv3_Redistributor_Comms_ReceiveBelow COMMAND=0x1f", "RECV 0 UNKNOWN_COMMAND_0x1f "),
    (70, "gicr0.internal", "GICv3_Redistributor_Comms_SendBelow COMMAND=GENERATE_SGI DATA_LENGTH=255 DATA=#0102",
     "SEND 255 GENERATE_SGI 01:02"),
    (70, "gicd", "GICv3_Redistributor_Comms_ReceiveBelow COMMAND=QUIESCE_ACK DATA_LENGTH=1 DATA=#ff",
     "RECV 1 QUIESCE_ACK ff"),
]

# The first core's instructions during which an ITS command completes.
GIC_COMPLETIONS = [count for count, _, fields, _ in GIC_SCRIPTED if fields.startswith("GICv3_CommandComplete ")]


class TracedInterruptController(unittest.TestCase):
    """The interrupt controller traced with its reads, every message and the
    ITS, the instruction count serving as the time."""

    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        folder = cls.directory.name
        script = os.path.join(folder, "events.txt")
        with open(script, "w", encoding="ascii") as events:
            for count, component, fields, _ in GIC_SCRIPTED:
                events.write("%s %d %s%s %s\n" % (GIC_CORE, count, GIC, component, fields))
        cls.trace = os.path.join(folder, "trace.log")
        env = dict(os.environ, ZENTRA_STANDIN_EVENTS=script, SDL_VIDEODRIVER="dummy",
                   VLM_TRACE_PLUGINS="|trace-file=%s||trace_gicv3_reads=1||trace_gicv3_comms=7|"
                                     "|trace_gicv3_its=1||use_instr_cnt_as_timestamp=1|"
                                     "<<exec_path>>Dorvik.dll" % cls.trace)
        done = subprocess.run([MERIDAN_RUN, "--cyclelimit", str(CYCLES)], capture_output=True, text=True,
                              timeout=240, cwd=folder, env=env)
        cls.code, cls.err = done.returncode, done.stderr
        with open(cls.trace, "r", encoding="ascii") as trace:
            cls.lines = trace.read().split("\n")[:-1]

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def instruction_times(self):
        """The time of each of the first core's instruction lines, by count."""
        times = {}
        for text in self.lines:
            time, _, label, body = split(text)
            if label == CORES[GIC_CORE] and body.startswith("IT ("):
                times[int(body[4:body.index(")")])] = int(time)
        return times

    def test_each_event_is_one_line_of_its_component_in_arrival_order(self):
        # A component's lines go out together, where its step is written.
        self.assertEqual(0, self.code, self.err)
        expected, shown = {}, {}
        for _, component, _, line in GIC_SCRIPTED:
            expected.setdefault(GIC + component, []).append(line)
        for _, _, label, body in map(split, self.lines):
            if label.startswith(GIC):
                shown.setdefault(label, []).append(body)
        self.assertEqual(expected, shown)

    def test_each_line_carries_the_time_of_its_instructions_step(self):
        times = self.instruction_times()
        written = {(int(time), label, body) for time, _, label, body in map(split, self.lines)}
        for count, component, _, line in GIC_SCRIPTED:
            with self.subTest(line=line):
                self.assertIn((times[count], GIC + component, line), written)

    def test_each_completion_adds_one_to_the_instruction_count(self):
        # The time is the count of every core's instructions so far; within
        # the first core's run, an instruction line's time less its own count
        # stays the same, and rises by one past each completion.
        offsets = {count: time - count for count, time in self.instruction_times().items()}
        first, second = GIC_COMPLETIONS
        before = offsets[1]
        self.assertEqual([before] * 3, [offsets[count] for count in (10, first - 1, first)])
        self.assertEqual([before + 1] * 3, [offsets[count] for count in (first + 1, first + 5, second)])
        self.assertEqual([before + 2] * 2, [offsets[count] for count in (second + 1, second + 50)])

    def test_an_independent_reader_accepts_every_line(self):
        done = subprocess.run([sys.executable, PELLAM_READER, self.trace], capture_output=True, text=True,
                              timeout=120)
        self.assertEqual(0, done.returncode, done.stderr)
        for kind, count in (("RR", 4), ("DECODE", 1), ("EXEC", 3), ("EXEC_END", 2), ("TABLE_RD", 3),
                            ("TABLE_WR", 2), ("INVALID", 1), ("TRANSLATE", 2), ("PEND", 1), ("VPEND", 1),
                            ("MESSAGE", 4)):
            with self.subTest(kind=kind):
                self.assertIn("%s %d\n" % (kind, count), done.stdout)


if __name__ == "__main__":
    MERIDAN_RUN, PELLAM_READER = (os.path.abspath(path) for path in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1])
