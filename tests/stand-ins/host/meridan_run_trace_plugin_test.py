"""meridan-run with the text trace plug-in (Dorvik) named in its plug-in list,
end to end: a run waiting for the reader of its trace pipe ends on SIGINT or
SIGTERM, a plug-in list value is read as the -C value of the same text or
refused before the run starts, and a debugger's parameter write through the
Tavi server answers E_ok only when the value is in effect. Each case runs in
a fresh temporary directory; the debugger is the Tavi client of the host's
tests (Python standard library, no code shared with the program).

Usage: meridan_run_trace_plugin_test.py PATH_TO_MERIDAN_RUN
"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meridan_run_test as host  # noqa: E402

PROGRAM = None
PLUGIN = "<<exec_path>>Dorvik.dll"
CORES = 6
CYCLES = 200
STOPPED = " VOKA E simulation_stopped"

# Tavi error codes.
E_UNSUPPORTED_ARGUMENT_VALUE = 0xE112
E_ERROR_OPENING_FILE = 0xE119
E_WRITING_INIT_TIME_PARAMETER = 0xE128


def traced_run(groups, args=("--cyclelimit", str(CYCLES))):
    """A run in a fresh directory with the plug-in list entry `groups` +
    Dorvik: status, standard output, standard error and the files left."""
    code, out, err, _, files = host.run_in_fresh_directory(list(args), env={"VLM_TRACE_PLUGINS": groups + PLUGIN})
    return code, out, err, files


def instruction_lines(trace):
    return [line for line in trace.decode().splitlines() if " IT (" in line]


class TracePipeWaits(unittest.TestCase):
    # Opening a named pipe for writing waits for its reader, as tee's does;
    # SIGINT and SIGTERM end the run during that wait as at any other stage.
    def test_a_signal_ends_the_wait_for_the_trace_pipes_reader(self):
        for sent, status in ((signal.SIGTERM, 143), (signal.SIGINT, 130)):
            with self.subTest(signal=sent), tempfile.TemporaryDirectory() as directory:
                os.mkfifo(os.path.join(directory, "P"))
                env = dict(os.environ, VLM_TRACE_PLUGINS="|trace-file=P|" + PLUGIN)
                process = subprocess.Popen([PROGRAM, "--cyclelimit", str(CYCLES)], stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, text=True, cwd=directory, env=env)
                try:
                    seen = host.read_until_running(process, 60)
                    # The platform is built within a second or two; the
                    # plug-in then waits for a reader that never comes.
                    time.sleep(1.0)
                    self.assertIsNone(process.poll(), seen)
                finally:
                    out, err, seconds = host.end_by_signal(process, sent)
                self.assertLess(seconds, 10)
                self.assertEqual(process.returncode, status, seen + out + err)
                # The trace it was asked for is not written: said so.
                self.assertIn("Error: Failed to open trace-file 'P'\n", err)
                self.assertNotIn("Simulation is started", out)

    def test_a_trace_pipe_is_written_once_its_reader_comes(self):
        with tempfile.TemporaryDirectory() as directory:
            pipe = os.path.join(directory, "P")
            os.mkfifo(pipe)
            env = dict(os.environ, VLM_TRACE_PLUGINS="|trace-file=P|" + PLUGIN)
            process = subprocess.Popen([PROGRAM, "--cyclelimit", str(CYCLES)], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, cwd=directory, env=env)
            output = {}
            drained = threading.Thread(target=lambda: output.update(zip(("out", "err"), process.communicate())))
            drained.start()
            try:
                time.sleep(2.0)
                with open(pipe, "rb") as reader:
                    trace = reader.read()
                drained.join(timeout=60)
            finally:
                if process.poll() is None:
                    process.kill()
                drained.join()
            self.assertEqual(process.returncode, 0, output)
            self.assertEqual(CORES * CYCLES, len(instruction_lines(trace)))
            self.assertTrue(trace.decode().endswith(STOPPED + "\n"), trace[-200:])


class TracePluginListValues(unittest.TestCase):
    # A boolean takes the words -C takes (1/0, t/f, y/n, yes/no, on/off,
    # true/false in any case), and "|name|" is true; any other text ends the
    # run before it starts (status 1), naming the parameter and the text.
    def test_trace_instructions_takes_the_words_of_dash_c(self):
        refused = "Error: Invalid parameter |trace_instructions=%s| for TRACE.Dorvik: invalid boolean value\n"
        cases = [
            ("|trace_instructions=yes|", 0, CORES * CYCLES, None),
            ("|trace_instructions=ON|", 0, CORES * CYCLES, None),
            ("|trace_instructions|", 0, CORES * CYCLES, None),
            ("|trace_instructions=no|", 0, 0, None),
            ("|trace_instructions=Off|", 0, 0, None),
            ("|trace_instructions=2|", 1, None, refused % "2"),
            ("|trace_instructions=maybe|", 1, None, refused % "maybe"),
        ]
        for group, status, lines, message in cases:
            with self.subTest(group=group):
                code, out, err, files = traced_run("|trace-file=trace.log|" + group)
                self.assertEqual(code, status, out + err)
                if message is None:
                    self.assertEqual(lines, len(instruction_lines(files["trace.log"])))
                    self.assertNotIn("Error:", err)
                else:
                    self.assertIn(message, err)
                    self.assertNotIn("trace.log", files)
                    self.assertNotIn("Simulation is started", out)

    # A trace-file of up to 1,023 characters is taken whole; a longer one is
    # refused as -C refuses it, never cut into the name of another file.
    def test_a_trace_file_name_longer_than_the_record_is_refused(self):
        longest = "./" * 504 + "abcdefghijk.log"
        too_long = "./" * 508 + "abcdefg.log"
        self.assertEqual((1023, 1027), (len(longest), len(too_long)))
        cases = [
            (longest, 0, "abcdefghijk.log", None),
            (too_long, 1, None, "Error: Invalid parameter |trace-file=" + too_long +
             "| for TRACE.Dorvik: string value length exceeds maximum\n"),
        ]
        for name, status, written, message in cases:
            with self.subTest(length=len(name)):
                code, out, err, files = traced_run("|trace-file=" + name + "|")
                self.assertEqual(code, status, out + err[-2000:])
                traces = sorted(file for file in files if file.startswith("abcdefg"))
                if message is None:
                    self.assertEqual([written], traces)
                    self.assertEqual(CORES * CYCLES, len(instruction_lines(files[written])))
                else:
                    self.assertIn(message, err)
                    self.assertEqual([], traces)
                    self.assertNotIn("Simulation is started", out)


class TracePluginParametersThroughTavi(unittest.TestCase):
    # The tracer's Tavi instance: a write it refuses says why and changes
    # nothing; one it answers E_ok is in effect (read back, and the trace
    # goes there). The trace holds no instruction lines, only the line each
    # stop of the simulation writes.
    def session(self, groups, directory):
        debugger = host.Debugger(["--tavi-server", "-C", "disable_visualisation=true"], cwd=directory,
                                 env={"VLM_TRACE_PLUGINS": groups + "|trace_instructions=0|" + PLUGIN})
        tracer = debugger.instance("component.Meridan.Dorvik")
        ids = {entry["name"]: entry["rscId"] for entry in debugger.result(tracer, "resource_getList")}

        def read(name):
            value = debugger.result(tracer, "resource_read", {"rscIds": [ids[name]]})
            return value["strings"] if value.get("strings") else value["data"]

        def write(name, value):
            data, strings = ([], [value]) if isinstance(value, str) else ([value], [])
            written = debugger.result(tracer, "resource_write",
                                      {"rscIds": [ids[name]], "data": data, "strings": strings})
            return written["error"][1] if "error" in written else 0

        def now():
            return debugger.result(debugger.engine, "simulationTime_get")

        def run_and_stop():
            # Each stop writes its line only when the cores moved since the
            # last: the run is seen to move before it is stopped, and the
            # stop is seen before the next request, however loaded the host.
            start = now()["ticks"]
            debugger.result(debugger.engine, "simulationTime_run")
            deadline = time.monotonic() + 60
            while now()["ticks"] == start:
                self.assertLess(time.monotonic(), deadline, "the simulation never moved")
                time.sleep(0.02)
            time.sleep(0.2)
            debugger.result(debugger.engine, "simulationTime_stop")
            while now()["running"]:
                self.assertLess(time.monotonic(), deadline, "the simulation never stopped")
                time.sleep(0.02)

        return debugger, read, write, run_and_stop

    def test_refused_writes_say_why_and_accepted_ones_are_in_effect(self):
        with tempfile.TemporaryDirectory() as directory:
            def trace(name):
                with open(os.path.join(directory, name), "rb") as written:
                    return written.read().decode().splitlines()

            debugger, read, write, run_and_stop = self.session("|trace-file=first.log|", directory)
            try:
                run_and_stop()
                # Not changeable at run time: refused, the value stays.
                for name, value in (("quantum-size", 5), ("loadstore-display-width", 4), ("trace_instructions", 1),
                                    ("trace-file-per-comp", 1)):
                    with self.subTest(name=name):
                        before = read(name)
                        self.assertEqual(E_WRITING_INIT_TIME_PARAMETER, write(name, value))
                        self.assertEqual(before, read(name))
                # A file that cannot be opened: the old one is closed with
                # its lines, and tracing stops.
                self.assertEqual(E_ERROR_OPENING_FILE, write("trace-file", "missing_dir/x.log"))
                first = trace("first.log")
                self.assertEqual(1, len(first), first)
                self.assertTrue(first[0].endswith(STOPPED), first)
                run_and_stop()
                self.assertEqual(first, trace("first.log"))
                self.assertEqual(0, write("trace-file", "second.log"))
                self.assertEqual(["second.log"], read("trace-file"))
                run_and_stop()
                debugger.result(debugger.engine, "simulation_requestShutdown")
            finally:
                code, output = debugger.finish()
            self.assertEqual(code, 0, output)
            self.assertIn("Error: Failed to open trace-file 'missing_dir/x.log'\n", output)
            self.assertFalse(os.path.exists(os.path.join(directory, "missing_dir")))
            second = trace("second.log")
            self.assertTrue(second and all(line.endswith(STOPPED) for line in second), second)
            self.assertGreater(int(second[0].split(" ")[0]), int(trace("first.log")[0].split(" ")[0]))

    def test_per_core_files_refuse_a_run_time_trace_file(self):
        with tempfile.TemporaryDirectory() as directory:
            debugger, read, write, _ = self.session("|trace-file=cores.log||trace-file-per-comp|", directory)
            try:
                # Each core's file opens as the plug-in registers, which the
                # debugger may find it before.
                deadline = time.monotonic() + 60
                while len([name for name in os.listdir(directory) if name.startswith("cores_")]) < CORES:
                    self.assertLess(time.monotonic(), deadline, os.listdir(directory))
                    time.sleep(0.05)
                before = sorted(os.listdir(directory))
                self.assertEqual(E_UNSUPPORTED_ARGUMENT_VALUE, write("trace-file", "other.log"))
                self.assertEqual(["cores.log"], read("trace-file"))
                self.assertEqual(before, sorted(os.listdir(directory)))
                debugger.result(debugger.engine, "simulation_requestShutdown")
            finally:
                code, output = debugger.finish()
            self.assertEqual(code, 0, output)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    host.PROGRAM = PROGRAM
    # What the platform leaves in its working folder stays out of the build.
    with tempfile.TemporaryDirectory() as scratch:
        os.chdir(scratch)
        unittest.main()
