"""meridan-run end to end: each case runs the program in a process of its own
and reads its exit status and output, as someone at a shell would.

Usage: meridan_run_test.py PATH_TO_MERIDAN_RUN
"""

import os
import re
import resource
import signal
import struct
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, decode_message, read_port, request, u64_frame  # noqa: E402

PROGRAM = None
STAND_IN = ("Zentra stand-in: the processor models execute no instructions; each core counts one instruction per "
            "cycle of its clock\n")


def run(args, timeout=60, cwd=None):
    """Runs the program in `cwd`, or in a temporary directory of its own (the
    platform writes its enclave's OTP image into the working folder)."""
    if cwd is None:
        with tempfile.TemporaryDirectory() as directory:
            return run(args, timeout, directory)
    started = time.monotonic()
    done = subprocess.run([PROGRAM] + args, capture_output=True, text=True, timeout=timeout, cwd=cwd)
    return done.returncode, done.stdout, done.stderr, time.monotonic() - started


def read_until_running(process, seconds=30):
    """The standard error of a process started with text pipes, read up to
    the line with which the program says the platform is about to run (or
    its end, or `seconds`)."""
    seen = ""
    deadline = time.monotonic() + seconds
    while "running the Meridan platform" not in seen and time.monotonic() < deadline:
        line = process.stderr.readline()
        if not line:
            break
        seen += line
    return seen


def end_by_signal(process, sent, timeout=30):
    """Sends `sent` to a process started with pipes and waits for its end:
    standard output, standard error and the seconds from the signal to the
    end. A process not ended after `timeout` seconds is killed (the wait
    then raises)."""
    process.send_signal(sent)
    signalled = time.monotonic()
    try:
        out, err = process.communicate(timeout=timeout)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return out, err, time.monotonic() - signalled


# The children of each composition in the order of its table of children,
# and those of them the instance listing leaves out, each with its reason.
# The listing shows the targets the platform's factory describes that also
# have a debug view: at the end of elaboration the engine drops every
# described target without one.
#
# An address decoder publishes no target information and has no debug view.
DECODER = "decoder"
# A bus mapper publishes no target information; it has trace sources but no
# debug view.
MAPPER = "mapper"
# The master clock and the clock timer publish no target information.
NO_TARGET_INFORMATION = "no target information"
# The interrupt router, the warning memory and the GUI poller describe
# themselves (their parameters are listed) but have no debug view.
NO_DEBUG_VIEW = "no debug view"

COMPOSITION_CHILDREN = [
    ("", ["host", "se", "extsys0", "soc", "board", "resetOrGate", "vis_dashboard", "extsys_harness0"], {}),
    # The last child, the real-time clock's 1 Hz divider, is the host's own
    # addition after the forty-one of its table.
    ("host", ["cluster0", "cluster0_label", "gic", "gic_adaptor", "HostSysCtrlRegs", "HostSysId", "c0ClkCtrl",
              "uartClkCtrl", "ap_refclk", "c0_clockWatcher", "clock32Mhz", "generic_watchdog", "trusted_watchdog",
              "resetOrGate", "PPUIntrOrGate", "rtc", "uart0", "uart1", "host_terminal_0", "host_terminal_1", "bir",
              "busdecoder", "common_decoder", "exclusive_monitor", "ap2secenc_mhu_s", "ap2secenc_mhu_ns",
              "host_to_extsys0_mhu_s", "host_to_extsys0_mhu_ns", "refcounter", "Counter32k", "GenericTimer32k",
              "HostIntrRouter", "firewall", "clustop_ppu", "core0_ppu", "core1_ppu", "core2_ppu", "core3_ppu",
              "ppu_pchannel_listener", "fc2_decoder", "fc1_decoder", "clock1Hz"],
     {"busdecoder": DECODER, "common_decoder": DECODER, "HostIntrRouter": NO_DEBUG_VIEW, "fc2_decoder": DECODER,
      "fc1_decoder": DECODER}),
    ("se", ["ClkCtrl", "cpu", "cpu_labeller", "clk32Mhz", "clk25khz", "ahbdecoder", "mhubus_decoder", "SysCtrlRegs",
            "ChassisCtrlRegs", "secenc_terminal", "uart0", "trustedBootROM", "trustedBootROMloader", "trustedSRAM",
            "s32k_watchdog", "watchdog", "wdresetOrGate", "timer0", "timer1", "clockWatcher", "resetOrGate", "ppu",
            "ppu_pchannel_listener", "secenc2ap_mhu_s", "secenc2ap_mhu_ns", "se_to_extsys0_mhu_s",
            "se_to_extsys0_mhu_ns", "firewall", "interrupt_collator", "sarnic", "sarnic_labeller", "crypto_decoder",
            "nvm", "exclusive_monitor_to_fc1", "exclusive_monitor_to_SE_RAM", "exclusive_monitor_to_SE_ROM"],
     {"ahbdecoder": DECODER, "mhubus_decoder": DECODER, "crypto_decoder": DECODER}),
    ("extsys0", ["clock", "clkctrl", "cpu", "cpu_labeller", "clk32Mhz", "clk25khz", "clkRef", "ahbdecoder",
                 "extsys_terminal", "uart0", "SRAM0", "excl_mon", "timer0", "timer1", "watchdog", "clockWatcher"],
     {"clock": NO_TARGET_INFORMATION, "ahbdecoder": DECODER}),
    ("soc", ["busdecoder", "stub_i2c", "stub_i2s", "SCCRegs", "IORegs", "reservedMem"],
     {"busdecoder": DECODER, "reservedMem": NO_DEBUG_VIEW}),
    ("board", ["busdecoder", "flash0", "flashloader0", "flash0_busmapper", "se_flash", "se_flashloader",
               "se_flash_busmapper", "sram", "sram_busmapper", "dram", "clock", "clock32k", "clock1MHz", "clock32MHz",
               "clock100Hz", "clock50Hz", "clock24MHz", "clockRef", "qd70_watchdog", "ps2keyboard", "qd66_kmi0",
               "msd_config", "msd_mmc", "msd_config_2", "msd_mmc_2", "smsc_91c111", "hostbridge", "virtio_net"],
     {"busdecoder": DECODER, "flash0_busmapper": MAPPER, "se_flash_busmapper": MAPPER, "sram_busmapper": MAPPER,
      "clock": NO_TARGET_INFORMATION}),
    ("resetOrGate", [], {}),
    ("vis_dashboard", ["idler", "timer", "recorder"], {"idler": NO_DEBUG_VIEW, "timer": NO_TARGET_INFORMATION}),
    ("extsys_harness0", ["extsys_flash", "extsys_flashloader", "common_decoder", "mhu_busdecoder",
                         "extsys_to_host_mhu_s", "extsys_to_host_mhu_ns", "extsys_to_se_mhu_s", "extsys_to_se_mhu_ns"],
     {"common_decoder": DECODER, "mhu_busdecoder": DECODER}),
]


class Runs(unittest.TestCase):
    def test_a_time_limit_ends_the_run_with_statistics(self):
        code, out, err, elapsed = run(["--timelimit", "1", "--stat"])
        self.assertEqual(code, 0, err)
        self.assertGreaterEqual(elapsed, 0.9)
        self.assertLess(elapsed, 30)
        self.assertIn("Info: Simulation is stopping. Reason: Run time has been exceeded.", out + err)
        self.assertIn("--- Meridan statistics:", out)
        self.assertIn("Wall time", out)
        self.assertNotIn("ERROR: Simulation was not successful", out + err)
        # Simulated time moved on its own, and every core counted one
        # instruction per cycle of its 50 MHz clock over it, as the stand-in
        # says first.
        seconds = float(re.search(r"^Simulated time +: ([0-9.]+)s$", out, re.M).group(1))
        self.assertGreater(seconds, 0.001)
        cores = re.findall(r"^(\S+) +: +[0-9.]+ MIPS \( *([0-9]+) Inst\)$", out, re.M)
        self.assertEqual([name for name, _ in cores], ["extsys0.cpu", "host.cluster0.cpu0", "host.cluster0.cpu1",
                                                       "host.cluster0.cpu2", "host.cluster0.cpu3", "se.cpu", "Total"])
        for name, count in cores[:-1]:
            self.assertAlmostEqual(int(count) / 5e7, seconds, delta=4e-6, msg=name)
        self.assertIn("meridan-run: running the Meridan platform\n", err)
        self.assertEqual(err.count(STAND_IN), 1, err)
        self.assertEqual(int(cores[-1][1]), sum(int(count) for _, count in cores[:-1]))

    # The board's reference clock paces the host's cluster and the enclave;
    # the external system keeps its own 50 MHz reference.
    def test_the_boards_reference_clock_paces_the_host_and_the_enclave(self):
        code, out, err, _ = run(["-C", "disable_visualisation=true", "-C", "board.ref_clk_frequency=25000000",
                                 "--timelimit", "1", "--stat"])
        self.assertEqual(code, 0, err)
        seconds = float(re.search(r"^Simulated time +: ([0-9.]+)s$", out, re.M).group(1))
        self.assertGreater(seconds, 0.001)
        counts = dict(re.findall(r"^(\S+) +: +[0-9.]+ MIPS \( *([0-9]+) Inst\)$", out, re.M))
        rates = {"host.cluster0.cpu0": 25e6, "host.cluster0.cpu1": 25e6, "host.cluster0.cpu2": 25e6,
                 "host.cluster0.cpu3": 25e6, "se.cpu": 25e6, "extsys0.cpu": 50e6}
        for name, rate in rates.items():
            self.assertAlmostEqual(int(counts[name]) / rate, seconds, delta=4e-6, msg=name)

    def test_a_cycle_limit_ends_the_run_at_that_many_instructions(self):
        code, out, err, _ = run(["--cyclelimit", "1000", "--stat"])
        self.assertEqual(code, 0, err)
        self.assertIn("Simulated time                          : 0.000020s", out)
        self.assertIn("se.cpu                                  :", out)
        self.assertIn("(        1000 Inst)", out)
        self.assertNotIn("ERROR: Simulation was not successful", out + err)
        # 10^8 cycles of the first processor's 50 MHz clock: two seconds.
        code, out, err, _ = run(["--cyclelimit", "100000000", "--stat"])
        self.assertEqual(code, 0, err)
        self.assertIn("Simulated time                          : 2.000000s", out)

    # No setting stops the platform's clocks, so a cycle limit the first
    # processor refuses is the engine's tests' (test_EngineLimits.cpp).

    def test_a_listing_ends_the_run(self):
        code, out, err, _ = run(["--list-instances"])
        self.assertEqual(code, 0, err)
        for instance in ("Meridan.host.cluster0.cpu0", "Meridan.host.cluster0.cpu3", "Meridan.host.gic",
                         "Meridan.se.cpu", "Meridan.extsys0.cpu"):
            self.assertIn("Instance", out)
            self.assertIn(instance + " ", out)
        self.assertIn("# Instance 111: Meridan.se.cpu                   (SW: yes,ORVAN_Vantel-L11,Core,11.23.25) : "
                      "Microcontroller core\n", out)

    def test_a_dump_writes_its_file(self):
        with tempfile.TemporaryDirectory() as directory:
            code, out, err, _ = run(["--cyclelimit", "10", "--dump", "se.cpu=ram.bin@0x0,16"], cwd=directory)
            self.assertEqual(code, 0, err)
            with open(os.path.join(directory, "ram.bin"), "rb") as dump:
                self.assertEqual(len(dump.read()), 16)

    def test_a_saved_checkpoint_restores(self):
        with tempfile.TemporaryDirectory() as directory:
            checkpoint = os.path.join(directory, "checkpoint")
            os.mkdir(checkpoint)
            code, out, err, _ = run(["--cyclelimit", "10", "--save", checkpoint])
            self.assertEqual(code, 0, err)
            self.assertNotIn("save command failed", out + err)
            self.assertIn("SIMULATIONENGINE-root", os.listdir(checkpoint))
            self.assertIn("Meridan.board.dram-data", os.listdir(checkpoint))
            code, out, err, _ = run(["--cyclelimit", "10", "--restore", checkpoint])
            self.assertEqual(code, 0, err)
            self.assertNotIn("restore command failed", out + err)

    def test_a_checkpoint_holds_what_was_loaded_into_the_boards_dram(self):
        payload = bytes((i * 31 + 7) & 0xFF for i in range(4096))
        with tempfile.TemporaryDirectory() as directory:
            with open(os.path.join(directory, "p.bin"), "wb") as out:
                out.write(payload)
            os.mkdir(os.path.join(directory, "A"))
            code, out, err, _ = run(["--data", "host.cluster0.cpu0=p.bin@0x80001000", "--cyclelimit", "1000",
                                     "--save", "A"], cwd=directory)
            self.assertEqual(code, 0, out + err)
            code, out, err, _ = run(["--restore", "A", "--cyclelimit", "9", "--dump", "board.dram=o.bin@0x1000,4096"],
                                    cwd=directory)
            self.assertEqual(code, 0, out + err)
            self.assertNotIn("restore command failed", out + err)
            with open(os.path.join(directory, "o.bin"), "rb") as dumped:
                self.assertEqual(dumped.read(), payload)
            # The checkpoint holds the bytes touched, not the 2 GiB memory.
            size = sum(os.path.getsize(os.path.join(directory, "A", name)) for name in os.listdir(
                os.path.join(directory, "A")))
            self.assertLess(size, 4096 + 16 * 1024 * 1024)

    # A checkpoint restored and saved again holds the same memories: every
    # RAM, flash and OTP stream of the second equals the first's byte for
    # byte (the cores execute nothing, so no run in between changes them).
    def test_a_restored_checkpoint_saves_the_same_memory_streams(self):
        payload = bytes((i * 29 + 5) & 0xFF for i in range(4096))
        with tempfile.TemporaryDirectory() as directory:
            with open(os.path.join(directory, "p.bin"), "wb") as out:
                out.write(payload)
            for name in ("A", "B"):
                os.mkdir(os.path.join(directory, name))
            quiet = ["-C", "disable_visualisation=true"]
            code, out, err, _ = run(quiet + ["--data", "host.cluster0.cpu0=p.bin@0x80001000", "--cyclelimit", "1000",
                                             "--save", "A"], cwd=directory)
            self.assertEqual(code, 0, out + err)
            code, out, err, _ = run(quiet + ["--restore", "A", "--cyclelimit", "9", "--save", "B"], cwd=directory)
            self.assertEqual(code, 0, out + err)
            self.assertNotIn("command failed", out + err)

            def memories(name):
                # A memory saves its contents in "<instance>-data" beside its
                # state in "<instance>-root".
                folder = os.path.join(directory, name)
                listed = os.listdir(folder)
                memories = {stream[:-len("-data")] for stream in listed if stream.endswith("-data")}
                streams = {}
                for stream in sorted(listed):
                    if stream.rpartition("-")[0] in memories:
                        with open(os.path.join(folder, stream), "rb") as data:
                            streams[stream] = data.read()
                return streams

            saved, again = memories("A"), memories("B")
            self.assertEqual(sorted(saved), sorted(again))
            for memory in ("Meridan.board.dram", "Meridan.board.sram", "Meridan.se.nvm", "Meridan.se.trustedSRAM",
                           "Meridan.extsys0.SRAM0"):
                self.assertIn(memory + "-data", saved)
            self.assertIn(payload, saved["Meridan.board.dram-data"])
            for stream in saved:
                with self.subTest(stream=stream):
                    self.assertEqual(saved[stream], again[stream])

    # Every listing goes into the --output file instead of the standard
    # output: the parameters' listing whole, the platform's after its start.
    def test_listings_go_into_the_output_file(self):
        code, parameters, err, _ = run(["--list-params"])
        self.assertEqual(code, 0, err)
        self.assertIn("\nboard.dram.fill1 ", parameters)
        cases = [("--list-params", parameters), ("--list-instances", "# Instances:\n"),
                 ("--list-memory", "## Memory space 'name' ")]
        for listing, start in cases:
            with self.subTest(listing=listing), tempfile.TemporaryDirectory() as directory:
                path = os.path.join(directory, "listing.txt")
                code, out, err, _ = run([listing, "--output", path])
                self.assertEqual(code, 0, err)
                with open(path) as written:
                    listed = written.read()
                self.assertTrue(listed.startswith(start), listed[:200])
                self.assertNotIn(start.splitlines()[0], out)
                if listing == "--list-params":
                    self.assertEqual(listed, parameters)
                    self.assertEqual(out, "")

    def test_parameters_are_listed(self):
        code, out, err, _ = run(["--list-params"])
        self.assertEqual(code, 0, err)
        names = [line.split()[0] for line in out.splitlines() if line.strip()]
        # The dividers' own div stays the user's, except the reference
        # clock's.
        for shown in ("diagnostics", "disable_visualisation", "board.xnvm_size", "vis_dashboard.trap_key",
                      "vis_dashboard.platform_name", "host.diagnostics", "board.clock32k.div",
                      "board.clock24MHz.div", "vis_dashboard.idler.delay_ms"):
            self.assertIn(shown, names)
        # What the platform sets on its dashboard, and what the board forces
        # on its children, is not the user's to set.
        hidden = ["vis_dashboard." + name for name in (
            "disable_visualisation", "torv_spec", "num_cps", "scp_name", "mcp_name", "cluster0_name",
            "display_poreset_button", "per_core_clock", "display_object", "idler.has_gui")]
        hidden += ["board." + name for name in (
            "flash0.size", "flash0.enable_read_status_logic", "se_flash.size", "se_flash.enable_read_status_logic",
            "sram.size", "dram.size", "clock32k.mul", "clock1MHz.mul", "clock32MHz.mul", "clock100Hz.mul",
            "clock50Hz.mul", "clock24MHz.mul", "clockRef.mul", "clockRef.div")]
        self.assertEqual([name for name in hidden if name in names], [])

    def test_the_platform_lists_each_instance_once(self):
        code, out, err, _ = run(["-C", "disable_visualisation=true", "--list-instances"])
        self.assertEqual(code, 0, err)
        listed = re.findall(r"^# Instance +([0-9]+): (\S+) ", out, re.M)
        self.assertEqual([int(number) for number, _ in listed], list(range(len(listed))))
        paths = [path for _, path in listed]
        self.assertEqual(len(paths), len(set(paths)))
        self.assertEqual(paths[0], "Meridan")
        for parent, children, absent in COMPOSITION_CHILDREN:
            with self.subTest(composition=parent or "Meridan"):
                self.assertLessEqual(set(absent), set(children))
                prefix = "Meridan." + (parent + "." if parent else "")
                shown = [path[len(prefix):] for path in paths
                         if path.startswith(prefix) and "." not in path[len(prefix):]]
                self.assertEqual(shown, [child for child in children if child not in absent])


    # Each entry of --help names its option once, in its form at the start of
    # its line; its description may name others ("with --tavi-server").
    def test_help_and_version(self):
        code, out, _, _ = run(["--help"])
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("Usage: meridan-run [OPTION]...\n"))
        entries = [line for line in out.splitlines() if line.startswith("  -")]
        self.assertGreater(len(entries), 20, out)
        for line in entries:
            with self.subTest(line=line):
                form = re.split(r"  +", line[2:])[0]
                options = [word for word in re.split(r"[ ,]+", form) if word.startswith("--")]
                self.assertEqual(len(options), 1, line)
                self.assertRegex(line, r"^  (-[bC], )?" + re.escape(options[0]) + r"( |$)")
        for name in ("--timelimit SECONDS ", "--cyclelimit CYCLES ", "--list-instances ",
                     "--dump [INST=]FILE@[MEMSPACE:]ADDRESS,SIZE\n", "--save DIR ", "--restore DIR ",
                     "--tavi-server ", "-C, --parameter NAME=VALUE ", "-b, --break [INST=]"):
            self.assertIn("\n  " + name, out)
        code, out, _, _ = run(["--version"])
        self.assertEqual(code, 0)
        self.assertNotEqual(out.strip(), "")

    def test_usage_errors_end_with_status_2(self):
        cases = [
            (["--bogus"], "unknown option '--bogus'"),
            (["--zolvar"], "option '--zolvar' is not supported"),
            (["--timelimit"], "option '--timelimit' needs a value"),
            (["--timelimit", "soon"], "invalid value 'soon' for 'timelimit': expected seconds"),
            (["--cyclelimit", "0"], "invalid value '0' for 'cyclelimit': expected a number of cycles above 0"),
            (["--dump", "ram.bin"], "invalid value 'ram.bin' for 'dump': expected [INST=]FILE@[MEMSPACE:]ADDRESS,SIZE"),
            (["-C", "nosuch=1"], "unknown parameter 'nosuch' (see --list-params)"),
            (["-C", "diagnostics=many"], "-C diagnostics=many: invalid integer value"),
            (["-C", "diagnostics"], "parameter 'diagnostics' is not of the form NAME=VALUE"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, _, err, _ = run(args)
                self.assertEqual(code, 2)
                self.assertIn("meridan-run: " + message + "\nTry 'meridan-run --help' for more information.\n", err)

    def debugger_session(self, act):
        """Runs the program with a Tavi server, connects, registers a client,
        hands act the engine's instance id, a call function (which waits
        for the answer unless told otherwise) and the connection, and returns
        the exit status and the program's output once it has ended."""
        process = subprocess.Popen([PROGRAM, "--tavi-server", "--tavi-print-port-number"], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        try:
            log = []
            port = read_port(process.stdout, log)
            self.assertIsNotNone(port, "".join(log))
            connection = Connection(port, CONNECT)
            self.assertEqual(connection.header(), OK_REPLY)
            state = {"counter": 0, "id": 0}

            def call(instance, method, params=None, answered=True):
                state["counter"] += 1
                request_id = state["id"] << 32 | state["counter"]
                connection.send_u64(request(request_id, instance, method, params or {}))
                while answered:
                    message = decode_message(connection.read_u64())
                    if message["kind"] == "response" and message["id"] == request_id:
                        self.assertIn("result", message)
                        return message["result"]

            state["id"] = call(0, "instanceRegistry_registerInstance", {"instName": "client.run", "uniquify": True})[
                "instId"]
            engine = call(0, "instanceRegistry_getInstanceInfoByName", {"instName": "framework.SimulationEngine"})
            act(engine["instId"], call, connection)
            connection.close()
            out, err = process.communicate(timeout=60)
            return process.returncode, "".join(log) + (out + err).decode(errors="replace")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def test_a_debugger_lists_instances_and_shuts_the_platform_down(self):
        def act(engine, call, _):
            names = [entry["instName"] for entry in call(0, "instanceRegistry_getList")]
            self.assertIn("framework.SimulationEngine", names)
            self.assertIn("component.Meridan.se.cpu", names)
            call(engine, "simulation_requestShutdown")

        code, output = self.debugger_session(act)
        self.assertEqual(code, 0, output)
        self.assertNotIn("FATAL ERROR", output)

    def test_a_fatal_error_ends_the_run_with_status_1(self):
        # A message of the platform's log with the fatal severity ends the
        # simulation as a model's fatal error does; an error does not. Each
        # is printed once, by the engine.
        def act(engine, call, connection):
            call(0, "logger_logMessage", {"message": "a plain error", "severityLevel": "ERROR"})
            # The run may end before the answer is sent: the end closes the
            # connection.
            call(0, "logger_logMessage", {"message": "the model gave up", "severityLevel": "FATAL_ERROR"},
                 answered=False)
            with self.assertRaises(EOFError):
                while True:
                    connection.read_u64()

        code, output = self.debugger_session(act)
        self.assertEqual(code, 1, output)
        self.assertIn("Error: Meridan: a plain error\nIn file: (unknown):0\n", output)
        self.assertIn("Fatal: Meridan: the model gave up\nIn file: (unknown):0\n", output)
        self.assertEqual(output.count("a plain error"), 1, output)
        self.assertEqual(output.count("the model gave up"), 1, output)

    def test_signals_end_the_run_cleanly(self):
        # With the dashboard (drawing without a window here) and without it.
        cases = [(sent, status, dashboard) for sent, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143))
                 for dashboard in (True, False)]
        for sent, status, dashboard in cases:
            with self.subTest(signal=sent, dashboard=dashboard):
                args = [] if dashboard else ["-C", "disable_visualisation=true"]
                process = subprocess.Popen([PROGRAM] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           text=True)
                seen = read_until_running(process)
                time.sleep(0.5)
                process.send_signal(sent)
                signalled = time.monotonic()
                out, err = process.communicate(timeout=30)
                self.assertEqual(process.returncode, status, seen + err)
                self.assertLess(time.monotonic() - signalled, 10)
                self.assertNotIn("ERROR: Simulation was not successful", out + seen + err)

    def test_an_abort_that_no_fatal_message_announced_keeps_its_signal(self):
        # Only a fatal component message nobody received turns the abort that
        # follows it into status 1; any other abort is a crash and shows as
        # one.
        process = subprocess.Popen([PROGRAM], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        seen = read_until_running(process)
        time.sleep(0.5)
        process.send_signal(signal.SIGABRT)
        _, err = process.communicate(timeout=30)
        self.assertEqual(process.returncode, -signal.SIGABRT, seen + err)


# ---- Start-up loads, cycle limits past the end of time (engine) ----

def elf_image(bits, entry, address, payload, memory_size=None):
    """A little-endian ELF executable of one loadable segment holding payload
    at the physical address, memory_size bytes in memory (zeros after the
    payload)."""
    memory_size = len(payload) if memory_size is None else memory_size
    if bits == 32:
        header_size, segment_size = 52, 32
        data = 52 + 32
        header = struct.pack("<16sHHIIIIIHHHHHH", b"\x7fELF\x01\x01\x01" + bytes(9), 2, 0x28, 1, entry,
                             header_size, 0, 0, header_size, segment_size, 1, 0, 0, 0)
        segment = struct.pack("<IIIIIIII", 1, data, address, address, len(payload), memory_size, 5, 4)
    else:
        header_size, segment_size = 64, 56
        data = 64 + 56
        header = struct.pack("<16sHHIQQQIHHHHHH", b"\x7fELF\x02\x01\x01" + bytes(9), 2, 0xB7, 1, entry,
                             header_size, 0, 0, header_size, segment_size, 1, 0, 0, 0)
        segment = struct.pack("<IIQQQQQQ", 1, 5, data, address, address, len(payload), memory_size, 4)
    return header + segment + payload


PAYLOAD = bytes((i * 7 + 3) & 0xFF for i in range(200))
# Three blocks of the load: 512, 512 and 1.
DATA = bytes((i * 13 + 1) & 0xFF for i in range(1025))
FILES = {
    "app32.elf": elf_image(32, 0x1004, 0x1000, PAYLOAD),
    "app64.elf": elf_image(64, 0x80002008, 0x80002000, PAYLOAD, 256),
    "data.bin": DATA,
    "notelf.bin": b"just some text, not an image\n",
}


class StartupLoads(unittest.TestCase):
    def run_in(self, directory, args):
        for name, content in FILES.items():
            with open(os.path.join(directory, name), "wb") as out:
                out.write(content)
        return run(args, cwd=directory)

    def test_loads_land_byte_for_byte(self):
        # Instance names as --list-instances gives them and without the
        # top's name; read back through --dump after a short run.
        cases = [
            (["--application", "Meridan.se.cpu=app32.elf", "--dump", "se.cpu=out.bin@0x1000,200"], PAYLOAD),
            (["--application", "host.cluster0.cpu0=app64.elf", "--dump", "host.cluster0.cpu0=out.bin@0x80002000,256"],
             PAYLOAD + bytes(56)),
            # The image goes into the first core matched; the others start at
            # its program counter and share its memory.
            (["--application", "host.cluster0.cpu*=app64.elf", "--dump",
              "host.cluster0.cpu2=out.bin@0x80002000,200"], PAYLOAD),
            (["--data", "se.cpu=data.bin@0x30003000", "--dump", "se.cpu=out.bin@0x30003000,1025"], DATA),
            (["--data", "Meridan.extsys0.cpu=data.bin@Memory:0x20000010", "--dump",
              "extsys0.cpu=out.bin@0x20000010,1025"], DATA),
        ]
        for args, expected in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as directory:
                code, out, err, _ = self.run_in(directory, ["--cyclelimit", "10"] + args)
                self.assertEqual(code, 0, out + err)
                self.assertNotIn("Warning: ", out + err)
                with open(os.path.join(directory, "out.bin"), "rb") as dump:
                    self.assertEqual(dump.read(), expected)

    def test_an_application_sets_the_pc_from_its_entry(self):
        # The stand-in cores execute nothing, so the PC a debugger reads once
        # the simulation runs is the one the image's entry set at reset.
        loads = [("se.cpu", "app32.elf", 0x1004), ("Meridan.host.cluster0.cpu0", "app64.elf", 0x80002008)]
        with tempfile.TemporaryDirectory() as directory:
            for name, content in FILES.items():
                with open(os.path.join(directory, name), "wb") as out:
                    out.write(content)
            arguments = ["--tavi-server"]
            for instance, image, _ in loads:
                arguments += ["--application", "%s=%s" % (instance, image)]
            debugger = Debugger(arguments, cwd=directory)
            try:
                debugger.wait_until_running()
                for instance, _, entry in loads:
                    with self.subTest(instance=instance):
                        name = "component." + ("" if instance.startswith("Meridan.") else "Meridan.") + instance
                        target = debugger.instance(name)
                        listed = debugger.result(target, "resource_getList", {"group": "Core"})
                        ids = {item["name"]: item["rscId"] for item in listed}
                        self.assertEqual(debugger.result(target, "resource_read", {"rscIds": [ids["PC"]]}),
                                         {"data": [entry]})
                debugger.result(debugger.engine, "simulation_requestShutdown")
            finally:
                code, output = debugger.finish()
        self.assertEqual(code, 0, output)
        self.assertNotIn("Warning: ", output)

    def test_a_load_that_cannot_be_made_ends_the_run_with_status_1(self):
        cases = [
            (["--application", "nosuch=app32.elf"],
             "Warning: target instance not found: 'Meridan.nosuch' (application: 'app32.elf')\n"),
            (["--application", "Meridan.nosuch=app32.elf"],
             "Warning: target instance not found: 'Meridan.nosuch' (application: 'app32.elf')\n"),
            (["--application", "se.cpu=missing.elf"],
             "Warning: load application failed: 'missing.elf' (instance 'Meridan.se.cpu'):\n"
             "Error in VOKA: missing.elf: cannot load: cannot read the file\n"),
            (["--application", "se.cpu=notelf.bin"],
             "Warning: load application failed: 'notelf.bin' (instance 'Meridan.se.cpu'):\n"
             "Error in VOKA: notelf.bin: cannot load: not an ELF file\n"),
            (["--data", "nosuch=data.bin@0"],
             "Warning: target instance not found: 'Meridan.nosuch' (data: 'data.bin')\n"),
            (["--data", "se.cpu=missing.bin@0"], "Warning: load data failed: 'missing.bin': cannot open file\n"),
            (["--data", "se.cpu=data.bin@nosuch:0"],
             "Warning: load data failed: 'data.bin': instance 'Meridan.se.cpu': memory space not found: "
             "'nosuch'\n"),
        ]
        for args, warning in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as directory:
                code, out, err, _ = self.run_in(directory, ["--cyclelimit", "10", "--stat"] + args)
                self.assertEqual(code, 1, out + err)
                self.assertIn("\n" + warning, out + err)
                self.assertIn("\nError: Simulation is stopping. Reason: A start-up load failed.\n", out + err)
                # Nothing ran, and the statistics count from the start.
                self.assertNotIn("Simulation is started", out + err)
                self.assertIn("\nSimulated time                          : 0.000000s\n", out)
                wall = float(re.search(r"^Wall time +: ([0-9.]+)s$", out, re.M).group(1))
                self.assertLess(wall, 60)

    # A misspelled instance, of a dump, a load or a parameter, is refused
    # before the run with its message: the run ends long before its time
    # limit, having simulated nothing. A -C name is checked against the
    # published parameters before the platform is made, as a usage error.
    def test_a_misspelled_instance_is_refused_before_the_run(self):
        dump_kept = "Warning: memory dump error: file 'd.bin' is not written; an older file of that name is left as it was"
        cases = [
            (["--dump", "Meridan.board.dramx=d.bin@0x0,0x1000"], 1,
             ["Warning: memory dump error: target instance 'Meridan.board.dramx' not found", dump_kept,
              "Error: Simulation is stopping. Reason: A memory dump request was refused."]),
            (["--dump", "board.dram=d.bin@Nope:0x0,0x1000"], 1,
             ["Warning: parameter error: Failed for instance 'Meridan.board.dram': memory space 'Nope' is not found",
              dump_kept, "Error: Simulation is stopping. Reason: A memory dump request was refused."]),
            (["--data", "Meridan.board.dramx=data.bin@0x0"], 1,
             ["Warning: target instance not found: 'Meridan.board.dramx' (data: 'data.bin')",
              "Error: Simulation is stopping. Reason: A start-up load failed."]),
            (["--application", "host.cluster0.cpu4=app64.elf"], 1,
             ["Warning: target instance not found: 'Meridan.host.cluster0.cpu4' (application: 'app64.elf')",
              "Error: Simulation is stopping. Reason: A start-up load failed."]),
            (["-C", "board.dramx.fill1=1"], 2,
             ["meridan-run: unknown parameter 'board.dramx.fill1' (see --list-params)",
              "Try 'meridan-run --help' for more information."]),
        ]
        for args, status, lines in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as directory:
                code, out, err, elapsed = self.run_in(directory, ["--timelimit", "120", "--stat", "-C",
                                                                  "disable_visualisation=true"] + args)
                output = (out + err).splitlines()
                self.assertEqual(code, status, out + err)
                for line in lines:
                    self.assertEqual(output.count(line), 1, line + "\n" + out + err)
                self.assertNotIn("Simulation is started", output)
                self.assertLess(elapsed, 60)
                self.assertNotIn("d.bin", os.listdir(directory))
                if status == 1:
                    self.assertIn("Simulated time                          : 0.000000s", output)

    def test_a_cycle_limit_past_the_end_of_time_lets_time_pass(self):
        # 2^64 ps at 50 MHz are 922,337,203,685,477.58 cycles; the run goes
        # on until the time limit ends it.
        for limit in ("922337203685478", "18446744073709551615"):
            with self.subTest(limit=limit):
                code, out, err, _ = run(["--cyclelimit", limit, "--timelimit", "1", "--stat"])
                self.assertEqual(code, 0, out + err)
                self.assertIn("Simulation is stopping. Reason: Run time has been exceeded.", out + err)
                seconds = float(re.search(r"^Simulated time +: ([0-9.]+)s$", out, re.M).group(1))
                self.assertGreater(seconds, 0.001)
# ---- Options that name instances, -C values, debug servers, signals at the
# end, listings that cannot be written ----

def run_in_fresh_directory(args, env=None, timeout=120):
    """Runs the program in a temporary directory of its own: status, standard
    output, standard error, seconds taken and the files it left there."""
    with tempfile.TemporaryDirectory() as directory:
        started = time.monotonic()
        done = subprocess.run([PROGRAM] + args, capture_output=True, text=True, timeout=timeout, cwd=directory,
                              env=dict(os.environ, **(env or {})))
        files = {}
        for name in os.listdir(directory):
            with open(os.path.join(directory, name), "rb") as left:
                files[name] = left.read()
        return done.returncode, done.stdout, done.stderr, time.monotonic() - started, files


def published_parameters():
    """The platform's parameters as --list-params shows them: name to (kind,
    default text). The kind is read from the default: "true"/"false" a flag,
    a decimal or hexadecimal number an integer, other text a text; without a
    default text it is "unknown". Lines continuing a description are left."""
    code, out, err, _, _ = run_in_fresh_directory(["--list-params"])
    if code != 0:
        raise AssertionError(err)
    parameters = {}
    for line in out.splitlines():
        name = line.split(" ", 1)[0]
        # A name fills its 40 columns; a description's later lines do not.
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z0-9_]+)*", name) or line[len(name):40].strip():
            continue
        rest = line[max(41, len(name) + 1):]
        default = "" if rest.startswith(" ") or not rest else rest.split(" ", 1)[0]
        if default in ("true", "false"):
            kind = "flag"
        elif re.fullmatch(r"-?(0[xX][0-9a-fA-F]+|[0-9]+)", default):
            kind = "integer"
        else:
            kind = "text" if default else "unknown"
        parameters[name] = (kind, default)
    return parameters


class Debugger:
    """A meridan-run process whose debug server a client of ours reached: the
    client is registered, and call() waits for the answer to each request."""

    def __init__(self, args, env=None, cwd=None):
        environment = dict(os.environ, TAVI_PRINT_PORT_NUMBER="1", **(env or {}))
        self.process = subprocess.Popen([PROGRAM] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=environment, cwd=cwd)
        self.log = []
        self.counter = 0
        self.own_id = 0
        self.connection = None
        port = read_port(self.process.stdout, self.log)
        if port is None:
            self.process.kill()
            out, err = self.process.communicate()
            raise AssertionError("no server port: " + "".join(self.log) + (out + err).decode(errors="replace"))
        # The server answers from its start, but the first calls reaching
        # the engine wait for the platform to be built: long on a loaded
        # machine.
        self.connection = Connection(port, CONNECT, timeout=60)
        assert self.connection.header() == OK_REPLY
        self.own_id = self.result(0, "instanceRegistry_registerInstance", {"instName": "client.host",
                                                                            "uniquify": True})["instId"]
        self.engine = self.result(0, "instanceRegistry_getInstanceInfoByName",
                                  {"instName": "framework.SimulationEngine"})["instId"]

    def wait_until_running(self):
        """The server listens from the engine's construction on; the platform
        has applied its start-up settings once the simulation runs."""
        deadline = time.monotonic() + 60
        while not self.result(self.engine, "simulationTime_get")["running"]:
            assert time.monotonic() < deadline, "the simulation never ran"
            time.sleep(0.05)

    def call(self, instance, method, params=None):
        self.counter += 1
        request_id = self.own_id << 32 | self.counter
        self.connection.send_u64(request(request_id, instance, method, params or {}))
        while True:
            message = decode_message(self.connection.read_u64())
            if message["kind"] == "response" and message["id"] == request_id:
                return message

    def result(self, instance, method, params=None):
        message = self.call(instance, method, params)
        assert "result" in message, message
        return message["result"]

    def instance(self, name):
        return self.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": name})["instId"]

    def finish(self, timeout=60):
        """Closes the connection; the exit status and all output once the
        program has ended (killed after `timeout` seconds)."""
        if self.connection is not None:
            self.connection.close()
        try:
            out, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
        return self.process.returncode, "".join(self.log) + (out + err).decode(errors="replace")


class HostOptions(unittest.TestCase):
    # The -C values a user may type by mistake: none is ever changed into
    # another value; each is refused with the parameter check's reason. A
    # value outside the range its parameter declares never reaches the
    # component, even where the component would clamp it when built directly
    # (the board's reference clock, its memory sizes, the top's diagnostics).
    def test_hostile_parameter_values_are_refused_with_the_checks_reason(self):
        cases = [
            ("board.xnvm_size", "0", "value is out of range"),
            ("board.xnvm_size", "-1", "value is out of range"),
            ("board.xnvm_size", "100", "value is out of range"),
            ("board.cvm_size", "1", "value is out of range"),
            ("board.se_flash_size", "10000", "value is out of range"),
            ("board.ref_clk_frequency", "24000000", "value is out of range"),
            ("board.ref_clk_frequency", "1000000001", "value is out of range"),
            ("board.diagnostics", "9", "value is out of range"),
            ("diagnostics", "18446744073709551616", "invalid integer value"),
            ("diagnostics", "18446744073709551617", "invalid integer value"),
            ("diagnostics", "12345678901234567890123", "invalid integer value"),
            ("diagnostics", "0x", "invalid integer value"),
            ("diagnostics", "0b", "invalid integer value"),
            ("diagnostics", "", "invalid integer value"),
            ("diagnostics", "7" * 1024, "invalid integer value"),
            ("diagnostics", "5", "value is out of range"),
            ("Meridan.diagnostics", "0x5", "value is out of range"),
        ]
        for name, value, reason in cases:
            with self.subTest(name=name, value=value[:30]):
                code, out, err, _, _ = run_in_fresh_directory(["-C", name + "=" + value])
                self.assertEqual(code, 2, out + err)
                self.assertIn("meridan-run: -C " + name + "=" + value + ": " + reason + "\n"
                              "Try 'meridan-run --help' for more information.\n", err)
                self.assertNotIn("running the Meridan platform", err)

    def test_valid_parameter_values_run(self):
        for argument in ("diagnostics=4", "diagnostics=0b11", "Meridan.diagnostics=0x2", "Meridan.se.cpu.VTOR=no"):
            with self.subTest(argument=argument):
                code, out, err, _, _ = run_in_fresh_directory(["-C", argument, "--cyclelimit", "10"])
                self.assertEqual(code, 0, out + err)
                self.assertNotIn("parameter not set", out + err)

    # A size inside the declared range that the board does not support is
    # taken, and the board says at init what it uses instead; the run goes on.
    def test_an_unsupported_enclave_flash_size_runs_with_the_boards_message(self):
        code, out, err, _, _ = run_in_fresh_directory(["-C", "disable_visualisation=true", "-C",
                                                       "board.se_flash_size=100", "--cyclelimit", "1000"])
        self.assertEqual(code, 0, out + err)
        self.assertIn("Info: Meridan: board: Unsupported SE Flash size 100KB. Defaulting to 64KB.\n", out + err)
        self.assertNotIn("ERROR", out + err)

    # Every option that names an instance takes it as --list-instances shows
    # it and without the platform's name.
    def test_instances_are_named_as_listed_or_without_the_platform(self):
        for instance in ("se.cpu", "Meridan.se.cpu"):
            with self.subTest(instance=instance):
                code, out, err, _, files = run_in_fresh_directory(
                    ["--cyclelimit", "10", "-b", instance + "=0x2000", "--dump", instance + "=ram.bin@0x0,16"])
                self.assertEqual(code, 0, out + err)
                self.assertNotIn("error", (out + err).lower())
                self.assertEqual(len(files.get("ram.bin", b"")), 16, out + err)
        start = [("host.cluster0.cpu1", 0x80400000), ("Meridan.host.cluster0.cpu2", 0x80800000),
                 ("se.cpu", 0x1000), ("Meridan.extsys0.cpu", 0x2000)]
        arguments = ["--tavi-server"]
        for instance, address in start:
            arguments += ["--start", "%s=0x%x" % (instance, address)]
        debugger = Debugger(arguments)
        try:
            debugger.wait_until_running()
            for instance, address in start:
                with self.subTest(start=instance):
                    name = "component." + ("" if instance.startswith("Meridan.") else "Meridan.") + instance
                    target = debugger.instance(name)
                    listed = debugger.result(target, "resource_getList", {"group": "Core"})
                    ids = {entry["name"]: entry["rscId"] for entry in listed}
                    self.assertEqual(debugger.result(target, "resource_read", {"rscIds": [ids["PC"]]}),
                                     {"data": [address]})
            debugger.result(debugger.engine, "simulation_requestShutdown")
        finally:
            code, output = debugger.finish()
        self.assertEqual(code, 0, output)
        self.assertNotIn("set start PC error", output)

    # A debugger reaches the platform's devices by address through the
    # cluster's first core, 4-byte units, and sees what the devices hold.
    def test_a_debugger_reaches_the_devices_through_the_cluster(self):
        debugger = Debugger(["--tavi-server"])
        try:
            debugger.wait_until_running()
            cpu = debugger.instance("component.Meridan.host.cluster0.cpu0")

            def read(target, address):
                return debugger.result(target, "memory_read", {"spaceId": 0, "address": address, "byteWidth": 4,
                                                               "count": 1})

            def register(path, name):
                target = debugger.instance("component.Meridan." + path)
                ids = {entry["name"]: entry["rscId"] for entry in debugger.result(target, "resource_getList")}
                return debugger.result(target, "resource_read", {"rscIds": [ids[name]]})["data"][0]

            self.assertEqual(read(cpu, 0x1A000040)["data"], [register("host.HostSysId", "SOC_ID")])
            self.assertEqual(read(cpu, 0x40000FFC)["data"], [register("soc.SCCRegs", "SCC_ID")])
            debugger.result(cpu, "memory_write", {"spaceId": 0, "address": 0x1A600004, "byteWidth": 4, "count": 1,
                                                  "data": [0x12345678]})
            self.assertEqual(register("host.rtc", "RTCMR"), 0x12345678)
            debugger.result(cpu, "memory_write", {"spaceId": 0, "address": 0x80001000, "byteWidth": 4, "count": 1,
                                                  "data": [0xC0DE1234]})
            self.assertEqual(read(debugger.instance("component.Meridan.board.dram"), 0x1000)["data"], [0xC0DE1234])
            self.assertIn("error", read(cpu, 0x00001000))
            debugger.result(debugger.engine, "simulation_requestShutdown")
        finally:
            code, output = debugger.finish()
        self.assertEqual(code, 0, output)

    # Each core shows its PC and instruction count in the register group
    # "Core", in the register listing and to a debugger.
    def test_each_core_lists_its_core_register_group(self):
        def register_line(number, name, bits, access, description):
            return "## Register %-30s (%4did, %3dbit, %s, %3dlsb,   Simple) %s\n" % (name, number, bits, access, 0,
                                                                                     description)

        code, out, err, _, _ = run_in_fresh_directory(["--list-regs"])
        self.assertEqual(code, 0, out + err)
        blocks = re.split(r"^(?=# Instance )", out, flags=re.M)
        cores = [("Meridan.host.cluster0.cpu%d" % n, 64) for n in range(4)] + [("Meridan.se.cpu", 32),
                                                                              ("Meridan.extsys0.cpu", 32)]
        for instance, bits in cores:
            with self.subTest(instance=instance):
                block = [b for b in blocks if b.startswith("# Instance " + instance + " (")]
                self.assertEqual(len(block), 1, out)
                core = (register_line(0, "PC", bits, "RW", "Program counter") +
                        register_line(1, "InstructionCount", 64, "RO",
                                      "Instructions executed: one per cycle of the core's clock"))
                # "Core" first; a model with input ports of its own (not the
                # cluster's cores) shows what reached them in "Inputs" after it.
                self.assertRegex(block[0], r"## All registers \(groupId=VOKA_REG_ALLGROUPS, numRegs=\d+\)\n" +
                                 re.escape(core))
                self.assertIn("## Register Group 'Core' (groupID=0, numRegs=2, isPseudo=0, description='Core')\n" +
                              core, block[0])

        debugger = Debugger(["--tavi-server", "--cyclelimit", "1000"])
        try:
            target = debugger.instance("component.Meridan.se.cpu")
            groups = debugger.result(target, "resource_getListOfResourceGroups")
            self.assertIn("Core", [group["name"] for group in groups])
            listed = debugger.result(target, "resource_getList", {"group": "Core"})
            ids = {entry["name"]: entry["rscId"] for entry in listed}
            self.assertEqual(sorted(ids), ["InstructionCount", "PC"])
            debugger.result(target, "resource_write", {"rscIds": [ids["PC"]], "data": [0x1234]})
            self.assertEqual(debugger.result(target, "resource_read", {"rscIds": [ids["PC"]]}), {"data": [0x1234]})
            refused = debugger.call(target, "resource_write", {"rscIds": [ids["InstructionCount"]], "data": [7]})
            self.assertNotEqual(refused.get("result", {}).get("error"), None, refused)
            debugger.result(debugger.engine, "simulation_requestShutdown")
        finally:
            code, output = debugger.finish()
        self.assertEqual(code, 0, output)

    # A debug server, however it was started, keeps the platform while a
    # debugger stops and runs it, until the debugger shuts it down.
    def test_a_debug_server_keeps_the_platform_until_a_debugger_shuts_it_down(self):
        cases = [(["--tavi-server"], {}), ([], {"TAVI_START_SERVER": "1"}), ([], {"TAVI_START_SERVER": "on"})]
        for arguments, env in cases:
            with self.subTest(arguments=arguments, env=env):
                debugger = Debugger(arguments, env)
                try:
                    debugger.wait_until_running()
                    time.sleep(0.2)
                    debugger.result(debugger.engine, "simulationTime_stop")
                    # The answer may come before the simulation stands.
                    deadline = time.monotonic() + 30
                    while debugger.result(debugger.engine, "simulationTime_get")["running"]:
                        self.assertLess(time.monotonic(), deadline)
                        time.sleep(0.05)
                    # A host that ended here would have closed the connection.
                    time.sleep(0.5)
                    self.assertIsNone(debugger.process.poll())
                    self.assertIn("framework.SimulationEngine",
                                  [entry["instName"] for entry in debugger.result(0, "instanceRegistry_getList")])
                    debugger.result(debugger.engine, "simulation_requestShutdown")
                finally:
                    code, output = debugger.finish()
                self.assertEqual(code, 0, output)

    # A signal ends the process with its status at every stage, also while
    # the end of the run dumps memory (a terabyte, mostly not mapped); the
    # dump stops. The signal comes once the dump is seen under way, however
    # fast the machine writes the mapped part; also through `timeout`, as a
    # script ends the program, the wrapper passing on its status.
    def test_a_signal_during_a_dump_ends_the_dump_and_the_process(self):
        wrapped = ["timeout", "--preserve-status", "600"]
        for sent, status, wrapper in ((signal.SIGTERM, 143, []), (signal.SIGINT, 130, []),
                                      (signal.SIGTERM, 143, wrapped)):
            with self.subTest(signal=sent, wrapper=wrapper), tempfile.TemporaryDirectory() as directory:
                dump = os.path.join(directory, "big.bin")
                process = subprocess.Popen(wrapper + [PROGRAM, "--cyclelimit", "10", "--dump",
                                                      "host.cluster0.cpu0=big.bin@0x80000000,0x10000000000"],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=directory)
                try:
                    deadline = time.monotonic() + 60
                    while (not os.path.exists(dump) or os.path.getsize(dump) < 4096) and time.monotonic() < deadline:
                        self.assertIsNone(process.poll())
                        time.sleep(0.05)
                finally:
                    out, err, seconds = end_by_signal(process, sent)
                self.assertLess(seconds, 10)
                self.assertEqual(process.returncode, status, out + err)
                self.assertRegex(out + err, r"Memory dump to file 'big\.bin' interrupted after [0-9]+ bytes")

    # A listing that cannot be written fails the run.
    def test_a_listing_that_cannot_be_written_ends_with_status_1(self):
        missing = "/nonexistent-meridan-folder/x"
        cases = [
            ("--list-instances", missing, "Fatal Error: Failed to open output stream " + missing),
            ("--list-memory", missing, "Fatal Error: Failed to open output stream " + missing),
            ("--list-regs", "/dev/full", "Fatal Error: Failed to write output stream /dev/full"),
            ("--list-params", missing,
             "meridan-run: the listing cannot be written to '" + missing + "': No such file or directory\n"),
            ("--list-params", "/dev/full",
             "meridan-run: the listing cannot be written to '/dev/full': No space left on device\n"),
        ]
        for listing, output, message in cases:
            with self.subTest(listing=listing, output=output):
                code, out, err, _, _ = run_in_fresh_directory([listing, "--output", output])
                self.assertEqual(code, 1, out + err)
                self.assertIn(message, out + err)
# ---- The debug server against peers that misbehave ----

class DebugServerPeers(unittest.TestCase):
    def start_server(self):
        """meridan-run serving debuggers; (process, port, output lines), the
        output read as it comes so that the program never blocks on it."""
        process = subprocess.Popen([PROGRAM, "--tavi-server", "--tavi-print-port-number"], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
        log = []
        port = read_port(process.stdout, log)
        self.assertIsNotNone(port, "".join(log))
        threading.Thread(target=lambda: log.extend(line.decode(errors="replace") for line in process.stdout),
                         daemon=True).start()
        return process, port, log

    def test_a_peer_that_floods_and_never_reads_holds_no_other_peer(self):
        # The flooder's pings of the engine are answered on the simulation
        # thread; their answers pile up for a peer that reads nothing. No
        # thread may wait for it: another debugger's pings of instance 0 and
        # of the engine are answered at once meanwhile, and SIGTERM ends the
        # program.
        process, port, log = self.start_server()
        try:
            reader = Connection(port, CONNECT)
            self.assertEqual(reader.header(), OK_REPLY)
            counter = [0]

            def call(caller, dest, method, params=None):
                counter[0] += 1
                request_id = caller << 32 | counter[0]
                reader.send_u64(request(request_id, dest, method, params or {}))
                while True:
                    message = decode_message(reader.read_u64())
                    if message["kind"] == "response" and message["id"] == request_id:
                        self.assertIn("result", message)
                        return message["result"]

            reader_id = call(0, 0, "instanceRegistry_registerInstance", {"instName": "client.reader",
                                                                           "uniquify": True})["instId"]
            engine = call(reader_id, 0, "instanceRegistry_getInstanceInfoByName",
                          {"instName": "framework.SimulationEngine"})["instId"]
            flooder = Connection(port, CONNECT)
            self.assertEqual(flooder.header(), OK_REPLY)
            flooder.send_u64(request(1, 0, "instanceRegistry_registerInstance", {"instName": "client.flooder",
                                                                                 "uniquify": True}))
            flooder_id = decode_message(flooder.read_u64())["result"]["instId"]
            # 64 KiB answers, 40 MiB of them: far beyond the send buffer's limit.
            frame = u64_frame(request(flooder_id << 32 | 9, engine, "instance_ping", {"payload": "x" * 65536}))

            def flood():
                try:
                    for _ in range(640):
                        flooder.sock.sendall(frame)
                except OSError:
                    pass
            threading.Thread(target=flood, daemon=True).start()
            times = []
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline:
                for dest in (0, engine):
                    started = time.monotonic()
                    self.assertEqual("quick", call(reader_id, dest, "instance_ping", {"payload": "quick"}))
                    times.append(time.monotonic() - started)
            # A loaded machine may delay a single ping, but not the typical one.
            self.assertLess(statistics.median(times), 0.2, times)
            self.assertLess(max(times), 1.0, times)
            started = time.monotonic()
            process.send_signal(signal.SIGTERM)
            status = process.wait(timeout=30)
            self.assertLess(time.monotonic() - started, 2.0, "".join(log))
            self.assertEqual(status, 143, "".join(log))
            reader.close()
            flooder.close()
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


# Some two hundred runs: a test of its own in CTest (meridan_run_hostile_values),
# run beside the others rather than after them.
@unittest.skipUnless(os.environ.get("MERIDAN_RUN_HOSTILE_SWEEP") == "1", "run as meridan_run_hostile_values")
class HostileParameterSweep(unittest.TestCase):
    # Published parameters given one hostile value at once: the run refuses
    # a value with the check's reason (status 2; that parameter leaves the
    # set and the rest runs again), or ends with the components' messages
    # (status 1), or runs (status 0); never a signal or a hang. The listing
    # shows no type, so a parameter's kind is read from its default text;
    # every parameter takes the integers' zero, which is also a text and a
    # flag. Terminals stay closed and the dashboard off throughout.
    def test_hostile_values_for_the_parameters_of_each_kind(self):
        listed = published_parameters()
        kept = {name for name in listed if name == "disable_visualisation" or name.endswith(".start_telnet")}
        quiet = ["-C", "disable_visualisation=true"] + [arg for name in sorted(kept - {"disable_visualisation"})
                                                        for arg in ("-C", name + "=false")]
        swept = [name for name in listed if name not in kept]
        of_kind = {kind: [name for name in swept if listed[name][0] == kind] for kind in ("integer", "text", "flag")}
        cases = [("every", "0", swept)]
        cases += [("integer", value, of_kind["integer"]) for value in ("-1", str(2 ** 63 - 1))]
        cases += [("text", value, of_kind["text"])
                  for value in ("", "A" * 4096, os.path.join("no-such-folder", "deeper", "file.bin"))]
        cases += [("flag", value, of_kind["flag"]) for value in ("0", "1")]
        for kind, value, names in cases:
            with self.subTest(kind=kind, value=value[:20]):
                self.assertTrue(names)
                remaining = list(names)
                while remaining:
                    args = quiet + [arg for name in remaining for arg in ("-C", name + "=" + value)]
                    code, out, err, _, _ = run_in_fresh_directory(args + ["--cyclelimit", "1000"], timeout=60)
                    self.assertIn(code, (0, 1, 2), out[-2000:] + err[-2000:])
                    if code != 2:
                        break
                    refused = re.search(r"^meridan-run: -C ([^=\n]+)=.*: (\S.*)\n", err, re.M)
                    self.assertIsNotNone(refused, err[-2000:])
                    self.assertIn(refused.group(1), remaining, err[-2000:])
                    self.assertNotIn("running the Meridan platform", err)
                    remaining.remove(refused.group(1))
                if code == 1:
                    # The engine's report of a component's message.
                    self.assertRegex(out, r"(?m)^(Fatal|Error): Meridan: \S", out[-2000:] + err[-2000:])


# ---- The dashboard's event recorder and the files named for it ----

class RecorderFiles(unittest.TestCase):
    RECORDER = "vis_dashboard.recorder."

    def run_in(self, directory, args, preexec_fn=None):
        done = subprocess.run([PROGRAM] + args, capture_output=True, text=True, timeout=120, cwd=directory,
                              preexec_fn=preexec_fn)
        return done.returncode, done.stdout, done.stderr

    # A playback file must be a regular file, as a recording file must: a
    # named pipe held the platform's reset for a writer and /dev/zero was read
    # for ever, both deaf to signals; a folder played nothing without a word.
    # Each is refused and the run goes on.
    def test_a_playback_file_that_is_no_regular_file_is_refused(self):
        cases = [
            # (name, what is made at the name, whether reading it used to wait)
            ("pipe", os.mkfifo, True),
            ("/dev/zero", None, True),
            ("folder", os.mkdir, False),
        ]
        for name, make, waited in cases:
            with self.subTest(name=name), tempfile.TemporaryDirectory() as directory:
                if make is not None:
                    make(os.path.join(directory, name))
                args = ["-C", self.RECORDER + "playbackFileName=" + name]
                refused = ("vis_dashboard.recorder: initPlayback(): error while opening file '%s' for reading, "
                           "disabling playback\n" % name)
                code, out, err = self.run_in(directory, args + ["--timelimit", "1"])
                self.assertEqual(code, 0, out + err)
                self.assertIn("Info: Meridan: vis_dashboard.recorder: playback from file '%s' enabled\n" % name, out)
                self.assertEqual(out.count("Error: Meridan: " + refused), 1, out)
                self.assertEqual((out + err).count(refused), 1, out + err)
                self.assertIn("Info: Simulation is stopping. Reason: Run time has been exceeded.\n", out)
                if not waited:
                    continue
                # Where reading used to wait, a signal ends the run at once.
                process = subprocess.Popen([PROGRAM] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                           text=True, cwd=directory)
                try:
                    seen = ""
                    deadline = time.monotonic() + 60
                    while refused not in seen and time.monotonic() < deadline:
                        line = process.stdout.readline()
                        if not line:
                            break
                        seen += line
                    process.send_signal(signal.SIGTERM)
                    signalled = time.monotonic()
                    rest, _ = process.communicate(timeout=10)
                    self.assertLess(time.monotonic() - signalled, 10)
                    self.assertEqual(process.returncode, 143, seen + rest)
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.communicate()

    # The recorder calls itself by its path below the top component, in its
    # messages and in the recording's H record, as every other component does.
    def test_the_recorder_is_named_by_its_path_below_the_top(self):
        with tempfile.TemporaryDirectory() as directory:
            code, out, err = self.run_in(directory, ["-C", self.RECORDER + "recordingFileName=rec.txt",
                                                     "--timelimit", "1"])
            self.assertEqual(code, 0, out + err)
            self.assertIn("Info: Meridan: vis_dashboard.recorder: recording to file 'rec.txt' enabled\n", out)
            with open(os.path.join(directory, "rec.txt")) as recording:
                records = recording.read().splitlines()
        self.assertRegex(records[2], r"^H 0x00000000, vis_dashboard\.recorder, [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                     r"[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}, rec\.txt "
                                     r"# version, instance, date, original_filename$")
        self.assertEqual(records[3], "T 100000000 # timebase 1/N seconds for 1Hz master clock")
        self.assertRegex(records[-1], r"^Z +[0-9]+ # simulation terminated$")

    # A recording the file will not take (a file size limit here, a full file
    # system alike) ends with one message, at the last record written; the
    # run goes on and its status stays.
    def test_a_recording_the_file_will_not_take_ends_with_its_message(self):
        events = 40
        limit = 2048

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        with tempfile.TemporaryDirectory() as directory:
            # Events played back one simulated millisecond apart; each one
            # played is recorded.
            with open(os.path.join(directory, "play.txt"), "w") as playback:
                playback.write("T 1000\n")
                for stamp in range(1, events + 1):
                    playback.write("E %d 0 %s 0x1e 0 0 0 0 0 NULL\n" % (stamp, ("KEYDOWN", "KEYUP")[stamp % 2]))
            code, out, err = self.run_in(directory, [
                "-C", self.RECORDER + "playbackFileName=play.txt", "-C", self.RECORDER + "checkInstructionCount=false",
                "-C", self.RECORDER + "recordingFileName=rec.txt", "--timelimit", "2"], limit_file_size)
            with open(os.path.join(directory, "rec.txt"), "rb") as recording:
                written = recording.read()
        failed = "vis_dashboard.recorder: appendToFile(): error while writing file 'rec.txt', disabling recording\n"
        self.assertEqual(code, 0, out + err)
        self.assertEqual(out.count("Error: Meridan: " + failed), 1, out)
        self.assertEqual((out + err).count(failed), 1, out + err)
        self.assertIn("Info: Simulation is stopping. Reason: Run time has been exceeded.\n", out)
        self.assertEqual(len(written), limit)
        records = written.decode().split("\n")
        self.assertLess(len([record for record in records[4:-1] if record.startswith("E ")]), events)
        self.assertFalse([record for record in records if record.startswith("Z")], records[-3:])


# ---- Failures a run meets: reported every one, and never a success ----

class FailuresAreReported(unittest.TestCase):
    QUIET = ["-C", "disable_visualisation=true"]
    KEPT = ("Warning: memory dump error: file 'x.bin' is not written; an older file of that name is left as it "
            "was")
    OUT_OF_RANGE = "Error: Meridan: board: Address out of range: Flash size set to 64"

    def run_case(self, args, files=None, fifos=(), env=None):
        """Runs the program in a fresh temporary directory holding `files`
        (name to bytes) and the FIFOs `fifos`: status, the output lines
        (standard output, then standard error) and each regular file left
        there (name to bytes)."""
        with tempfile.TemporaryDirectory() as directory:
            for name, data in (files or {}).items():
                with open(os.path.join(directory, name), "wb") as out:
                    out.write(data)
            for name in fifos:
                os.mkfifo(os.path.join(directory, name))
            done = subprocess.run([PROGRAM] + args, capture_output=True, text=True, timeout=120, cwd=directory,
                                  env=dict(os.environ, **(env or {})))
            left = {}
            for name in os.listdir(directory):
                path = os.path.join(directory, name)
                if os.path.isfile(path):
                    with open(path, "rb") as kept:
                        left[name] = kept.read()
        return done.returncode, done.stdout.splitlines() + done.stderr.splitlines(), left

    def check(self, cases):
        """Each case: what, arguments, files before, FIFOs, environment,
        status, output lines (line to how often it comes) and files after
        (name to their bytes or their length)."""
        for what, args, files, fifos, env, status, lines, after in cases:
            with self.subTest(what):
                code, output, left = self.run_case(args, files, fifos, env)
                shown = "\n".join(output[-60:])
                self.assertEqual(code, status, shown)
                for line, count in lines.items():
                    self.assertEqual(output.count(line), count, line + "\n" + shown)
                self.assertFalse([line for line in output if "xception" in line], shown)
                for name, expected in after.items():
                    self.assertIn(name, left, shown)
                    if isinstance(expected, int):
                        self.assertEqual(len(left[name]), expected, name)
                    else:
                        self.assertEqual(left[name], expected, name)

    # A folder named where a file is read gets the refusal of a file that
    # cannot be read: the recorded events (the run goes on without them), an
    # application or data to load (the run fails before it starts).
    def test_a_folder_is_refused_as_a_file_that_cannot_be_read(self):
        run = self.QUIET + ["--cyclelimit", "1000"]
        self.check([
            ("events from a folder", run, None, (), {"ZENTRA_STANDIN_EVENTS": "."}, 0,
             {'ZENTRA_STANDIN_EVENTS: cannot read "."': 1}, {}),
            ("events from a missing file", run, None, (), {"ZENTRA_STANDIN_EVENTS": "missing.txt"}, 0,
             {'ZENTRA_STANDIN_EVENTS: cannot read "missing.txt"': 1}, {}),
            ("an application from a folder", run + ["--application", "se.cpu=."], None, (), None, 1,
             {"Warning: load application failed: '.' (instance 'Meridan.se.cpu'):": 1,
              "Error in VOKA: .: cannot load: cannot read the file": 1,
              "Error: Simulation is stopping. Reason: A start-up load failed.": 1}, {}),
            ("data from a folder", run + ["--data", "se.cpu=.@0"], None, (), None, 1,
             {"Warning: load data failed: '.': cannot open file": 1,
              "Error: Simulation is stopping. Reason: A start-up load failed.": 1}, {}),
        ])

    # A dump that fails fails the run, once every dump ran. One refused
    # before its file is made leaves an older file as it was and says so;
    # one that fails later keeps the bytes read and says how many.
    def test_a_failed_dump_fails_the_run_and_says_what_its_file_holds(self):
        run = self.QUIET + ["--cyclelimit", "10"]
        older = {"x.bin": b"older"}
        self.check([
            ("an unknown instance", run + ["--dump", "nosuch=x.bin@0x0,16"], older, (), None, 1,
             {"Warning: memory dump error: target instance 'nosuch' not found": 1, self.KEPT: 1}, older),
            ("an unknown memory space", run + ["--dump", "se.cpu=x.bin@Nope:0x0,16"], older, (), None, 1,
             {"Warning: parameter error: Failed for instance 'Meridan.se.cpu': memory space 'Nope' is not found": 1,
              self.KEPT: 1}, older),
            ("a range no memory holds", run + ["--dump", "host.cluster0.cpu0=x.bin@0x40001000,16"], older, (),
             None, 1,
             {"Warning: memory dump error: Failed to dump memory from instance 'Meridan.host.cluster0.cpu0': "
              "file 'x.bin' holds the first 0 of 16 bytes": 1, self.KEPT: 0}, {"x.bin": b""}),
            ("a range that leaves the memory", run + ["--dump", "host.cluster0.cpu0=x.bin@0xFFFFF000,0x2000"],
             None, (), None, 1,
             {"Warning: memory dump error: Failed to dump memory from instance 'Meridan.host.cluster0.cpu0': "
              "file 'x.bin' holds the first 4096 of 8192 bytes": 1}, {"x.bin": 4096}),
            ("a failed dump before a good one",
             run + ["--dump", "nosuch=x.bin@0x0,16", "--dump", "se.cpu=y.bin@0x0,16"], None, (), None, 1,
             {"Warning: memory dump error: target instance 'nosuch' not found": 1, self.KEPT: 1}, {"y.bin": 16}),
            ("a FIFO nobody reads", run + ["--dump", "se.cpu=fifo@0x0,16"], None, ("fifo",), None, 1,
             {"Error: memory dump error: file 'fifo' cannot be opened for writing": 1,
              "Warning: memory dump error: Cannot open file 'fifo' to dump memory from instance 'Meridan.se.cpu'": 1},
             {}),
            ("a full device", run + ["--dump", "se.cpu=/dev/full@0x0,16"], None, (), None, 1,
             {"Warning: memory dump error: Failed to write memory dump to file '/dev/full': No space left on "
              "device": 1}, {}),
            ("a good dump", run + ["--dump", "se.cpu=x.bin@0x0,16"], older, (), None, 0, {}, {"x.bin": 16}),
        ])

    # Each refused access to the enclave flash reaches the board, also one to
    # a page the same master was refused on before, and the first refused
    # byte of a read that runs from the flash's window past it: at
    # diagnostics 4 each sends its message. The reads are dumps, which then
    # fail the run.
    def test_each_refused_enclave_flash_read_sends_the_boards_message(self):
        dumps = []
        for name, address in (("a.bin", "0x60020000"), ("b.bin", "0x60020000"), ("c.bin", "0x60030000")):
            dumps += ["--dump", "host.cluster0.cpu0=" + name + "@" + address + ",4"]
        across = ["--dump", "host.cluster0.cpu0=d.bin@0x6001F800,0x1000"]
        self.check([
            ("three refused reads", self.QUIET + ["-C", "board.diagnostics=4", "--cyclelimit", "10"] + dumps, None,
             (), None, 1, {self.OUT_OF_RANGE: 3}, {"a.bin": b"", "b.bin": b"", "c.bin": b""}),
            ("a read from the window past it", self.QUIET + ["-C", "board.diagnostics=4", "--cyclelimit", "10"] +
             across, None, (), None, 1, {self.OUT_OF_RANGE: 1}, {"d.bin": b""}),
            ("silent at diagnostics 3", self.QUIET + ["-C", "board.diagnostics=3", "--cyclelimit", "10"] + dumps,
             None, (), None, 1, {self.OUT_OF_RANGE: 0}, {}),
        ])

    # Every parameter --list-params shows has its default beside it: a flag
    # true or false, an integer in decimal, a text as it is ("" when empty).
    def test_every_listed_parameter_shows_its_default(self):
        code, output, _ = self.run_case(["--list-params"])
        self.assertEqual(code, 0)
        defaults = {}
        for line in output:
            name = line.split(" ", 1)[0]
            # A name fills its 40 columns; a description's later lines do not.
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z0-9_]+)*", name) or line[len(name):40].strip():
                continue
            rest = line[max(41, len(name) + 1):]
            defaults[name] = "" if rest.startswith(" ") or not rest else rest.split(" ", 1)[0]
        self.assertGreater(len(defaults), 400)
        self.assertEqual([name for name, default in defaults.items() if not default], [])
        expected = {
            "board.clock32k.div": "1",
            "board.xnvm_size": "8",
            "board.se_flash_size": "64",
            "board.hostbridge.userNetworking": "false",
            "board.smsc_91c111.promiscuous": "true",
            "host.rtc.RTCDR_use_current_time": "true",
            "host.host_terminal_0.start_port": "5000",
            "host.exclusive_monitor.number_of_monitors": "8",
            "board.dram.fill1": "3755990991",
            "board.msd_mmc.p_sernum": "3394043905",
            "host.uart0.out_file": '""',
        }
        self.assertEqual({name: defaults.get(name) for name in expected}, expected)

if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    # What the platform leaves in its working folder stays out of the build.
    with tempfile.TemporaryDirectory() as scratch:
        os.chdir(scratch)
        unittest.main()
