#!/usr/bin/env python3
"""meridan-run end to end while its simulation thread waits for debuggers'
answers, read by the project's client (scripts/tavi_client.py, Python
standard library, no code shared with the program).

While the simulation thread waits for a debugger's answer (a synchronous
callback, a question to an event source) it serves only what never waits
and defers the rest, in order, until the wait is over; from the moment the
run is asked to end nothing waits for a debugger that holds its answer but
the end's own phases. What a user meets of that:

- a time follower that keeps state notices coming leaves the run to end on
  a shutdown or a signal, within EXIT_BOUND seconds, and another debugger's
  runs and stops beside it are all carried out;
- a debugger that answers its synchronous callback and at once runs, or
  stops, gets its run or stop carried out, never refused;
- 500 notifications whose handling asks a debugger each are served one after
  another, never nested in one another, and the program lives on;
- a synchronous callback never answered holds no end: a shutdown, SIGTERM or
  SIGINT ends the program within EXIT_BOUND seconds, while a debugger that
  reads memory from its synchronous END_OF_SIMULATION callback is served;
- a synchronous END_OF_SIMULATION callback never answered holds the end of
  a shutdown or a time limit until one SIGINT or SIGTERM: the program then
  ends within SIGNAL_BOUND seconds, its statistics printed.

Usage: meridan_run_waits_test.py <meridan-run> [TestClass[.test_method]]
MERIDAN_RUN_WAITS_ROUNDS: the runs and stops of the back-to-back cases (40).
"""
import os
import signal
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meridan_run_debuggers_test as debuggers  # noqa: E402
from meridan_run_debuggers_test import (  # noqa: E402
    CORE, DRAM, END_BOUND, PHASE_PREFIX, TIME_EVENT, Program, keep_calling, stand_still, wait_until_running)
from tavi_client import request, u64_frame  # noqa: E402

ROUNDS = int(os.environ.get("MERIDAN_RUN_WAITS_ROUNDS", "40"))
# From the end (a shutdown's answer, a signal) to the program's exit: the
# issue is a second; this is generous for a loaded machine, and far below
# the minute of a synchronous callback's time-out.
EXIT_BOUND = 10
# From a signal that comes while the end's phase waits for a callback never
# answered to the program's exit: the end's remaining steps, none of which
# waits any more, take a fraction of a second.
SIGNAL_BOUND = 2
# The run's time limit of the case that ends by it, in seconds: time enough
# for the follower to be in place, which the case checks.
TIME_LIMIT = 3
E_operation_interrupted = 0xE13C


def engine_of(peer):
    return peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": "framework.SimulationEngine"})[
        "instId"]


def follow(peer, engine, source_name, callback, sync=True):
    source = peer.result(engine, "event_getEventSource", {"name": source_name})["evSrcId"]
    return peer.result(engine, "eventStream_create",
                       {"evSrcId": source, "ecInstId": peer.id, "ecFunc": callback, "syncEc": sync})


def end_run(test, program, peer, engine, ending):
    """Ends the run by `ending` ("shutdown", "SIGTERM" or "SIGINT"): the
    status the program ended with within EXIT_BOUND seconds of the end, and
    how long it took."""
    if ending == "shutdown":
        answer = peer.call(engine, "simulation_requestShutdown")
        test.assertIn("result", answer, "the shutdown request was refused: %r" % answer)
    else:
        program.process.send_signal(signal.SIGTERM if ending == "SIGTERM" else signal.SIGINT)
    ended_at = time.monotonic()
    status, exited = program.wait_until(ended_at + EXIT_BOUND)
    return status, (exited - ended_at) if exited is not None else None


EXPECTED_STATUS = {"shutdown": 0, "SIGTERM": 143, "SIGINT": 130}


class Waits(unittest.TestCase):
    """The simulation thread's waits for debuggers, as debuggers meet them."""

    def test_a_time_follower_keeping_notices_coming_leaves_the_run_to_end(self):
        """A debugger follows TAVI_SIMULATION_TIME_EVENT synchronously,
        answers each callback once the simulationTime_get it sends from it is
        answered, and keeps two simulationTime_notifyStateChanged in flight
        while the simulation stands. Another debugger runs and stops the
        simulation meanwhile: every run and stop is carried out. A shutdown,
        or SIGTERM, then ends the program within EXIT_BOUND seconds, and every
        notice sent before the end was answered."""
        for ending in ("shutdown", "SIGTERM"):
            with self.subTest(ending=ending):
                stop = threading.Event()
                stopped = threading.Event()
                program = Program()
                try:
                    self.assertIsNotNone(program.port, program.tail())
                    follower = program.connect("client.follower")
                    changer = program.connect("client.changer")
                    engine = engine_of(follower)
                    stand_still(changer, engine)
                    follow(follower, engine, TIME_EVENT, "ec_time")
                    notices = {"sent": 0, "answered": 0, "callbacks": 0}
                    faults = []

                    # Answers callbacks until the program has gone.
                    def hold():
                        while not stopped.is_set():
                            incoming = follower.next_request(0.1)
                            if incoming is None:
                                if follower.gone:
                                    return
                                continue
                            notices["callbacks"] += 1
                            try:
                                follower.wait(follower.send(engine, "simulationTime_get"))
                                follower.answer(incoming)
                            except OSError:
                                return

                    def judge_notice(method, answer):
                        notices["answered"] += 1
                        return None if "result" in answer else "%s refused: %r" % (method, answer)

                    def next_notice(step):
                        notices["sent"] += 1
                        return engine, "simulationTime_notifyStateChanged", None
                    done = {"simulationTime_run": 0, "simulationTime_stop": 0}

                    def judge_change(method, answer):
                        if "result" not in answer:
                            return "%s refused: 0x%X %r" % (method, answer["code"], answer.get("message"))
                        done[method] += 1
                        return None
                    threads = [threading.Thread(target=hold, daemon=True),
                               threading.Thread(target=keep_calling, daemon=True,
                                                args=(follower, stop, faults, next_notice, judge_notice),
                                                kwargs={"window": 2}),
                               threading.Thread(target=keep_calling, daemon=True,
                                                args=(changer, stop, faults,
                                                      lambda step: (engine, ("simulationTime_run",
                                                                             "simulationTime_stop")[step % 2], None),
                                                      judge_change), kwargs={"window": 1})]
                    for thread in threads:
                        thread.start()
                    # Until both debuggers have had a good number of answers.
                    deadline = time.monotonic() + END_BOUND
                    while (notices["answered"] < 20 or done["simulationTime_stop"] < 10) and \
                            time.monotonic() < deadline and not faults:
                        time.sleep(0.01)
                    stop.set()
                    for thread in threads[1:]:
                        thread.join(END_BOUND)
                    # The changer's last request may have been a run.
                    changer.result(engine, "simulationTime_stop")
                    wait_until_running(changer, engine, False)
                    status, took = end_run(self, program, changer, engine, ending)
                    sys.stderr.write("%s: ended %s after the end; %s notices answered, %d callbacks, %s\n" % (
                        ending, "%.0f ms" % (1000 * took) if took is not None else "not", notices["answered"],
                        notices["callbacks"], done))
                    self.assertEqual([], faults[:5], "%d faults" % len(faults))
                    self.assertEqual(notices["sent"], notices["answered"], "notices sent and answered")
                    self.assertGreaterEqual(done["simulationTime_stop"], 10)
                    self.assertEqual(EXPECTED_STATUS[ending], status,
                                     "not ended within %d s: %s" % (EXIT_BOUND, program.tail()))
                finally:
                    stop.set()
                    stopped.set()
                    program.close()

    def test_a_run_or_stop_right_after_answering_a_callback_is_carried_out(self):
        """A debugger follows the time event synchronously and RESET_LEAVE
        synchronously. ROUNDS times it answers the callback of a stop and at
        once sends simulationTime_run, answers the callback of that run and
        at once sends simulationTime_stop; then ten times it resets, answers
        RESET_LEAVE and at once runs. Every one is carried out: the next
        callback comes, and each is answered with success."""
        program = Program()
        try:
            self.assertIsNotNone(program.port, program.tail())
            peer = program.connect("client.continuing")
            engine = engine_of(peer)
            stand_still(peer, engine)
            follow(peer, engine, TIME_EVENT, "ec_time")
            follow(peer, engine, PHASE_PREFIX + "RESET_LEAVE", "ec_leave")
            answers = []

            def callback(method):
                incoming = peer.next_request(END_BOUND)
                self.assertIsNotNone(incoming, "no %s callback (%s)" % (method, peer.gone or "in time"))
                self.assertEqual(method, incoming["method"])
                return incoming

            def answer_then(incoming, method):
                # The answer and the request leave back to back, as a script
                # that continues on an event sends them.
                peer.answer(incoming)
                answers.append((method, peer.send(engine, method)))

            peer.send(engine, "simulationTime_run")
            answer_then(callback("ec_time"), "simulationTime_stop")
            for _ in range(ROUNDS):
                answer_then(callback("ec_time"), "simulationTime_run")
                answer_then(callback("ec_time"), "simulationTime_stop")
            peer.answer(callback("ec_time"))
            wait_until_running(peer, engine, False)
            for _ in range(10):
                answers.append(("simulation_reset", peer.send(engine, "simulation_reset",
                                                              {"allowPartialReset": True})))
                answer_then(callback("ec_leave"), "simulationTime_run")
                answer_then(callback("ec_time"), "simulationTime_stop")
                peer.answer(callback("ec_time"))
                wait_until_running(peer, engine, False)
            refused = []
            for method, request_id in answers:
                answer = peer.wait(request_id)
                if answer is None or "result" not in answer:
                    refused.append((method, answer))
            self.assertEqual([], refused[:3], "%d of %d refused" % (len(refused), len(answers)))
            sys.stderr.write("%d runs and stops right after a callback, all carried out\n" % len(answers))
            self.assertEqual(0, end_run(self, program, peer, engine, "shutdown")[0], program.tail())
        finally:
            program.close()

    def test_notifications_that_ask_a_debugger_are_served_one_after_another(self):
        """500 eventBuffer_create notifications to the engine each name an
        event source of a debugger, which the engine asks. The source holds
        its answers until another debugger's query shows that the program
        lives, then answers each question as it comes: at most one is ever
        open. The program answers a query of the notifications' sender after
        the last (kept behind them, in its order) and ends with status 0."""
        program = Program()
        try:
            self.assertIsNotNone(program.port, program.tail())
            source = program.connect("client.source")
            asker = program.connect("client.asker")
            observer = program.connect("client.observer")
            engine = engine_of(asker)
            count = 500
            for _ in range(count):
                send_notification(asker, engine, "eventBuffer_create",
                                  {"eventStreamInfos": [{"sInstId": source.id, "evSrcName": "NOT_HERE"}]})
            first = source.next_request(END_BOUND)
            self.assertIsNotNone(first, "the engine never asked the source")
            # The simulation thread waits for the source: it serves another
            # debugger's query.
            self.assertIn("result", observer.call(engine, "simulationTime_get"))
            questions = 1
            most_open = 1
            incoming = first
            while True:
                # A null event source: the buffer's creation fails, and the
                # next notification's handler asks its question.
                source.answer(incoming)
                if questions == count:
                    break
                incoming = source.next_request(END_BOUND)
                self.assertIsNotNone(incoming, "%d of %d questions came (%s)" % (
                    questions, count, source.gone or "in time"))
                questions += 1
                with source.changed:
                    most_open = max(most_open, 1 + len(source.requests))
            self.assertEqual(count, questions, "questions the source was asked")
            self.assertEqual(1, most_open, "questions open at once")
            self.assertIn("result", asker.call(engine, "simulationTime_get"))
            with source.changed:
                self.assertEqual(0, len(source.requests), "questions beyond the notifications'")
            self.assertEqual(0, end_run(self, program, asker, engine, "shutdown")[0], program.tail())
        finally:
            program.close()

    def test_a_callback_never_answered_holds_no_end(self):
        """A debugger follows RESET_ENTER, or the time event, synchronously
        and never answers; another follows END_OF_SIMULATION synchronously
        and reads memory from its callback before it answers. A shutdown,
        SIGTERM or SIGINT ends the program within EXIT_BOUND seconds with its
        status, and the reader was answered."""
        for source_name in (PHASE_PREFIX + "RESET_ENTER", TIME_EVENT):
            for ending in ("shutdown", "SIGTERM", "SIGINT"):
                with self.subTest(source=source_name, ending=ending):
                    self.run_a_held_callback(source_name, ending)

    def run_a_held_callback(self, source_name, ending):
        program = Program()
        try:
            self.assertIsNotNone(program.port, program.tail())
            holder = program.connect("client.holder")
            reader = program.connect("client.reader")
            other = program.connect("client.other")
            engine = engine_of(other)
            core = other.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": CORE})["instId"]
            stand_still(other, engine)
            follow(reader, engine, PHASE_PREFIX + "END_OF_SIMULATION", "ec_end")
            follow(holder, engine, source_name, "ec_hold")
            # What makes the simulation thread wait for the holder.
            if source_name == TIME_EVENT:
                other.send(engine, "simulationTime_run")
            else:
                other.send(engine, "simulation_reset", {"allowPartialReset": True})
            self.assertIsNotNone(holder.next_request(END_BOUND), "the holder was never called")
            read = {}

            def at_the_end():
                incoming = reader.next_request(END_BOUND)
                if incoming is None:
                    return
                read["answer"] = reader.call(core, "memory_read",
                                             {"spaceId": 0, "address": DRAM, "byteWidth": 4, "count": 1})
                reader.answer(incoming)
            reading = threading.Thread(target=at_the_end, daemon=True)
            reading.start()
            status, took = end_run(self, program, other, engine, ending)
            reading.join(END_BOUND)
            sys.stderr.write("%s held, %s: ended %s after the end\n" % (
                source_name, ending, "%.0f ms" % (1000 * took) if took is not None else "not"))
            self.assertEqual(EXPECTED_STATUS[ending], status,
                             "not ended within %d s: %s" % (EXIT_BOUND, program.tail()))
            self.assertIn("result", read.get("answer", {}), "the reader's memory_read at the end: %r" % read)
        finally:
            program.close()

    def test_one_signal_after_an_end_gives_a_held_end_of_simulation_up(self):
        """A debugger follows END_OF_SIMULATION synchronously and never
        answers. Once a debugger's shutdown, or the time limit, has ended
        the run and the callback has come, one SIGINT or SIGTERM ends the
        program within SIGNAL_BOUND seconds with the signal's status, and
        the statistics of --stat are printed: the end's phase waits are
        given up, as a second signal gives them up after an end that a
        signal began. A --dump that cannot be written prints its line and
        leaves the signal's status."""
        for ending in ("shutdown", "time limit"):
            for name in ("SIGINT", "SIGTERM"):
                with self.subTest(ending=ending, signal=name):
                    self.signal_after_an_end(ending, name)

    def signal_after_an_end(self, ending, name):
        options = ["--stat", "--dump", "host.cluster0.cpu0=missing/end.bin@0x80001000,16"]
        if ending == "time limit":
            options += ["--timelimit", str(TIME_LIMIT)]
        program = Program(options=options)
        try:
            self.assertIsNotNone(program.port, program.tail())
            holder = program.connect("client.holder")
            other = program.connect("client.other")
            engine = engine_of(other)
            follow(holder, engine, PHASE_PREFIX + "END_OF_SIMULATION", "ec_end")
            if ending == "shutdown":
                wait_until_running(other, engine, True)
                self.assertIn("result", other.call(engine, "simulation_requestShutdown"))
            callback = holder.next_request(END_BOUND)
            self.assertIsNotNone(callback, "END_OF_SIMULATION never came: %s" % program.tail())
            self.assertEqual("ec_end", callback["method"])
            program.process.send_signal(getattr(signal, name))
            signalled = time.monotonic()
            status, exited = program.wait_until(signalled + END_BOUND)
            took = exited - signalled if exited is not None else None
            sys.stderr.write("%s, then %s: ended %s after the signal\n" % (
                ending, name, "%.0f ms" % (1000 * took) if took is not None else "not"))
            self.assertEqual(EXPECTED_STATUS[name], status, program.tail())
            self.assertLess(took, SIGNAL_BOUND, program.tail())
            program.reader.join(END_BOUND)
            output = "\n".join(program.output)
            self.assertIn("--- Meridan statistics:", output, program.tail())
            self.assertIn("Error: memory dump error: file 'missing/end.bin' cannot be opened for writing", output,
                          program.tail())
        finally:
            program.close()


class Crowd(unittest.TestCase):
    """CROWD debuggers (24; 200 makes it the crowd a busy server meets) each
    follow END_OF_SIMULATION and TERMINATE_ENTER and keep calling the
    engine: the time, a state-change notice, the registry, and streams of
    the engine's time event made and destroyed through instance 0's proxy.
    A quarter leave when END_OF_SIMULATION reaches them, a quarter at
    TERMINATE_ENTER. Once every one has been answered, one asks for the
    shutdown: the program ends within CROWD_EXIT_BOUND seconds, with status
    0, CROWD_ROUNDS times (1)."""

    COUNT = int(os.environ.get("MERIDAN_RUN_CROWD", "24"))
    ROUNDS = int(os.environ.get("MERIDAN_RUN_CROWD_ROUNDS", "1"))
    EXIT_BOUND = float(os.environ.get("MERIDAN_RUN_CROWD_EXIT_BOUND", str(EXIT_BOUND)))

    def test_a_crowd_calling_through_the_end_leaves_the_run_to_end(self):
        for number in range(self.ROUNDS):
            with self.subTest(round=number + 1):
                self.run_a_crowd(number)

    def run_a_crowd(self, number):
        program = Program()
        stop = threading.Event()
        try:
            self.assertIsNotNone(program.port, program.tail())
            peers = [program.connect("client.crowd%d" % n) for n in range(self.COUNT)]
            engine = engine_of(peers[0])
            proxy = {entry["name"]: entry["evSrcId"] for entry in peers[0].result(0, "event_getEventSources")}[
                TIME_EVENT]
            for peer in peers:
                for name in ("END_OF_SIMULATION", "TERMINATE_ENTER"):
                    follow(peer, engine, PHASE_PREFIX + name, "ec_" + name, sync=False)
            answered = set()
            faults = []
            ending = threading.Event()

            def calls(n, peer):
                made = []

                def next_call(step):
                    if made:
                        return 0, "eventStream_destroy", {"esId": made.pop()}
                    return [(engine, "simulationTime_get", None), (engine, "simulationTime_notifyStateChanged", None),
                            (0, "instanceRegistry_getList", None),
                            (0, "eventStream_create", {"evSrcId": proxy, "ecInstId": peer.id,
                                                       "ecFunc": "ec_crowd"})][step % 4]

                def judge(method, answer):
                    answered.add(n)
                    if method == "eventStream_create" and "result" in answer:
                        made.append(answer["result"])
                    return None

                def leaves():
                    # A quarter go at END_OF_SIMULATION, a quarter at
                    # TERMINATE_ENTER.
                    phase = {0: "ec_END_OF_SIMULATION", 1: "ec_TERMINATE_ENTER"}.get(n % 4)
                    while phase is not None and not stop.is_set():
                        if phase in peer.methods_received():
                            peer.close()
                            return
                        time.sleep(0.01)
                threading.Thread(target=leaves, daemon=True).start()
                keep_calling(peer, stop, faults, next_call, judge, window=2, ending=ending)
            threads = [threading.Thread(target=calls, args=(n, peer), daemon=True) for n, peer in enumerate(peers)]
            for thread in threads:
                thread.start()
            deadline = time.monotonic() + END_BOUND
            while len(answered) < self.COUNT and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertEqual(self.COUNT, len(answered), "debuggers answered before the shutdown")
            ending.set()
            asked = time.monotonic()
            peers[-1].send(engine, "simulation_requestShutdown")
            status, exited = program.wait_until(asked + self.EXIT_BOUND)
            stop.set()
            sys.stderr.write("%d debuggers, round %d: ended %s after the shutdown request\n" % (
                self.COUNT, number + 1, "%.0f ms" % (1000 * (exited - asked)) if exited is not None else "not"))
            self.assertEqual(0, status, "not ended within %s s of the shutdown request: %s" % (
                self.EXIT_BOUND, program.tail()))
            for thread in threads:
                thread.join(END_BOUND)
            self.assertEqual([], faults[:5], "%d faults" % len(faults))
        finally:
            stop.set()
            program.close()


def send_notification(peer, dest, method, params):
    """Sends a notification: a request that wants no answer."""
    with peer.sending:
        peer.conn.sock.sendall(u64_frame(request(0, dest, method, params, notification=True)))


if __name__ == "__main__":
    debuggers.PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
