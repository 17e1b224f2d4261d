#!/usr/bin/env python3
"""meridan-run end to end while debuggers keep talking to it through the end
of the run, read by the independent client of scripts/tavi_client.py
(Python standard library, no code shared with the program).

One or three debuggers connect to the debug server and send, in a loop and
without pause, simulation_reset, simulationTime_run, simulationTime_stop and
simulationTime_get on "framework.SimulationEngine", and a memory_read and a
resource_read of the PC on host.cluster0.cpu0; the first one also follows the
simulation phases from the resets to the end. Two more talk beside them:

- the time follower follows the engine's TAVI_SIMULATION_TIME_EVENT with a
  synchronous callback, which it answers only once the simulationTime_get it
  sends the engine from the callback is answered (as a debugger refreshing
  its view does), and keeps two simulationTime_notifyStateChanged in flight
  to the engine, so that callbacks keep coming through the end;
- the stream churner makes and drops event streams of the engine's time and
  END_OF_SIMULATION events through instance 0's proxy sources.

The run then ends by its time limit, by SIGTERM or by a debugger's
simulation_requestShutdown, and in every round:

- the program ends with the status of that end (0, 143, 0), within
  EXIT_BOUND seconds of the end (END_OF_SIMULATION reaching the follower,
  the signal, or the answer to the shutdown request);
- every request is answered at most once, and every request whose sending
  was done before END_OF_SIMULATION reached the phase follower is answered;
- once the end was announced (END_OF_SIMULATION reached the follower, or the
  shutdown request was answered), reset, run and stop are refused with
  E_operation_interrupted and a message saying the simulation ended or is
  shutting down; simulationTime_get answers the time at the end, not
  running; requests to components that are gone crash nothing;
- the phases end with END_OF_SIMULATION, TERMINATE_ENTER, TERMINATE and
  TERMINATE_LEAVE, once each, with no reset among them and nothing after;
- nothing calls a debugger but the time follower's stream; once
  TERMINATE_LEAVE has reached the time follower, each simulationTime_get of
  its callbacks is answered within NESTED_BOUND seconds (one whose
  connection closed, with the process, within that bound may go
  unanswered).

DebuggersBesideOneAnother shows that what one debugger asks is answered as
if it were alone: streams of instance 0's own sources made while another
debugger makes proxy streams there, resets while a debugger holds
RESET_ENTER, and a debug-protocol plug-in (MERIDAN_RUN_EXIT_PLUGIN) that
ends the process from its function; each for MERIDAN_RUN_BESIDE_SECONDS (3).

Usage: meridan_run_debuggers_test.py <meridan-run> [TestClass[.test_method]]
MERIDAN_RUN_DEBUGGERS_ROUNDS: the rounds per end and number of looping
debuggers (3; 25 makes it a stress run).
"""
import collections
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, Peer, decode_message, request, response, u64_frame  # noqa: E402

PROGRAM = None
ROUNDS = int(os.environ.get("MERIDAN_RUN_DEBUGGERS_ROUNDS", "3"))
# Generous bounds: the platform is built and run on a machine that may be
# loaded; none of them is waited for unless something is wrong.
STARTUP_BOUND = 120
END_BOUND = 120
CLOSE_BOUND = 30
# From the end to the program's exit. An end takes a fraction of a second,
# on a loaded machine too (0.6 s at most seen on two busy cores). A
# synchronous callback whose answer waits for the thread that waits for it
# holds the end for the callback's time-out (60 s); requests that hold
# instance 0 while they wait for the engine hold it for the teardown's
# time-outs, a second each (the unit tests of the global instance show those
# one by one).
EXIT_BOUND = 10
# From TERMINATE_LEAVE on, the engine's thread that serves debuggers after
# the end answers a simulationTime_get at once.
NESTED_BOUND = 1
# A debugger keeps this many requests unanswered at most, the time follower
# this many state-change notices. The stream churner keeps more: each of its
# requests that held instance 0 while it waited for the engine through the
# end would add a teardown time-out to the end.
WINDOW = 4
TIME_WINDOW = 2
CHURN_WINDOW = 8

# What a debugger does once it is set up.
LOOP, TIME_FOLLOWER, STREAM_CHURNER = "loop", "time follower", "stream churner"
TIME_EVENT = "TAVI_SIMULATION_TIME_EVENT"
TIME_CALLBACK = "ec_time"

E_operation_interrupted = 0xE13C
PHASE_PREFIX = "TAVI_SIM_PHASE_"
RESET_PHASES = ["RESET_ENTER", "RESET", "RESET_LEAVE"]
END_PHASES = ["END_OF_SIMULATION", "TERMINATE_ENTER", "TERMINATE", "TERMINATE_LEAVE"]
CORE = "component.Meridan.host.cluster0.cpu0"
DRAM = 0x80000000
# Refused once the end was announced.
REFUSED_AT_THE_END = ("simulation_reset", "simulationTime_run", "simulationTime_stop")


class Closed(Exception):
    """The connection ended before the answer came."""


Sent = collections.namedtuple("Sent", "method began done in_loop")


class Round:
    """What the debuggers of one run share: who has been answered in its
    loop, whether the follower's streams are in place, whether the program's
    output ended, whether the round gave up waiting. `changed` is notified on
    each change."""

    def __init__(self, ending, debuggers):
        self.ending = ending
        self.changed = threading.Condition()
        self.talking = set()
        self.debuggers = debuggers
        self.output_ended = False
        self.abandon = False
        # The follower follows every phase (or gave up) before anyone resets.
        self.followed = False

    def all_talking(self):
        return len(self.talking) == self.debuggers

    def note(self, update):
        with self.changed:
            update()
            self.changed.notify_all()

    def wait_for(self, predicate, bound):
        """Whether predicate held before `bound` seconds passed (or the
        program's output ended)."""
        with self.changed:
            return self.changed.wait_for(lambda: predicate() or self.output_ended, bound) and predicate()


class Debugger:
    """One debugger's connection. A reader thread records every frame with
    the time it arrived, and serves the time follower's callbacks; the
    driver thread sets up, then sends its role's requests with at most a
    window of them unanswered, until the connection ends."""

    def __init__(self, number, port, shared, role, follows_phases=False, requests_shutdown=False):
        self.number = number
        self.port = port
        self.round = shared
        self.role = role
        self.follows_phases = follows_phases
        self.requests_shutdown = requests_shutdown
        self.lock = threading.Condition()
        self.send_lock = threading.Lock()
        self.conn = None
        self.id = 0
        self.counter = 0
        self.sent = {}
        self.answers = collections.defaultdict(list)
        self.outstanding = 0
        self.phases = []
        self.streams = {}
        self.incoming_requests = []
        self.faults = []
        self.closed_at = None
        self.shutdown_id = None
        self.setup_failure = None
        self.engine = None
        # The time follower's callbacks (when each arrived), the ids of the
        # simulationTime_get sent from them, and of those still unanswered
        # the callback each answers.
        self.callbacks = []
        self.nested = []
        self.nested_callback = {}
        # The stream churner's streams made and not yet dropped, and how
        # many were dropped.
        self.made = collections.deque()
        self.dropped = 0
        self.driver = threading.Thread(target=self.drive, daemon=True)
        self.reader = None

    # ---- The wire ----

    def read(self):
        while True:
            try:
                words = self.conn.read_u64()
                arrived = time.monotonic()
                message = decode_message(words)
            except socket.timeout:
                if self.round.abandon:
                    break
                continue
            except (EOFError, OSError):
                break
            except (AssertionError, ValueError, IndexError) as error:
                self.faults.append(("a frame the client cannot read", repr(error)[:200]))
                break
            if message["kind"] == "response":
                with self.lock:
                    self.answers[message["id"]].append((message, arrived))
                    sent = self.sent.get(message["id"])
                    first = len(self.answers[message["id"]]) == 1
                    if sent is not None and sent.in_loop and first:
                        self.outstanding -= 1
                        if "result" in message and sent.method == "eventStream_create":
                            self.made.append(message["result"])
                        elif "result" in message and sent.method == "eventStream_destroy":
                            self.dropped += 1
                    callback = self.nested_callback.pop(message["id"], None)
                    self.lock.notify_all()
                if callback is not None:
                    self.write(response(callback, None))
                if sent is not None and sent.in_loop and first:
                    self.round.note(lambda: self.round.talking.add(self.number))
            elif message["kind"] == "request":
                if self.role == TIME_FOLLOWER and message["method"] == TIME_CALLBACK:
                    self.refresh(message["id"], arrived)
                    continue
                # Nobody else should call a debugger here; answered so that
                # no caller waits on it.
                self.incoming_requests.append(message["method"])
                self.write(response(message["id"], None))
            elif message["method"] == "ec_phase":
                params = message["params"]
                with self.lock:
                    self.phases.append((params.get("esId"), params.get("time"), arrived))
        with self.lock:
            self.closed_at = time.monotonic()
            self.lock.notify_all()
        self.round.note(lambda: None)

    def refresh(self, callback, arrived):
        """The time follower's callback: asks the engine for the time, and
        leaves the callback's answer to the reader, which sends it once that
        request is answered and keeps reading meanwhile."""
        with self.lock:
            self.callbacks.append(arrived)
        request_id = self.send(self.engine, "simulationTime_get")
        if request_id is not None:
            with self.lock:
                self.nested.append(request_id)
                self.nested_callback[request_id] = callback

    def write(self, words):
        with self.send_lock:
            try:
                self.conn.sock.sendall(u64_frame(words))
                return True
            except OSError:
                return False

    def send(self, dest, method, params=None, in_loop=False):
        """Sends a request; its id, or None when the connection no longer
        takes it."""
        with self.lock:
            if self.closed_at is not None:
                return None
            self.counter += 1
            request_id = self.id << 32 | self.counter
            began = time.monotonic()
            self.sent[request_id] = Sent(method, began, None, in_loop)
            if in_loop:
                self.outstanding += 1
        if not self.write(request(request_id, dest, method, params or {})):
            with self.lock:
                del self.sent[request_id]
                if in_loop and not self.answers.get(request_id):
                    self.outstanding -= 1
            return None
        with self.lock:
            self.sent[request_id] = Sent(method, began, time.monotonic(), in_loop)
        return request_id

    def answer(self, request_id):
        with self.lock:
            self.lock.wait_for(lambda: self.answers.get(request_id) or self.closed_at is not None or
                               self.round.abandon)
            if not self.answers.get(request_id):
                raise Closed()
            return self.answers[request_id][0][0]

    def call(self, dest, method, params=None):
        request_id = self.send(dest, method, params)
        if request_id is None:
            raise Closed()
        return self.answer(request_id)

    def result(self, dest, method, params=None):
        message = self.call(dest, method, params)
        if "result" not in message:
            self.setup_failure = "%s answered 0x%X %r" % (method, message.get("code", 0), message.get("message"))
            raise Closed()
        return message["result"]

    # ---- The debugger ----

    def drive(self):
        try:
            self.set_up_and_loop()
        finally:
            if self.follows_phases:
                self.round.note(lambda: setattr(self.round, "followed", True))

    def set_up_and_loop(self):
        try:
            self.conn = Connection(self.port, CONNECT, timeout=STARTUP_BOUND)
            if self.conn.header() != OK_REPLY:
                self.setup_failure = "the handshake was refused"
                return
        except (OSError, EOFError) as error:
            self.setup_failure = "cannot connect: %s" % error
            self.closed_at = time.monotonic()
            return
        # Receiving steps end now and then, so that the reader sees when the
        # round gives up on a program that does not end.
        self.conn.sock.settimeout(1)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        try:
            self.id = self.result(0, "instanceRegistry_registerInstance",
                                  {"instName": "client.debugger%d" % self.number, "uniquify": True})["instId"]
            engine = self.result(0, "instanceRegistry_getInstanceInfoByName",
                                 {"instName": "framework.SimulationEngine"})["instId"]
            self.engine = engine
            if self.follows_phases:
                self.follow_phases(engine, RESET_PHASES + END_PHASES)
                self.round.note(lambda: setattr(self.round, "followed", True))
            elif not self.round.wait_for(lambda: self.round.followed, STARTUP_BOUND):
                self.setup_failure = "the follower did not follow the phases within %d s" % STARTUP_BOUND
                return
            if self.role == TIME_FOLLOWER:
                self.follow_time(engine)
                return
            if self.role == STREAM_CHURNER:
                self.churn()
                return
            self.result(engine, "simulation_waitForInstantiation")
            core = self.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": CORE})["instId"]
            listed = self.result(core, "resource_getList", {"group": "Core"})
            pc = [entry["rscId"] for entry in listed if entry["name"] == "PC"]
            if not pc:
                self.setup_failure = "%s lists no PC: %r" % (CORE, listed)
                return
            self.loop(engine, core, pc[0])
        except Closed:
            pass

    def follow_phases(self, engine, phases):
        """One stream per phase followed, the callbacks as notifications."""
        for name in phases:
            source = self.result(engine, "event_getEventSource", {"name": PHASE_PREFIX + name})["evSrcId"]
            stream = self.result(engine, "eventStream_create",
                                 {"evSrcId": source, "ecInstId": self.id, "ecFunc": "ec_phase"})
            with self.lock:
                self.streams[stream] = name

    def follow_time(self, engine):
        """The engine's time event with a synchronous callback (served by
        refresh), TERMINATE_LEAVE as a notification, then state-change
        notices, each of which makes the engine send the event while it is
        stopped."""
        self.follow_phases(engine, ["TERMINATE_LEAVE"])
        source = self.result(engine, "event_getEventSource", {"name": TIME_EVENT})["evSrcId"]
        self.result(engine, "eventStream_create",
                    {"evSrcId": source, "ecInstId": self.id, "ecFunc": TIME_CALLBACK, "syncEc": True})
        self.keep_sending(TIME_WINDOW, lambda step: (engine, "simulationTime_notifyStateChanged", None))

    def churn(self):
        """Streams of the engine's time and END_OF_SIMULATION events made
        through instance 0's proxy sources, each dropped once it is made."""
        sources = [self.result(0, "event_getEventSource", {"name": name})["evSrcId"]
                   for name in (TIME_EVENT, PHASE_PREFIX + "END_OF_SIMULATION")]

        def next_request(step):
            with self.lock:
                stream = self.made.popleft() if self.made else None
            if stream is not None:
                return 0, "eventStream_destroy", {"esId": stream}
            return 0, "eventStream_create", {"evSrcId": sources[step % len(sources)], "ecInstId": self.id,
                                             "ecFunc": "ec_churn"}
        self.keep_sending(CHURN_WINDOW, next_request)

    def loop(self, engine, core, pc):
        steps = [
            (engine, "simulation_reset", {"allowPartialReset": True}),
            (engine, "simulationTime_run", None),
            (engine, "simulationTime_stop", None),
            (engine, "simulationTime_get", None),
            (core, "memory_read", {"spaceId": 0, "address": DRAM, "byteWidth": 4, "count": 1}),
            (core, "resource_read", {"rscIds": [pc]}),
        ]
        self.keep_sending(WINDOW, lambda step: steps[step % len(steps)])

    def keep_sending(self, window, next_request):
        """Sends next_request(step) for step 0, 1, ... with at most `window`
        of them unanswered (and the shutdown request once everybody talks,
        when this debugger requests it), until the connection ends."""
        step = 0
        while True:
            with self.lock:
                self.lock.wait_for(lambda: self.outstanding < window or self.closed_at is not None or
                                   self.round.abandon)
                if self.closed_at is not None or self.round.abandon:
                    return
            if self.requests_shutdown and self.shutdown_id is None and self.round.all_talking():
                self.shutdown_id = self.send(self.engine, "simulation_requestShutdown", in_loop=True)
                if self.shutdown_id is None:
                    return
                continue
            dest, method, params = next_request(step)
            step += 1
            if self.send(dest, method, params, in_loop=True) is None:
                return


# ---- What a round shows ----

def status_text(code):
    if code is not None and code < 0:
        try:
            return "%d (%s)" % (code, signal.Signals(-code).name)
        except ValueError:
            pass
    return str(code)


def last_lines(output, count=12):
    """The last `count` lines of the program's output, a line repeated in a
    row shown once with its count."""
    shown = []
    for line in output:
        if shown and shown[-1][0] == line:
            shown[-1][1] += 1
        else:
            shown.append([line, 1])
    return "\n    " + "\n    ".join(line if times == 1 else "%s  [%d times]" % (line, times)
                                   for line, times in shown[-count:])


def arrivals(debugger, phase):
    """When `phase` reached the debugger, each time it did."""
    with debugger.lock:
        return [arrived for stream, _, arrived in debugger.phases if debugger.streams.get(stream) == phase]


def end_moment(ending, debuggers, signalled):
    """When the run's end came, as the debuggers see it: END_OF_SIMULATION
    reaching the follower (the time limit), the signal, or the answer to the
    shutdown request; None before."""
    if ending == "SIGTERM":
        return signalled
    if ending == "shutdown":
        for debugger in debuggers:
            with debugger.lock:
                answers = debugger.answers.get(debugger.shutdown_id) if debugger.shutdown_id is not None else None
            if answers:
                return answers[0][1]
        return None
    ends = arrivals(debuggers[0], "END_OF_SIMULATION") if debuggers else []
    return ends[0] if ends else None


def wait_for_exit(process, until):
    """Waits for the program to end: its status and when it ended, or
    ("killed", None) when it did not end by until() (a deadline, which may
    come closer as the run goes on)."""
    ended = []

    def wait():
        process.wait()
        ended.append(time.monotonic())
    waiter = threading.Thread(target=wait, daemon=True)
    waiter.start()
    while waiter.is_alive():
        remaining = until() - time.monotonic()
        if remaining <= 0:
            process.kill()
            waiter.join()
            return "killed", None
        waiter.join(min(remaining, 0.1))
    return process.returncode, ended[0]


def judge(shared, debuggers, expected_status, status, output, signalled, exited):
    """The faults of one round: (kind, detail) pairs; a kind names what went
    wrong, the detail shows an instance of it."""
    faults = []
    tail = last_lines(output)
    the_end = end_moment(shared.ending, debuggers, signalled)
    if status == "killed":
        if the_end is not None:
            faults.append(("did not end within %d s of the %s (killed)" % (EXIT_BOUND, shared.ending), tail))
        else:
            faults.append(("did not end within %d s (killed)" % END_BOUND, tail))
    elif status != expected_status:
        faults.append(("ended with status %s" % status_text(status), tail))
    for debugger in debuggers:
        faults += debugger.faults
        if debugger.incoming_requests:
            faults.append(("a debugger was called", ", ".join(debugger.incoming_requests[:5])))
    if shared.ending != "time limit":
        for debugger in debuggers:
            if debugger.number not in shared.talking:
                faults.append(("a debugger was never answered in its loop before the %s" % shared.ending,
                               "debugger %d: %s" % (debugger.number, debugger.setup_failure or "no answer")))

    follower = debuggers[0]
    phases = [(follower.streams.get(stream, "?"), ticks, arrived) for stream, ticks, arrived in follower.phases]
    names = [name for name, _, _ in phases]
    end = names.index("END_OF_SIMULATION") if "END_OF_SIMULATION" in names else None
    end_seen = phases[end][2] if end is not None else None
    end_time = phases[end][1] if end is not None else None
    if not follower.streams:
        faults.append(("the follower could not follow the phases",
                       follower.setup_failure or "its connection ended first"))
    elif end is None:
        faults.append(("END_OF_SIMULATION never reached the follower", " ".join(names[-12:])))

    # Whatever was sent before END_OF_SIMULATION reached the follower is
    # answered. Without that event: whatever was sent before the signal, the
    # answer to the shutdown request or the end of the follower's connection.
    shutdown_answered = []
    for debugger in debuggers:
        if debugger.shutdown_id is None:
            continue
        answers = debugger.answers.get(debugger.shutdown_id)
        if not answers:
            faults.append(("simulation_requestShutdown was not answered", ""))
            continue
        shutdown_answered.append(answers[0][1])
        if "result" not in answers[0][0]:
            faults.append(("simulation_requestShutdown was refused", repr(answers[0][0])))
    if end_seen is not None:
        cutoff = end_seen
    else:
        cutoff = min([t for t in [follower.closed_at, signalled] if t is not None] + shutdown_answered,
                     default=None)
    # From when the debuggers could know of the end, reset, run and stop are
    # refused.
    announced = min([t for t in [end_seen] if t is not None] + shutdown_answered, default=None)

    for debugger in debuggers:
        for request_id, answers in debugger.answers.items():
            sent = debugger.sent.get(request_id)
            if sent is None:
                faults.append(("an answer to a request never sent", "debugger %d: 0x%x %r" % (
                    debugger.number, request_id, answers[0][0])))
            elif len(answers) > 1:
                faults.append(("a request answered more than once", "%s answered %d times" % (
                    sent.method, len(answers))))
        for request_id, sent in debugger.sent.items():
            answers = debugger.answers.get(request_id)
            if not answers:
                if sent.done is not None and cutoff is not None and sent.done < cutoff:
                    faults.append(("a request sent before the end was never answered", "%s, sent %.3f s before" % (
                        sent.method, cutoff - sent.done)))
                continue
            message = answers[0][0]
            if sent.method in REFUSED_AT_THE_END:
                if message.get("code") == E_operation_interrupted:
                    text = message.get("message") or ""
                    if "ended" not in text and "shutting down" not in text:
                        faults.append(("E_operation_interrupted without saying the simulation ended",
                                       "%s: %r" % (sent.method, text)))
                elif announced is not None and sent.began > announced:
                    if "result" in message:
                        faults.append(("%s answered success after the end" % sent.method,
                                       "sent %.3f s after the end was announced" % (sent.began - announced)))
                    else:
                        faults.append(("%s refused after the end, not with E_operation_interrupted" % sent.method,
                                       "0x%X %r" % (message["code"], message.get("message"))))
            elif sent.method == "simulationTime_get" and end_seen is not None and sent.began > end_seen:
                if "result" not in message:
                    faults.append(("simulationTime_get refused after the end",
                                   "0x%X %r" % (message["code"], message.get("message"))))
                elif message["result"].get("running") or message["result"].get("ticks") != end_time:
                    faults.append(("simulationTime_get after the end is not the stopped time at the end",
                                   "%r, END_OF_SIMULATION at %r" % (message["result"], end_time)))

    if end is not None:
        at_end = names[end:]
        if at_end[:len(END_PHASES)] != END_PHASES or at_end.count("END_OF_SIMULATION") != 1:
            faults.append(("the phases at the end are not END_OF_SIMULATION to TERMINATE_LEAVE once each",
                           " ".join(at_end[:12])))
        if "TERMINATE_LEAVE" in at_end and at_end[-1] != "TERMINATE_LEAVE":
            faults.append(("a phase event after TERMINATE_LEAVE", " ".join(at_end[at_end.index("TERMINATE_LEAVE"):])))
        if [name for name in at_end if name in RESET_PHASES]:
            faults.append(("reset phases after END_OF_SIMULATION", "%d of them" % len(
                [name for name in at_end if name in RESET_PHASES])))
    # Once TERMINATE_LEAVE has reached the time follower, what it asks from
    # a callback is answered at once.
    for debugger in debuggers:
        left = arrivals(debugger, "TERMINATE_LEAVE") if debugger.role == TIME_FOLLOWER else []
        for request_id in debugger.nested if left else []:
            since = max(debugger.sent[request_id].began, left[0])
            answers = debugger.answers.get(request_id)
            if answers and answers[0][1] > left[0] and answers[0][1] - since > NESTED_BOUND:
                faults.append(("a callback's simulationTime_get answered more than %d s after TERMINATE_LEAVE" %
                               NESTED_BOUND, "after %.3f s" % (answers[0][1] - since)))
            elif not answers and debugger.closed_at is not None and debugger.closed_at - since > NESTED_BOUND:
                faults.append(("a callback's simulationTime_get not answered within %d s after TERMINATE_LEAVE" %
                               NESTED_BOUND, "the connection ended %.3f s later" % (debugger.closed_at - since)))

    resets = [name for name in names[:end] if name in RESET_PHASES]
    wrong = [n for n, name in enumerate(resets) if name != RESET_PHASES[n % 3]]
    if wrong or len(resets) % 3:
        at = wrong[0] if wrong else len(resets) - len(resets) % 3
        faults.append(("reset phases before the end not in turn (a reset began before the last one left, or one "
                       "was lost)", "from the %d. of %d: %s" % (at + 1, len(resets), " ".join(resets[at:at + 9]))))
    return faults


def run_round(ending, count):
    """Runs the program once with `count` debuggers until `ending` ends it:
    the faults, the requests sent and answered, and a line on them."""
    args = [PROGRAM, "-C", "disable_visualisation=true"]
    if ending == "time limit":
        args += ["--timelimit", "1"]
    expected = 143 if ending == "SIGTERM" else 0
    shared = Round(ending, count + 2)
    output = []
    port_found = threading.Event()
    port = []

    with tempfile.TemporaryDirectory() as directory:
        process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=directory,
                                   env=dict(os.environ, TAVI_START_SERVER="1", TAVI_PRINT_PORT_NUMBER="1"))

        def read_stdout():
            for line in process.stdout:
                line = line.decode(errors="replace").rstrip("\n")
                output.append(line)
                if not port and line.startswith("Tavi server started listening to port "):
                    port.append(int(line.rsplit(" ", 1)[1]))
                    port_found.set()
            port_found.set()
            shared.note(lambda: setattr(shared, "output_ended", True))

        def read_stderr():
            for line in process.stderr:
                output.append(line.decode(errors="replace").rstrip("\n"))

        readers = [threading.Thread(target=read_stdout, daemon=True), threading.Thread(target=read_stderr,
                                                                                      daemon=True)]
        for reader in readers:
            reader.start()
        debuggers = []
        signalled = None
        status = None
        exited = None
        try:
            if not port_found.wait(STARTUP_BOUND) or not port:
                process.kill()
                process.wait()
                return [("no debug server port within %d s" % STARTUP_BOUND, last_lines(output))], 0, 0, ""
            debuggers = [Debugger(n, port[0], shared, LOOP, n == 0, ending == "shutdown" and n == count - 1)
                         for n in range(count)]
            debuggers += [Debugger(count, port[0], shared, TIME_FOLLOWER),
                          Debugger(count + 1, port[0], shared, STREAM_CHURNER)]
            for debugger in debuggers:
                debugger.driver.start()
            if ending != "time limit":
                # The end comes once every debugger has had an answer in its
                # loop (or, when one never gets going, without it).
                shared.wait_for(shared.all_talking, STARTUP_BOUND)
                if ending == "SIGTERM" and process.poll() is None:
                    process.send_signal(signal.SIGTERM)
                    signalled = time.monotonic()
                elif ending == "shutdown" and not shared.all_talking():
                    process.kill()
            began = time.monotonic()

            def deadline():
                the_end = end_moment(ending, debuggers, signalled)
                return began + END_BOUND if the_end is None else min(began + END_BOUND, the_end + EXIT_BOUND)
            status, exited = wait_for_exit(process, deadline)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            for debugger in debuggers:
                debugger.driver.join(CLOSE_BOUND)
                if debugger.reader is not None:
                    debugger.reader.join(CLOSE_BOUND)
            shared.abandon = True
            for debugger in debuggers:
                with debugger.lock:
                    debugger.lock.notify_all()
                if debugger.conn is not None:
                    debugger.conn.close()
            for reader in readers:
                reader.join(CLOSE_BOUND)
            process.stdout.close()
            process.stderr.close()
    faults = judge(shared, debuggers, expected, status, output, signalled, exited)
    sent = sum(len(d.sent) for d in debuggers)
    answered = sum(1 for d in debuggers for i in d.sent if d.answers.get(i))
    shown = "%d sent, %d answered" % (sent, answered)
    the_end = end_moment(ending, debuggers, signalled)
    if exited is not None and the_end is not None:
        shown += ", the program ended %.0f ms after the end" % (1000 * (exited - the_end))
    if debuggers:
        follower = debuggers[0]
        ends = arrivals(follower, "END_OF_SIMULATION")
        if ends and follower.closed_at is not None:
            shown += ", the follower's connection ended %.0f ms after END_OF_SIMULATION" % (
                1000 * (follower.closed_at - ends[0]))
        timer, churner = debuggers[-2:]
        shown += ", %d time callbacks (%d after END_OF_SIMULATION), %d streams made and dropped through instance 0" % (
            len(timer.callbacks), len([t for t in timer.callbacks if ends and t > ends[0]]), churner.dropped)
    return faults, sent, answered, shown


class DebuggersThroughTheEnd(unittest.TestCase):
    """Each end of the run, with one and with three looping debuggers beside
    the time follower and the stream churner, ROUNDS times."""

    def check(self, ending):
        for count in (1, 3):
            with self.subTest(debuggers=count):
                kinds = collections.OrderedDict()
                failed = 0
                totals = [0, 0]
                for number in range(ROUNDS):
                    faults, sent, answered, shown = run_round(ending, count)
                    totals[0] += sent
                    totals[1] += answered
                    if faults:
                        failed += 1
                    for kind in collections.OrderedDict(faults):
                        details = [d for k, d in faults if k == kind]
                        detail = details[0] if len(details) == 1 else "%d times; first: %s" % (
                            len(details), details[0])
                        kinds.setdefault(kind, [0, detail, number])[0] += 1
                    sys.stderr.write("%s, %d debugger(s), round %d: %s (%s)\n" % (
                        ending, count, number + 1, "; ".join(collections.OrderedDict(faults)) or "ok", shown))
                    sys.stderr.flush()
                summary = ["%s, %d debugger(s): %d of %d rounds failed (%d requests sent, %d answered)" % (
                    ending, count, failed, ROUNDS, totals[0], totals[1])]
                for kind, (rounds, detail, first) in kinds.items():
                    summary.append("  %s: %d round(s); round %d: %s" % (kind, rounds, first + 1, detail))
                self.assertEqual(failed, 0, "\n".join(summary))

    def test_the_time_limit_ends_the_run(self):
        self.check("time limit")

    def test_sigterm_ends_the_run(self):
        self.check("SIGTERM")

    def test_a_debuggers_shutdown_ends_the_run(self):
        self.check("shutdown")


# ---- Debuggers beside one another ----

# How long the debuggers of a run below keep at it.
BESIDE_SECONDS = float(os.environ.get("MERIDAN_RUN_BESIDE_SECONDS", "3"))


class Program:
    """meridan-run with its debug server, its output kept as it comes (in
    `directory`, its working folder); `environment` adds to the program's
    environment, `options` to its command line."""

    def __init__(self, environment=None, options=()):
        self.directory = tempfile.TemporaryDirectory()
        self.process = subprocess.Popen(
            [PROGRAM, "-C", "disable_visualisation=true"] + list(options), stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            cwd=self.directory.name,
            env=dict(os.environ, TAVI_START_SERVER="1", TAVI_PRINT_PORT_NUMBER="1", **(environment or {})))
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
        self.peers = []

    def connect(self, name):
        peer = Peer(self.port, name, bound=END_BOUND)
        self.peers.append(peer)
        return peer

    def wait_until(self, deadline):
        """The status the program ended with by deadline, and when;
        ("killed", None) when it did not end."""
        return wait_for_exit(self.process, lambda: deadline)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for peer in self.peers:
            peer.close()
        self.reader.join(CLOSE_BOUND)
        self.process.stdout.close()
        self.directory.cleanup()

    def tail(self):
        return last_lines(self.output)


def wait_until_running(peer, engine, running):
    """Polls the engine's time until the simulation runs (or stands)."""
    deadline = time.monotonic() + END_BOUND
    while peer.result(engine, "simulationTime_get")["running"] != running:
        assert time.monotonic() < deadline, "the simulation never %s" % ("ran" if running else "stood")
        time.sleep(0.05)


def stand_still(peer, engine):
    """Stops the simulation once the program has started it, and waits until
    it stands: the program runs it only once its debug server listens, and a
    stop is answered before the simulation has reached a point to stop at."""
    wait_until_running(peer, engine, True)
    peer.result(engine, "simulationTime_stop")
    wait_until_running(peer, engine, False)


def keep_calling(peer, stop, faults, next_call, judge, window=WINDOW, ending=None):
    """Sends next_call(step) -> (dest, method, params), at most `window`
    unanswered, until stop; each answer goes to judge(method, answer),
    which returns a fault text or None. A request left without an answer
    is a fault unless `ending` (an Event) is set: the program may go first."""
    step = 0
    waiting = collections.deque()
    while not stop.is_set() or waiting:
        if not stop.is_set() and not peer.gone and len(waiting) < window:
            dest, method, params = next_call(step)
            step += 1
            try:
                waiting.append((method, peer.send(dest, method, params)))
            except OSError:
                pass
            continue
        if not waiting:
            return
        method, request_id = waiting.popleft()
        answer = peer.wait(request_id)
        if answer is None:
            if ending is None or not ending.is_set():
                faults.append("%s left without an answer (%s)" % (method, peer.gone or "in time"))
            return
        fault = judge(method, answer)
        if fault:
            faults.append(fault)


class DebuggersBesideOneAnother(unittest.TestCase):
    """What one debugger asks is answered as if it were alone, whatever the
    others do meanwhile; the program ends however it is asked to."""

    def test_streams_of_instance_zero_beside_its_proxy_streams(self):
        """One debugger makes and destroys streams of instance 0's proxy of
        the engine's END_OF_SIMULATION while another keeps making and
        destroying streams of instance 0's own TAVI_LOG_MESSAGE: none of
        them fails. The run then ends on a shutdown request, with status 0."""
        program = Program()
        try:
            self.assertIsNotNone(program.port, program.tail())
            proxying = program.connect("client.proxying")
            owning = program.connect("client.owning")
            sources = {entry["name"]: entry["evSrcId"] for entry in proxying.result(0, "event_getEventSources")}
            faults = []
            stop = threading.Event()
            counts = collections.Counter()

            def churn(peer, source):
                made = collections.deque()

                def next_call(step):
                    if made:
                        return 0, "eventStream_destroy", {"esId": made.popleft()}
                    return 0, "eventStream_create", {"evSrcId": source, "ecInstId": peer.id, "ecFunc": "ec_churn"}

                def judge(method, answer):
                    counts[method] += 1
                    if "result" not in answer:
                        return "%s failed: 0x%X %r" % (method, answer["code"], answer.get("message"))
                    if method == "eventStream_create":
                        made.append(answer["result"])
                    return None
                return next_call, judge
            threads = [threading.Thread(target=keep_calling, args=(peer, stop, faults) + churn(peer, sources[name]),
                                        kwargs={"window": 1}, daemon=True)
                       for peer, name in ((proxying, PHASE_PREFIX + "END_OF_SIMULATION"), (owning, "TAVI_LOG_MESSAGE"))]
            for thread in threads:
                thread.start()
            time.sleep(BESIDE_SECONDS)
            stop.set()
            for thread in threads:
                thread.join(END_BOUND)
            engine = proxying.result(0, "instanceRegistry_getInstanceInfoByName",
                                     {"instName": "framework.SimulationEngine"})["instId"]
            proxying.result(engine, "simulation_requestShutdown")
            status, _ = program.wait_until(time.monotonic() + EXIT_BOUND)
            sys.stderr.write("instance 0's streams: %s\n" % dict(counts))
            self.assertEqual([], faults[:5], "%d faults" % len(faults))
            self.assertGreater(counts["eventStream_create"], 0)
            self.assertEqual(0, status, program.tail())
        finally:
            program.close()

    def test_streams_left_on_every_component_through_the_end(self):
        """A debugger makes streams of every component's sources (three
        each) and leaves them there; the run ends on a shutdown request or
        SIGTERM, and the program ends with that end's status: the streams go
        while what they were made of is still there, the components that
        registered their instances themselves included."""
        for end, expected in (("shutdown", 0), ("SIGTERM", 143)):
            with self.subTest(end=end):
                program = Program()
                try:
                    self.assertIsNotNone(program.port, program.tail())
                    peer = program.connect("client.leaving")
                    made = set()
                    for entry in peer.result(0, "instanceRegistry_getList", {"prefix": "component"}):
                        answer = peer.call(entry["instId"], "event_getEventSources")
                        for source in answer.get("result", [])[:3]:
                            created = peer.call(entry["instId"], "eventStream_create",
                                                {"evSrcId": source["evSrcId"], "ecInstId": peer.id,
                                                 "ecFunc": "ec_left"})
                            if "result" in created:
                                made.add(entry["instName"])
                    # The secure enclave's memory registers its own instance.
                    self.assertIn("component.Meridan.se.nvm", made)
                    if end == "shutdown":
                        engine = peer.result(0, "instanceRegistry_getInstanceInfoByName",
                                             {"instName": "framework.SimulationEngine"})["instId"]
                        peer.result(engine, "simulation_requestShutdown")
                    else:
                        program.process.send_signal(signal.SIGTERM)
                    status, _ = program.wait_until(time.monotonic() + EXIT_BOUND)
                    sys.stderr.write("%s: streams on %d components\n" % (end, len(made)))
                    self.assertEqual(expected, status, program.tail())
                finally:
                    program.close()

    def test_resets_while_a_debugger_holds_reset_enter(self):
        """A debugger follows RESET_ENTER with a synchronous callback, which
        it answers once a simulationTime_get it sends from it is answered;
        three debuggers keep stopping, resetting and running the simulation.
        The reset phases come in turn, one reset at a time; a reset, run or
        stop that comes while the holder's callback waits is carried out once
        the reset in progress is over: each is answered with success (or
        E_simulation_running, a reset while the simulation runs), every reset
        answered with success was carried out (its phases came), and the
        simulation ran and stopped. A shutdown request sent meanwhile ends the
        run within EXIT_BOUND seconds, with status 0."""
        program = Program()
        try:
            self.assertIsNotNone(program.port, program.tail())
            # The watcher's streams first: each phase reaches it before the
            # holder's callback waits, so that a reset begun inside that wait
            # shows among the phases.
            watcher = program.connect("client.watcher")
            engine = watcher.result(0, "instanceRegistry_getInstanceInfoByName",
                                    {"instName": "framework.SimulationEngine"})["instId"]
            for name in RESET_PHASES:
                source = watcher.result(engine, "event_getEventSource", {"name": PHASE_PREFIX + name})["evSrcId"]
                watcher.result(engine, "eventStream_create",
                               {"evSrcId": source, "ecInstId": watcher.id, "ecFunc": "ec_" + name})
            source = watcher.result(engine, "event_getEventSource", {"name": TIME_EVENT})["evSrcId"]
            watcher.result(engine, "eventStream_create", {"evSrcId": source, "ecInstId": watcher.id,
                                                          "ecFunc": "ec_state"})
            holder = program.connect("client.holder")
            source = holder.result(engine, "event_getEventSource", {"name": PHASE_PREFIX + "RESET_ENTER"})["evSrcId"]
            holder.result(engine, "eventStream_create",
                          {"evSrcId": source, "ecInstId": holder.id, "ecFunc": "ec_hold", "syncEc": True})
            faults = []
            stop = threading.Event()
            ending = threading.Event()
            counts = collections.Counter()
            held = []

            def hold():
                while not stop.is_set():
                    incoming = holder.next_request(0.1)
                    if incoming is None:
                        if holder.gone:
                            return
                        continue
                    held.append(incoming["method"])
                    try:
                        holder.wait(holder.send(engine, "simulationTime_get"))
                        holder.answer(incoming)
                    except OSError:
                        return

            steps = [(engine, "simulationTime_stop", None), (engine, "simulation_reset", {"allowPartialReset": True}),
                     (engine, "simulation_reset", {"allowPartialReset": True}), (engine, "simulationTime_run", None)]

            def judge(method, answer):
                if "result" in answer:
                    counts[method, "done"] += 1
                    return None
                counts[method, "0x%X" % answer["code"]] += 1
                if method == "simulation_reset" and answer["code"] == 0xE14E:
                    return None
                # Once the shutdown has been asked for.
                if answer["code"] == E_operation_interrupted and ending.is_set() and (
                        "ended" in answer.get("message", "") or "shutting down" in answer.get("message", "")):
                    return None
                return "%s refused: 0x%X %r" % (method, answer["code"], answer.get("message"))
            changers = [program.connect("client.changer") for _ in range(3)]
            # Daemons all: a case that fails leaves none behind it.
            holding = threading.Thread(target=hold, daemon=True)
            holding.start()
            # One reset alone first: it waits for the holder's answer.
            stand_still(changers[0], engine)
            changers[0].result(engine, "simulation_reset", {"allowPartialReset": True})
            self.assertEqual(["ec_hold"], held)
            threads = [holding] + [
                threading.Thread(target=keep_calling, args=(peer, stop, faults, lambda step: steps[step % 4], judge),
                                 kwargs={"ending": ending}, daemon=True)
                for peer in changers]
            for thread in threads[1:]:
                thread.start()
            time.sleep(BESIDE_SECONDS)
            ending.set()
            asked = holder.send(engine, "simulation_requestShutdown")
            answered = holder.wait(asked)
            shutdown_at = time.monotonic()
            status, exited = program.wait_until(shutdown_at + EXIT_BOUND)
            stop.set()
            for thread in threads:
                thread.join(END_BOUND)
            received = watcher.methods_received()
            phases = [name[len("ec_"):] for name in received if name.startswith("ec_") and name != "ec_state"]
            with watcher.changed:
                states = [message["params"].get("fields", {}).get("RUNNING") for message in watcher.notifications
                          if message["method"] == "ec_state"]
            wrong = [n for n, name in enumerate(phases) if name != RESET_PHASES[n % 3]]
            sys.stderr.write("%d resets followed; %s\n" % (len(phases) // 3, dict(counts)))
            self.assertEqual("success", "success" if answered and "result" in answered else repr(answered))
            self.assertEqual(0, status, "the program did not end within %d s of the shutdown: %s" % (
                EXIT_BOUND, program.tail()))
            self.assertEqual([], faults[:5], "%d faults" % len(faults))
            self.assertEqual([], wrong[:1], "reset phases not in turn: %s" % " ".join(phases[:30]))
            # Carried out, not merely answered: the phases of every reset
            # answered with success (and of the first one), and the
            # simulation running and standing again after it.
            self.assertEqual(counts["simulation_reset", "done"] + 1, len(phases) // 3, dict(counts))
            self.assertGreater(counts["simulationTime_run", "done"], 0, dict(counts))
            self.assertIn(True, states, "the simulation never ran again")
            self.assertIn(False, states[states.index(True):] if True in states else [], "nor stood again")
        finally:
            program.close()

    def test_a_plug_in_ends_the_process_from_its_function(self):
        """A debug-protocol plug-in loaded through plugin_load ends the
        process with std::exit from a debugger's request: the program ends
        at once with that status, three rounds."""
        plugin = os.environ.get("MERIDAN_RUN_EXIT_PLUGIN")
        if not plugin:
            self.skipTest("MERIDAN_RUN_EXIT_PLUGIN names no plug-in")
        for number in range(3):
            with self.subTest(round=number + 1):
                program = Program()
                try:
                    self.assertIsNotNone(program.port, program.tail())
                    peer = program.connect("client.quitting")
                    peer.result(0, "plugin_load", {"path": plugin})
                    exiting = peer.result(0, "instanceRegistry_getInstanceInfoByName",
                                          {"instName": "client.exiting"})["instId"]
                    peer.send(exiting, "test_exit", {"payload": 7})
                    told = time.monotonic()
                    status, exited = program.wait_until(told + EXIT_BOUND)
                    self.assertEqual(7, status, program.tail())
                    sys.stderr.write("round %d: ended %.0f ms after the request\n" % (
                        number + 1, 1000 * (exited - told)))
                finally:
                    program.close()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
