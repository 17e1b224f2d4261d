#!/usr/bin/env python3
"""meridan-run ends with a debug-protocol plug-in's exit status however the
plug-in calls std::exit, and the exit ends the run as a shutdown does, read
by the independent client of scripts/tavi_client.py (Python standard
library, no code shared with the program).

A debugger loads the test plug-in through plugin_load while the simulation
runs, or once it stands stopped, writes a word of its own into the memory
that --dump writes at the end, and the plug-in calls std::exit(7):

- from the handler of a request to the plug-in's instance ("test_exit"),
  which the simulation thread serves, as a plug-in's quit command does;
- from a thread of its own, started by its entry point
  (TEST_PLUGIN_EXIT_THREAD), which exits once a request to the plug-in's
  instance ("test_exit_from_thread") hands it the status, while the
  simulation goes on;
- from its entry point, on the debugger connection's thread that loads it
  (TEST_PLUGIN_EXIT_AT_LOAD).

In every round the program ends with status 7 (not a signal: nothing is
destroyed beside another thread of the run) within EXIT_BOUND seconds, the
--stat statistics printed and the --dump file written with the word. A
dump that cannot be written prints its line and leaves the status 7.

Requests that the debugger pipelined behind the plug-in's exit request are
served by the end that the exit runs on the simulation thread, after the
exit has destroyed that thread's own data: memory writes, each larger than
the last, that the thread's buffers served a smaller one before, under
glibc's checking allocator. The program ends with status 7 and the end
written, in every round.

While a debugger holds its synchronous END_OF_SIMULATION callback for good
(the run was asked to end by a shutdown), a plug-in loaded then whose own
thread exits at once (TEST_PLUGIN_EXIT_THREAD_AT_LOAD) ends the program with
status 7 within HELD_EXIT_BOUND seconds of its load, the statistics printed
and the dump written: the exit gives the end's waits up, rather than wait
for the callback or end the process without the end's results.

Usage: meridan_run_exit_test.py <meridan-run> <exit plug-in> [unittest arguments]
"""
import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meridan_run_debuggers_test as debuggers  # noqa: E402
from meridan_run_debuggers_test import CORE, END_BOUND, PHASE_PREFIX, Program, wait_until_running  # noqa: E402

PLUGIN = None
ROUNDS = 3
BEHIND_ROUNDS = 8
CHECKED_ALLOCATOR = {"LD_PRELOAD": "libc_malloc_debug.so.0", "GLIBC_TUNABLES": "glibc.malloc.check=3"}
# From the plug-in's exit to the program's end. The exit ends the run as a
# debugger's shutdown does (a fraction of a second); generous for a loaded
# machine, and far below a synchronous callback's time-out (60 s).
EXIT_BOUND = 30
# From the load of a plug-in that exits while END_OF_SIMULATION is held to
# the program's end: the end's steps, given up, take a fraction of a second.
HELD_EXIT_BOUND = 3
ENGINE = "framework.SimulationEngine"
STATISTICS = "--- Meridan statistics:"
# A word of DRAM that the guest leaves alone, written by the debugger and
# read back from the --dump file.
MARKED = 0x80001000
MARK = 0xC0DE1234
DUMP = "exit.bin"
OPTIONS = ["--stat", "--dump", "host.cluster0.cpu0=%s@0x%X,16" % (DUMP, MARKED)]
# A dump the end cannot write: its folder does not exist.
FAILING_OPTIONS = ["--stat", "--dump", "host.cluster0.cpu0=missing/%s@0x%X,16" % (DUMP, MARKED)]
DUMP_FAILED = "Error: memory dump error: file 'missing/exit.bin' cannot be opened for writing"


def mark_memory(peer):
    core = peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": CORE})["instId"]
    peer.result(core, "memory_write", {"spaceId": 0, "address": MARKED, "byteWidth": 4, "count": 1,
                                       "data": [MARK]})


class PluginExit(unittest.TestCase):
    def assert_the_end_was_written(self, program):
        """The run's results are there: the statistics on the program's
        output, the dump with the debugger's word."""
        program.reader.join(END_BOUND)
        self.assertIn(STATISTICS, "\n".join(program.output), program.tail())
        path = os.path.join(program.directory.name, DUMP)
        self.assertTrue(os.path.exists(path), "no dump file: %s" % program.tail())
        with open(path, "rb") as dump:
            data = dump.read()
        self.assertEqual(16, len(data), program.tail())
        self.assertEqual(MARK, struct.unpack("<I", data[:4])[0], program.tail())

    def test_the_program_ends_with_the_plug_ins_status_and_writes_the_runs_results(self):
        for how in ("from its request", "from its own thread", "from its entry point"):
            for moment in ("while the simulation runs", "while the simulation stands stopped"):
                for number in range(ROUNDS):
                    with self.subTest(how=how, moment=moment, round=number + 1):
                        self.exit_once(how, moment, number + 1)

    def test_a_failed_save_at_the_exits_end_keeps_the_exits_status(self):
        """A --dump into a folder that does not exist fails at the end that
        the plug-in's exit runs: its line is printed, the statistics too, and
        the program ends with the exit's status 7 all the same (a failed
        dump alone ends a run with 1)."""
        for how in ("from its request", "from its own thread"):
            with self.subTest(how=how):
                self.exit_once(how, "while the simulation runs", 1, failing=True)

    def exit_once(self, how, moment, number, failing=False):
        environment = {"from its own thread": {"TEST_PLUGIN_EXIT_THREAD": "1"},
                       "from its entry point": {"TEST_PLUGIN_EXIT_AT_LOAD": "7"}}.get(how, {})
        program = Program(environment, FAILING_OPTIONS if failing else OPTIONS)
        try:
            self.assertIsNotNone(program.port, program.tail())
            peer = program.connect("client.quitting")
            engine = peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE})["instId"]
            # The program runs the simulation once its debug server listens.
            wait_until_running(peer, engine, True)
            if moment == "while the simulation stands stopped":
                peer.result(engine, "simulationTime_stop")
                wait_until_running(peer, engine, False)
            mark_memory(peer)
            if how == "from its entry point":
                peer.send(0, "plugin_load", {"path": PLUGIN})
            else:
                peer.result(0, "plugin_load", {"path": PLUGIN})
                exiting = peer.result(0, "instanceRegistry_getInstanceInfoByName",
                                      {"instName": "client.exiting"})["instId"]
                peer.send(exiting, "test_exit" if how == "from its request" else "test_exit_from_thread",
                          {"payload": 7})
            told = time.monotonic()
            status, exited = program.wait_until(told + EXIT_BOUND)
            self.assertEqual(7, status, program.tail())
            sys.stderr.write("%s %s, round %d: ended %.0f ms after the request\n" % (
                how, moment, number, 1000 * (exited - told)))
            if failing:
                program.reader.join(END_BOUND)
                output = "\n".join(program.output)
                self.assertIn(DUMP_FAILED, output, program.tail())
                self.assertIn(STATISTICS, output, program.tail())
            else:
                self.assert_the_end_was_written(program)
        finally:
            program.close()

    def test_requests_behind_the_exit_are_served_by_its_end(self):
        # A buffer used after it was freed shows only in some rounds.
        for number in range(BEHIND_ROUNDS):
            with self.subTest(round=number + 1):
                self.exit_with_requests_behind(number + 1)

    def exit_with_requests_behind(self, number):
        # glibc's checking allocator ends the program on a buffer freed twice.
        program = Program(CHECKED_ALLOCATOR, OPTIONS)
        try:
            self.assertIsNotNone(program.port, program.tail())
            peer = program.connect("client.quitting")
            engine = peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE})["instId"]
            wait_until_running(peer, engine, True)
            # The simulation thread's buffers serve one word first.
            mark_memory(peer)
            peer.result(0, "plugin_load", {"path": PLUGIN})
            exiting = peer.result(0, "instanceRegistry_getInstanceInfoByName",
                                  {"instName": "client.exiting"})["instId"]
            core = peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": CORE})["instId"]
            # Behind the exit on the same connection, so that they wait in
            # the simulation thread's queue when the exit comes.
            writes = [(core, "memory_write", {"spaceId": 0, "address": MARKED + 0x1000, "byteWidth": 4,
                                               "count": count, "data": [count] * count})
                      for count in (16, 256, 4096)]
            peer.send_together([(exiting, "test_exit", {"payload": 7})] + writes)
            told = time.monotonic()
            status, exited = program.wait_until(told + EXIT_BOUND)
            self.assertEqual(7, status, program.tail())
            sys.stderr.write("requests behind the exit, round %d: ended %.0f ms after the request\n" % (
                number, 1000 * (exited - told)))
            self.assert_the_end_was_written(program)
        finally:
            program.close()

    def test_an_exit_while_end_of_simulation_is_held_gives_the_ends_waits_up(self):
        for number in range(ROUNDS):
            with self.subTest(round=number + 1):
                self.exit_while_held(number + 1)

    def exit_while_held(self, number):
        program = Program({"TEST_PLUGIN_EXIT_THREAD_AT_LOAD": "7"}, OPTIONS)
        try:
            self.assertIsNotNone(program.port, program.tail())
            holder = program.connect("client.holder")
            peer = program.connect("client.quitting")
            engine = peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE})["instId"]
            wait_until_running(peer, engine, True)
            mark_memory(peer)
            source = holder.result(engine, "event_getEventSource",
                                   {"name": PHASE_PREFIX + "END_OF_SIMULATION"})["evSrcId"]
            holder.result(engine, "eventStream_create", {"evSrcId": source, "ecInstId": holder.id,
                                                         "ecFunc": "ec_end", "syncEc": True})
            self.assertIn("result", peer.call(engine, "simulation_requestShutdown"))
            # The holder never answers.
            self.assertIsNotNone(holder.next_request(END_BOUND), "END_OF_SIMULATION never came: %s" % program.tail())
            peer.send(0, "plugin_load", {"path": PLUGIN})
            loaded = time.monotonic()
            status, exited = program.wait_until(loaded + END_BOUND)
            took = exited - loaded if exited is not None else None
            sys.stderr.write("END_OF_SIMULATION held, round %d: ended %s after the load\n" % (
                number, "%.0f ms" % (1000 * took) if took is not None else "not"))
            self.assertEqual(7, status, program.tail())
            self.assertLess(took, HELD_EXIT_BOUND, program.tail())
            self.assert_the_end_was_written(program)
        finally:
            program.close()


if __name__ == "__main__":
    debuggers.PROGRAM = os.path.abspath(sys.argv.pop(1))
    PLUGIN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
