#!/usr/bin/env python3
"""meridan-run ends with a debug-protocol plug-in's exit status however the
plug-in calls std::exit, read by the independent client of
scripts/tavi_client.py (Python standard library, no code shared with the
program).

A debugger loads the test plug-in through plugin_load while the simulation
runs, or once it stands stopped, and the plug-in calls std::exit(7):

- from a thread of its own, started by its entry point
  (TEST_PLUGIN_EXIT_THREAD), which exits once a request to the plug-in's
  instance ("test_exit_from_thread") hands it the status, while the
  simulation goes on;
- from its entry point, on the debugger connection's thread that loads it
  (TEST_PLUGIN_EXIT_AT_LOAD).

In every round the program ends with status 7 (not a signal: the static
destructors do not run beside the simulation) within EXIT_BOUND seconds.

Usage: meridan_run_exit_test.py <meridan-run> <exit plug-in> [unittest arguments]
"""
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import Peer  # noqa: E402

PROGRAM = None
PLUGIN = None
ROUNDS = 3
# Generous bounds for a loaded machine; none is waited for unless something
# is wrong.
STARTUP_BOUND = 120
ANSWER_BOUND = 60
# From the plug-in's exit to the program's end. The exit ends the run as a
# debugger's shutdown does (a fraction of a second); far below it is the
# bound after which the exit gives up on the simulation thread (5 s).
EXIT_BOUND = 30
ENGINE = "framework.SimulationEngine"


class Program:
    """meridan-run with its debug server, its output kept as it comes."""

    def __init__(self, environment):
        self.directory = tempfile.TemporaryDirectory()
        self.process = subprocess.Popen(
            [PROGRAM, "--tavi-server", "--tavi-print-port-number", "-C", "disable_visualisation=true"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=self.directory.name,
            env=dict(os.environ, **environment))
        self.output = []
        self.port = None
        found = threading.Event()

        def read():
            for line in self.process.stdout:
                line = line.decode(errors="replace").rstrip("\n")
                self.output.append(line)
                if self.port is None and line.startswith("Tavi server started listening to port "):
                    self.port = int(line.rsplit(" ", 1)[1])
                    found.set()
            found.set()
        self.reader = threading.Thread(target=read, daemon=True)
        self.reader.start()
        found.wait(STARTUP_BOUND)
        self.peer = None

    def status_within(self, bound):
        """The status the program ended with within bound seconds, or
        "none within N s"."""
        try:
            return self.process.wait(bound)
        except subprocess.TimeoutExpired:
            return "none within %d s" % bound

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.peer is not None:
            self.peer.close()
        self.reader.join(ANSWER_BOUND)
        self.process.stdout.close()
        self.directory.cleanup()

    def tail(self):
        return "\n    " + "\n    ".join(self.output[-12:])


def wait_until_running(peer, engine, running):
    """Polls the engine's time until the simulation runs (or stands)."""
    deadline = time.monotonic() + ANSWER_BOUND
    while peer.result(engine, "simulationTime_get")["running"] != running:
        assert time.monotonic() < deadline, "the simulation never %s" % ("ran" if running else "stood")
        time.sleep(0.05)


class PluginExit(unittest.TestCase):
    def test_the_program_ends_with_the_plug_ins_status(self):
        for how in ("from its own thread", "from its entry point"):
            for moment in ("while the simulation runs", "while the simulation stands stopped"):
                for number in range(ROUNDS):
                    with self.subTest(how=how, moment=moment, round=number + 1):
                        self.exit_once(how, moment, number + 1)

    def exit_once(self, how, moment, number):
        at_load = how == "from its entry point"
        program = Program({"TEST_PLUGIN_EXIT_AT_LOAD": "7"} if at_load else {"TEST_PLUGIN_EXIT_THREAD": "1"})
        try:
            self.assertIsNotNone(program.port, program.tail())
            peer = program.peer = Peer(program.port, "client.quitting", bound=ANSWER_BOUND)
            engine = peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE})["instId"]
            # The program runs the simulation once its debug server listens.
            wait_until_running(peer, engine, True)
            if moment == "while the simulation stands stopped":
                peer.result(engine, "simulationTime_stop")
                wait_until_running(peer, engine, False)
            if at_load:
                peer.send(0, "plugin_load", {"path": PLUGIN})
            else:
                peer.result(0, "plugin_load", {"path": PLUGIN})
                exiting = peer.result(0, "instanceRegistry_getInstanceInfoByName",
                                      {"instName": "client.exiting"})["instId"]
                peer.send(exiting, "test_exit_from_thread", {"payload": 7})
            told = time.monotonic()
            status = program.status_within(EXIT_BOUND)
            self.assertEqual(7, status, program.tail())
            sys.stderr.write("%s %s, round %d: ended %.0f ms after the request\n" % (
                how, moment, number, 1000 * (time.monotonic() - told)))
        finally:
            program.close()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    PLUGIN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
