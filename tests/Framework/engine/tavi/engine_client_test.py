#!/usr/bin/env python3
"""A debugger in another process drives the simulation engine's instance
"framework.SimulationEngine": simulation time, run and stop, reset,
checkpoints, its resources, the shutdown and the end of the simulation, the
requests that follow the end and those that meet the host's exit, through
the independent client of scripts/tavi_client.py.

Usage: engine_client_test.py <engine host program> <connection spec> [unittest arguments]
The program prints "Tavi server started listening to port N", serves until
a debugger requests the shutdown and then ends with status 0 (with status 1,
saying why, when its server does not start).
ENGINE_TAVI_END_HOSTS (default 10) sets how many hosts the race of resets
against the end runs on, ENGINE_TAVI_THROUGH_END_HOSTS (default 3) how many
the debuggers that keep calling through the end run on.
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "scripts"))
import tavi_client  # noqa: E402
from tavi_client import (CONNECT, CONNECT_JSON, OK_REPLY, Connection, decode_message, json_frame,  # noqa: E402
                         read_port, request, u64_frame)

HOST = {}
# Under a sanitizer every step takes several times as long.
SLOWER = 3 if os.environ.get("MERIDAN_SANITIZED") else 1
# How long anything a test waits for may take before it counts as never.
BOUND = 60 * SLOWER
E_unknown_instance_id = 0xE100
E_index_out_of_range = 0xE12A
E_operation_interrupted = 0xE13C
E_full_reset_not_supported = 0xE14D
E_simulation_running = 0xE14E
E_error_writing_read_only_resource = 0xE138


class Client:
    """A registered debugger speaking TaviU64Json."""

    def __init__(self, name, port=None):
        self.conn = Connection(port or HOST["port"], CONNECT)
        assert self.conn.header() == OK_REPLY
        self.counter = 0
        self.id = 0
        self.id = self.result(0, "instanceRegistry_registerInstance", {"instName": name, "uniquify": True})["instId"]

    def call(self, dest, method, params=None):
        self.counter += 1
        request_id = self.id << 32 | self.counter
        self.conn.send_u64(request(request_id, dest, method, params or {}))
        while True:
            message = decode_message(self.conn.read_u64())
            if message["kind"] == "response" and message["id"] == request_id:
                return message

    def result(self, dest, method, params=None):
        reply = self.call(dest, method, params)
        assert "result" in reply, reply
        return reply["result"]

    def close(self):
        self.conn.close()


class EngineClientTest(unittest.TestCase):
    """One session, in order: the host ends with the last step."""

    def test_a_debugger_session(self):
        client = Client("client.debugger")
        engine = client.result(0, "instanceRegistry_getInstanceInfoByName",
                               {"instName": "framework.SimulationEngine"})["instId"]
        properties = client.result(engine, "instance_getProperties")
        self.assertEqual("qor::SimulationEngine", properties.get("componentName"))

        time = client.result(engine, "simulationTime_get")
        self.assertEqual((False, 1000000000), (time["running"], time["tickHz"]))
        self.assertIsNone(client.result(engine, "simulationTime_run"))
        self.assertTrue(client.result(engine, "simulationTime_get")["running"])

        # No partial reset of a simulation of several subsystems; none while it runs.
        for params, code in (({}, E_full_reset_not_supported),
                             ({"allowPartialReset": True}, E_simulation_running)):
            with self.subTest(reset=params):
                self.assertEqual(code, client.call(engine, "simulation_reset", params).get("code"))
        self.assertIsNone(client.result(engine, "simulationTime_stop"))
        self.assertFalse(client.result(engine, "simulationTime_get")["running"])
        self.assertIsNone(client.result(engine, "simulation_reset", {"allowPartialReset": True}))

        # The resources are read on the simulation thread.
        listed = client.result(engine, "resource_getList")
        ids = {entry["name"]: entry["rscId"] for entry in listed}
        read = client.result(engine, "resource_read",
                             {"rscIds": [ids["ThreadIdSimulation"], ids["ThreadIdResourceRd"]]})
        self.assertEqual(2, len(read["strings"]))
        self.assertTrue(read["strings"][0].isdigit(), read)
        self.assertEqual(read["strings"][0], read["strings"][1])
        written = client.result(engine, "resource_write",
                                {"rscIds": [ids["ThreadIdResourceRd"]], "data": [], "strings": ["1"]})
        self.assertEqual([ids["ThreadIdResourceRd"], E_error_writing_read_only_resource], written.get("error"))

        with tempfile.TemporaryDirectory() as directory:
            self.assertIsNone(client.result(engine, "checkpoint_save", {"checkpointDir": directory}))
            with open(os.path.join(directory, "SIMULATIONENGINE-root"), "rb") as saved:
                self.assertIn(b"qor::Scheduler", saved.read())
            self.assertIsNone(client.result(engine, "checkpoint_restore", {"checkpointDir": directory}))
        with tempfile.TemporaryDirectory() as empty:
            self.assertIn("code", client.call(engine, "checkpoint_restore", {"checkpointDir": empty}))

        self.a_flooder_is_refused_beyond_what_the_engine_holds_for_it(engine)
        self.debuggers_leave_together(client)

        # The last ones leave while the simulation shuts down.
        leaving = [Client("client.leaving") for _ in range(8)]
        self.assertIsNone(client.result(engine, "simulation_requestShutdown"))
        for debugger in leaving + [client]:
            debugger.close()
        self.assertEqual(0, HOST["process"].wait(timeout=60))
        HOST["reader"].join(timeout=10)
        self.assertIn("simulation ended\n", HOST["log"])

    def debuggers_leave_together(self, client):
        """Debuggers that close their connections at the same moment are
        each unregistered, with their events, while the simulation runs."""
        source = client.result(0, "event_getEventSource", {"name": "TAVI_INSTANCE_REGISTRY_CHANGED"})["evSrcId"]
        client.result(0, "eventStream_create", {"evSrcId": source, "ecInstId": client.id, "ecFunc": "ec_registry"})
        engine = client.result(0, "instanceRegistry_getInstanceInfoByName",
                               {"instName": "framework.SimulationEngine"})["instId"]
        self.assertIsNone(client.result(engine, "simulationTime_run"))
        for _ in range(20):
            leaving = [Client("client.leaving") for _ in range(8)]
            for debugger in leaving:
                debugger.close()
            deadline = time.monotonic() + 60
            while any(entry["instName"].startswith("client.leaving")
                      for entry in client.result(0, "instanceRegistry_getList")):
                self.assertLess(time.monotonic(), deadline, "debuggers that left are still registered")
                time.sleep(0.01)
        self.assertIsNone(client.result(engine, "simulationTime_stop"))

    def a_flooder_is_refused_beyond_what_the_engine_holds_for_it(self, engine):
        """While the simulation thread is busy, a peer's requests wait for it
        up to 4096; those beyond are answered at once."""
        flooder = Client("client.flooder")
        HOST["process"].stdin.write(b"hold\n")
        HOST["process"].stdin.flush()
        deadline = time.monotonic() + 60
        while "held\n" not in HOST["log"]:
            self.assertLess(time.monotonic(), deadline, "the host did not hold its simulation thread")
            time.sleep(0.01)
        sent = 4100
        flooder.conn.sock.sendall(b"".join(
            u64_frame(request(flooder.id << 32 | n, engine, "instance_ping", {"payload": "p%d" % n}))
            for n in range(1, sent + 1)))
        for n in range(4097, sent + 1):
            reply = decode_message(flooder.conn.read_u64())
            self.assertEqual((flooder.id << 32 | n, E_index_out_of_range), (reply["id"], reply.get("code")), reply)
            self.assertEqual("a connection may have at most 4096 messages (32 MiB) waiting for the simulation thread",
                             reply["message"])
        HOST["process"].stdin.write(b"release\n")
        HOST["process"].stdin.flush()
        for n in range(1, 4097):
            reply = decode_message(flooder.conn.read_u64())
            self.assertEqual((flooder.id << 32 | n, "p%d" % n), (reply["id"], reply.get("result")), reply)
        flooder.close()


class ShutdownWhileLeavingTest(unittest.TestCase):
    """Debuggers that all leave while the simulation shuts down: each host
    ends with status 0, whatever the order in which its connections end."""

    def test_debuggers_leave_as_the_simulation_shuts_down(self):
        for _ in range(20):
            process, port, log, reader = start_host(HOST["program"], HOST["spec"])
            try:
                leaving = [Client("client.leaving", port) for _ in range(8)]
                engine = leaving[0].result(0, "instanceRegistry_getInstanceInfoByName",
                                           {"instName": "framework.SimulationEngine"})["instId"]
                # Answered once the simulation thread took it: a request left
                # queued by a peer that has gone is dropped.
                self.assertIsNone(leaving[0].result(engine, "simulation_requestShutdown"))
                for debugger in leaving:
                    debugger.close()
                self.assertEqual(0, process.wait(timeout=60), "".join(log[-40:]))
            finally:
                stop_host(process, reader)


class ServerThatCannotStartTest(unittest.TestCase):
    """A host whose server cannot start on its connection says why and ends
    with status 1: its only port listened on by another program (this
    test), or a connection spec the server refuses."""

    def test_the_host_says_why_and_fails(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            for spec, reason in (("tcpserver,port=%d,endport=%d" % (port, port), "Error starting TCP server."),
                                 ("tcpserver,port=%d,colour=blue" % port, "Unused parameter(s): colour")):
                with self.subTest(spec=spec):
                    ended = subprocess.run([HOST["program"], spec], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           stderr=subprocess.STDOUT, timeout=BOUND)
                    output = ended.stdout.decode(errors="replace")
                    self.assertEqual(1, ended.returncode, output)
                    self.assertIn("the Tavi server did not start on %s\n" % spec, output)
                    self.assertIn("Starting Tavi TCP server failed: ", output)
                    self.assertIn(reason, output)


# ---- The end of the simulation ----

ENGINE_NAME = "framework.SimulationEngine"
RAM_NAME = "component.Meridan.ram"
PHASE = "TAVI_SIM_PHASE_"
ENDING_PHASES = ("RESET_ENTER", "RESET", "RESET_LEAVE", "END_OF_SIMULATION", "TERMINATE_ENTER", "TERMINATE",
                 "TERMINATE_LEAVE")
ENDED = "The simulation has ended"
SHUTTING_DOWN = "The simulation is shutting down"
# The functions that change the simulation, refused once it is over.
CHANGES = ("simulation_reset", "simulationTime_run", "simulationTime_stop")
RAM_WORD = {"spaceId": 0, "address": 0x40, "byteWidth": 1, "count": 8}


class Peer(tavi_client.Peer):
    """A registered debugger speaking one of the three formats ("u64",
    "json", "http"); two answers to one id are a fault the test reports.
    It answers requests made to it in TaviU64Json only."""

    def __init__(self, port, name, wire="u64"):
        self.wire = wire
        super().__init__(port, name, {"u64": CONNECT, "json": CONNECT_JSON, "http": None}[wire], bound=BOUND)

    def read_one(self):
        if self.wire == "u64":
            return super().read_one()
        if self.wire == "json":
            body = self.conn.read_json()
        else:
            head = self.conn.header()
            assert head.startswith(b"HTTP/1.1 200 OK\r\n"), head
            length = int(head.split(b"\r\nContent-Length: ")[1].split(b"\r\n")[0])
            body = json.loads(self.conn.read_until(lambda b: length if len(b) >= length else 0))
        if "method" in body:
            return {"kind": "request" if body.get("id") else "notification", "id": body.get("id"),
                    "method": body["method"], "params": body.get("params")}
        if "error" in body:
            return {"kind": "response", "id": body["id"], "code": body["error"]["code"],
                    "message": body["error"]["message"]}
        return {"kind": "response", "id": body["id"], "result": body["result"]}

    def frame(self, request_id, dest, method, params):
        if self.wire == "u64":
            return super().frame(request_id, dest, method, params)
        message = {"jsonrpc": "2.0", "id": request_id, "method": method, "params": dict({"instId": dest}, **params)}
        if self.wire == "json":
            return json_frame(message)
        body = json.dumps(message).encode()
        return (b"POST / HTTP/1.1\r\nContent-Type: application/json-rpc\r\n"
                b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def wait_during_the_end(self, request_id, host):
        """The first answer to request_id; None when none came within BOUND,
        or none came before the answer to a ping of the engine's instance
        sent once the host had ended its simulation: by then the requests to
        this process's instances are served in the order they came, through
        one queue, by the thread that serves debuggers after the end."""
        deadline = time.monotonic() + BOUND
        with self.changed:
            while request_id not in self.answers and not self.gone and time.monotonic() < deadline:
                if host.has_ended():
                    break
                self.changed.wait(0.05)
            if request_id in self.answers or self.gone or not host.has_ended() or host.process.poll() is not None:
                return self.answers.get(request_id, [None])[0]
        # The engine's instance id is always 1.
        self.wait(self.send(1, "instance_ping", {"payload": "behind"}))
        return self.wait(request_id, 0)

    def received(self, method):
        with self.changed:
            return any(event["method"] == method for event in self.notifications)

    def event_time(self, method):
        """The time of the first event that called method; None without one."""
        with self.changed:
            return next((event["params"]["time"] for event in self.notifications if event["method"] == method), None)

    def wait_for_event(self, method, timeout=BOUND):
        with self.changed:
            self.changed.wait_for(lambda: self.received(method) or self.gone, timeout)
            return self.received(method)

    def answered_twice(self):
        with self.changed:
            return {request_id: answers for request_id, answers in self.answers.items() if len(answers) > 1}


class LingeringHost:
    """A host that keeps its server after the end until exit() ("linger"),
    with its output read as it comes."""

    def __init__(self):
        self.process, self.port, self.log, self.reader = start_host(HOST["program"], HOST["spec"])
        # The host reads its input on a thread of its own, which a loaded
        # machine may run only after the simulation has ended.
        self.command("linger")
        if not self.wait_for(lambda: "lingering" in self.lines()):
            self.stop()
            raise AssertionError("the host did not take the command to linger: " + self.tail())

    def command(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    def lines(self):
        return "".join(self.log).splitlines()

    def wait_for(self, condition, timeout=BOUND):
        """Whether condition() held, on the host's output, within timeout;
        false as soon as the host ended without it."""
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline or self.process.poll() is not None:
                return condition()
            time.sleep(0.01)
        return True

    def has_ended(self):
        """Whether the simulation has ended, or the host with it."""
        return "simulation ended\n" in self.log or self.process.poll() is not None

    def ended(self, timeout=BOUND):
        return self.wait_for(lambda: "simulation ended" in self.lines(), timeout)

    def queued_since_held(self):
        lines = self.lines()
        return lines[lines.index("held") + 1:].count("queued") if "held" in lines else 0

    def exit(self):
        """The status the host ends with once told to exit; None if it does not end."""
        if self.process.poll() is None:
            try:
                self.command("exit")
            except OSError:
                pass
        try:
            return self.process.wait(timeout=BOUND)
        except subprocess.TimeoutExpired:
            return None

    def tail(self):
        """What the host said last, or the headlines of a sanitizer's reports."""
        reports = [line for line in self.lines() if line.startswith(("SUMMARY: ", "WARNING: ThreadSanitizer"))]
        return "\n".join(reports[:6]) if reports else "".join(self.log[-30:])

    def stop(self):
        stop_host(self.process, self.reader)


def instance_ids(peer):
    return {entry["instName"]: entry["instId"] for entry in peer.result(0, "instanceRegistry_getList")}


def follow_phases(peer, engine, phases, sync=False):
    """Event streams of the given phases to peer, each calling "ec_" and the phase's source name."""
    for phase in phases:
        source = peer.result(engine, "event_getEventSource", {"name": PHASE + phase})["evSrcId"]
        peer.result(engine, "eventStream_create", {"evSrcId": source, "ecInstId": peer.id,
                                                   "ecFunc": "ec_" + PHASE + phase, "syncEc": sync})


def answer_text(answer):
    if answer is None:
        return "no answer"
    if "result" in answer:
        return "success %r" % (answer["result"],)
    return "error 0x%X %r" % (answer["code"], answer["message"])


class Faults:
    """Faults seen by several threads, kept by kind with the first example
    of each, so that many rounds report what went wrong in a few lines."""

    def __init__(self):
        self.lock = threading.Lock()
        self.kinds = {}

    def thread(self, target, *args):
        """A thread running target(*args) whose exception is a fault."""
        def run():
            try:
                target(*args)
            except Exception as e:  # any failure of a debugger's thread is reported
                self.add("a debugger's thread failed", "%s: %s" % (type(e).__name__, e))
        # A daemon: a case that fails leaves no thread that holds the
        # process after it.
        return threading.Thread(target=run, daemon=True)

    def add(self, kind, detail):
        with self.lock:
            count, example = self.kinds.get(kind, (0, detail))
            self.kinds[kind] = (count + 1, example)

    def report(self):
        with self.lock:
            return "\n".join("%d x %s; first: %s" % (count, kind, example)
                             for kind, (count, example) in sorted(self.kinds.items()))


class ResetsAroundTheEndTest(unittest.TestCase):
    """Two debuggers keep resetting, running, stopping and reading the time
    around the end of the simulation while a third follows its phases and
    requests the shutdown. Once the follower has END_OF_SIMULATION, no reset
    succeeds; once its shutdown request is answered, no reset, run or stop
    does; no phase follows TERMINATE_LEAVE; every request is answered once;
    after the end the time is the time at the end, not running; every host
    ends with status 0. The moment of the end among the requests differs
    from host to host."""

    HOSTS = int(os.environ.get("ENGINE_TAVI_END_HOSTS", "10"))
    # Each debugger's round, sent at once and then waited for.
    ROUNDS = ((("simulation_reset", {"allowPartialReset": True}), ("simulationTime_run", {}),
               ("simulationTime_stop", {}), ("simulationTime_get", {})),
              (("simulationTime_stop", {}), ("simulation_reset", {"allowPartialReset": True}),
               ("simulationTime_get", {}), ("simulationTime_run", {})))

    def test_resets_around_the_end(self):
        faults = Faults()
        for number in range(self.HOSTS):
            self.race_resets_against_the_end(number, faults)
        if faults.kinds:
            self.fail("over %d hosts:\n%s" % (self.HOSTS, faults.report()))

    def race_resets_against_the_end(self, number, faults):
        host = LingeringHost()
        peers = []
        try:
            follower = Peer(host.port, "client.follower")
            peers.append(follower)
            engine = follower.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE_NAME})["instId"]
            follow_phases(follower, engine, ENDING_PHASES)
            # The follower sees a reset through its streams.
            self.assertIsNone(follower.result(engine, "simulation_reset", {"allowPartialReset": True}))
            self.assertTrue(follower.wait_for_event("ec_" + PHASE + "RESET_LEAVE"), follower.methods_received())

            shutdown_answered = threading.Event()
            rounds = [0, 0]
            resetters = []
            for index, sequence in enumerate(self.ROUNDS):
                peer = Peer(host.port, "client.resetter")
                peers.append(peer)
                resetters.append(faults.thread(self.keep_resetting, host, peer, engine, sequence, follower,
                                               shutdown_answered, rounds, index, faults, number))
            for thread in resetters:
                thread.start()
            deadline = time.monotonic() + BOUND
            while min(rounds) < 3 and time.monotonic() < deadline and all(t.is_alive() for t in resetters):
                time.sleep(0.01)
            self.assertIsNone(follower.result(engine, "simulation_requestShutdown"))
            shutdown_answered.set()
            if not host.ended():
                faults.add("the host did not end its simulation", "host %d: %s" % (number, host.tail()))
            for thread in resetters:
                thread.join(BOUND)
                if thread.is_alive():
                    faults.add("a resetter did not finish", "host %d" % number)

            # Answered after every phase event the follower was sent before.
            follower.call(0, "instanceRegistry_getList")
            phases = [method[len("ec_" + PHASE):] for method in follower.methods_received()]
            if "TERMINATE_LEAVE" not in phases:
                faults.add("TERMINATE_LEAVE never reached the follower", "host %d: %s" % (number, phases))
            else:
                after = phases[phases.index("TERMINATE_LEAVE") + 1:]
                if after:
                    faults.add("phase events after TERMINATE_LEAVE", "host %d: %s" % (number, after))
            for peer in peers:
                if peer.answered_twice():
                    faults.add("a request answered twice", "host %d: %s" % (number, peer.answered_twice()))
            status = host.exit()
            if status != 0:
                faults.add("the host ended with a status other than 0",
                           "host %d: status %s: %s" % (number, status, host.tail()))
        finally:
            for peer in peers:
                peer.close()
            host.stop()

    @staticmethod
    def keep_resetting(host, peer, engine, sequence, follower, shutdown_answered, rounds, index, faults, number):
        """Sends its round until it has sent one after TERMINATE_LEAVE reached
        the follower, checking each answer against what the debuggers knew
        when the request left."""
        end_time = None
        deadline = time.monotonic() + 4 * BOUND
        while time.monotonic() < deadline:
            eos_known = follower.received("ec_" + PHASE + "END_OF_SIMULATION")
            ended_known = follower.received("ec_" + PHASE + "TERMINATE_LEAVE")
            shutdown_known = shutdown_answered.is_set()
            if ended_known and end_time is None:
                end_time = follower.event_time("ec_" + PHASE + "END_OF_SIMULATION")
            sent = [(method, peer.send(engine, method, params)) for method, params in sequence]
            stage = ("after TERMINATE_LEAVE reached the follower" if ended_known else
                     "after END_OF_SIMULATION reached the follower" if eos_known else
                     "after the shutdown request was answered" if shutdown_known else
                     "before the shutdown request was answered")
            for method, request_id in sent:
                answer = peer.wait_during_the_end(request_id, host)
                where = "host %d: %s sent %s: %s" % (number, method, stage, answer_text(answer))
                if answer is None:
                    faults.add("a request left without an answer" + (" (%s)" % peer.gone if peer.gone else ""), where)
                    return
                if method == "simulationTime_get":
                    if "result" not in answer:
                        faults.add("simulationTime_get refused", where)
                    elif ended_known and (answer["result"]["running"] or answer["result"]["ticks"] != end_time):
                        faults.add("after the end simulationTime_get is not the time at the end, stopped",
                                   "%s (END_OF_SIMULATION at %s)" % (where, end_time))
                    continue
                refusals = [(E_operation_interrupted, ENDED)]
                if not eos_known:
                    refusals.append((E_operation_interrupted, SHUTTING_DOWN))
                if "result" in answer:
                    if eos_known and method == "simulation_reset":
                        faults.add("a reset sent after END_OF_SIMULATION reached the follower succeeded", where)
                    elif shutdown_known:
                        faults.add("%s succeeded though sent once the shutdown request was answered" % method, where)
                elif (answer["code"], answer["message"]) not in refusals and not (
                        not shutdown_known and method == "simulation_reset" and answer["code"] == E_simulation_running):
                    faults.add("%s refused otherwise than with E_operation_interrupted and %s" % (
                        method, " or ".join(repr(message) for _, message in refusals)), where)
            rounds[index] += 1
            if ended_known:
                return
        faults.add("the end never reached the follower", "host %d" % number)


class SynchronousCallbackAtTheEndTest(unittest.TestCase):
    """A debugger follows a phase of the end with a synchronous callback and,
    inside it, reads a component and the engine's resource
    "ThreadIdResourceRd", one request at a time, while another debugger
    keeps sending requests: the waiting simulation thread serves them. At
    END_OF_SIMULATION the component still answers with what was written to
    it; at TERMINATE_ENTER its debug instance is gone and the read is
    answered E_unknown_instance_id. The simulation ends, every request is
    answered once and the host ends with status 0."""

    def test_a_synchronous_callback_reads_a_component_during_the_end(self):
        for phase, read_code in (("END_OF_SIMULATION", None), ("TERMINATE_ENTER", E_unknown_instance_id)):
            with self.subTest(phase=phase):
                self.read_inside_the_callback(phase, read_code)

    def read_inside_the_callback(self, phase, read_code):
        host = LingeringHost()
        peers = []
        stop = threading.Event()
        faults = Faults()
        try:
            reader = Peer(host.port, "client.reader")
            busy = Peer(host.port, "client.busy")
            peers += [reader, busy]
            ids = instance_ids(reader)
            engine, ram = ids[ENGINE_NAME], ids[RAM_NAME]
            resources = {entry["name"]: entry["rscId"] for entry in reader.result(engine, "resource_getList")}
            simulation_thread = reader.result(engine, "resource_read",
                                              {"rscIds": [resources["ThreadIdSimulation"]]})["strings"]
            value = 0x0123456789ABCDEF
            reader.result(ram, "memory_write", dict(RAM_WORD, data=[value]))
            self.assertEqual([value], reader.result(ram, "memory_read", RAM_WORD)["data"])
            follow_phases(reader, engine, (phase,), sync=True)

            rounds = [0]
            sender = faults.thread(self.keep_sending, host, busy, engine, ram, stop, rounds, faults)
            sender.start()
            deadline = time.monotonic() + BOUND
            while rounds[0] < 2 and time.monotonic() < deadline and sender.is_alive():
                time.sleep(0.01)
            self.assertIsNone(reader.result(engine, "simulation_requestShutdown"))
            callback = reader.next_request(BOUND)
            if callback is None:
                self.fail("no synchronous callback of %s: %s" % (phase, host.tail()))
            self.assertEqual("ec_" + PHASE + phase, callback["method"], callback)
            read = reader.call(ram, "memory_read", RAM_WORD)
            thread = reader.call(engine, "resource_read", {"rscIds": [resources["ThreadIdResourceRd"]]})
            reader.answer(callback, None)
            ended = host.ended()
            stop.set()
            sender.join(BOUND)

            problems = []
            expected = {"data": [value]} if read_code is None else "error 0x%X" % read_code
            got = read.get("result") if read_code is None else "error 0x%X" % read.get("code", 0)
            if got != expected:
                problems.append("the component read inside the callback: expected %s, got %s"
                                % (expected, answer_text(read)))
            if thread.get("result", {}).get("strings") != simulation_thread:
                problems.append("ThreadIdResourceRd inside the callback, not on the simulation thread %s: %s"
                                % (simulation_thread[0], answer_text(thread)))
            if not ended:
                problems.append("the simulation did not end: " + host.tail())
            if sender.is_alive():
                problems.append("the other debugger still waits for an answer")
            if faults.kinds:
                problems.append(faults.report())
            problems += ["answered twice: %s" % peer.answered_twice() for peer in peers if peer.answered_twice()]
            status = host.exit()
            if status != 0:
                problems.append("the host ended with status %s: %s" % (status, host.tail()))
            if problems:
                self.fail("\n".join(problems))
        finally:
            stop.set()
            for peer in peers:
                peer.close()
            host.stop()

    @staticmethod
    def keep_sending(host, peer, engine, ram, stop, rounds, faults):
        """Requests to the engine and the component, a few at a time, until
        stop; any answer will do, but one to each."""
        while not stop.is_set():
            sent = [(method, peer.send(dest, method, params)) for dest, method, params in (
                (engine, "simulationTime_get", {}), (ram, "memory_read", RAM_WORD),
                (engine, "instance_ping", {"payload": "busy"}))]
            for method, request_id in sent:
                if peer.wait_during_the_end(request_id, host) is None:
                    faults.add("a request of the other debugger left without an answer" +
                               (" (%s)" % peer.gone if peer.gone else ""), method)
                    return
            rounds[0] += 1


class QueuedAtTheShutdownTest(unittest.TestCase):
    """While the simulation thread is held, one debugger's shutdown request
    and then another's requests wait in the engine's queue; once released,
    every one of them is answered exactly once, with its result or an error,
    in each of the three formats: a reset, run or stop with
    E_operation_interrupted, never run (no RESET_ENTER follows)."""

    def test_requests_queued_behind_a_shutdown_are_answered(self):
        for wire in ("u64", "json", "http"):
            with self.subTest(wire=wire):
                self.queue_behind_a_shutdown(wire)

    def queue_behind_a_shutdown(self, wire):
        host = LingeringHost()
        peers = []
        try:
            requester = Peer(host.port, "client.requester")
            queuer = Peer(host.port, "client.queuer", wire)
            peers += [requester, queuer]
            ids = instance_ids(requester)
            engine, ram = ids[ENGINE_NAME], ids[RAM_NAME]
            follow_phases(requester, engine, ("RESET_ENTER",))
            queued = (
                (engine, "simulationTime_get", {}),
                (engine, "simulation_reset", {"allowPartialReset": True}),
                (engine, "simulationTime_run", {}),
                (engine, "instance_ping", {"payload": "queued"}),
                (ram, "memory_read", RAM_WORD),
                (engine, "simulationTime_stop", {}),
                (engine, "resource_getList", {}),
            )

            host.command("hold")
            self.assertTrue(host.wait_for(lambda: "held" in host.lines()), host.tail())
            shutdown = requester.send(engine, "simulation_requestShutdown")
            self.assertTrue(host.wait_for(lambda: host.queued_since_held() >= 1), host.tail())
            sent = [(method, queuer.send(dest, method, params)) for dest, method, params in queued]
            self.assertTrue(host.wait_for(lambda: host.queued_since_held() >= 1 + len(queued)),
                            "%d of %d requests reached the engine's queue: %s"
                            % (host.queued_since_held() - 1, len(queued), host.tail()))
            host.command("release")
            self.assertTrue(host.ended(), host.tail())

            # Answered by the global instance after the end, behind every
            # answer to what was queued before it.
            queuer.call(0, "instanceRegistry_getList")
            requester.call(0, "instanceRegistry_getList")
            self.assertEqual("success None", answer_text(requester.wait(shutdown, 0)))
            answers = {method: queuer.wait(request_id, 0) for method, request_id in sent}
            unanswered = [method for method, answer in answers.items() if answer is None]
            if unanswered:
                self.fail("queued requests left without an answer: " + ", ".join(unanswered))
            self.assertEqual({}, queuer.answered_twice())
            for method in CHANGES:
                self.assertIn((answers[method].get("code"), answers[method].get("message")),
                              ((E_operation_interrupted, SHUTTING_DOWN), (E_operation_interrupted, ENDED)),
                              "%s: %s" % (method, answer_text(answers[method])))
            if "result" in answers["instance_ping"]:
                self.assertEqual("queued", answers["instance_ping"]["result"])
            self.assertNotIn("ec_" + PHASE + "RESET_ENTER", requester.methods_received())
            self.assertEqual(0, host.exit(), host.tail())
        finally:
            for peer in peers:
                peer.close()
            host.stop()


# ---- Through the end and after it ----

TIME_EVENT = "TAVI_SIMULATION_TIME_EVENT"
# How long a step of the end, a request or the host's exit may take before it
# counts as the stall these tests look for: far beyond what any of them takes
# under a sanitizer on a loaded machine, far below the minute a debugger used
# to freeze for.
PROMPTLY = 15


def keep_answering(peer, stop, faults, before_answer):
    """Answers the requests made to peer (synchronous callbacks) with null,
    each once before_answer(request) has returned, until stop or until the
    connection has ended."""
    while not stop.is_set():
        incoming = peer.next_request(0.05)
        if incoming is None:
            if peer.gone:
                return
            continue
        before_answer(incoming)
        try:
            peer.answer(incoming, None)
        except OSError as e:
            faults.add("a callback could not be answered", "%s: %s" % (incoming["method"], e))


class DebuggersThroughTheEndTest(unittest.TestCase):
    """Seven debuggers keep calling through the end of the simulation: run,
    stop, reset (two of them), the time and its state-change notification on
    the engine's instance and through the global instance, the registry, and
    event streams made and destroyed on the engine's instance, on the global
    instance's proxies of the engine's sources and on the global instance's
    own sources. One answers its synchronous TAVI_SIMULATION_TIME_EVENT
    callbacks only after reading the time itself; one requests the shutdown;
    another holds its synchronous END_OF_SIMULATION callback for up to half a
    second, and one more follows RESET_ENTER synchronously; one more sends
    eventBuffer_create notifications whose handling asks another debugger
    for an event source, which that one answers. In every host
    the simulation ends within PROMPTLY seconds of the shutdown request,
    every request is answered once within PROMPTLY seconds, no time read once
    END_OF_SIMULATION has reached a follower says that the simulation runs,
    a stream of the global instance's own sources (or, before the end, of its
    proxies) is always made, the resets' phases come one reset at a time,
    and the host, told to exit, ends with status 0 within PROMPTLY seconds."""

    HOSTS = int(os.environ.get("ENGINE_TAVI_THROUGH_END_HOSTS", "3"))
    # Rounds each debugger sends once it knows that the simulation has ended.
    ROUNDS_AFTER_THE_END = 3
    STREAMED = (TIME_EVENT, PHASE + "TERMINATE")
    # Instance 0's own sources, streamed beside its proxies.
    GLOBAL_OWN = ("TAVI_LOG_MESSAGE", "TAVI_INSTANCE_REGISTRY_CHANGED")

    def test_debuggers_keep_calling_through_the_end(self):
        faults = Faults()
        for number in range(self.HOSTS):
            HostThroughTheEnd(self, number, faults).run()
        if faults.kinds:
            self.fail("over %d hosts:\n%s" % (self.HOSTS, faults.report()))


class HostThroughTheEnd:
    """One host of DebuggersThroughTheEndTest."""

    def __init__(self, test, number, faults):
        self.test = test
        self.number = number
        self.faults = faults
        self.host = LingeringHost()
        self.peers = []
        self.stop = threading.Event()
        self.rounds = {}

    def connect(self, name):
        """A debugger of this host, closed with it."""
        peer = Peer(self.host.port, name)
        self.peers.append(peer)
        return peer

    def ended(self):
        return self.follower.received("ec_" + PHASE + "TERMINATE_LEAVE")

    def eos_known(self):
        return self.follower.received("ec_" + PHASE + "END_OF_SIMULATION")

    def check(self, peer, method, request_id, eos, who):
        """The answer to request_id, sent once END_OF_SIMULATION had reached
        the follower if eos; None, a fault, when none came within PROMPTLY."""
        answer = peer.wait(request_id, PROMPTLY)
        where = "host %d: %s %s sent %s" % (self.number, who, method,
                                             "after END_OF_SIMULATION" if eos else "before END_OF_SIMULATION")
        if answer is None:
            self.faults.add("a request left without an answer within %d s" % PROMPTLY,
                            where + (" (%s)" % peer.gone if peer.gone else ""))
        elif method == "simulationTime_get" and eos and answer.get("result", {}).get("running"):
            self.faults.add("simulationTime_get says running after END_OF_SIMULATION reached the follower",
                            "%s: %s" % (where, answer_text(answer)))
        return answer

    def run(self):
        test, host = self.test, self.host
        threads = []
        try:
            self.follower = follower = self.connect("client.follower")
            engine = follower.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE_NAME})["instId"]
            self.engine = engine
            follow_phases(follower, engine, ("RESET_ENTER", "RESET", "RESET_LEAVE", "END_OF_SIMULATION",
                                             "TERMINATE_LEAVE"))
            holder = self.connect("client.holder")
            follow_phases(holder, engine, ("END_OF_SIMULATION",), sync=True)
            reset_holder = self.connect("client.resetholder")
            follow_phases(reset_holder, engine, ("RESET_ENTER",), sync=True)
            self.source = source_peer = self.connect("client.source")
            refresher = self.connect("client.refresher")
            source = refresher.result(engine, "event_getEventSource", {"name": TIME_EVENT})["evSrcId"]
            refresher.result(engine, "eventStream_create", {"evSrcId": source, "ecInstId": refresher.id,
                                                            "ecFunc": "ec_" + TIME_EVENT, "syncEc": True})
            own = {name: follower.result(engine, "event_getEventSource", {"name": name})["evSrcId"]
                   for name in test.STREAMED}
            proxies = {entry["name"]: entry["evSrcId"] for entry in follower.result(0, "event_getEventSources")}
            test.assertEqual([], [name for name in test.STREAMED + test.GLOBAL_OWN if name not in proxies],
                             "the global instance's sources: %s" % sorted(proxies))

            callers = [("changer", self.connect("client.changer"), self.change),
                       ("second changer", self.connect("client.changer"), self.change),
                       ("notifier", self.connect("client.notifier"), self.notify),
                       ("follower", follower, self.look_up),
                       ("engine's streams", self.connect("client.streams"), self.streams_on(engine, own)),
                       ("global streams", self.connect("client.proxies"), self.streams_on(0, proxies)),
                       ("global own streams", self.connect("client.own"),
                        self.streams_on(0, proxies, test.GLOBAL_OWN)),
                       ("nester", self.connect("client.nester"), self.nest)]
            threads = [self.faults.thread(self.keep_calling, *caller) for caller in callers]
            answerers = [self.faults.thread(keep_answering, refresher, self.stop, self.faults,
                                            lambda incoming: self.read_the_time(refresher, incoming)),
                         self.faults.thread(keep_answering, holder, self.stop, self.faults,
                                            lambda incoming: time.sleep(0.5 * (self.number + 1) / test.HOSTS)),
                         self.faults.thread(keep_answering, reset_holder, self.stop, self.faults, lambda incoming: None),
                         self.faults.thread(keep_answering, source_peer, self.stop, self.faults, lambda incoming: None)]
            for thread in threads + answerers:
                thread.start()
            deadline = time.monotonic() + BOUND
            while ((len(self.rounds) < len(callers) or min(self.rounds.values()) < 2) and
                   time.monotonic() < deadline and all(thread.is_alive() for thread in threads)):
                time.sleep(0.01)

            asked = time.monotonic()
            self.check(follower, "simulation_requestShutdown", follower.send(engine, "simulation_requestShutdown"),
                       False, "the follower's")
            if not host.ended(max(0, PROMPTLY - (time.monotonic() - asked))):
                self.faults.add("the simulation did not end within %d s of the shutdown request" % PROMPTLY,
                                "host %d: %s" % (self.number, host.tail()))
            for thread in threads:
                thread.join(4 * BOUND)
            self.stop.set()
            for thread in answerers:
                thread.join(BOUND)

            # Behind every answer of each instance.
            for peer in self.peers:
                peer.call(engine, "instance_ping", {"payload": "last"})
                peer.call(0, "instance_ping", {"payload": "last"})
                if peer.answered_twice():
                    self.faults.add("a request answered twice", "host %d: %s" % (self.number, peer.answered_twice()))
            # One reset at a time: none begins inside another's RESET_ENTER.
            phases = [method[len("ec_" + PHASE):] for method in follower.methods_received()]
            resets = [name for name in phases if name in ("RESET_ENTER", "RESET", "RESET_LEAVE")]
            wrong = [n for n, name in enumerate(resets) if name != ("RESET_ENTER", "RESET", "RESET_LEAVE")[n % 3]]
            if wrong or len(resets) % 3:
                self.faults.add("reset phases not in turn (a reset began inside another)",
                                "host %d: %s" % (self.number, " ".join(resets[:12])))
            told = time.monotonic()
            status = host.exit()
            if status != 0:
                self.faults.add("the host ended with a status other than 0",
                                "host %d: status %s: %s" % (self.number, status, host.tail()))
            elif time.monotonic() - told > PROMPTLY:
                self.faults.add("the host took more than %d s to exit" % PROMPTLY, "host %d" % self.number)
        finally:
            self.stop.set()
            for peer in self.peers:
                peer.close()
            host.stop()

    def keep_calling(self, name, peer, round_of):
        """Sends peer's rounds until it has sent ROUNDS_AFTER_THE_END once the
        simulation had ended."""
        after_the_end = 0
        self.rounds[name] = 0
        deadline = time.monotonic() + 4 * BOUND
        while after_the_end < DebuggersThroughTheEndTest.ROUNDS_AFTER_THE_END and time.monotonic() < deadline:
            after_the_end += self.ended()
            eos = self.eos_known()
            for method, request_id in round_of(peer, eos):
                if self.check(peer, method, request_id, eos, "the " + name) is None:
                    return
            self.rounds[name] += 1
        if after_the_end < DebuggersThroughTheEndTest.ROUNDS_AFTER_THE_END:
            self.faults.add("the end never reached the follower", "host %d: the %s" % (self.number, name))

    def read_the_time(self, peer, incoming):
        eos = self.eos_known()
        self.check(peer, "simulationTime_get", peer.send(self.engine, "simulationTime_get"), eos,
                   "inside %s, the refresher's" % incoming["method"])

    # Each round: its requests sent at once, then their ids for checking.

    def change(self, peer, eos):
        return [(method, peer.send(self.engine, method, params)) for method, params in (
            ("simulationTime_stop", {}), ("simulation_reset", {"allowPartialReset": True}),
            ("simulationTime_get", {}), ("simulationTime_run", {}))]

    def notify(self, peer, eos):
        return [(method, peer.send(dest, method)) for dest, method in (
            (self.engine, "simulationTime_notifyStateChanged"), (0, "simulationTime_notifyStateChanged"),
            (0, "simulationTime_get"))]

    def nest(self, peer, eos):
        """A notification whose handling asks the source debugger (answered
        with null: the buffer is not made), and a request behind it."""
        with peer.sending:
            peer.conn.sock.sendall(tavi_client.u64_frame(tavi_client.request(
                0, self.engine, "eventBuffer_create",
                {"eventStreamInfos": [{"sInstId": self.source.id, "evSrcName": "NOT_HERE"}]}, notification=True)))
        return [("simulationTime_get", peer.send(self.engine, "simulationTime_get"))]

    def look_up(self, peer, eos):
        return [(method, peer.send(0, method, params)) for method, params in (
            ("instanceRegistry_getList", {}), ("instanceRegistry_getInstanceInfoByName", {"instName": ENGINE_NAME}))]

    def streams_on(self, dest, sources, names=None):
        """Streams of names (STREAMED by default) made on dest, then
        destroyed. Instance 0's own sources, or its proxies before
        END_OF_SIMULATION, make their streams whatever others do meanwhile."""
        names = names or DebuggersThroughTheEndTest.STREAMED

        def streams(peer, eos):
            made = [peer.send(dest, "eventStream_create", {"evSrcId": sources[name], "ecInstId": peer.id,
                                                           "ecFunc": "ec_" + name})
                    for name in names]
            sent = [("simulationTime_get", peer.send(self.engine, "simulationTime_get"))]
            for request_id in made:
                answer = self.check(peer, "eventStream_create", request_id, eos, "streams on %d:" % dest)
                if answer is not None and "result" in answer:
                    sent.append(("eventStream_destroy",
                                 peer.send(dest, "eventStream_destroy", {"esId": answer["result"]})))
                elif answer is not None and dest == 0 and (names != DebuggersThroughTheEndTest.STREAMED or not eos):
                    self.faults.add("a stream of instance 0 not made", "host %d: %s" % (self.number,
                                                                                     answer_text(answer)))
            return sent
        return streams


class CallsBackAfterTheEndTest(unittest.TestCase):
    """Once the simulation has ended, a request to the engine's instance that
    calls a debugger back waits for that debugger's answer without holding
    up anything else: other debuggers' requests, and the debugger's own
    requests made before it answers, are answered meanwhile."""

    def test_an_event_buffer_of_a_debuggers_own_events(self):
        """The engine asks the buffer's debugger for its event source and
        stream; the debugger answers only once another debugger's time
        request is answered, and the buffer is made and destroyed."""
        host = LingeringHost()
        peers = []
        try:
            owner = Peer(host.port, "client.owner")
            other = Peer(host.port, "client.other")
            peers += [owner, other]
            engine = end_the_simulation(self, host, owner)

            created = owner.send(engine, "eventBuffer_create",
                                 {"eventStreamInfos": [{"sInstId": owner.id, "evSrcName": "OWN_EVENT"}]})
            asked = self.asked(owner, "event_getEventSource", {"name": "OWN_EVENT"})
            self.assertEqual("success %r" % ({"ticks": 0, "tickHz": 1000000000, "running": False},),
                             answer_text(other.wait(other.send(engine, "simulationTime_get"), PROMPTLY)))
            owner.answer(asked, {"name": "OWN_EVENT", "fields": [], "evSrcId": 7})
            asked = self.asked(owner, "eventStream_create", {"evSrcId": 7, "ecInstId": engine})
            owner.answer(asked, 3)
            buffer = owner.wait(created, PROMPTLY)
            self.assertIn("result", buffer or {}, answer_text(buffer))
            self.assertEqual([(owner.id, 7, 3)], [(info["sInstId"], info.get("evSrcId"), info.get("esId"))
                                                  for info in buffer["result"]["eventStreamInfos"]])

            destroyed = owner.send(engine, "eventBuffer_destroy", {"evBufId": buffer["result"]["evBufId"]})
            owner.answer(self.asked(owner, "eventStream_destroy", {"esId": 3}), None)
            self.assertEqual("success None", answer_text(owner.wait(destroyed, PROMPTLY)))
            for peer in peers:
                self.assertEqual({}, peer.answered_twice())
            self.assertEqual(0, host.exit(), host.tail())
        finally:
            for peer in peers:
                peer.close()
            host.stop()

    def test_a_request_inside_a_synchronous_callback(self):
        """A debugger follows TAVI_SIMULATION_TIME_EVENT synchronously; another
        notifies a change of state, through the engine's instance or through
        the global instance's proxy; inside the callback the follower reads
        the time, through the same instance, and has its answer while the
        notification still waits for the callback's."""
        host = LingeringHost()
        peers = []
        try:
            follower = Peer(host.port, "client.follower")
            notifier = Peer(host.port, "client.notifier")
            peers += [follower, notifier]
            engine = end_the_simulation(self, host, follower)
            source = follower.result(engine, "event_getEventSource", {"name": TIME_EVENT})["evSrcId"]
            follower.result(engine, "eventStream_create", {"evSrcId": source, "ecInstId": follower.id,
                                                           "ecFunc": "ec_" + TIME_EVENT, "syncEc": True})
            for through, dest in (("the engine's instance", engine), ("the global instance", 0)):
                with self.subTest(through=through):
                    notified = notifier.send(dest, "simulationTime_notifyStateChanged")
                    callback = self.asked(follower, "ec_" + TIME_EVENT, {})
                    read = follower.wait(follower.send(dest, "simulationTime_get"), PROMPTLY)
                    waiting = notifier.wait(notified, 0)
                    follower.answer(callback, None)
                    self.assertEqual("success %r" % ({"ticks": 0, "tickHz": 1000000000, "running": False},),
                                     answer_text(read))
                    self.assertIsNone(waiting, "the notification did not wait for the callback's answer")
                    self.assertEqual("success None", answer_text(notifier.wait(notified, PROMPTLY)))
            for peer in peers:
                self.assertEqual({}, peer.answered_twice())
            self.assertEqual(0, host.exit(), host.tail())
        finally:
            for peer in peers:
                peer.close()
            host.stop()

    def asked(self, peer, method, params):
        """The next request made to peer, which calls method with at least params."""
        incoming = peer.next_request(PROMPTLY)
        if incoming is None:
            self.fail("%s was not called within %d s" % (method, PROMPTLY))
        self.assertEqual(method, incoming["method"], incoming)
        self.assertEqual(params, {name: incoming["params"].get(name) for name in params}, incoming)
        return incoming


class ProxyCreationsTest(unittest.TestCase):
    """Streams of a proxy source that a debugger registered on the engine's
    instance ask that debugger: two creations pipelined while it answers
    each after a moment are served one after the other, never one inside
    the other's wait (which the lock checks of the test builds would end the
    process for)."""

    def test_creations_on_a_debuggers_proxy_source(self):
        host = LingeringHost()
        peers = []
        try:
            target = Peer(host.port, "client.target")
            creator = Peer(host.port, "client.creator")
            peers += [target, creator]
            engine = creator.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE_NAME})["instId"]
            asked_at_once = []

            def serve():
                while True:
                    incoming = target.next_request(BOUND)
                    if incoming is None:
                        return
                    if incoming["method"] == "event_getEventSource":
                        target.answer(incoming, {"name": "PROXIED", "fields": [], "evSrcId": 7})
                        continue
                    with target.changed:
                        asked_at_once.append(1 + len(target.requests))
                    time.sleep(0.2)
                    target.answer(incoming, incoming["params"].get("minEsId", 0))
            threading.Thread(target=serve, daemon=True).start()
            creator.result(engine, "event_registerProxyEventSource", {"name": "PROXIED", "targetInstId": target.id})
            source = creator.result(engine, "event_getEventSource", {"name": "PROXIED"})["evSrcId"]
            params = {"evSrcId": source, "ecInstId": creator.id, "ecFunc": "ec_proxied"}
            with creator.sending:
                frames = b""
                ids = []
                for _ in range(2):
                    creator.counter += 1
                    ids.append(creator.id << 32 | creator.counter)
                    frames += creator.frame(ids[-1], engine, "eventStream_create", params)
                creator.conn.sock.sendall(frames)
            self.assertEqual(["success"] * 2, [answer_text(creator.wait(request_id)).split(" ")[0]
                                               for request_id in ids])
            self.assertEqual([1, 1], asked_at_once, "creations open at once at the target")
            end_the_simulation(self, host, creator)
            self.assertEqual(0, host.exit(), host.tail())
        finally:
            for peer in peers:
                peer.close()
            host.stop()


class EngineLeftToTheProcessExitTest(unittest.TestCase):
    """A host that exits without destroying its platform ("leave"): the
    engine goes with the process's static destructors while its server and
    instance are kept. Debuggers keep reading the time, a resource and a
    ping from the engine's instance as the host exits: it ends with status
    0, and every answer that comes is the real one or E_operation_interrupted
    "The simulation has ended" (the connection may end with the process
    first)."""

    DEBUGGERS = 3

    def test_debuggers_call_the_engine_while_the_host_exits(self):
        host = LingeringHost()
        host.command("leave")
        peers = []
        faults = Faults()
        stop = threading.Event()
        try:
            peers = [Peer(host.port, "client.reader") for _ in range(self.DEBUGGERS)]
            engine = peers[0].result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE_NAME})["instId"]
            resources = {entry["name"]: entry["rscId"] for entry in peers[0].result(engine, "resource_getList")}
            thread = peers[0].result(engine, "resource_read", {"rscIds": [resources["ThreadIdSimulation"]]})
            end_the_simulation(self, host, peers[0])
            rounds = [0] * len(peers)
            exiting = threading.Event()
            readers = [faults.thread(self.keep_reading, peer, engine, resources["ThreadIdSimulation"], thread,
                                     exiting, stop, rounds, index, faults) for index, peer in enumerate(peers)]
            for reader in readers:
                reader.start()
            deadline = time.monotonic() + BOUND
            while min(rounds) < 2 and time.monotonic() < deadline and all(reader.is_alive() for reader in readers):
                time.sleep(0.01)
            exiting.set()
            host.command("exit")
            try:
                status = host.process.wait(PROMPTLY)
            except subprocess.TimeoutExpired:
                status = "none within %d s" % PROMPTLY
            stop.set()
            for reader in readers:
                reader.join(BOUND)
            problems = [] if status == 0 else ["the host ended with status %s: %s" % (status, host.tail())]
            if faults.kinds:
                problems.append(faults.report())
            problems += ["answered twice: %s" % peer.answered_twice() for peer in peers if peer.answered_twice()]
            if problems:
                self.fail("\n".join(problems))
        finally:
            stop.set()
            for peer in peers:
                peer.close()
            host.stop()

    @staticmethod
    def keep_reading(peer, engine, resource, thread, exiting, stop, rounds, index, faults):
        """Rounds of requests to the engine's instance until stop, or until
        the connection ends once the host is exiting."""
        expected = {"simulationTime_get": {"ticks": 0, "tickHz": 1000000000, "running": False},
                    "resource_read": thread, "instance_ping": "reader %d" % index}
        while not stop.is_set() and not peer.gone:
            try:
                sent = [(method, peer.send(engine, method, params)) for method, params in (
                    ("simulationTime_get", {}), ("resource_read", {"rscIds": [resource]}),
                    ("instance_ping", {"payload": "reader %d" % index})) * 4]
            except OSError as e:
                if not exiting.is_set():
                    faults.add("the connection ended before the host was told to exit", str(e))
                return
            for method, request_id in sent:
                answer = peer.wait(request_id, PROMPTLY)
                if answer is None:
                    if not peer.gone:
                        faults.add("a request left without an answer within %d s" % PROMPTLY, method)
                    elif not exiting.is_set():
                        faults.add("the connection ended before the host was told to exit", peer.gone)
                    return
                if answer_text(answer) not in ("success %r" % (expected[method],),
                                               "error 0x%X %r" % (E_operation_interrupted, ENDED)):
                    faults.add("%s answered otherwise than with its result or %r" % (method, ENDED),
                               answer_text(answer))
            rounds[index] += 1


class TheHostEndsPromptlyTest(unittest.TestCase):
    """However a host is told to end, it ends at once with the status it was
    given: while a synchronous callback to a debugger that never answers
    waits, and from inside a debugger's request to a plug-in that ends the
    process, before the end of the simulation and after it."""

    # An exit takes milliseconds; this is generous for a loaded machine and
    # a sanitizer's build, and far below a synchronous callback's time-out
    # (60 s), which a waiting exit would show.
    EXIT_BOUND = 5

    def test_the_exit_does_not_wait_for_a_callback_never_answered(self):
        host = LingeringHost()
        host.command("leave")
        peers = []
        try:
            silent = Peer(host.port, "client.silent")
            notifier = Peer(host.port, "client.notifier")
            peers += [silent, notifier]
            engine = end_the_simulation(self, host, notifier)
            source = silent.result(engine, "event_getEventSource", {"name": TIME_EVENT})["evSrcId"]
            silent.result(engine, "eventStream_create", {"evSrcId": source, "ecInstId": silent.id,
                                                         "ecFunc": "ec_" + TIME_EVENT, "syncEc": True})
            notifier.send(engine, "simulationTime_notifyStateChanged")
            callback = silent.next_request(BOUND)
            if callback is None:
                self.fail("the callback never came: %s" % host.tail())
            self.assertEqual("ec_" + TIME_EVENT, callback["method"])
            told = time.monotonic()
            host.command("exit")
            try:
                status = host.process.wait(self.EXIT_BOUND)
            except subprocess.TimeoutExpired:
                status = "none within %d s" % self.EXIT_BOUND
            self.assertEqual(0, status, host.tail())
            sys.stderr.write("exited %.0f ms after it was told to\n" % (1000 * (time.monotonic() - told)))
        finally:
            for peer in peers:
                peer.close()
            host.stop()

    def test_a_plug_in_ends_the_process_from_its_function(self):
        """From a debugger's request to the plug-in's instance, which the
        simulation thread serves, or "VLM Tavi End" after the end; and from
        the plug-in's entry point, on the connection's thread that loads it."""
        plugin = os.environ.get("ENGINE_TAVI_EXIT_PLUGIN")
        if not plugin:
            self.skipTest("ENGINE_TAVI_EXIT_PLUGIN names no plug-in")
        for when, at_load in (("before the end", False), ("after the end", False),
                              ("while it is loaded, before the end", True),
                              ("while it is loaded, after the end", True)):
            with self.subTest(when=when):
                if at_load:
                    os.environ["TEST_PLUGIN_EXIT_AT_LOAD"] = "7"
                try:
                    host = LingeringHost()
                finally:
                    os.environ.pop("TEST_PLUGIN_EXIT_AT_LOAD", None)
                peers = []
                try:
                    peer = Peer(host.port, "client.quitting")
                    peers.append(peer)
                    if "after the end" in when:
                        end_the_simulation(self, host, peer)
                    if at_load:
                        peer.send(0, "plugin_load", {"path": plugin})
                    else:
                        peer.result(0, "plugin_load", {"path": plugin})
                        exiting = peer.result(0, "instanceRegistry_getInstanceInfoByName",
                                              {"instName": "client.exiting"})["instId"]
                        peer.send(exiting, "test_exit", {"payload": 7})
                    try:
                        status = host.process.wait(self.EXIT_BOUND)
                    except subprocess.TimeoutExpired:
                        status = "none within %d s" % self.EXIT_BOUND
                    self.assertEqual(7, status, host.tail())
                finally:
                    for peer in peers:
                        peer.close()
                    host.stop()


def end_the_simulation(test, host, peer):
    """Has peer request the shutdown and waits for the end of the simulation;
    the engine's instance id."""
    engine = peer.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": ENGINE_NAME})["instId"]
    test.assertIsNone(peer.result(engine, "simulation_requestShutdown"))
    test.assertTrue(host.ended(), host.tail())
    return engine


def start_host(program, spec):
    """The host on spec: (process, port, log lines, log reader); the log is read as it comes."""
    process = subprocess.Popen([program, spec], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    log = []
    port = read_port(process.stdout, log)
    if port is None:
        sys.exit("the host did not start its server (status %s): %s" % (process.wait(), "".join(log)))
    # The rest of the output is kept, so that the host never blocks on it.
    reader = threading.Thread(target=lambda: log.extend(line.decode(errors="replace") for line in process.stdout),
                              daemon=True)
    reader.start()
    return process, port, log, reader


def stop_host(process, reader):
    if process.poll() is None:
        process.kill()
        process.wait()
    reader.join(timeout=10)
    process.stdout.close()
    process.stdin.close()


def main():
    program, spec = sys.argv[1], sys.argv[2]
    process, port, log, reader = start_host(program, spec)
    HOST.update(program=program, spec=spec, port=port, process=process, log=log, reader=reader)
    try:
        result = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False).result
    finally:
        stop_host(process, reader)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
