"""meridan-run end to end: each case runs the program in a process of its own
and reads its exit status and output, as someone at a shell would.

Usage: meridan_run_test.py PATH_TO_MERIDAN_RUN
"""

import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "debug", "tavi", "server"))
from tavi_wire import CONNECT, OK_REPLY, Connection, decode_message, read_port, request, u64_frame  # noqa: E402

PROGRAM = None


def run(args, timeout=60, cwd=None):
    started = time.monotonic()
    done = subprocess.run([PROGRAM] + args, capture_output=True, text=True, timeout=timeout, cwd=cwd)
    return done.returncode, done.stdout, done.stderr, time.monotonic() - started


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
        # instruction per cycle of its 100 MHz clock over it.
        seconds = float(re.search(r"^Simulated time +: ([0-9.]+)s$", out, re.M).group(1))
        self.assertGreater(seconds, 0.001)
        cores = re.findall(r"^(\S+) +: +[0-9.]+ MIPS \( *([0-9]+) Inst\)$", out, re.M)
        self.assertEqual([name for name, _ in cores], ["cluster.cpu0", "cluster.cpu1", "cluster.cpu2", "cluster.cpu3",
                                                       "enclaveCore", "externalCore", "Total"])
        for name, count in cores[:-1]:
            self.assertAlmostEqual(int(count) / 1e8, seconds, delta=2e-6, msg=name)
        self.assertEqual(int(cores[-1][1]), sum(int(count) for _, count in cores[:-1]))

    def test_a_cycle_limit_ends_the_run_at_that_many_instructions(self):
        code, out, err, _ = run(["--cyclelimit", "1000", "--stat"])
        self.assertEqual(code, 0, err)
        self.assertIn("Simulated time                          : 0.000010s", out)
        self.assertIn("enclaveCore                             :", out)
        self.assertIn("(        1000 Inst)", out)
        self.assertNotIn("ERROR: Simulation was not successful", out + err)

    def test_a_cycle_limit_the_processor_cannot_apply_ends_the_run_with_status_1(self):
        # With its clock divided by 0 the first processor cannot step, by a
        # 32-bit count nor by the 64-bit command.
        cases = [
            ("10", "Fatal Error: VOKAExecSingleStep(..) returned error.\n"),
            ("4294967296", "Fatal Error: VOKAXfaceBypass(..) returned error.\n"),
        ]
        for limit, failure in cases:
            with self.subTest(limit=limit):
                code, out, err, _ = run(["-C", "clock.div=0", "--cyclelimit", limit])
                self.assertEqual(code, 1, out + err)
                self.assertTrue(err.endswith(failure), err)

    def test_a_listing_ends_the_run(self):
        code, out, err, _ = run(["--list-instances"])
        self.assertEqual(code, 0, err)
        for instance in ("Meridan.cluster.cpu0", "Meridan.cluster.cpu3", "Meridan.gic", "Meridan.enclaveCore",
                         "Meridan.externalCore"):
            self.assertIn("Instance", out)
            self.assertIn(instance + " ", out)
        self.assertIn("# Instance  8: Meridan.enclaveCore              (SW: yes,ORVAN_Vantel-L11,Core,11.23.25) : "
                      "Microcontroller core\n", out)

    def test_a_dump_writes_its_file(self):
        with tempfile.TemporaryDirectory() as directory:
            code, out, err, _ = run(["--cyclelimit", "10", "--dump", "enclaveCore=ram.bin@0x0,16"], cwd=directory)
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
            self.assertIn("Meridan.enclaveRam-data", os.listdir(checkpoint))
            code, out, err, _ = run(["--cyclelimit", "10", "--restore", checkpoint])
            self.assertEqual(code, 0, err)
            self.assertNotIn("restore command failed", out + err)

    def test_listings_go_into_the_output_file(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "listing.txt")
            code, out, err, _ = run(["--list-instances", "--output", path])
            self.assertEqual(code, 0, err)
            with open(path) as listing:
                self.assertIn("Meridan", listing.read())

    def test_parameters_are_listed(self):
        code, out, err, _ = run(["--list-params"])
        self.assertEqual(code, 0, err)
        self.assertIn("diagnostics", out)

    def test_help_and_version(self):
        code, out, _, _ = run(["--help"])
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("Usage: meridan-run [OPTION]...\n"))
        for name in ("--timelimit", "--cyclelimit", "--list-instances", "--dump", "--save", "--restore",
                     "--tavi-server", "--parameter"):
            self.assertIn("  " + name + " ", out)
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
            (["-C", "diagnostics=many"], "invalid value 'many' for parameter 'diagnostics'"),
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
            self.assertIn("component.Meridan.enclaveCore", names)
            call(engine, "simulation_requestShutdown")

        code, output = self.debugger_session(act)
        self.assertEqual(code, 0, output)
        self.assertNotIn("FATAL ERROR", output)

    def test_a_fatal_error_ends_the_run_with_status_1(self):
        # A message of the platform's log with the fatal severity ends the
        # simulation as a model's fatal error does; an error does not.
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
        self.assertIn("meridan-run: ERROR: a plain error\n", output)
        self.assertIn("meridan-run: FATAL ERROR: the model gave up\n", output)

    def test_signals_end_the_run_cleanly(self):
        for sent, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sent):
                process = subprocess.Popen([PROGRAM], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                # The program says when the platform is about to run.
                seen = ""
                deadline = time.monotonic() + 30
                while "running the placeholder platform" not in seen and time.monotonic() < deadline:
                    line = process.stderr.readline()
                    if not line:
                        break
                    seen += line
                time.sleep(0.5)
                process.send_signal(sent)
                out, err = process.communicate(timeout=30)
                self.assertEqual(process.returncode, status, seen + err)
                self.assertNotIn("ERROR: Simulation was not successful", out + seen + err)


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


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
