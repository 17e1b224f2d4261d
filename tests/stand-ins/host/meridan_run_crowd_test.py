#!/usr/bin/env python3
"""A randomized crowd of debuggers, all drawn from one seed, drives a
program with a Tavi server (meridan-run, or in the sanitizer builds the
engine's test host) through several connections at once and checks, after
every step, what a debugger may count on, whatever the others do. The wire
is spoken by scripts/tavi_client.py (Python standard library, no code
shared with the program).

What the crowd calls:

- every function that instance_getFunctionInfo lists for an instance that
  instanceRegistry_getList gives, unless EXCLUDED names it (with why); its
  arguments are built from the function's "args" and from the objects made
  so far (instance, event source, stream and buffer ids), a few broken on
  purpose and marked so;
- beside those: event streams on the engine's, a core's and instance 0's
  sources and on proxy sources that the debuggers register themselves, whose
  questions they answer at once, late or never, synchronous and not; event
  buffers made, flushed and destroyed; resets, runs and stops; state
  notices; instanceRegistry_getList with properties; pipelined bursts of
  padded stops; connections closed and opened again. Every request the
  program makes to a debugger (a synchronous callback, a question to an
  event source or a proxy's target, a property list) is answered at once,
  late or never. TAVI_SYNC_CALLBACK_TIMEOUT_MS shortens the callbacks'
  time-out (60 s) to CALLBACK_TIMEOUT.

Each program ends one way: a debugger's simulation_requestShutdown, its
--timelimit, SIGINT, SIGTERM, a debug-protocol plug-in's std::exit from a
request to it, or from a thread of its own (meridan-run; the engine host
has the shutdown and the exit from a request); after a shutdown or a limit
that a hung END_OF_SIMULATION follower holds, sometimes a signal as well.
Programs are started until each end has been reached at least once and the
crowd has run for MERIDAN_CROWD_SECONDS (60), for three times that at most.

What is checked, as each answer comes and after every step:

- every request is answered once, and within CALLBACK_TIMEOUT plus
  ANSWER_SLACK of its sending or of the last request that the program made
  to a debugger meanwhile (the program serves one wait for a debugger at a
  time, each over within that time-out), until the end is asked for;
- each connection writes a memory word of its own with a sequence number
  and reads it back: every read returns that connection's last earlier
  write (unless a checkpoint was restored meanwhile, or the read was sent
  while the program waited for the connection's own callback: it is then
  served ahead of what of the connection's waits behind a deferred request);
- an error code outside the function's own list ("errors" of its function
  information) fails, unless UNDECLARED names it with its cause; so do
  0xE12D (answer your callback first), 0xE13C (the simulation is shutting
  down or has ended) and 0xE12A (a bound of what waits) unless their cause
  held: the program had sent that connection a request it had not answered
  when it sent its own, an end had been asked for, the crowd had more in
  flight than the bound; an argument error passes only where the crowd
  broke an argument on purpose; no answer says "nested too deeply";
- no FATAL ERROR line (a lock check's abort among them), no "nested too
  deeply" and no sanitizer report on the program's output;
- the program ends with the status of its end within END_BOUND seconds of
  the end's request (CALLBACK_TIMEOUT plus ANSWER_SLACK more while an
  END_OF_SIMULATION follower holds its callback, and END_BOUND after a
  signal then), meridan-run with its statistics and its --dump file;
- meridan-run's resident size stays within RSS_GROWTH of its size once the
  crowd has connected (not under a sanitizer, whose own memory grows).

It prints, per function, the calls and the successes; with the full time,
each of SHOWN (proxy streams made and destroyed, buffer flushes, resets,
runs, stops, notices, lists with properties) must have succeeded at least
SHOWN_AT_LEAST times.

A failure prints the seed and keeps the file of the steps each debugger
took (tempfile; its path is printed). MERIDAN_CROWD_SEED replays the steps
of a seed (not how they interleave); MERIDAN_CROWD_SECONDS runs it longer.

Usage: meridan_run_crowd_test.py meridan-run PROGRAM EXIT_PLUGIN
       meridan_run_crowd_test.py engine-host PROGRAM EXIT_PLUGIN
"""
import collections
import fnmatch
import heapq
import os
import random
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, decode_message, request, response, u64_frame  # noqa: E402

# Under a sanitizer every step takes several times as long.
SLOWER = 2 if os.environ.get("MERIDAN_SANITIZED") else 1
# The callbacks' time-out in the crowd's programs, seconds: longer than
# END_BOUND, so that an end that waits out a callback shows.
CALLBACK_TIMEOUT = 4.0 * SLOWER
ANSWER_SLACK = 1.0 * SLOWER
# The control connection's requests in flight while it collects the
# instances' functions.
INVENTORY_WINDOW = 8
END_BOUND = 2.0 * SLOWER
RSS_GROWTH = 128 << 20
# Generous bounds of what is no check: a program's start, its set-up.
STARTUP_BOUND = 120
SECONDS = float(os.environ.get("MERIDAN_CROWD_SECONDS", "60"))
SHOWN_AT_LEAST = 20
SHOWN = ("proxy stream create", "proxy stream destroy", "eventBuffer_flush", "simulation_reset",
         "simulationTime_run", "simulationTime_stop", "simulationTime_notifyStateChanged",
         "instanceRegistry_getList with properties")

ENGINE = "framework.SimulationEngine"
TIME_EVENT = "TAVI_SIMULATION_TIME_EVENT"
PHASE = "TAVI_SIM_PHASE_"
END_OF_SIMULATION = PHASE + "END_OF_SIMULATION"

# ---- Error codes, as the protocol numbers them ----

# From 0xE100 on, without a gap.
PROTOCOL_ERRORS = (
    "E_unknown_instance_id", "E_unknown_resource_id", "E_data_size_error", "E_unknown_memory_space_id",
    "E_unknown_event_source", "E_unknown_event_field", "E_unknown_event_stream_id", "E_unknown_disassembly_mode",
    "E_unknown_callback_instance_id", "E_syncEc_mode_not_supported", "E_counter_mode_not_supported",
    "E_unknown_file_descriptor", "E_invalid_context", "E_unknown_sync_level", "E_invalid_instName",
    "E_instance_already_registered", "E_function_not_supported_by_instance", "E_unsupported_argument_name",
    "E_unsupported_argument_value", "E_address_out_of_range", "E_unknown_resource_group",
    "E_unknown_event_source_id", "E_io_error", "E_unknown_image_format", "E_image_format_error",
    "E_error_opening_file", "E_missing_mandatory_argument", "E_not_supported_for_event_source", "E_not_a_counter",
    "E_unaligned_access", "E_unsupported_attribute_name", "E_unsupported_attribute_value",
    "E_unsupported_attribute_combination", "E_unsupported_breakpoint_type", "E_unsupported_argument_combination",
    "E_invalid_rwMode", "E_unknown_breakpoint_id", "E_unsupported_translation", "E_unit_not_supported",
    "E_unknown_function_name", "E_writing_init_time_parameter", "E_not_connected", "E_index_out_of_range",
    "E_unknown_table_id", "E_argument_type_mismatch", "E_not_supported_while_instance_is_blocked",
    "E_unsupported_mode", "E_unknown_instance_name", "E_connection_refused", "E_timeout", "E_unknown_hostname",
    "E_socket_error", "E_thread_error", "E_not_compatible", "E_already_connected",
    "E_error_reading_write_only_resource", "E_error_writing_read_only_resource", "E_error_reading_resource",
    "E_error_writing_resource", "E_not_implemented", "E_operation_interrupted", "E_error_setting_breakpoint",
    "E_error_deleting_breakpoint", "E_error_creating_event_stream", "E_error_enabling_event_stream",
    "E_error_disabling_event_stream", "E_error_memory_abort", "E_approximation", "E_value_not_available",
    "E_current_thread_does_not_have_a_message_queue", "E_server_already_running", "E_server_not_running",
    "E_error_loading_dso", "E_invalid_plugin", "E_plugin_already_loaded", "E_error_writing_read_only_cell",
    "E_invalid_breakpoint_condition", "E_full_reset_not_supported", "E_simulation_running",
    "E_function_already_registered", "E_event_source_already_registered", "E_error_saving_checkpoint",
    "E_error_restoring_checkpoint", "E_unsupported_option_name", "E_unsupported_option_value",
    "E_unsupported_option_combination", "E_stepping_blocked", "E_unknown_resource_name",
    "E_unknown_event_buffer_id", "E_syntax_error")
CODE_NAMES = {0xE100 + n: name for n, name in enumerate(PROTOCOL_ERRORS)}
CODE_NAMES.update({0xE160: "E_help_message", 0xEF00: "E_internal_error", 0xEF10: "E_type_mismatch",
                   0xEF11: "E_unknown_member", 0xEF12: "E_json_parse_error", 0xEF13: "E_invalid_numeric_value",
                   (1 << 32) - 176: "E_u64json_encoding_error", (1 << 32) - 177: "E_malformatted_request",
                   (1 << 32) - 178: "E_malformatted_response"})
CODES = {name: code for code, name in CODE_NAMES.items()}
E_CALLBACK_FIRST = CODES["E_not_supported_while_instance_is_blocked"]
E_ENDED = CODES["E_operation_interrupted"]
E_BOUND = CODES["E_index_out_of_range"]
E_TIMEOUT = CODES["E_timeout"]
# What the function decoder and the readers of arguments answer for
# arguments that are missing or of another type, whatever the function.
ARGUMENT_ERRORS = {CODES[name] for name in ("E_missing_mandatory_argument", "E_argument_type_mismatch",
                                            "E_type_mismatch", "E_unknown_member")}
# What a request meets when an instance it names, or asks, went with its
# connection meanwhile (a debugger of the crowd that left).
DEPARTED_ERRORS = {CODES[name] for name in ("E_unknown_instance_id", "E_not_connected",
                                            "E_unknown_callback_instance_id")}
# What waits for the simulation thread is bounded per connection (4,096
# messages or 32 MiB) and in all, by a bound of the same order: a refusal
# for the bound is taken as caused once the crowd has a quarter of that in
# flight.
BOUND_MESSAGES = 1024
BOUND_BYTES = 8 << 20

# Functions the crowd does not call, and why.
EXCLUDED = {
    "simulation_requestShutdown": "ends the run: the crowd asks for it as one of its ends",
    "tcpServer_stop": "stops the server that the crowd talks through",
    "tcpServer_start": "would listen on ports of the machine beside the crowd's server once it stops",
    "service_connect": "connects the program to servers elsewhere on the network",
    "service_disconnect": "goes with service_connect",
    "plugin_load": "loads code into the program: the crowd loads its exit plug-in for the plug-ins' ends",
    "test_exit": "the exit plug-in's end of the process: one of the crowd's ends",
    "test_exit_from_thread": "the exit plug-in's end of the process: one of the crowd's ends",
    "ec_*": "the instance's own event callbacks, which the framework calls: a call fakes an event that the "
            "instance acts on (an instance removed, the shutdown)",
}

# Codes a function answers by design that its function information does not
# list, each with the condition under which it passes.
UNDECLARED = {
    ("instance_getCppInterface*", "E_not_compatible"): "a host pointer is given only to callers in the "
                                                       "program's own process",
    ("simulation_reset", "E_simulation_running"): "a partial reset is refused while the simulation runs",
    ("simulation_reset", "E_full_reset_not_supported"): "a reset without allowPartialReset, of a simulation "
                                                        "of several subsystems",
}


def code_name(code):
    return CODE_NAMES.get(code, "0x%X" % code)


def excluded(name):
    return next((reason for pattern, reason in EXCLUDED.items() if fnmatch.fnmatchcase(name, pattern)), None)


def now():
    return time.monotonic()


# ---- What is found ----

class Faults:
    """Faults by family: how often, and the first example of each."""

    def __init__(self):
        self.lock = threading.Lock()
        self.kinds = collections.OrderedDict()

    def add(self, family, detail):
        with self.lock:
            count, example = self.kinds.get(family, (0, detail))
            self.kinds[family] = (count + 1, example)

    def report(self):
        with self.lock:
            return "\n".join("  %d x %s\n      first: %s" % (count, family, example)
                             for family, (count, example) in self.kinds.items())


class Counts:
    """Per function (and per feature of SHOWN): calls, successes and the
    errors answered."""

    def __init__(self):
        self.lock = threading.Lock()
        self.calls = collections.Counter()
        self.successes = collections.Counter()
        self.errors = collections.defaultdict(collections.Counter)

    def note(self, name, answer):
        with self.lock:
            self.calls[name] += 1
            if "result" in answer:
                self.successes[name] += 1
            else:
                self.errors[name][code_name(answer["code"])] += 1

    def table(self):
        with self.lock:
            width = max([len(name) for name in self.calls] + [10])
            return "\n".join("  %-*s %7d calls %7d successes  %s" % (
                width, name, self.calls[name], self.successes[name],
                ", ".join("%s %d" % item for item in self.errors[name].most_common()))
                for name in sorted(self.calls))


class StepLog:
    """The steps of every debugger, one line each, in a file of tempfile's."""

    def __init__(self, seed):
        handle, self.path = tempfile.mkstemp(prefix="debugger_crowd-%d-" % seed, suffix=".steps.txt")
        self.file = os.fdopen(handle, "w")
        self.lock = threading.Lock()

    def write(self, line):
        with self.lock:
            self.file.write(line + "\n")

    def close(self, keep):
        self.file.close()
        if not keep:
            os.unlink(self.path)


# ---- The programs under test ----

class Target:
    """How one kind of program is started and what it offers the crowd: its
    ends, the instance whose memory holds the connections' words (a word
    each from `words` on; `scratch` for the other writes), a core."""

    def __init__(self, kind, program, plugin):
        self.kind = kind
        self.program = program
        self.plugin = plugin
        if kind == "meridan-run":
            self.ends = ("shutdown", "limit", "SIGINT", "SIGTERM", "plug-in request", "plug-in thread")
            self.memory = "component.Meridan.host.cluster0.cpu0"
            self.core = self.memory
            self.words = 0x80100000
            self.scratch = 0x80200000
        else:
            # No exit from a thread of its own: this host has no exit handler
            # that ends the simulation thread's run first, as meridan-run's
            # host entry does, so such an exit would destroy the engine under
            # the running simulation.
            self.ends = ("shutdown", "plug-in request")
            self.memory = "component.Meridan.ram"
            self.core = "component.Meridan.cpu"
            self.words = 0x1000
            self.scratch = 0x8000

    def command(self, end, limit):
        if self.kind == "meridan-run":
            line = [self.program, "-C", "disable_visualisation=true", "--stat", "--dump",
                    "host.cluster0.cpu0=dump.bin@0x%x,64" % self.words]
            if end == "limit":
                line += ["--timelimit", "%d" % limit]
            return line
        # Ports of its own, apart from the other wire tests'.
        return [self.program, "tcpserver,port=29600,endport=29663"]


EXPECTED_STATUS = {"shutdown": 0, "limit": 0, "SIGINT": 130, "SIGTERM": 143, "plug-in request": 7,
                   "plug-in thread": 7}


class Program:
    """One started program and what the crowd knows of it, shared by its
    debuggers; `lock` guards what changes."""

    def __init__(self, crowd, number, config):
        self.crowd = crowd
        self.target = crowd.target
        self.number = number
        self.config = config
        self.lock = threading.Lock()
        self.directory = tempfile.TemporaryDirectory()
        self.checkpoints = os.path.join(self.directory.name, "checkpoints")
        os.mkdir(self.checkpoints)
        self.output = []
        self.port = None
        self.started_line = None
        self.end_asked = None
        self.plugin_loaded = None
        self.last_wait = 0.0
        self.asked = []
        self.restores = []
        self.departures = []
        self.debuggers = {}
        self.stopping = threading.Event()
        self.rss_base = None
        self.rss_most = 0
        self.rss_noted = False
        self.in_flight = [0, 0]
        self.failed = False
        # Filled by the set-up: instance ids and names, each instance's
        # function information, the event sources, resources, streams and
        # buffers known on each instance, the proxies the crowd registered.
        self.instances = {}
        self.functions = {}
        self.callable = []
        self.sources = collections.defaultdict(dict)
        self.resources = {}
        self.streams = collections.defaultdict(set)
        self.buffers = collections.defaultdict(set)
        self.proxies = []
        self.proxy_serial = 0
        environment = dict(os.environ, TAVI_SYNC_CALLBACK_TIMEOUT_MS="%d" % (1000 * CALLBACK_TIMEOUT))
        if self.target.kind == "meridan-run":
            environment.update(TAVI_START_SERVER="1", TAVI_PRINT_PORT_NUMBER="1")
        if config["end"] == "plug-in thread":
            environment["TEST_PLUGIN_EXIT_THREAD"] = "1"
        self.popen_at = now()
        if config["end"] == "limit":
            # No limit can end the run before the program has started.
            self.end_asked = self.popen_at + config["limit"]
        self.process = subprocess.Popen(self.target.command(config["end"], config["limit"]),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        cwd=self.directory.name, env=environment)
        self.found = threading.Event()
        self.reader = threading.Thread(target=self.read_output, daemon=True)
        self.reader.start()

    def where(self):
        return "seed %d, program %d (%s)" % (self.crowd.seed, self.number, self.config["end"])

    def fault(self, family, detail):
        self.failed = True
        self.crowd.faults.add(family, "%s: %s" % (self.where(), detail))

    def read_output(self):
        for raw in self.process.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            with self.lock:
                self.output.append(line)
            if self.port is None and line.startswith("Tavi server started listening to port "):
                self.port = int(line.rsplit(" ", 1)[1])
                self.found.set()
            if self.started_line is None and line.startswith("Simulation is started"):
                self.started_line = now()
            for pattern, family in (("FATAL ERROR", "a FATAL ERROR line on the program's output"),
                                    ("nested too deeply", "\"nested too deeply\" on the program's output"),
                                    ("ERROR: AddressSanitizer", "a sanitizer's report"),
                                    ("ERROR: LeakSanitizer", "a sanitizer's report"),
                                    ("WARNING: ThreadSanitizer", "a sanitizer's report"),
                                    ("runtime error:", "a sanitizer's report")):
                if pattern in line:
                    self.fault(family, line.strip()[:300])
        self.found.set()

    def tail(self, count=12):
        with self.lock:
            return "\n".join(self.output[-count:] if count else self.output)

    def printed(self, text):
        with self.lock:
            return any(text in line for line in self.output)

    # ---- What the checks know of the program's waits and of the crowd ----

    def note_asked(self, entry):
        with self.lock:
            self.asked.append(entry)
            self.last_wait = max(self.last_wait, entry.arrived)

    def departed_between(self, begin, end):
        """Whether an instance of the crowd went (its connection closed, or it
        was unregistered) between begin and end: a request may still meet it."""
        with self.lock:
            return any(begin <= departed <= end for departed in self.departures)

    def restored_between(self, begin, end):
        """Whether a checkpoint restore that may have succeeded ran while
        [begin, end]: what memory holds may then be the checkpoint's."""
        with self.lock:
            return any(sent.sent_at <= end and (not sent.answers or ("result" in sent.answers[0][0] and
                                                                     sent.answers[0][1] >= begin))
                       for sent in self.restores)

    def answer_deadline(self, sent_at):
        """By when a request sent at sent_at must be answered: the program
        serves one wait for a debugger at a time, each over within
        CALLBACK_TIMEOUT; a request is answered within ANSWER_SLACK of the
        last wait that can come before it, which began by the last request
        the program made to a debugger so far."""
        with self.lock:
            return max(sent_at, self.last_wait) + CALLBACK_TIMEOUT + ANSWER_SLACK

    def waits_between(self, begin, end):
        """Whether the program asked a debugger something between begin and
        end, or was waiting for an answer then."""
        with self.lock:
            return any(entry.arrived <= end and (entry.answered is None or entry.answered >= begin) and
                       entry.arrived >= begin - CALLBACK_TIMEOUT for entry in self.asked)

    def waited_out(self, begin, end):
        """Whether a debugger of the crowd answered a request of the program
        late, or not at all, during [begin, end]: the program may have given
        it up (E_timeout), by the callbacks' time-out or by the shorter bound
        of a question to a peer."""
        with self.lock:
            return any(begin - CALLBACK_TIMEOUT <= entry.arrived <= end and not entry.prompt for entry in self.asked)

    def rss(self):
        try:
            with open("/proc/%d/status" % self.process.pid) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) * 1024
        except OSError:
            pass
        return None

    def live_debuggers(self):
        with self.lock:
            return [debugger for debugger in self.debuggers.values() if debugger.gone is None]


# ---- A debugger of the crowd ----

class Asked:
    """A request the program made to a debugger; answered is when the answer
    left (None: not yet, or never)."""

    def __init__(self, message, arrived):
        self.message = message
        self.arrived = arrived
        self.answered = None
        self.prompt = True


class Sent:
    """A request of the crowd: what it was, when it left, what came back."""

    def __init__(self, request_id, dest, method, params, feature, broken, size, step, on_answer):
        self.id = request_id
        self.dest = dest
        self.method = method
        self.params = params
        self.feature = feature
        self.broken = broken
        self.size = size
        self.step = step
        self.on_answer = on_answer
        self.sent_at = None
        self.answers = []
        self.late_noted = False
        self.writes_before = None


class Debugger:
    """One connection of the crowd with its registered instance. A thread
    reads what comes: answers, which it judges; requests to it, which it
    answers by its profile: at once, late (the crowd's timer sends the
    answer) or never. The slot's thread sends its steps."""

    def __init__(self, program, slot, generation, rng_answers, profile):
        self.program = program
        self.crowd = program.crowd
        self.slot = slot
        self.generation = generation
        self.rng_answers = rng_answers
        self.profile = profile
        self.lock = threading.Condition()
        self.send_lock = threading.Lock()
        self.sent = {}
        self.outstanding = {}
        self.asked = []
        self.gone = None
        self.closed_by_us = False
        self.counter = 0
        self.id = 0
        self.streams = collections.defaultdict(set)
        self.proxy_streams = set()
        self.buffers = collections.defaultdict(set)
        self.proxies = []
        self.target_streams = set()
        self.extra_instances = []
        self.word_writes = []
        self.word_checks = []
        self.word_address = program.target.words + 8 * slot
        self.sequence = 0
        self.conn = Connection(program.port, CONNECT, timeout=STARTUP_BOUND)
        if self.conn.header() != OK_REPLY:
            raise OSError("the handshake was refused")
        self.conn.sock.settimeout(None)
        self.port = self.conn.sock.getsockname()[1]
        self.throttled = False
        self.reader = threading.Thread(target=self.read_all, daemon=True)
        self.reader.start()
        answer = self.call(0, "instanceRegistry_registerInstance",
                           {"instName": "client.crowd%d" % slot, "uniquify": True})
        if answer is None or "result" not in answer:
            raise OSError("not registered: %s" % answer_text(answer))
        self.id = answer["result"]["instId"]

    def where(self, sent=None):
        text = "debugger %d.%d" % (self.slot, self.generation)
        if sent is not None:
            text += ", step %s, %s to %d" % (sent.step, sent.method, sent.dest)
        return text

    # ---- The wire ----

    def send(self, dest, method, params=None, feature=None, broken=False, step=None, on_answer=None):
        """Sends a request without waiting; its Sent, or None when the
        connection no longer takes it."""
        params = params or {}
        with self.send_lock:
            with self.lock:
                if self.gone is not None:
                    return None
                self.counter += 1
                request_id = self.id << 32 | self.counter
            frame = u64_frame(request(request_id, dest, method, params))
            sent = Sent(request_id, dest, method, params, feature, broken, len(frame), step, on_answer)
            with self.lock:
                if method == "memory_read" and params.get("address") == self.word_address:
                    sent.writes_before = len(self.word_writes)
                self.sent[request_id] = sent
                self.outstanding[request_id] = sent
                sent.sent_at = now()
            with self.program.lock:
                self.program.in_flight[0] += 1
                self.program.in_flight[1] += len(frame)
            try:
                self.conn.sock.sendall(frame)
            except OSError as error:
                self.lost("sending: %s" % error)
                return None
        return sent

    def call(self, dest, method, params=None, bound=STARTUP_BOUND):
        """The answer to a request of the set-up; None without one."""
        sent = self.send(dest, method, params)
        return None if sent is None else self.wait(sent, bound)

    def wait(self, sent, bound):
        with self.lock:
            self.lock.wait_for(lambda: sent.answers or self.gone is not None, bound)
            return sent.answers[0][0] if sent.answers else None

    def wait_below(self, window, bound):
        """Waits until fewer than `window` requests are unanswered."""
        with self.lock:
            self.lock.wait_for(lambda: len(self.outstanding) < window or self.gone is not None, bound)

    def read_all(self):
        try:
            while True:
                words = self.conn.read_u64()
                arrived = now()
                message = decode_message(words)
                if message["kind"] == "response":
                    self.take_answer(message, arrived)
                elif message["kind"] == "request":
                    self.take_request(message, arrived)
        except (EOFError, OSError, ValueError, AssertionError, IndexError, struct.error) as error:
            self.lost("%s: %s" % (type(error).__name__, error))

    def lost(self, why):
        with self.lock:
            if self.gone is not None:
                return
            self.gone = why
            abandoned = list(self.outstanding.values())
            self.outstanding.clear()
            self.lock.notify_all()
        with self.program.lock:
            self.program.departures.append(now())
            for sent in abandoned:
                self.program.in_flight[0] -= 1
                self.program.in_flight[1] -= sent.size
        if self.closed_by_us or self.program.stopping.is_set():
            return
        # The server closes a peer for which too much waits to be sent, and
        # says so: a debugger that reads slower than its streams' events come.
        said = "closing connection to 127.0.0.1:%d" % self.port
        deadline = now() + 5 * SLOWER
        while now() < deadline and self.program.process.poll() is None:
            if self.program.printed(said):
                self.throttled = True
                self.crowd.excused["connections the server closed for what waited to be sent to them"] += 1
                return
            time.sleep(0.05)
        # Otherwise the program may be ending: the connection goes with it.
        if self.program.process.poll() is None and (self.program.end_asked is None or
                                                    now() < self.program.end_asked):
            self.program.fault("a connection ended while the program ran", "%s: %s" % (self.where(), why))

    def take_answer(self, message, arrived):
        with self.lock:
            sent = self.sent.get(message["id"])
            if sent is None:
                first = None
            else:
                sent.answers.append((message, arrived))
                first = len(sent.answers) == 1
                if first:
                    self.outstanding.pop(sent.id, None)
            self.lock.notify_all()
        if sent is None:
            self.program.fault("an answer to no request of the connection", "%s: %s" % (
                self.where(), answer_text(message)))
            return
        if not first:
            self.program.fault("a request answered twice", "%s: %s" % (self.where(sent), answer_text(message)))
            return
        with self.program.lock:
            self.program.in_flight[0] -= 1
            self.program.in_flight[1] -= sent.size
        try:
            self.crowd.checker.judge(self, sent, message, arrived)
            if sent.on_answer is not None:
                sent.on_answer(sent, message)
        except Exception as error:  # the crowd's own fault: reported with the seed
            self.program.fault("the crowd's own failure", "%s: %s: %s, judging %s" % (
                self.where(sent), type(error).__name__, error, answer_text(message)))

    # ---- Requests the program makes to this debugger ----

    def take_request(self, message, arrived):
        entry = Asked(message, arrived)
        with self.lock:
            self.asked.append(entry)
        self.program.note_asked(entry)
        method = message["method"]
        policy = self.profile["answers"]
        if method == "ec_" + END_OF_SIMULATION and self.profile.get("holds"):
            policy = self.profile["holds"]
        choice = self.rng_answers.random()
        delay = self.rng_answers.uniform(0.02, 0.5) * CALLBACK_TIMEOUT
        if policy == "never" or (policy == "mixed" and choice < self.profile["never"]):
            entry.prompt = False
            return
        if policy == "prompt" or (policy == "mixed" and choice >= self.profile["never"] + self.profile["late"]):
            delay = 0.0
        entry.prompt = delay == 0.0
        result = self.result_for(message)
        if delay == 0.0:
            self.answer(entry, result)
        else:
            self.crowd.timer.at(arrived + delay, lambda: self.answer(entry, result))

    def answer(self, entry, result):
        frame = u64_frame(response(entry.message["id"], result))
        # Timed under the sending lock: the answer leaves before any request
        # sent after that time.
        with self.send_lock:
            with self.lock:
                if self.gone is not None:
                    return
                entry.answered = now()
            try:
                self.conn.sock.sendall(frame)
            except OSError:
                pass

    def result_for(self, message):
        """What a debugger answers: its callbacks null; the questions that
        its event sources' and its proxies' callers ask, as the owner of
        such a source would."""
        method, params = message["method"], message["params"] or {}
        if method == "event_getEventSource":
            return {"name": params.get("name", ""), "fields": [], "evSrcId": 7}
        if method == "eventStream_create":
            with self.lock:
                esId = max(params.get("minEsId", 0), 1)
                while esId in self.target_streams:
                    esId += 1
                self.target_streams.add(esId)
            return esId
        if method == "eventStream_destroy":
            with self.lock:
                self.target_streams.discard(params.get("esId"))
            return None
        if method == "eventStream_getCounter":
            return 0
        if method in ("eventStream_getState", "instance_getProperties", "instance_getFunctionInfo"):
            return {}
        if method == "perInstanceExecution_getState":
            return {"enable": True}
        if method in ("instance_ping", "instance_ping2"):
            return params.get("payload")
        return None

    def held_when(self, sent, arrived):
        """Whether a request the program made to this connection had come
        before the refusal of `sent` (the connection's messages come in the
        order they were sent) and was still unanswered when `sent` left,
        before the program could have given it up."""
        with self.lock:
            return any(entry.arrived < arrived and (entry.answered is None or entry.answered > sent.sent_at) and
                       sent.sent_at < entry.arrived + CALLBACK_TIMEOUT
                       for entry in self.asked)

    def asked_text(self, moment):
        """The last requests the program made to this connection, timed from moment."""
        with self.lock:
            return ", ".join("%s came %+.3f s, answered %s" % (
                entry.message["method"], entry.arrived - moment,
                "%+.3f s" % (entry.answered - moment) if entry.answered is not None else "never")
                for entry in self.asked[-3:]) or "none"

    def close(self):
        self.closed_by_us = True
        try:
            self.conn.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.conn.close()
        self.reader.join(10)


def answer_text(answer):
    if answer is None:
        return "no answer"
    if "result" in answer:
        return "success %s" % repr(answer["result"])[:160]
    return "error %s (0x%X) %r" % (code_name(answer["code"]), answer["code"], answer.get("message"))


# ---- The checks of every answer ----

class Checker:
    def __init__(self, crowd):
        self.crowd = crowd

    @staticmethod
    def errors_of(program, dest, method):
        """The error names that the function's information lists (None when
        it has no list), the destination's or, where the table has none for
        it, any instance's."""
        info = program.functions.get(dest, {}).get(method)
        if info is None:
            info = next((entry[method] for entry in program.functions.values() if method in entry), None)
        if info is None or "errors" not in info:
            return None
        return {name.rstrip(".") for name in info["errors"]}

    def judge(self, debugger, sent, message, arrived):
        program = debugger.program
        success = "result" in message
        if sent.step is not None:
            self.crowd.counts.note(sent.method, message)
            if sent.feature is not None:
                self.crowd.counts.note(sent.feature, message)
        where = "%s: %s" % (debugger.where(sent), answer_text(message))
        if program.end_asked is None or sent.sent_at < program.end_asked - CALLBACK_TIMEOUT - ANSWER_SLACK:
            if arrived > program.answer_deadline(sent.sent_at) and not sent.late_noted:
                sent.late_noted = True
                program.fault("an answer later than the callback time-out plus %g s after the last wait" %
                              ANSWER_SLACK, "%s, after %.1f s" % (where, arrived - sent.sent_at))
        if success:
            if sent.writes_before is not None:
                debugger.crowd.words.check(debugger, sent, message)
            return
        code = message["code"]
        name = code_name(code)
        text = message.get("message") or ""
        if sent.step is not None:
            self.crowd.log.write("p%d d%d.%d #%s   %s(%d) answered %s %r" % (
                program.number, debugger.slot, debugger.generation, sent.step, sent.method, sent.dest, name,
                text[:200]))
        fault = self.judge_error(program, debugger, sent, arrived, code, name, text)
        if fault is not None and code in DEPARTED_ERRORS:
            # The program may see a connection gone before the crowd's own
            # reader of it does: judged again once that reader has had time.
            def again():
                late = self.judge_error(program, debugger, sent, now(), code, name, text)
                if late is not None:
                    program.fault(late, where + (" (%s)" % repr(sent.params)[:200] if sent.params else ""))
            self.crowd.timer.at(now() + ANSWER_SLACK, again)
            return
        if fault is not None:
            if code == E_CALLBACK_FIRST:
                where += "; the connection's last requests from the program, from the sending of its own: " + \
                    debugger.asked_text(sent.sent_at)
            program.fault(fault, where + (" (%s)" % repr(sent.params)[:200] if sent.params else ""))

    def judge_error(self, program, debugger, sent, arrived, code, name, text):
        """None when the error's cause held; the fault's family otherwise."""
        if "nested too deeply" in text:
            return "an answer \"nested too deeply\""
        ended = program.end_asked is not None and arrived >= program.end_asked
        if code == E_CALLBACK_FIRST:
            if debugger.held_when(sent, arrived):
                return None
            return "0xE12D although the connection held no request of the program's when it sent its own"
        if code == E_ENDED:
            return None if ended else "0xE13C before any end was asked for"
        if code == E_BOUND:
            with program.lock:
                messages, size = program.in_flight
            if messages + 1 >= BOUND_MESSAGES or size >= BOUND_BYTES:
                return None
            return "0xE12A with less in flight than a bound"
        if code in ARGUMENT_ERRORS and sent.method != "instanceRegistry_getList":
            return None if sent.broken else "an argument error for arguments the crowd did not break"
        if code in DEPARTED_ERRORS and (ended or program.departed_between(
                sent.sent_at - CALLBACK_TIMEOUT - ANSWER_SLACK, arrived)):
            return None
        if code in DEPARTED_ERRORS and sent.method.startswith("event") and program.departed_between(0.0, arrived):
            # A proxy source or a buffer's stream whose debugger has gone
            # stays: what reaches it meets the departed instance.
            return None
        if code == E_TIMEOUT and (ended or program.waited_out(sent.sent_at, arrived)):
            # Given up at the end, or after a debugger's silence.
            return None
        if any(fnmatch.fnmatchcase(sent.method, pattern) and name == code
               for pattern, code in UNDECLARED):
            return None
        if sent.method == "instanceRegistry_getList" and text == "error while getting properties" and \
                program.plugin_loaded is not None and code == CODES["E_type_mismatch"]:
            # The exit plug-in answers every request with its payload, and
            # instance_getProperties with null, which no list can take.
            return None
        errors = self.errors_of(program, sent.dest, sent.method)
        if errors is not None and name in errors:
            return None
        if errors is None:
            return "an error of a function whose information has no list of errors"
        return "an error outside the function's list"


class Words:
    """Each connection's memory word: every read returns the connection's
    last earlier write that succeeded."""

    def __init__(self, crowd):
        self.crowd = crowd

    def check(self, debugger, read, message):
        with debugger.lock:
            earlier = debugger.word_writes[:read.writes_before]
            if any(not write.answers for write in earlier):
                # Judged once the earlier writes have their answers.
                debugger.word_checks.append((read, message))
                return
        self.compare(debugger, earlier, read, message)

    def written(self, debugger):
        """A write of the word was answered: the reads waiting for it are judged."""
        with debugger.lock:
            ready = []
            for read, message in list(debugger.word_checks):
                earlier = debugger.word_writes[:read.writes_before]
                if all(write.answers for write in earlier):
                    ready.append((read, message, earlier))
                    debugger.word_checks.remove((read, message))
        for read, message, earlier in ready:
            self.compare(debugger, earlier, read, message)

    def compare(self, debugger, earlier, read, message):
        done = [write for write in earlier if "result" in write.answers[0][0] and
                not (write.answers[0][0]["result"] or {}).get("error")]
        if not done:
            return
        last = done[-1]
        value = last.params["data"][0]
        result = message["result"]
        if not isinstance(result, dict):
            program = debugger.program
            if program.end_asked is not None and read.sent_at >= program.end_asked:
                # The word's instance left the registry at the end, and the
                # registry gives a freed id to the next instance registered
                # (a crowd's own, which answers nothing of the kind).
                self.crowd.excused["word reads after the end to an id given to another instance since"] += 1
                return
            program.fault("a memory_read answered without its data", "%s: %s" % (
                debugger.where(read), answer_text(message)))
            return
        if result.get("error"):
            # The word could not be read (the platform is going): no value.
            return
        got = (result.get("data") or [None])[0]
        if got == value:
            return
        program = debugger.program
        if program.restored_between(last.sent_at, read.answers[0][1]):
            return
        if debugger.held_when(read, read.answers[0][1]):
            # Sent while the program waited for this connection's own
            # callback: a read is then served at once, ahead of what of the
            # connection's waits behind a deferred request (a debugger reads
            # what it needs before it answers).
            self.crowd.excused["word reads sent while the program waited for the connection's own callback"] += 1
            return
        if debugger.held_when(last, last.answers[0][1]):
            # So was the last write, served ahead of the connection's earlier
            # writes that waited behind a deferred request: theirs is the
            # value that stays.
            self.crowd.excused["word writes sent while the program waited for the connection's own callback"] += 1
            return
        program.fault("a read of the connection's word that is not its last earlier write",
                      "%s: read 0x%x, last written 0x%x (step %s)" % (debugger.where(read), got or 0, value,
                                                                      last.step))


# ---- Late answers ----

class Timer:
    """Runs functions at given times, on a thread of its own."""

    def __init__(self):
        self.lock = threading.Condition()
        self.heap = []
        self.serial = 0
        threading.Thread(target=self.run, daemon=True).start()

    def at(self, when, function):
        with self.lock:
            self.serial += 1
            heapq.heappush(self.heap, (when, self.serial, function))
            self.lock.notify()

    def run(self):
        while True:
            with self.lock:
                while not self.heap or self.heap[0][0] > now():
                    self.lock.wait(None if not self.heap else max(0.0, self.heap[0][0] - now()))
                _, _, function = heapq.heappop(self.heap)
            function()
# ---- The steps ----

# What a step does, and how often against the others.
STEPS = (("call", 30), ("word", 12), ("stream", 6), ("stream op", 4), ("stream destroy", 5),
         ("proxy", 3), ("proxy stream", 9), ("proxy stream destroy", 7), ("proxy unregister", 0.5),
         ("buffer", 3), ("buffer flush", 6), ("buffer destroy", 2), ("reset", 5), ("run", 5), ("stop", 5),
         ("notice", 5), ("list with properties", 4), ("close", 0.4), ("burst", 0.15))
STEP_KINDS = [kind for kind, _ in STEPS]
STEP_WEIGHTS = [weight for _, weight in STEPS]
PADDING = "p" * 65536


def brief(value, limit=120):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


class Slot:
    """One place of the crowd: a debugger at a time, reconnected after each
    close, taking the steps of the slot's own random sequence."""

    def __init__(self, crowd, program, slot):
        self.crowd = crowd
        self.program = program
        self.slot = slot
        seed = "%d:%d:%d" % (crowd.seed, program.number, slot)
        self.rng = random.Random(seed + ":steps")
        self.rng_answers = random.Random(seed + ":answers")
        self.profile = program.config["profiles"][slot]
        self.generation = 0
        self.debugger = None
        self.step = 0
        self.thread = None

    def connect(self):
        debugger = Debugger(self.program, self.slot, self.generation, self.rng_answers, self.profile)
        with self.program.lock:
            self.program.debuggers[self.slot] = debugger
        self.debugger = debugger
        engine = self.program.engine
        # What the slot follows from its start, by its profile.
        follows = []
        if self.profile.get("holds"):
            follows.append((END_OF_SIMULATION, True))
        if self.profile.get("time follower"):
            follows.append((TIME_EVENT, True))
        if self.profile.get("reset follower"):
            follows.append((PHASE + "RESET_ENTER", True))
        follows.append((PHASE + "TERMINATE_ENTER", False))
        for name, sync in follows:
            source = self.program.sources[engine].get(name)
            answer = debugger.call(engine, "eventStream_create",
                                   {"evSrcId": source, "ecInstId": debugger.id, "ecFunc": "ec_" + name,
                                    "syncEc": sync})
            if answer is not None and "result" in answer:
                debugger.streams[engine].add(answer["result"])
        return debugger

    def run(self):
        try:
            self.connect()
            while not self.program.stopping.is_set():
                debugger = self.debugger
                if debugger.gone is not None:
                    if (debugger.closed_by_us or debugger.throttled) and self.program.end_asked is None:
                        self.generation += 1
                        self.connect()
                        continue
                    return
                debugger.wait_below(self.profile["window"], 0.5)
                with debugger.lock:
                    if len(debugger.outstanding) >= self.profile["window"]:
                        continue
                kind = self.rng.choices(STEP_KINDS, STEP_WEIGHTS)[0]
                rng = random.Random(self.rng.getrandbits(64))
                self.step += 1
                self.take(debugger, kind, rng)
        except (OSError, EOFError) as error:
            try:
                self.program.process.wait(5 * SLOWER)
            except subprocess.TimeoutExpired:
                if self.program.end_asked is None:
                    self.program.fault("a debugger could not connect", "debugger %d: %s" % (self.slot, error))
        except Exception as error:  # the crowd's own fault: reported with the seed
            self.program.fault("the crowd's own failure", "debugger %d, step %d: %s: %s" % (
                self.slot, self.step, type(error).__name__, error))

    # Every request of a step goes through here, into the steps' file.
    def send(self, debugger, dest, method, params=None, feature=None, broken=False, on_answer=None):
        self.crowd.log.write("p%d d%d.%d #%d %s %s(%d) %s%s" % (
            self.program.number, self.slot, debugger.generation, self.step, feature or "", method, dest,
            brief(params or {}), " BROKEN" if broken else ""))
        return debugger.send(dest, method, params, feature=feature, broken=broken, step=self.step,
                             on_answer=on_answer)

    def take(self, debugger, kind, rng):
        getattr(self, "step_" + kind.replace(" ", "_"))(debugger, rng, self.program.engine)

    # ---- The steps, each from its own random numbers ----

    def step_call(self, debugger, rng, engine):
        name = rng.choice(self.program.callable)
        dest = rng.choice(self.program.offering[name])
        info = self.program.functions[dest][name]
        params, broken = Arguments(self, debugger, dest, name, info, rng).build()
        if name == "instanceRegistry_unregisterInstance":
            with self.program.lock:
                self.program.departures.append(now())
        sent = self.send(debugger, dest, name, params, broken=broken, on_answer=self.learn)
        if sent is not None and name == "checkpoint_restore":
            with self.program.lock:
                self.program.restores.append(sent)

    def step_word(self, debugger, rng, engine):
        program = self.program
        memory = program.memory
        word = {"spaceId": 0, "address": debugger.word_address, "byteWidth": 8, "count": 1}
        if rng.random() < 0.8 or not debugger.word_writes:
            debugger.sequence += 1
            value = self.slot << 56 | (debugger.generation & 0xFF) << 48 | debugger.sequence
            sent = self.send(debugger, memory, "memory_write", dict(word, data=[value]),
                             on_answer=lambda sent, message: self.crowd.words.written(debugger))
            if sent is not None:
                with debugger.lock:
                    debugger.word_writes.append(sent)
        self.send(debugger, memory, "memory_read", word)

    def sources_for_streams(self, rng):
        """(dest, evSrcId, name) of a source of the engine, a core or
        instance 0 that a stream of a step may follow."""
        program = self.program
        dest = rng.choice([program.engine, 0, program.core_id])
        sources = [(name, source) for name, source in sorted(program.sources[dest].items())
                   if not name.startswith(PHASE + "TERMINATE") and name != END_OF_SIMULATION]
        if not sources:
            return None
        name, source = rng.choice(sources)
        return dest, source, name

    def step_stream(self, debugger, rng, engine):
        chosen = self.sources_for_streams(rng)
        if chosen is None:
            return
        dest, source, name = chosen
        params = {"evSrcId": source, "ecInstId": debugger.id, "ecFunc": "ec_crowd"}
        if rng.random() < 0.25:
            params["syncEc"] = True
        if dest not in (0, engine):
            # A core's trace sources may fire for each instruction: counted,
            # they call back on overflow only.
            params["counter"] = True
        self.send(debugger, dest, "eventStream_create", params, feature="stream create", on_answer=self.made)

    def own_stream(self, debugger, rng, proxy=False):
        with debugger.lock:
            streams = sorted(debugger.proxy_streams if proxy else
                             [(dest, esId) for dest, ids in debugger.streams.items() for esId in ids])
        return rng.choice(streams) if streams else None

    def step_stream_op(self, debugger, rng, engine):
        chosen = self.own_stream(debugger, rng, proxy=rng.random() < 0.5)
        if chosen is None:
            return
        dest, esId = chosen
        method, params = rng.choice((("eventStream_disable", {}), ("eventStream_enable", {}),
                                     ("eventStream_getState", {}), ("eventStream_getCounter", {}),
                                     ("eventStream_setTraceRanges", {"ranges": [], "aspect": ":pc"})))
        self.send(debugger, dest, method, dict(params, esId=esId))

    def step_stream_destroy(self, debugger, rng, engine):
        chosen = self.own_stream(debugger, rng)
        if chosen is None:
            return
        dest, esId = chosen
        with debugger.lock:
            debugger.streams[dest].discard(esId)
            proxy = (dest, esId) in debugger.proxy_streams
            debugger.proxy_streams.discard((dest, esId))
        self.send(debugger, dest, "eventStream_destroy", {"esId": esId},
                  feature="proxy stream destroy" if proxy else None, on_answer=self.destroyed)

    def step_proxy(self, debugger, rng, engine):
        """A proxy source registered on instance 0 or the engine, whose target
        is this debugger or another of the crowd."""
        program = self.program
        dest = rng.choice([0, engine])
        others = program.live_debuggers()
        target = debugger if rng.random() < 0.7 or not others else rng.choice(others)
        with program.lock:
            program.proxy_serial += 1
            name = "CROWD_SOURCE_%d" % program.proxy_serial

        def registered(sent, message):
            if "result" in message:
                self.send(debugger, dest, "event_getEventSource", {"name": name},
                          on_answer=lambda sent, message: self.proxy_known(debugger, dest, name, target, message))
        self.send(debugger, dest, "event_registerProxyEventSource", {"name": name, "targetInstId": target.id},
                  feature="proxy register", on_answer=registered)

    def proxy_known(self, debugger, dest, name, target, message):
        if "result" not in message:
            return
        with self.program.lock:
            self.program.proxies.append((dest, name, message["result"]["evSrcId"], debugger, target))
        with debugger.lock:
            debugger.proxies.append((dest, name))

    def step_proxy_stream(self, debugger, rng, engine):
        program = self.program
        with program.lock:
            proxies = [proxy for proxy in program.proxies if proxy[4].gone is None]
        if not proxies:
            self.step_proxy(debugger, rng, engine)
            return
        dest, name, source, _, _ = rng.choice(proxies)
        params = {"evSrcId": source, "ecInstId": debugger.id, "ecFunc": "ec_crowd"}
        if rng.random() < 0.25:
            params["syncEc"] = True
        self.send(debugger, dest, "eventStream_create", params, feature="proxy stream create",
                  on_answer=lambda sent, message: self.made(sent, message, proxy=True))

    def step_proxy_stream_destroy(self, debugger, rng, engine):
        chosen = self.own_stream(debugger, rng, proxy=True)
        if chosen is None:
            self.step_proxy_stream(debugger, rng, engine)
            return
        dest, esId = chosen
        with debugger.lock:
            debugger.proxy_streams.discard(chosen)
            debugger.streams[dest].discard(esId)
        self.send(debugger, dest, "eventStream_destroy", {"esId": esId}, feature="proxy stream destroy",
                  on_answer=self.destroyed)

    def step_proxy_unregister(self, debugger, rng, engine):
        with debugger.lock:
            if not debugger.proxies:
                return
            dest, name = debugger.proxies.pop(rng.randrange(len(debugger.proxies)))
        with self.program.lock:
            self.program.proxies = [proxy for proxy in self.program.proxies if proxy[:2] != (dest, name)]
        self.send(debugger, dest, "event_unregisterProxyEventSource", {"name": name})

    def step_buffer(self, debugger, rng, engine):
        """A buffer on instance 0 or the engine of the engine's time event,
        or of a source of this debugger's own, which the engine asks it for."""
        dest = rng.choice([0, engine])
        if rng.random() < 0.6:
            info = {"sInstId": engine, "evSrcName": TIME_EVENT}
        else:
            info = {"sInstId": debugger.id, "evSrcName": "CROWD_OWN"}
        params = {"eventStreamInfos": [info], "bufferSize": 65536, "mode": rng.choice(("send", "overwrite", "drop")),
                  "ebcInstId": debugger.id, "ebcFunc": "ebc_crowd", "syncEbc": rng.random() < 0.4}
        self.send(debugger, dest, "eventBuffer_create", params, feature="buffer create", on_answer=self.made)

    def own_buffer(self, debugger, rng):
        with debugger.lock:
            buffers = sorted((dest, evBufId) for dest, ids in debugger.buffers.items() for evBufId in ids)
        return rng.choice(buffers) if buffers else None

    def step_buffer_flush(self, debugger, rng, engine):
        chosen = self.own_buffer(debugger, rng)
        if chosen is None:
            self.step_buffer(debugger, rng, engine)
            return
        dest, evBufId = chosen
        self.send(debugger, dest, "eventBuffer_flush", {"evBufId": evBufId})
        if rng.random() < 0.2:
            # Flush then destroy, back to back: the flush comes first.
            with debugger.lock:
                debugger.buffers[dest].discard(evBufId)
            self.send(debugger, dest, "eventBuffer_destroy", {"evBufId": evBufId}, on_answer=self.destroyed)

    def step_buffer_destroy(self, debugger, rng, engine):
        chosen = self.own_buffer(debugger, rng)
        if chosen is None:
            return
        dest, evBufId = chosen
        with debugger.lock:
            debugger.buffers[dest].discard(evBufId)
        self.send(debugger, dest, "eventBuffer_destroy", {"evBufId": evBufId}, on_answer=self.destroyed)

    def step_reset(self, debugger, rng, engine):
        self.send(debugger, rng.choice([engine, 0]), "simulation_reset", {"allowPartialReset": True})
        if rng.random() < 0.3:
            # A write of the PC right behind it, as a debugger that resets and
            # starts elsewhere sends them.
            pc = self.program.pc
            if pc is not None:
                self.send(debugger, self.program.core_id, "resource_write", {"rscIds": [pc], "data": [0x1000]})

    def step_run(self, debugger, rng, engine):
        self.send(debugger, rng.choice([engine, 0]), "simulationTime_run")

    def step_stop(self, debugger, rng, engine):
        self.send(debugger, rng.choice([engine, 0]), "simulationTime_stop")

    def step_notice(self, debugger, rng, engine):
        self.send(debugger, rng.choice([engine, 0]), "simulationTime_notifyStateChanged")

    def step_list_with_properties(self, debugger, rng, engine):
        params = {"getProperties": True}
        prefix = rng.choice(("", "", "client", "component", "framework"))
        if prefix:
            params["prefix"] = prefix
        self.send(debugger, 0, "instanceRegistry_getList", params,
                  feature="instanceRegistry_getList with properties")

    def step_close(self, debugger, rng, engine):
        if self.program.end_asked is not None:
            return
        self.crowd.log.write("p%d d%d.%d #%d close" % (self.program.number, self.slot, debugger.generation,
                                                       self.step))
        debugger.close()

    def step_burst(self, debugger, rng, engine):
        """Padded stops back to back, beyond the window: what they hold while
        a wait defers them is bounded."""
        count = rng.randrange(64, 257)
        self.crowd.log.write("p%d d%d.%d #%d burst of %d padded stops" % (
            self.program.number, self.slot, debugger.generation, self.step, count))
        for _ in range(count):
            if debugger.send(engine, "simulationTime_stop", {"padding": PADDING}, feature="burst stop",
                             step=self.step) is None:
                return

    # ---- What answers teach the slot ----

    def made(self, sent, message, proxy=False):
        if "result" not in message:
            return
        owner = next((d for d in self.program.debuggers.values() if sent.id >> 32 == d.id), None)
        if owner is None:
            return
        if sent.method == "eventStream_create":
            esId = message["result"]
            with owner.lock:
                owner.streams[sent.dest].add(esId)
                if proxy:
                    owner.proxy_streams.add((sent.dest, esId))
            with self.program.lock:
                self.program.streams[sent.dest].add(esId)
        elif sent.method == "eventBuffer_create":
            evBufId = message["result"].get("evBufId")
            with owner.lock:
                owner.buffers[sent.dest].add(evBufId)
            with self.program.lock:
                self.program.buffers[sent.dest].add(evBufId)

    def destroyed(self, sent, message):
        if "result" not in message:
            return
        with self.program.lock:
            if sent.method == "eventStream_destroy":
                self.program.streams[sent.dest].discard(sent.params["esId"])
            else:
                self.program.buffers[sent.dest].discard(sent.params["evBufId"])

    def learn(self, sent, message):
        """What a call of the table makes or lists, for the arguments of later ones."""
        program = self.program
        if "result" not in message:
            return
        result = message["result"]
        if sent.method in ("eventStream_create", "eventBuffer_create"):
            self.made(sent, message)
        elif sent.method in ("eventStream_destroy", "eventBuffer_destroy"):
            self.destroyed(sent, message)
        elif sent.method == "event_getEventSources" and isinstance(result, list):
            with program.lock:
                for entry in result:
                    program.sources[sent.dest].setdefault(entry.get("name"), entry.get("evSrcId"))
        elif sent.method == "resource_getList" and isinstance(result, list) and "group" not in sent.params:
            with program.lock:
                program.resources[sent.dest] = [(entry.get("rscId"), entry.get("name")) for entry in result]
        elif sent.method == "instanceRegistry_registerInstance":
            owner = next((d for d in program.debuggers.values() if sent.id >> 32 == d.id), None)
            if owner is not None:
                with owner.lock:
                    owner.extra_instances.append(result["instId"])


class Arguments:
    """The arguments of a call of the table, built from its function's
    "args" (name and type) and the objects made so far; one in twenty-five
    calls has an argument broken on purpose."""

    def __init__(self, slot, debugger, dest, name, info, rng):
        self.slot = slot
        self.program = slot.program
        self.debugger = debugger
        self.dest = dest
        self.function = name
        self.info = info
        self.rng = rng
        self.guessed = False

    def build(self):
        program = self.program
        params = {}
        args = self.info.get("args", {})
        # What the data's size comes from first.
        for arg, description in sorted(args.items(), key=lambda item: item[0] == "data"):
            if arg == "instId":
                continue
            if description.get("optional") and self.rng.random() < 0.5:
                continue
            value = self.value(arg, description.get("type", ""))
            if value is not OMIT:
                params[arg] = value
        if params.get("syncEc") and self.ends_phase(params.get("evSrcId")):
            # One debugger at a time holds a phase of the end (see Crowd.config).
            params["syncEc"] = False
        if self.function == "eventStream_create" and self.dest not in (0, program.engine):
            # A component's trace sources may fire for each instruction: its
            # streams count, calling back on overflow only.
            params["counter"] = True
        broken = self.guessed
        mandatory = [arg for arg, description in args.items()
                     if arg != "instId" and not description.get("optional") and arg in params]
        if mandatory and self.rng.random() < 0.04:
            arg = self.rng.choice(mandatory)
            if self.rng.random() < 0.5:
                del params[arg]
            else:
                params[arg] = "broken" if not isinstance(params[arg], str) else 12345
            broken = True
        return params, broken

    def ends_phase(self, source):
        with self.program.lock:
            names = [name for name, evSrcId in self.program.sources.get(self.dest, {}).items() if evSrcId == source]
        return any(name == END_OF_SIMULATION or name.startswith(PHASE + "TERMINATE") for name in names)

    def instance(self):
        ids = sorted(self.program.instances)
        return self.rng.choice(ids)

    def value(self, arg, kind):
        """A value for an argument whose meaning the crowd knows by its
        name, else one of its type."""
        rng, program, debugger, dest = self.rng, self.program, self.debugger, self.dest
        function = self.function
        if arg in ("ecInstId", "ebcInstId"):
            return debugger.id
        if arg == "aInstId":
            if function == "instanceRegistry_unregisterInstance":
                with debugger.lock:
                    return debugger.extra_instances.pop() if debugger.extra_instances else 0xFFFFFF
            return self.instance()
        if arg in ("targetInstId", "sInstId"):
            if function == "instance_registerProxyFunction":
                return rng.choice([program.engine, program.core_id, program.memory])
            return rng.choice([debugger.id, program.engine])
        if arg == "esId":
            with program.lock:
                ids = sorted(program.streams.get(dest, ()))
            return rng.choice(ids) if ids and rng.random() < 0.9 else 0xFFF0
        if arg == "evSrcId":
            with program.lock:
                ids = sorted(source for source in program.sources.get(dest, {}).values() if source is not None)
            return rng.choice(ids) if ids else 0
        if arg == "evBufId":
            with program.lock:
                ids = sorted(program.buffers.get(dest, ()))
            return rng.choice(ids) if ids and rng.random() < 0.9 else 0xFFF0
        if arg in ("rscId", "rscIds"):
            with program.lock:
                known = [rscId for rscId, _ in program.resources.get(dest, ())]
            if function == "resource_write":
                # Only the core's registers: a write elsewhere may start what
                # a debugger of the crowd has no part in (a reset, a transfer).
                known = program.writable if dest == program.core_id else []
            ids = [rng.choice(known) for _ in range(rng.randrange(1, 4))] if known else [0xFFF0]
            self.rscIds = ids
            return ids if arg == "rscIds" else ids[0]
        if arg == "data":
            if function == "memory_write":
                width = getattr(self, "width", 8)
                return [rng.getrandbits(64) for _ in range((width * getattr(self, "count", 1) + 7) // 8)]
            return [rng.getrandbits(32) for _ in getattr(self, "rscIds", [0])]
        if arg == "strings":
            return OMIT
        if arg in ("spaceId", "outSpaceId"):
            return 0
        if arg == "address":
            if function in ("memory_write", "memory_read") and dest == program.memory:
                return program.target.scratch + 8 * rng.randrange(64)
            if function == "memory_write":
                # Beyond the end of another instance's first space: refused,
                # with no side effect on a device.
                return (1 << 64) - 8
            return 0
        if arg == "byteWidth":
            self.width = rng.choice((1, 2, 4, 8))
            return self.width
        if arg == "count":
            self.count = rng.randrange(1, 5)
            return self.count
        if arg == "checkpointDir":
            return program.checkpoints
        if arg == "name":
            if function in ("instance_registerProxyFunction", "instance_unregisterProxyFunction"):
                return rng.choice(("memory_getMemorySpaces", "resource_getListOfResourceGroups", "instance_ping"))
            with program.lock:
                names = sorted(name for name in program.sources.get(dest, {}) if name)
            if function == "event_registerProxyEventSource":
                return rng.choice(names) if names else TIME_EVENT
            if function == "resource_getResourceInfo":
                with program.lock:
                    names = sorted(name for _, name in program.resources.get(dest, ()) if name)
                return rng.choice(names) if names else "PC"
            return rng.choice(names) if names else "CROWD"
        if arg == "group":
            return rng.choice(("Core", "Simulation", "Parameters"))
        if arg == "instName":
            if function == "instanceRegistry_registerInstance":
                return "client.crowdextra%d" % debugger.slot
            return program.instances[self.instance()]
        if arg == "prefix":
            return rng.choice(("", "component", "client", "framework"))
        if arg == "payload":
            return rng.choice((None, 7, "crowd", [1, 2], {"n": 1}))
        if arg == "message":
            return "debugger crowd %d" % debugger.slot
        if arg == "severityLevel":
            # Not FATAL_ERROR: its line is what the crowd looks for.
            return rng.choice(("DEBUG", "INFO", "WARNING"))
        if arg == "instanceSet":
            return sorted({self.instance() for _ in range(rng.randrange(0, 3))})
        if arg == "mode":
            return rng.choice(("send", "overwrite", "drop"))
        if arg == "bufferSize":
            return rng.choice((4096, 65536))
        if arg == "eventStreamInfos":
            return [{"sInstId": program.engine, "evSrcName": TIME_EVENT}]
        if arg == "ecFunc":
            return "ec_crowd"
        if arg == "ebcFunc":
            return "ebc_crowd"
        if arg in ("syncEc", "syncEbc"):
            return rng.random() < 0.2
        if arg in ("counter", "stop", "isProxy", "disable"):
            return False
        if arg == "minEsId":
            return rng.randrange(0, 64)
        if arg == "ranges":
            return []
        if arg == "aspect":
            return ":pc"
        if arg == "action":
            return {"action": "none"}
        if arg == "functions":
            return [{"name": self.function}]
        if arg == "recursive":
            return rng.randrange(0, 3)
        if arg == "nCalls":
            return rng.randrange(1, 4)
        if arg == "allowPartialReset":
            return rng.random() < 0.9
        if arg == "options":
            return {}
        if arg in ("fields", "counterMode", "startVal", "attrib", "request"):
            return OMIT
        return self.by_type(kind)

    def by_type(self, kind):
        """A value of the type alone; an argument of a type the crowd does
        not know makes the call count as broken."""
        if kind == "NumberU64":
            return self.rng.randrange(0, 16)
        if kind == "String":
            return "crowd"
        if kind == "Boolean":
            return self.rng.random() < 0.5
        if kind == "Value":
            return None
        if kind.endswith("[]"):
            return []
        if kind.startswith("Map[") or kind == "Object":
            return {}
        self.guessed = True
        return None


OMIT = object()


# ---- The crowd ----

class Crowd:
    """The programs of one seed, one after the other, and what was found in
    them."""

    def __init__(self, target, seed):
        self.target = target
        self.seed = seed
        self.rng = random.Random("%d:programs" % seed)
        self.faults = Faults()
        self.counts = Counts()
        self.checker = Checker(self)
        self.words = Words(self)
        self.timer = Timer()
        self.log = StepLog(seed)
        self.ends_seen = collections.Counter()
        self.summaries = []
        # What the checks let pass for a cause that held, by cause.
        self.excused = collections.Counter()

    def config(self, number, end):
        """What program `number` is like: its end, its debuggers' profiles,
        for how long the crowd runs in it; from the seed alone."""
        rng = random.Random("%d:%d:config" % (self.seed, number))
        count = rng.randrange(3, 7)
        profiles = []
        for slot in range(count):
            profiles.append({
                "answers": rng.choice(("prompt", "mixed", "mixed")),
                "never": rng.choice((0.0, 0.01, 0.03)),
                "late": rng.choice((0.05, 0.15, 0.3)),
                "window": rng.randrange(1, 7),
                "time follower": rng.random() < 0.3,
                "reset follower": rng.random() < 0.2,
            })
        # At most one debugger holds END_OF_SIMULATION: the end waits for
        # one callback at a time.
        if rng.random() < 0.5:
            profiles[rng.randrange(count)]["holds"] = rng.choice(("never", "late"))
        share = SECONDS / len(self.target.ends)
        duration = max(4.0, min(share - 2.0, 12.0))
        return {"end": end, "profiles": profiles, "duration": duration,
                "limit": int(duration + 6 * SLOWER) if end == "limit" else 0,
                "signal then": rng.choice(("SIGINT", "SIGTERM", None, None))}

    def next_end(self, number):
        missing = self.missing_ends()
        return missing[0] if missing else self.rng.choice(self.target.ends)

    def run(self):
        """Programs one after the other until the time is up and each end
        has been reached once, or three times the time is up."""
        began = now()
        number = 0
        while (now() - began < SECONDS or self.missing_ends()) and now() - began < 3 * SECONDS:
            end = self.next_end(number)
            program = Program(self, number, self.config(number, end))
            try:
                self.run_program(program)
            finally:
                self.stop_program(program)
            number += 1
        if self.missing_ends():
            self.faults.add("an end the crowd never reached: its programs ended before",
                            "seed %d: %s" % (self.seed, ", ".join(self.missing_ends())))
        return now() - began

    def missing_ends(self):
        return [end for end in self.target.ends if not self.ends_seen[end]]

    # ---- One program ----

    def run_program(self, program):
        program.found.wait(STARTUP_BOUND)
        if program.port is None:
            program.fault("the program did not start its server", program.tail())
            return
        control = self.set_up(program)
        if control is None:
            return
        slots = [Slot(self, program, slot) for slot in range(len(program.config["profiles"]))]
        for slot in slots:
            slot.thread = threading.Thread(target=slot.run, daemon=True)
            slot.thread.start()
        # Its size once the crowd is there.
        deadline = now() + STARTUP_BOUND
        while len(program.debuggers) < len(slots) and now() < deadline and program.process.poll() is None:
            time.sleep(0.05)
        program.rss_base = program.rss()
        monitor = threading.Thread(target=self.monitor, args=(program,), daemon=True)
        monitor.start()
        crowd_end = now() + program.config["duration"]
        while now() < crowd_end and program.process.poll() is None:
            time.sleep(0.05)
        self.end(program, control)
        program.stopping.set()
        for slot in slots:
            slot.thread.join(30)
        monitor.join(10)

    def set_up(self, program):
        """The control connection: the instances, their functions, the
        engine's, instance 0's and the core's sources, the core's registers."""
        try:
            control = Debugger(program, 99, 0, random.Random(0), {"answers": "prompt"})
        except (OSError, EOFError) as error:
            program.fault("the crowd could not connect", str(error))
            return None
        listed = control.call(0, "instanceRegistry_getList")
        if listed is None or "result" not in listed:
            program.fault("instanceRegistry_getList failed at the start", answer_text(listed))
            return None
        program.instances = {entry["instId"]: entry["instName"] for entry in listed["result"]}
        names = {name: instId for instId, name in program.instances.items()}
        program.engine = names[ENGINE]
        program.memory = names[program.target.memory]
        program.core_id = names[program.target.core]
        # A few at a time: every answer is bound by the callback time-out, and
        # hundreds sent at once would wait behind one another on a machine
        # whose cores the program shares.
        asking = [instId for instId, name in sorted(program.instances.items()) if not name.startswith("client.")]
        window = collections.deque()
        while asking or window:
            while asking and len(window) < INVENTORY_WINDOW:
                instId = asking.pop(0)
                window.append((instId, control.send(instId, "instance_getFunctionInfo")))
            instId, sent = window.popleft()
            answer = control.wait(sent, STARTUP_BOUND)
            if answer is not None and isinstance(answer.get("result"), dict):
                program.functions[instId] = answer["result"]
        offering = collections.defaultdict(list)
        for instId, functions in sorted(program.functions.items()):
            for name in functions:
                if excluded(name) is None:
                    offering[name].append(instId)
        program.offering = offering
        program.callable = sorted(offering)
        for instId in (0, program.engine, program.core_id):
            answer = control.call(instId, "event_getEventSources")
            for entry in (answer or {}).get("result") or []:
                program.sources[instId][entry["name"]] = entry["evSrcId"]
        registers = control.call(program.core_id, "resource_getList")
        listed = [(entry["rscId"], entry["name"], entry.get("rwMode", "rw"))
                  for entry in (registers or {}).get("result") or []]
        program.resources[program.core_id] = [(rscId, name) for rscId, name, _ in listed]
        program.writable = [rscId for rscId, _, mode in listed if mode == "rw" or mode == ""]
        program.pc = next((rscId for rscId, name, _ in listed if name == "PC"), None)
        if self.target.kind == "meridan-run":
            # The program runs the simulation once its server listens.
            deadline = now() + STARTUP_BOUND
            while now() < deadline and program.process.poll() is None:
                answer = control.call(program.engine, "simulationTime_get")
                if answer is not None and answer.get("result", {}).get("running"):
                    break
                time.sleep(0.05)
        return control

    def monitor(self, program):
        """Every fifth of a second: the program's size, and the requests left
        without an answer beyond their deadline."""
        while not program.stopping.is_set() and program.process.poll() is None:
            size = program.rss()
            if size is not None and program.rss_base is not None:
                program.rss_most = max(program.rss_most, size - program.rss_base)
                if not SLOWER > 1 and size - program.rss_base > RSS_GROWTH and not program.rss_noted:
                    program.rss_noted = True
                    program.fault("the resident size grew by more than %d MiB" % (RSS_GROWTH >> 20),
                                  "%d MiB after %d MiB at the start" % (size >> 20, program.rss_base >> 20))
            if program.end_asked is None or now() < program.end_asked:
                moment = now()
                for debugger in program.live_debuggers():
                    with debugger.lock:
                        late = [sent for sent in debugger.outstanding.values()
                                if not sent.late_noted and moment > program.answer_deadline(sent.sent_at)]
                        for sent in late:
                            sent.late_noted = True
                    for sent in late:
                        program.fault("no answer within the callback time-out plus %g s after the last wait" %
                                      ANSWER_SLACK, "%s, sent %.1f s before" % (
                                          debugger.where(sent), moment - sent.sent_at))
            time.sleep(0.2)

    # ---- The end ----

    def end(self, program, control):
        end = program.config["end"]
        engine = program.engine
        if program.process.poll() is not None and (end != "limit" or now() < program.end_asked):
            program.fault("the program ended before any end was asked for", "status %s: %s" % (
                program.process.returncode, program.tail(6).replace("\n", " | ")))
            self.summaries.append("program %d: %s, ended by itself with status %s before its end" % (
                program.number, end, program.process.returncode))
            return
        holder = next((debugger for debugger in program.live_debuggers() if debugger.profile.get("holds")), None)
        bound = END_BOUND + (CALLBACK_TIMEOUT + ANSWER_SLACK if holder is not None else 0.0)
        asked = now()
        if end == "shutdown":
            program.end_asked = asked
            control.send(engine, "simulation_requestShutdown")
        elif end in ("SIGINT", "SIGTERM"):
            program.end_asked = asked
            program.process.send_signal(signal.SIGINT if end == "SIGINT" else signal.SIGTERM)
        elif end == "limit":
            # The limit counts from the simulation's start, which comes after
            # the program's and before its line is read.
            asked = program.end_asked
            bound += (program.started_line or program.popen_at) - program.popen_at
        else:
            # The plug-in's request is served by the simulation thread, which
            # may be waiting for a callback: it comes after that wait.
            program.plugin_loaded = now()
            loaded = control.call(0, "plugin_load", {"path": self.target.plugin}, bound=STARTUP_BOUND)
            exiting = [entry["instId"] for entry in (loaded or {}).get("result") or []
                       if entry.get("instName", "").startswith("client.exiting")]
            if not exiting:
                program.fault("the exit plug-in did not load", answer_text(loaded))
                return
            asked = now()
            program.end_asked = asked
            control.send(exiting[0], "test_exit" if end == "plug-in request" else "test_exit_from_thread",
                         {"payload": 7})
        self.ends_seen[end] += 1
        expected = EXPECTED_STATUS[end]
        deadline = asked + bound
        signalled = None
        then = program.config["signal then"]
        if then in self.target.ends and holder is not None and holder.profile["holds"] == "never" and \
                end in ("shutdown", "limit"):
            # Once the holder has its END_OF_SIMULATION callback: a signal
            # ends the program, the callback unanswered, within END_BOUND.
            with holder.lock:
                holder.lock.wait_for(lambda: any(entry.message["method"] == "ec_" + END_OF_SIMULATION
                                                 for entry in holder.asked) or holder.gone is not None,
                                     max(0.0, deadline - now()))
                called = any(entry.message["method"] == "ec_" + END_OF_SIMULATION for entry in holder.asked)
            if called and program.process.poll() is None:
                signalled = now()
                program.process.send_signal(signal.SIGINT if then == "SIGINT" else signal.SIGTERM)
                deadline = signalled + END_BOUND
                expected = 130 if then == "SIGINT" else 143
        while True:
            try:
                status = program.process.wait(max(0.0, deadline - now()))
                took = now() - (signalled or asked)
                break
            except subprocess.TimeoutExpired:
                pass
            if end.startswith("plug-in") and not signalled and deadline == asked + bound and \
                    program.waits_between(asked - 1.0, asked + 1.0):
                # The simulation thread, which serves the plug-in's request,
                # was waiting for a debugger then: the request came after
                # that wait.
                deadline += CALLBACK_TIMEOUT + ANSWER_SLACK
                continue
            took = None
            try:
                status = program.process.wait(30 * SLOWER)
                late = now() - (signalled or asked)
            except subprocess.TimeoutExpired:
                status, late = "none", None
            program.fault("the program did not end within %.0f s of the end (%s)" % (
                deadline - (signalled or asked), "after a signal then" if signalled else
                "a holder of END_OF_SIMULATION" if holder is not None else "nothing held"),
                "ended %s" % ("after %.1f s" % late if late is not None else "not at all"))
            break
        if status != expected and status != "none":
            program.fault("the program ended with another status than its end's",
                          "status %s, not %s: %s" % (status, expected, program.tail(6).replace("\n", " | ")))
        program.reader.join(30)
        if status == "none":
            pass
        elif self.target.kind == "meridan-run":
            if not program.printed("--- Meridan statistics:"):
                program.fault("the statistics missing at the end", program.tail(4).replace("\n", " | "))
            dump = os.path.join(program.directory.name, "dump.bin")
            # A signal cuts memory dumps short.
            if end not in ("SIGINT", "SIGTERM") and not signalled and (
                    not os.path.exists(dump) or os.path.getsize(dump) != 64):
                program.fault("the --dump file missing or short at the end", dump)
        elif end == "shutdown" and not program.printed("simulation ended"):
            program.fault("the host did not end its simulation", program.tail(4))
        self.summaries.append("program %d: %s%s, %d debuggers%s, ended %s, status %s, resident size +%d MiB" % (
            program.number, end, " then %s" % program.config["signal then"] if signalled else "",
            len(program.config["profiles"]),
            " (one holding END_OF_SIMULATION: %s)" % holder.profile["holds"] if holder is not None else "",
            "%.2f s after the end" % took if took is not None else "late", status, program.rss_most >> 20))

    def stop_program(self, program):
        program.stopping.set()
        if program.process.poll() is None:
            program.process.kill()
            program.process.wait()
        for debugger in list(program.debuggers.values()):
            debugger.close()
        program.reader.join(30)
        if program.failed:
            # A failing program's whole output goes with the steps.
            self.log.write("---- the output of program %d ----\n%s\n----" % (program.number, program.tail(None)))
        program.process.stdout.close()
        program.process.stdin.close()
        program.directory.cleanup()


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("meridan-run", "engine-host"):
        sys.exit(__doc__.rsplit("Usage: ", 1)[1])
    target = Target(sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    seed = int(os.environ.get("MERIDAN_CROWD_SEED") or random.SystemRandom().randrange(1 << 31))
    print("debugger crowd: seed %d (MERIDAN_CROWD_SEED=%d replays its steps), %g s, %s" % (
        seed, seed, SECONDS, target.kind), flush=True)
    crowd = Crowd(target, seed)
    took = crowd.run()
    print("\n".join(crowd.summaries))
    print("calls and successes per function:")
    print(crowd.counts.table())
    for cause, count in sorted(crowd.excused.items()):
        print("%d %s: passed" % (count, cause))
    problems = []
    if crowd.faults.kinds:
        problems.append("faults:\n" + crowd.faults.report())
    if SECONDS >= 60:
        short = ["%s %d" % (name, crowd.counts.successes[name]) for name in SHOWN
                 if crowd.counts.successes[name] < SHOWN_AT_LEAST]
        if short:
            problems.append("fewer than %d successes: %s" % (SHOWN_AT_LEAST, ", ".join(short)))
    crowd.log.close(keep=bool(problems))
    print("%d programs in %.0f s" % (sum(crowd.ends_seen.values()), took))
    if problems:
        print("FAILED with seed %d (MERIDAN_CROWD_SEED=%d replays its steps); the steps: %s\n%s" % (
            seed, seed, crowd.log.path, "\n".join(problems)))
        sys.exit(1)
    print("passed, seed %d" % seed)


if __name__ == "__main__":
    main()
