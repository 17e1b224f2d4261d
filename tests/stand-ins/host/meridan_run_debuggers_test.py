#!/usr/bin/env python3
"""meridan-run end to end while debuggers keep talking to it through the end
of the run, read by the independent client of tavi_wire.py (Python standard
library, no code shared with the program).

One or three debuggers connect to the debug server and send, in a loop and
without pause, simulation_reset, simulationTime_run, simulationTime_stop and
simulationTime_get on "framework.SimulationEngine", and a memory_read and a
resource_read of the PC on host.cluster0.cpu0; the first one also follows the
simulation phases from the resets to the end. The run then ends by its time
limit, by SIGTERM or by a debugger's simulation_requestShutdown, and in every
round:

- the program ends with the status of that end (0, 143, 0), within a bound;
- every request is answered at most once, and every request whose sending
  was done before END_OF_SIMULATION reached the phase follower is answered;
- once the end was announced (END_OF_SIMULATION reached the follower, or the
  shutdown request was answered), reset, run and stop are refused with
  E_operation_interrupted and a message saying the simulation ended or is
  shutting down; simulationTime_get answers the time at the end, not
  running; requests to components that are gone crash nothing;
- the phases end with END_OF_SIMULATION, TERMINATE_ENTER, TERMINATE and
  TERMINATE_LEAVE, once each, with no reset among them and nothing after.

Usage: meridan_run_debuggers_test.py <meridan-run> [TestClass[.test_method]]
MERIDAN_RUN_DEBUGGERS_ROUNDS: the rounds per end and number of debuggers (3;
25 makes it a stress run).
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Framework", "tavi", "server"))
from tavi_wire import CONNECT, OK_REPLY, Connection, decode_message, request, response, u64_frame  # noqa: E402

PROGRAM = None
ROUNDS = int(os.environ.get("MERIDAN_RUN_DEBUGGERS_ROUNDS", "3"))
# Generous bounds: the platform is built and run on a machine that may be
# loaded; none of them is waited for unless something is wrong.
STARTUP_BOUND = 120
END_BOUND = 120
CLOSE_BOUND = 30
# A debugger keeps this many requests unanswered at most.
WINDOW = 4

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
    the time it arrived; the driver thread sets up, then sends the loop's
    requests with at most WINDOW unanswered, until the connection ends."""

    def __init__(self, number, port, shared, follows_phases, requests_shutdown):
        self.number = number
        self.port = port
        self.round = shared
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
                    self.lock.notify_all()
                if sent is not None and sent.in_loop and first:
                    self.round.note(lambda: self.round.talking.add(self.number))
            elif message["kind"] == "request":
                # Nobody should call a debugger here; answered so that no
                # caller waits on it.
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
            if self.follows_phases:
                self.follow_phases(engine)
                self.round.note(lambda: setattr(self.round, "followed", True))
            elif not self.round.wait_for(lambda: self.round.followed, STARTUP_BOUND):
                self.setup_failure = "the follower did not follow the phases within %d s" % STARTUP_BOUND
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

    def follow_phases(self, engine):
        """One stream per phase followed, the callbacks as notifications."""
        for name in RESET_PHASES + END_PHASES:
            source = self.result(engine, "event_getEventSource", {"name": PHASE_PREFIX + name})["evSrcId"]
            stream = self.result(engine, "eventStream_create",
                                 {"evSrcId": source, "ecInstId": self.id, "ecFunc": "ec_phase"})
            with self.lock:
                self.streams[stream] = name

    def loop(self, engine, core, pc):
        steps = [
            (engine, "simulation_reset", {"allowPartialReset": True}),
            (engine, "simulationTime_run", None),
            (engine, "simulationTime_stop", None),
            (engine, "simulationTime_get", None),
            (core, "memory_read", {"spaceId": 0, "address": DRAM, "byteWidth": 4, "count": 1}),
            (core, "resource_read", {"rscIds": [pc]}),
        ]
        step = 0
        while True:
            with self.lock:
                self.lock.wait_for(lambda: self.outstanding < WINDOW or self.closed_at is not None or
                                   self.round.abandon)
                if self.closed_at is not None or self.round.abandon:
                    return
            if self.requests_shutdown and self.shutdown_id is None and self.round.all_talking():
                self.shutdown_id = self.send(engine, "simulation_requestShutdown", in_loop=True)
                if self.shutdown_id is None:
                    return
                continue
            dest, method, params = steps[step % len(steps)]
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


def judge(shared, debuggers, expected_status, status, output, signalled):
    """The faults of one round: (kind, detail) pairs; a kind names what went
    wrong, the detail shows an instance of it."""
    faults = []
    tail = last_lines(output)
    if status == "killed":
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
    shared = Round(ending, count)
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
        try:
            if not port_found.wait(STARTUP_BOUND) or not port:
                process.kill()
                process.wait()
                return [("no debug server port within %d s" % STARTUP_BOUND, last_lines(output))], 0, 0, ""
            debuggers = [Debugger(n, port[0], shared, n == 0, ending == "shutdown" and n == count - 1)
                         for n in range(count)]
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
            try:
                status = process.wait(END_BOUND)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                status = "killed"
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
    faults = judge(shared, debuggers, expected, status, output, signalled)
    sent = sum(len(d.sent) for d in debuggers)
    answered = sum(1 for d in debuggers for i in d.sent if d.answers.get(i))
    shown = "%d sent, %d answered" % (sent, answered)
    if debuggers:
        follower = debuggers[0]
        ends = [arrived for stream, _, arrived in follower.phases
                if follower.streams.get(stream) == "END_OF_SIMULATION"]
        if ends and follower.closed_at is not None:
            shown += ", the follower's connection ended %.0f ms after END_OF_SIMULATION" % (
                1000 * (follower.closed_at - ends[0]))
    return faults, sent, answered, shown


class DebuggersThroughTheEnd(unittest.TestCase):
    """Each end of the run, with one and with three debuggers, ROUNDS times."""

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


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
