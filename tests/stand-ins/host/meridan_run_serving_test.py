#!/usr/bin/env python3
"""meridan-run end to end: what its simulation thread serves while it waits
for a debugger, judged by what each request asks and in each connection's
order, read by the project's client (scripts/tavi_client.py, Python standard
library, no code shared with the program).

- Streams of a proxy source that a debugger registered on the engine ask
  the debugger behind it: 30 creations pipelined while that debugger
  answers each after a moment are carried out one after another, none
  nested in another's wait, none refused.
- A debugger with two synchronous streams of the time event answers the
  first callback and sends its run or stop in the same write: the request
  was read before the second callback was sent, so it is carried out once
  that callback is answered, and a memory read sent from the second
  callback is answered while it is held.
- A connection's requests take effect in the order it sent them, whatever
  another debugger holds: a buffer flush before the buffer's destruction, a
  reset before a write of the PC.
- A debugger flushes its own asynchronous event buffer from its own
  synchronous callback (a stop's, END_OF_SIMULATION's): served, as is
  another debugger's flush beside it.
- A memory read served while another debugger holds a callback, whose
  warning reaches a debugger's synchronous stream of instance 0's log
  messages: the read is answered at once, and the log callback is sent but
  not waited for (a wait there would nest in the held one), 5 of 5.
- What debuggers send while one holds a callback is bounded for all
  connections together: 24 connections pipelining large requests grow the
  program by less than MEMORY_BOUND.

Usage: meridan_run_serving_test.py <meridan-run> [TestClass[.test_method]]
"""
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meridan_run_debuggers_test as debuggers  # noqa: E402
from meridan_run_debuggers_test import (  # noqa: E402
    CORE, DRAM, END_BOUND, PHASE_PREFIX, TIME_EVENT, Program, stand_still, wait_until_running)
from meridan_run_waits_test import EXPECTED_STATUS, end_run, engine_of, follow  # noqa: E402
from tavi_client import response, u64_frame  # noqa: E402

E_not_supported_while_instance_is_blocked = 0xE12D
E_index_out_of_range = 0xE12A
E_operation_interrupted = 0xE13C
# An answer that must come while the simulation thread waits for another
# debugger: it is served at once.
PROMPTLY = 5
MEMORY_BOUND = 128 << 20


def answer_and_send(peer, incoming, dest, method, params=None):
    """Answers a request made to the peer and sends a request of its own in
    one write, as a script that continues on an event does; the request's id."""
    return peer.send_together([(dest, method, params)], before=u64_frame(response(incoming["id"], None)))[0]


def core_of(peer):
    core = peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": CORE})["instId"]
    listed = peer.result(core, "resource_getList", {"group": "Core"})
    return core, [entry["rscId"] for entry in listed if entry["name"] == "PC"][0]


def rss_of(pid, field="VmRSS"):
    """The program's resident size (or its peak, VmHWM) in bytes."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no %s for %d" % (field, pid))


class Serving(unittest.TestCase):

    def setUp(self):
        self.program = Program()
        self.assertIsNotNone(self.program.port, self.program.tail())

    def tearDown(self):
        self.program.close()

    def test_creations_on_a_proxy_source_are_served_one_after_another(self):
        """A debugger registers a proxy source on the engine whose target, a
        second debugger, answers each stream creation after 200 ms. A third
        pipelines 30 creations on it: every one succeeds, and the target is
        never asked a second one before it has answered the first."""
        target = self.program.connect("client.target")
        owner = self.program.connect("client.owner")
        creator = self.program.connect("client.creator")
        engine = engine_of(owner)
        stand_still(owner, engine)
        open_at_once = []

        def serve():
            while True:
                incoming = target.next_request(END_BOUND)
                if incoming is None:
                    return
                if incoming["method"] == "event_getEventSource":
                    target.answer(incoming, {"name": incoming["params"]["name"], "fields": [], "evSrcId": 7})
                    continue
                with target.changed:
                    open_at_once.append(1 + len(target.requests))
                time.sleep(0.2)
                target.answer(incoming, incoming["params"].get("minEsId", 0))
        threading.Thread(target=serve, daemon=True).start()
        owner.result(engine, "event_registerProxyEventSource", {"name": "PROXIED", "targetInstId": target.id})
        source = owner.result(engine, "event_getEventSource", {"name": "PROXIED"})["evSrcId"]
        create = (engine, "eventStream_create", {"evSrcId": source, "ecInstId": creator.id, "ecFunc": "ec_proxied"})
        ids = creator.send_together([create] * 30)
        answers = [creator.wait(request_id, END_BOUND) for request_id in ids]
        refused = [answer for answer in answers if answer is None or "result" not in answer]
        self.assertEqual([], refused[:3], "%d of 30 creations refused" % len(refused))
        self.assertEqual(30, len(set(answer["result"] for answer in answers)), "stream ids")
        self.assertEqual(30, len(open_at_once), "creations the target was asked")
        self.assertEqual(1, max(open_at_once), "creations open at once at the target")

    def test_a_run_sent_with_the_answer_to_the_first_of_two_callbacks_is_carried_out(self):
        """Two synchronous streams of the time event on one connection. Ten
        times the debugger answers the first callback of a stop and sends its
        run in the same write, then reads memory from the second callback
        before it answers it (answered within PROMPTLY seconds); the run is
        carried out; likewise eleven stops after a run."""
        peer = self.program.connect("client.twice")
        engine = engine_of(peer)
        core, _ = core_of(peer)
        stand_still(peer, engine)
        follow(peer, engine, TIME_EVENT, "ec_first")
        follow(peer, engine, TIME_EVENT, "ec_second")
        peer.send(engine, "simulationTime_run")
        sent = []
        slow_reads = []
        for step in range(21):
            first = peer.next_request(END_BOUND)
            self.assertIsNotNone(first, "callback %d never came" % step)
            method = ("simulationTime_stop", "simulationTime_run")[step % 2]
            sent.append((method, answer_and_send(peer, first, engine, method)))
            second = peer.next_request(END_BOUND)
            self.assertIsNotNone(second, "second callback %d never came" % step)
            self.assertNotEqual(first["method"], second["method"])
            began = time.monotonic()
            read = peer.wait(peer.send(core, "memory_read",
                                       {"spaceId": 0, "address": DRAM, "byteWidth": 4, "count": 1}), PROMPTLY)
            if read is None or "result" not in read or time.monotonic() - began > PROMPTLY:
                slow_reads.append(read)
            peer.answer(second)
        refused = [(method, peer.wait(request_id)) for method, request_id in sent]
        refused = [(method, answer) for method, answer in refused if answer is None or "result" not in answer]
        self.assertEqual([], refused[:3], "%d of %d runs and stops refused" % (len(refused), len(sent)))
        self.assertEqual([], slow_reads[:3], "reads from the second callback")
        # The last stop's two callbacks.
        for _ in range(2):
            incoming = peer.next_request(END_BOUND)
            self.assertIsNotNone(incoming)
            peer.answer(incoming)
        wait_until_running(peer, engine, False)

    def test_a_read_whose_warning_reaches_a_synchronous_stream_is_served_while_another_holds(self):
        logger = self.program.connect("client.logger")
        holder = self.program.connect("client.holder")
        changer = self.program.connect("client.changer")
        reader = self.program.connect("client.reader")
        engine = engine_of(reader)
        stand_still(reader, engine)
        # A read of the reserved space at the start of a core's view, which
        # the interconnect reports with a warning as it serves it.
        core = reader.result(0, "instanceRegistry_getInstanceInfoByName",
                             {"instName": "component.Meridan.host.cluster0.cpu3"})["instId"]
        log = logger.result(0, "event_getEventSource", {"name": "TAVI_LOG_MESSAGE"})["evSrcId"]
        logger.result(0, "eventStream_create", {"evSrcId": log, "ecInstId": logger.id, "ecFunc": "ec_log",
                                                "syncEc": True})
        # The logger answers every log message at once but the read's
        # warnings, which it keeps.
        warnings = []
        done = threading.Event()
        self.addCleanup(done.set)

        def log_messages():
            while not done.is_set():
                incoming = logger.next_request(0.1)
                if incoming is None:
                    if logger.gone:
                        return
                    continue
                if "reserved space" in incoming["params"]["fields"].get("MESSAGE", ""):
                    warnings.append(incoming)
                else:
                    logger.answer(incoming)
        threading.Thread(target=log_messages, daemon=True).start()
        follow(holder, engine, PHASE_PREFIX + "RESET_ENTER", "ec_hold")
        for round_number in range(5):
            with self.subTest(round=round_number):
                changer.send(engine, "simulation_reset", {"allowPartialReset": True})
                held = holder.next_request(END_BOUND)
                self.assertIsNotNone(held, "RESET_ENTER never came")
                began = time.monotonic()
                answer = reader.wait(reader.send(core, "memory_read", {"spaceId": 0, "address": 0, "byteWidth": 2,
                                                                       "count": 2}), END_BOUND)
                took = time.monotonic() - began
                self.assertIn("result", answer or {}, answer)
                self.assertLess(took, PROMPTLY, "the read while RESET_ENTER is held")
                # The logger was told all the same.
                deadline = time.monotonic() + END_BOUND
                while len(warnings) <= round_number and time.monotonic() < deadline:
                    time.sleep(0.01)
                self.assertEqual(round_number + 1, len(warnings), "the warning never reached the logger")
                logger.answer(warnings[-1])
                holder.answer(held)
        status, _ = end_run(self, self.program, reader, engine, "shutdown")
        self.assertEqual(EXPECTED_STATUS["shutdown"], status, self.program.tail())

    def test_a_connections_requests_take_effect_in_the_order_it_sent_them(self):
        """While another debugger holds the RESET_ENTER callback of a third
        one's reset, or of the very reset pipelined, a debugger pipelines a
        flush of its synchronous event buffer, the buffer's destruction, a
        reset and a write of the PC: the flush reaches the buffer before it
        is destroyed, and the PC holds the value written after the reset.
        Meanwhile the holder's question is answered at once."""
        orderly = self.program.connect("client.orderly")
        holder = self.program.connect("client.holder")
        changer = self.program.connect("client.changer")
        engine = engine_of(orderly)
        core, pc = core_of(orderly)
        stand_still(changer, engine)
        time_source = orderly.result(engine, "event_getEventSource", {"name": TIME_EVENT})["evSrcId"]
        follow(holder, engine, PHASE_PREFIX + "RESET_ENTER", "ec_hold")
        done = threading.Event()
        self.addCleanup(done.set)
        # The buffer callbacks come as the flushes are served.
        threading.Thread(target=answer_every_call, args=(orderly, done), daemon=True).start()
        for whose in ("another's", "its own"):
            for round_number in range(5):
                with self.subTest(reset=whose, round=round_number):
                    buffer = orderly.result(engine, "eventBuffer_create", {
                        "eventStreamInfos": [{"sInstId": engine, "evSrcId": time_source}], "syncEbc": True})["evBufId"]
                    value = 0x1234 + round_number
                    if whose == "another's":
                        changer.send(engine, "simulation_reset", {"allowPartialReset": True})
                        held = holder.next_request(END_BOUND)
                    ids = orderly.send_together([
                        (engine, "eventBuffer_flush", {"evBufId": buffer}),
                        (engine, "eventBuffer_destroy", {"evBufId": buffer}),
                        (engine, "simulation_reset", {"allowPartialReset": True}),
                        (core, "resource_write", {"rscIds": [pc], "data": [value]})])
                    if whose == "its own":
                        held = holder.next_request(END_BOUND)
                    self.assertIsNotNone(held, "RESET_ENTER never came")
                    began = time.monotonic()
                    self.assertIn("result", holder.call(engine, "simulationTime_get"))
                    self.assertLess(time.monotonic() - began, PROMPTLY, "the holder's question")
                    holder.answer(held)
                    if whose == "another's":
                        # The pipelined reset's own.
                        later = holder.next_request(END_BOUND)
                        self.assertIsNotNone(later, "the pipelined reset's RESET_ENTER never came")
                        holder.answer(later)
                    answers = [orderly.wait(request_id, END_BOUND) for request_id in ids]
                    self.assertEqual([True] * 4, ["result" in (answer or {}) for answer in answers], answers)
                    written = orderly.result(core, "resource_read", {"rscIds": [pc]})
                    self.assertEqual(value, written["data"][0], "the PC after the reset: %r" % written)

    def test_a_debugger_flushes_its_own_buffer_from_its_own_callback(self):
        """A debugger with an asynchronous event buffer follows the time
        event synchronously; from each callback of five stops and runs it
        flushes the buffer before it answers: served within PROMPTLY
        seconds."""
        peer = self.program.connect("client.flusher")
        engine = engine_of(peer)
        stand_still(peer, engine)
        time_source = peer.result(engine, "event_getEventSource", {"name": TIME_EVENT})["evSrcId"]
        buffer = peer.result(engine, "eventBuffer_create",
                             {"eventStreamInfos": [{"sInstId": engine, "evSrcId": time_source}]})["evBufId"]
        follow(peer, engine, TIME_EVENT, "ec_time")
        flushes = []
        for step in range(10):
            peer.send(engine, ("simulationTime_run", "simulationTime_stop")[step % 2])
            incoming = peer.next_request(END_BOUND)
            self.assertIsNotNone(incoming, "callback %d never came" % step)
            flushes.append(peer.wait(peer.send(engine, "eventBuffer_flush", {"evBufId": buffer}), PROMPTLY))
            peer.answer(incoming)
        self.assertEqual([True] * 10, ["result" in (answer or {}) for answer in flushes], flushes)

    def test_buffers_are_flushed_from_an_end_of_simulation_callback(self):
        """A debugger follows END_OF_SIMULATION synchronously; from its
        callback it flushes its asynchronous buffer while another debugger
        flushes its own: both served within PROMPTLY seconds; the program
        then ends with status 0."""
        for round_number in range(3):
            with self.subTest(round=round_number):
                if round_number:
                    self.program.close()
                    self.program = Program()
                follower = self.program.connect("client.follower")
                other = self.program.connect("client.other")
                engine = engine_of(follower)
                stand_still(other, engine)
                time_source = other.result(engine, "event_getEventSource", {"name": TIME_EVENT})["evSrcId"]
                infos = {"eventStreamInfos": [{"sInstId": engine, "evSrcId": time_source}]}
                mine = follower.result(engine, "eventBuffer_create", infos)["evBufId"]
                theirs = other.result(engine, "eventBuffer_create", infos)["evBufId"]
                follow(follower, engine, PHASE_PREFIX + "END_OF_SIMULATION", "ec_end")
                flushes = {}

                def at_the_end():
                    incoming = follower.next_request(END_BOUND)
                    if incoming is None:
                        return
                    theirs_id = other.send(engine, "eventBuffer_flush", {"evBufId": theirs})
                    flushes["mine"] = follower.wait(
                        follower.send(engine, "eventBuffer_flush", {"evBufId": mine}), PROMPTLY)
                    flushes["theirs"] = other.wait(theirs_id, PROMPTLY)
                    follower.answer(incoming)
                ending = threading.Thread(target=at_the_end, daemon=True)
                ending.start()
                requester = self.program.connect("client.requester")
                status, _ = end_run(self, self.program, requester, engine, "shutdown")
                ending.join(END_BOUND)
                self.assertEqual({"mine": True, "theirs": True},
                                 {name: "result" in (answer or {}) for name, answer in flushes.items()}, flushes)
                self.assertEqual(EXPECTED_STATUS["shutdown"], status, self.program.tail())

    def test_what_debuggers_keep_queued_is_bounded_for_all_connections_together(self):
        """While a debugger holds a reset's RESET_ENTER callback, 24
        connections pipeline a reset and 599 questions of 64 KiB each, all
        kept behind the reset. The program grows by less than MEMORY_BOUND at
        its peak; once the callback is answered what was kept is carried out,
        and every request is answered, with success or refused
        E_index_out_of_range."""
        holder = self.program.connect("client.holder")
        changer = self.program.connect("client.changer")
        engine = engine_of(holder)
        stand_still(changer, engine)
        pid = self.program.process.pid
        before = rss_of(pid)
        follow(holder, engine, PHASE_PREFIX + "RESET_ENTER", "ec_hold")
        changer.send(engine, "simulation_reset", {"allowPartialReset": True})
        held = holder.next_request(END_BOUND)
        self.assertIsNotNone(held, "RESET_ENTER never came")
        senders = [self.program.connect("client.flood%d" % n) for n in range(24)]
        padding = "x" * (64 << 10)
        sent = {}

        # A reset first: the 599 questions behind it are kept in its order
        # with it (and cost little once served).
        def flood(peer):
            sent[peer] = peer.send_together(
                [(engine, "simulation_reset", {"allowPartialReset": True, "padding": padding})] +
                [(engine, "simulationTime_get", {"padding": padding})] * 599)
        threads = [threading.Thread(target=flood, args=(peer,), daemon=True) for peer in senders]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(END_BOUND)
        # Once a question of each to instance 0, which its connection serves
        # itself, in order, is answered, all it sent before has been read.
        for peer in senders:
            self.assertIn("result", peer.call(0, "instanceRegistry_getList"))
        peak = rss_of(pid, "VmHWM")
        done = threading.Event()
        self.addCleanup(done.set)
        holder.answer(held)
        threading.Thread(target=answer_every_call, args=(holder, done), daemon=True).start()
        kinds = {}
        for peer, ids in sent.items():
            for request_id in ids:
                answer = peer.wait(request_id, END_BOUND)
                kind = "none" if answer is None else "result" if "result" in answer else "0x%X" % answer["code"]
                kinds[kind] = kinds.get(kind, 0) + 1
        sys.stderr.write("answers: %r; grew by %d MiB at the peak\n" % (kinds, (peak - before) >> 20))
        self.assertLess(peak - before, MEMORY_BOUND, "growth at the peak")
        self.assertEqual({"result", "0x%X" % E_index_out_of_range}, set(kinds), kinds)


def answer_every_call(peer, done):
    """Answers every request made to the peer until done."""
    while not done.is_set():
        incoming = peer.next_request(0.1)
        if incoming is not None:
            peer.answer(incoming)
        elif peer.gone:
            return


if __name__ == "__main__":
    debuggers.PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
