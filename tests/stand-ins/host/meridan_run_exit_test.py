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
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meridan_run_debuggers_test as debuggers  # noqa: E402
from meridan_run_debuggers_test import Program, wait_until_running  # noqa: E402

PLUGIN = None
ROUNDS = 3
# From the plug-in's exit to the program's end. The exit ends the run as a
# debugger's shutdown does (a fraction of a second); far below it is the
# bound after which the exit gives up on the simulation thread (5 s).
EXIT_BOUND = 30
ENGINE = "framework.SimulationEngine"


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
            peer = program.connect("client.quitting")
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
            status, exited = program.wait_until(told + EXIT_BOUND)
            self.assertEqual(7, status, program.tail())
            sys.stderr.write("%s %s, round %d: ended %.0f ms after the request\n" % (
                how, moment, number, 1000 * (exited - told)))
        finally:
            program.close()


if __name__ == "__main__":
    debuggers.PROGRAM = os.path.abspath(sys.argv.pop(1))
    PLUGIN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
