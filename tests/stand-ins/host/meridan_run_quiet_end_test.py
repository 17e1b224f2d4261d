#!/usr/bin/env python3
"""meridan-run ends quietly when debuggers leave as it ends, read by the
independent client of scripts/tavi_client.py (Python standard library, no
code shared with the program).

- A debugger's shutdown while four others keep calling: each follows the
  engine's phases and keeps a few requests in flight: the engine's time and
  the time, its state-change notification and the registry through instance
  0, and event streams made and destroyed on instance 0's proxy sources; two
  of them leave as soon as a phase of the end reaches them, the others stay
  until the program ends; a fifth follows the registry's changes with a
  synchronous callback and answers each, hundreds of them given up as the
  end unregisters the components. The program ends with status 0, and
  prints no error or warning line: callbacks to a debugger that has left,
  and answers to requests given up at the shutdown, are the ordinary end of
  a run.
- A trace subscriber to a core's INST source that stops reading: the server
  closes its connection ("pendingSendDataSize ... closing connection") and
  says nothing more of it; the events the core emits meanwhile go nowhere.

Usage: meridan_run_quiet_end_test.py <meridan-run> [TestClass[.test_method]]
MERIDAN_RUN_QUIET_END_ROUNDS: the rounds of each (default 3; 40 to look for
the rare ends).
"""
import collections
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, Peer, request  # noqa: E402

PROGRAM = None
ROUNDS = int(os.environ.get("MERIDAN_RUN_QUIET_END_ROUNDS", "3"))
# Generous bounds for a loaded machine; none is waited for unless something
# is wrong.
BOUND = 120
ENGINE = "framework.SimulationEngine"
CORE = "component.Meridan.host.cluster0.cpu0"
PHASE_PREFIX = "TAVI_SIM_PHASE_"
# A line the user reads as something that went wrong.
COMPLAINT = re.compile(r"error|warning", re.IGNORECASE)


class Program:
    """meridan-run with its debug server, its output read as it comes."""

    def __init__(self, directory, environment=None):
        self.process = subprocess.Popen(
            [PROGRAM, "--tavi-server", "--tavi-print-port-number", "-C", "disable_visualisation=true"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=directory,
            env=dict(os.environ, **(environment or {})))
        self.lines = []
        self.changed = threading.Condition()
        self.port = None
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        with self.changed:
            self.changed.wait_for(lambda: self.port is not None or self.process.poll() is not None, BOUND)

    def read(self):
        for raw in self.process.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            with self.changed:
                self.lines.append(line)
                match = re.match(r"Tavi server started listening to port (\d+)$", line)
                if match and self.port is None:
                    self.port = int(match.group(1))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def wait_for_line(self, text, bound=BOUND):
        """Whether a line holding text came within bound seconds."""
        with self.changed:
            return self.changed.wait_for(lambda: any(text in line for line in self.lines), bound)

    def finish(self):
        """The exit status (None when it did not end within BOUND and was
        killed) and every line of its output."""
        try:
            status = self.process.wait(BOUND)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        self.reader.join(BOUND)
        self.process.stdout.close()
        return status, list(self.lines)


class Debugger(Peer):
    """A registered debugger speaking TaviU64Json that answers every request
    made to it with null and keeps the phases it is told of by name. Any
    thread may send; a request the connection no longer takes has no id."""

    def __init__(self, port, name):
        self.phases = []
        super().__init__(port, name, bound=BOUND)

    def read_one(self):
        message = super().read_one()
        if message["kind"] == "request":
            try:
                self.answer(message)
            except OSError:
                pass
        return message

    def keep(self, message):
        super().keep(message)
        if message["kind"] != "response" and message["method"].startswith("ec_" + PHASE_PREFIX):
            self.phases.append(message["method"][len("ec_" + PHASE_PREFIX):])

    def send(self, dest, method, params=None):
        """The request's id, or None when the connection no longer takes it."""
        try:
            return super().send(dest, method, params)
        except OSError:
            return None

    def sources(self, instance):
        return {entry["name"]: entry["evSrcId"] for entry in self.result(instance, "event_getEventSources")}


class Caller:
    """One of the debuggers that keep calling through the end; leaves once
    `leave_at` (a phase of the end, or None: never) has reached it."""

    def __init__(self, port, number, leave_at):
        self.leave_at = leave_at
        self.debugger = Debugger(port, "client.caller%d" % number)
        self.rounds = 0
        self.failure = None
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        debugger = self.debugger
        try:
            engine = debugger.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE})["instId"]
            for name, source in debugger.sources(engine).items():
                if name.startswith(PHASE_PREFIX):
                    debugger.result(engine, "eventStream_create",
                                    {"evSrcId": source, "ecInstId": debugger.id, "ecFunc": "ec_" + name})
            proxies = debugger.sources(0)
            streamed = [proxies["TAVI_SIMULATION_TIME_EVENT"], proxies[PHASE_PREFIX + "END_OF_SIMULATION"]]
            steps = [(engine, "simulationTime_get", {}), (0, "simulationTime_get", {}),
                     (0, "simulationTime_notifyStateChanged", {}), (0, "instanceRegistry_getList", {})]
            while not debugger.gone:
                with debugger.changed:
                    if self.leave_at in debugger.phases:
                        break
                sent = [debugger.send(dest, method, params) for dest, method, params in steps]
                made = [debugger.send(0, "eventStream_create", {"evSrcId": source, "ecInstId": debugger.id,
                                                                "ecFunc": "ec_churn"}) for source in streamed]
                for request_id in made:
                    answer = debugger.wait(request_id) if request_id is not None else None
                    if answer is not None and "result" in answer:
                        sent.append(debugger.send(0, "eventStream_destroy", {"esId": answer["result"]}))
                for request_id in sent:
                    if request_id is None or debugger.wait(request_id) is None:
                        return
                self.rounds += 1
        except AssertionError as e:
            self.failure = str(e)
        finally:
            if self.leave_at is not None:
                debugger.close()


def answer_until_gone(peer):
    while not peer.gone:
        incoming = peer.next_request(1)
        if incoming is not None:
            try:
                peer.answer(incoming)
            except OSError:
                return


def complaints(lines, allowed=()):
    """The error and warning lines of the output, but those holding one of
    `allowed`, as faults: each kind of line (its numbers left out) once,
    with its first line and count."""
    kinds = collections.OrderedDict()
    for line in lines:
        if COMPLAINT.search(line) and not any(text in line for text in allowed):
            kind = "the line " + re.sub(r"0x[0-9a-fA-F]+|\d+", "N", line)
            kinds.setdefault(kind, [line, 0])[1] += 1
    return [(kind, "%s (%d in the run)" % (line, count)) for kind, (line, count) in kinds.items()]


def judged(test, rounds, run):
    """Runs `run` (a round: its faults) `rounds` times and fails `test` with
    each kind of fault once: the rounds it came in and its first example."""
    faults = collections.OrderedDict()
    for number in range(rounds):
        for kind, detail in run():
            faults.setdefault(kind, [0, detail, number + 1])[0] += 1
    test.assertEqual({}, faults, "over %d rounds:\n%s" % (rounds, "\n".join(
        "%s: %d round(s); round %d: %s" % (kind, count, first, detail)
        for kind, (count, detail, first) in faults.items())))


def tail(lines, count=15):
    return "\n    " + "\n    ".join(lines[-count:])


class QuietEnd(unittest.TestCase):
    def test_a_shutdown_among_debuggers_that_leave(self):
        judged(self, ROUNDS, self.shut_down_among_callers)

    def shut_down_among_callers(self):
        """One run: its faults, (kind, detail) pairs."""
        with tempfile.TemporaryDirectory() as directory:
            program = Program(directory)
            if program.port is None:
                status, lines = program.finish()
                return [("no debug server", tail(lines))]
            debuggers = []
            faults = []
            status, lines = None, []
            try:
                callers = [Caller(program.port, number, leave_at)
                           for number, leave_at in enumerate(("END_OF_SIMULATION", "TERMINATE_ENTER", None, None))]
                requester = Debugger(program.port, "client.requester")
                # Follows the registry's changes synchronously, answering
                # each from a thread of its own: every instance's leaving at
                # the end calls it, and the end gives those calls up.
                watcher = Peer(program.port, "client.watcher", bound=BOUND)
                source = watcher.result(0, "event_getEventSource", {"name": "TAVI_INSTANCE_REGISTRY_CHANGED"})
                watcher.result(0, "eventStream_create", {"evSrcId": source["evSrcId"], "ecInstId": watcher.id,
                                                         "ecFunc": "ec_registry", "syncEc": True})
                threading.Thread(target=answer_until_gone, args=(watcher,), daemon=True).start()
                debuggers = [caller.debugger for caller in callers] + [requester, watcher]
                for caller in callers:
                    caller.thread.start()
                deadline = time.monotonic() + BOUND
                while min(caller.rounds for caller in callers) < 2 and time.monotonic() < deadline:
                    if any(not caller.thread.is_alive() for caller in callers):
                        break
                    time.sleep(0.01)
                engine = requester.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE})["instId"]
                requester.result(engine, "simulation_requestShutdown")
                status, lines = program.finish()
                for caller in callers:
                    caller.thread.join(BOUND)
                    if caller.failure:
                        faults.append(("a caller failed", caller.failure))
            finally:
                for debugger in debuggers:
                    debugger.close()
                if program.process.poll() is None:
                    program.process.kill()
                    program.finish()
        if status != 0:
            faults.append(("the program ended with status %s" % status, tail(lines)))
        return faults + complaints(lines)

    def test_a_trace_subscriber_that_stops_reading_is_dropped_quietly(self):
        judged(self, ROUNDS, self.drop_a_subscriber)

    def drop_a_subscriber(self):
        """One run: a subscriber of the INST source that reads nothing is
        closed; then another debugger's shutdown ends the run."""
        with tempfile.TemporaryDirectory() as directory:
            # Closed after a second of not reading, unless its backlog grows
            # beyond what the server holds for it before.
            program = Program(directory, {"TAVI_TCP_THROTTLE_TIMEOUT": "1000"})
            if program.port is None:
                status, lines = program.finish()
                return [("no debug server", tail(lines))]
            debuggers = []
            subscriber = None
            faults = []
            status, lines = None, []
            try:
                other = Debugger(program.port, "client.other")
                debuggers.append(other)
                core = other.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": CORE})["instId"]
                source = other.sources(core)["INST"]
                # Registers, subscribes and then reads nothing: what it is
                # sent piles up.
                subscriber = Connection(program.port, CONNECT, timeout=BOUND)
                assert subscriber.header() == OK_REPLY
                reply = subscriber.call_u64(request(1, 0, "instanceRegistry_registerInstance",
                                                    {"instName": "client.subscriber", "uniquify": True}))
                subscriber_id = reply["result"]["instId"]
                subscriber.send_u64(request(subscriber_id << 32 | 2, core, "eventStream_create",
                                            {"evSrcId": source, "ecInstId": subscriber_id, "ecFunc": "ec_inst"}))
                if not program.wait_for_line("closing connection"):
                    faults.append(("the subscriber was not closed within %d s" % BOUND, tail(program.lines)))
                deadline = time.monotonic() + BOUND
                while subscriber_id in [entry["instId"] for entry in other.result(0, "instanceRegistry_getList")]:
                    if time.monotonic() > deadline:
                        faults.append(("the subscriber is still registered", ""))
                        break
                    time.sleep(0.05)
                # The core emits on meanwhile, as the engine's time moves.
                before = other.result(0, "simulationTime_get")["ticks"]
                deadline = time.monotonic() + BOUND
                while other.result(0, "simulationTime_get")["ticks"] == before and time.monotonic() < deadline:
                    time.sleep(0.05)
                engine = other.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE})["instId"]
                other.result(engine, "simulation_requestShutdown")
                status, lines = program.finish()
            finally:
                if subscriber is not None:
                    subscriber.close()
                for debugger in debuggers:
                    debugger.close()
                if program.process.poll() is None:
                    program.process.kill()
                    program.finish()
        if status != 0:
            faults.append(("the program ended with status %s" % status, tail(lines)))
        if not any(re.search(r"pendingSendDataSize \(\d+\) .*closing connection to 127\.0\.0\.1:\d+$", line)
                   for line in lines):
            faults.append(("no line says why the subscriber was closed", tail(lines)))
        return faults + complaints(lines, allowed=("pendingSendDataSize",))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
