#!/usr/bin/env python3
"""A debugger in another process against the whole server: the global
instance serving over TCP with component instances behind a simulation
thread, in all three formats, through the independent client of
scripts/tavi_client.py.

Usage: server_client_test.py <test server program> <connection spec>
The program starts its server with the spec, prints "Tavi server started
listening to port N" (TAVI_PRINT_PORT_NUMBER=1) and serves until SIGTERM.
"""
import os
import signal
import socket
import statistics
import struct
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "scripts"))
from tavi_client import (CONNECT, CONNECT_JSON, OK_REPLY, Connection, decode_message, decode_response,  # noqa: E402
                         read_port, request, response, u64_frame)

SERVER = {}
# Under a sanitizer every step takes several times as long.
SLOWER = 10 if os.environ.get("MERIDAN_SANITIZED") else 1
E_unknown_instance_id = 0xE100
# The server's instances wait this long for a peer that does not answer: the
# waiting calls of the cases below outlast the default of two seconds.
WAITING_BOUND_ENV = {"TAVI_TEST_ANSWER_BOUND_MS": str(600000)}
E_not_connected = 0xE129
E_unknown_function = 0xE110
E_missing_argument = 0xE11A
E_index_out_of_range = 0xE12A
UNKNOWN_INSTANCE = "unknown instance id in taviHandleMessage(), instance id not registered in instance registry"
MISSING_ARGUMENT = "Missing mandatory argument."


def unknown_function(name, inst_id):
    return "TaviFunctionDecoder::taviHandleRequest(): Function '%s' not supported by instance instId=%d" % (
        name, inst_id)


def connect(handshake=CONNECT, port=None):
    conn = Connection(port or SERVER["port"], handshake)
    if handshake:
        header = conn.header()
        assert header == OK_REPLY, header
    return conn


class U64Client:
    """A registered debugger speaking TaviU64Json; keeps the messages that
    arrive while it waits for a response."""

    def __init__(self, name="client.dbg", port=None):
        self.conn = connect(port=port)
        self.counter = 0
        self.incoming = []
        self.id = 0
        reply = self.call(0, "instanceRegistry_registerInstance", {"instName": name, "uniquify": True})
        self.id, self.name = reply["result"]["instId"], reply["result"]["instName"]

    def send(self, dest, method, params=None):
        self.counter += 1
        request_id = self.id << 32 | self.counter
        self.conn.send_u64(request(request_id, dest, method, params or {}))
        return request_id

    def next_message(self):
        return decode_message(self.conn.read_u64())

    def wait_response(self, request_id):
        while True:
            message = self.next_message()
            if message["kind"] == "response" and message["id"] == request_id:
                return message
            self.incoming.append(message)

    def call(self, dest, method, params=None):
        return self.wait_response(self.send(dest, method, params))

    def result(self, dest, method, params=None):
        reply = self.call(dest, method, params)
        assert "result" in reply, reply
        return reply["result"]

    def answer_next(self, result):
        """Answers the next request that arrives with `result`; returns it."""
        message = self.next_message()
        while message["kind"] != "request":
            self.incoming.append(message)
            message = self.next_message()
        self.conn.send_u64(response(message["id"], result))
        return message

    def close(self):
        self.conn.close()


class JsonClient:
    """A debugger speaking TaviJson or JSON-RPC over HTTP POST."""

    def __init__(self, http, name):
        self.http = http
        self.conn = connect(None if http else CONNECT_JSON)
        self.counter = 0
        self.id = 0
        self.id = self.result(0, "instanceRegistry_registerInstance", {"instName": name, "uniquify": True})["instId"]

    def call(self, dest, method, params=None):
        self.counter += 1
        message = {"jsonrpc": "2.0", "id": self.id << 32 | self.counter, "method": method,
                   "params": dict({"instId": dest}, **(params or {}))}
        if self.http:
            head, body = self.conn.post(message)
            assert head.startswith(b"HTTP/1.1 200 OK\r\n"), head
            assert b"\r\nContent-Type: application/json-rpc\r\n" in head, head
        else:
            body = self.conn.call_json(message)
        assert body["id"] == message["id"], body
        if "error" in body:
            return {"code": body["error"]["code"], "message": body["error"]["message"]}
        return {"result": body["result"]}

    def result(self, dest, method, params=None):
        reply = self.call(dest, method, params)
        assert "result" in reply, reply
        return reply["result"]

    def close(self):
        self.conn.close()


def instances(client):
    return {entry["instName"]: entry["instId"] for entry in client.result(0, "instanceRegistry_getList")}


class ServerTest(unittest.TestCase):
    def test_registration_uniquifies_and_lists_instances(self):
        clients = [U64Client() for _ in range(3)]
        self.assertEqual(["client.dbg", "client.dbg_1", "client.dbg_2"], [c.name for c in clients])
        ids = [c.id for c in clients]
        # Ids of instances gone before are given out again, so these need not be consecutive.
        self.assertEqual(3, len(set(ids)))
        listed = clients[0].result(0, "instanceRegistry_getList")
        # Id 1 stays the simulation engine's; the first other instance gets 2.
        self.assertEqual([(0, "framework.GlobalInstance"), (2, "component.memory"), (3, "component.resources"),
                          (4, "component.events")], [(e["instId"], e["instName"]) for e in listed][:4])
        self.assertEqual(sorted((c.id, c.name) for c in clients),
                         sorted((e["instId"], e["instName"]) for e in listed if e["instId"] in ids))
        for client in clients:
            client.close()

    def test_answers_and_errors_in_every_format(self):
        for label, make in (("TaviU64Json", lambda: U64Client("client.formats")),
                            ("TaviJson", lambda: JsonClient(False, "client.formats")),
                            ("JSON-RPC over HTTP", lambda: JsonClient(True, "client.formats"))):
            with self.subTest(format=label):
                client = make()
                properties = client.result(0, "instance_getProperties")
                self.assertEqual("11.23.1", properties["version"])
                self.assertEqual("framework.GlobalInstance", properties["instName"])
                memory = instances(client)["component.memory"]
                self.assertEqual({"payload": [1, "two", None]},
                                 client.result(memory, "instance_ping2", {"payload": [1, "two", None]}))
                for dest, method, params, code, message in (
                        (999, "instance_ping", {}, E_unknown_instance_id, UNKNOWN_INSTANCE),
                        (0, "no_such_function", {}, E_unknown_function, unknown_function("no_such_function", 0)),
                        (memory, "no_such_function", {}, E_unknown_function,
                         unknown_function("no_such_function", memory)),
                        (0, "instanceRegistry_getInstanceInfoByInstId", {}, E_missing_argument, MISSING_ARGUMENT)):
                    reply = client.call(dest, method, params)
                    self.assertEqual(code, reply.get("code"), reply)
                    self.assertEqual(message, reply["message"])
                client.close()

    def test_component_calls_back_the_debugger(self):
        client = U64Client()
        memory = instances(client)["component.memory"]
        request_id = client.send(memory, "instance_ping2", {"payload": "back", "recursive": 1})
        inner = client.next_message()
        self.assertEqual(("request", "instance_ping2", memory, client.id),
                         (inner["kind"], inner["method"], inner["id"] >> 32, inner["dest"]))
        self.assertEqual("back", inner["params"]["payload"])
        client.conn.send_u64(response(inner["id"], {"payload": "back"}))
        result = client.wait_response(request_id)["result"]
        self.assertEqual("back", result["payload"])
        self.assertEqual(1, result["numCallsOk"])
        client.close()

    def test_memory_and_resources(self):
        client = JsonClient(False, "client.mem")
        ids = instances(client)
        memory, resources = ids["component.memory"], ids["component.resources"]
        spaces = client.result(memory, "memory_getMemorySpaces")
        self.assertEqual([(0, "ram", 4095, "little")],
                         [(s["spaceId"], s["name"], s["maxAddr"], s["endianness"]) for s in spaces])
        read = {"spaceId": 0, "address": 0x10, "byteWidth": 1, "count": 8}
        self.assertEqual(struct.unpack("<Q", bytes(range(0x10, 0x18)))[0],
                         client.result(memory, "memory_read", read)["data"][0])
        client.result(memory, "memory_write", dict(read, data=[0x0807060504030201]))
        self.assertEqual([0x0807060504030201], client.result(memory, "memory_read", read)["data"])

        names = {r["name"]: r["rscId"] for r in client.result(resources, "resource_getList")}
        self.assertEqual(["NAME", "R0", "R1", "R2", "R3"], sorted(names))
        value = client.result(resources, "resource_read", {"rscIds": [names["R1"], names["NAME"]]})
        self.assertEqual({"data": [0x1001], "strings": ["core0"]}, value)
        client.result(resources, "resource_write", {"rscIds": [names["R1"], names["NAME"]], "data": [77],
                                                    "strings": ["core7"]})
        value = client.result(resources, "resource_read", {"rscIds": [names["R1"], names["NAME"]]})
        self.assertEqual({"data": [77], "strings": ["core7"]}, value)
        client.close()

    def test_event_stream_delivers_events(self):
        client = U64Client("client.events")
        events = instances(client)["component.events"]
        sources = client.result(events, "event_getEventSources")
        self.assertEqual(["TEST_EVENT"], [s["name"] for s in sources])
        stream = client.result(events, "eventStream_create",
                               {"evSrcId": sources[0]["evSrcId"], "ecInstId": client.id, "ecFunc": "ec_test"})
        self.assertIsInstance(stream, int)
        client.result(events, "test_emitEvents", {"count": 3, "text": "hello"})
        while len(client.incoming) < 3:
            client.incoming.append(client.next_message())
        received = [(m["method"], m["params"]["esId"], m["params"]["sInstId"], m["params"]["fields"])
                    for m in client.incoming]
        self.assertEqual([("ec_test", stream, events, {"COUNTER": n, "TEXT": "hello"}) for n in range(3)], received)
        client.result(events, "eventStream_destroy", {"esId": stream})
        client.result(events, "test_emitEvents", {"count": 2, "text": "gone"})
        self.assertEqual(3, len(client.incoming))
        client.close()

    def test_lost_connection_answers_waiting_callers_then_removes_its_instances(self):
        watcher = U64Client("client.watcher")
        source = watcher.result(0, "event_getEventSource", {"name": "TAVI_INSTANCE_REGISTRY_CHANGED"})
        watcher.result(0, "eventStream_create", {"evSrcId": source["evSrcId"], "ecInstId": watcher.id,
                                                 "ecFunc": "ec_registry"})
        holder = U64Client("client.holder")
        events = instances(watcher)["component.events"]

        # The watcher makes client_hold a function of component.events that
        # the holder answers; the component asks the holder what it is.
        request_id = watcher.send(events, "instance_registerProxyFunction",
                                  {"name": "client_hold", "targetInstId": holder.id})
        info = holder.next_message()
        self.assertEqual("instance_getFunctionInfo", info["method"])
        holder.conn.send_u64(response(info["id"], {"client_hold": {
            "description": "Holds the call.", "args": {}, "retval": {"type": "Null", "description": "Nothing."}}}))
        self.assertIn("result", watcher.wait_response(request_id))

        request_id = watcher.send(events, "client_hold")
        held = holder.next_message()
        self.assertEqual(("client_hold", request_id), (held["method"], held["id"]))
        holder.close()
        lost = watcher.wait_response(request_id)
        self.assertEqual(E_not_connected, lost.get("code"), lost)
        self.assertEqual("Connection lost while waiting for a response (requestId=0x%x, callerInstId=%d)"
                         % (request_id, watcher.id), lost["message"])
        def registry_changes():
            return [(m["params"]["fields"]["EVENT"], m["params"]["fields"]["INST_ID"])
                    for m in watcher.incoming if m.get("method") == "ec_registry"]

        def holder_changes():
            # An earlier client holding the id (another test's) may leave
            # while the watcher listens: the holder's own changes begin with
            # the id's last addition.
            changes = registry_changes()
            added = [i for i, change in enumerate(changes) if change == ("added", holder.id)]
            return changes[added[-1]:] if added else []

        # Other tests' clients may be leaving meanwhile: wait for the holder's
        # own removal.
        while ("removed", holder.id) not in holder_changes():
            watcher.incoming.append(watcher.next_message())
        self.assertEqual([("added", holder.id), ("removed", holder.id)], holder_changes())
        watcher.close()


class LostConnectionTest(unittest.TestCase):
    """A caller told that the connection of the peer it called is lost finds
    that peer's instance gone at once: unknown to its next request and no
    longer listed. Each pairing of formats is tried many times, since the
    order of the two is a race the server must always win."""

    ROUNDS = 10

    def test_a_caller_told_of_a_lost_connection_finds_the_instance_gone(self):
        def u64_holder():
            holder = U64Client("client.holder")
            return holder, lambda: holder.next_message()

        def json_holder():
            holder = JsonClient(False, "client.holder")
            return holder, lambda: holder.conn.read_json()

        callers = (("TaviU64Json", lambda: U64Client("client.caller")),
                   ("TaviJson", lambda: JsonClient(False, "client.caller")),
                   ("JSON-RPC over HTTP", lambda: JsonClient(True, "client.caller")))
        # A peer speaking JSON-RPC over HTTP is never sent requests.
        holders = (("TaviU64Json", u64_holder), ("TaviJson", json_holder))
        for caller_label, make_caller in callers:
            for holder_label, make_holder in holders:
                with self.subTest(caller=caller_label, holder=holder_label):
                    caller = make_caller()
                    for _ in range(self.ROUNDS):
                        self.lose_the_callee(caller, *make_holder())
                    caller.close()

    def lose_the_callee(self, caller, holder, take_request):
        reply = {}
        waiting = threading.Thread(
            target=lambda: reply.update(caller.call(holder.id, "instance_ping", {"payload": "held"})))
        waiting.start()
        held = take_request()
        self.assertEqual("instance_ping", held["method"], held)
        holder.close()
        waiting.join(30 * SLOWER)
        self.assertFalse(waiting.is_alive(), "no answer after the holder closed")
        self.assertEqual(E_not_connected, reply.get("code"), reply)
        self.assertTrue(reply["message"].startswith("Connection lost while waiting for a response"), reply)
        again = caller.call(holder.id, "instance_ping", {"payload": "again"})
        self.assertEqual((E_unknown_instance_id, UNKNOWN_INSTANCE), (again.get("code"), again.get("message")), again)
        self.assertNotIn("client.holder", instances(caller))


def server_log():
    return "".join(SERVER["log"])


def wait_for_log(text, timeout=10):
    deadline = time.monotonic() + timeout
    while text not in server_log() and time.monotonic() < deadline:
        time.sleep(0.02)
    return text in server_log()


class PeerOwnershipTest(unittest.TestCase):
    """A peer speaks only for itself: it unregisters the instances it
    registered and no others."""

    def test_a_connection_unregisters_only_its_own_instances(self):
        owner = U64Client("client.owner")
        intruder = U64Client("client.intruder")
        memory = instances(intruder)["component.memory"]
        for label, victim in (("another peer's instance", owner.id), ("a component", memory)):
            with self.subTest(victim=label):
                reply = intruder.call(0, "instanceRegistry_unregisterInstance", {"aInstId": victim})
                self.assertEqual(E_unknown_function, reply.get("code"), reply)
                self.assertEqual("instance %d was not registered through this connection: a connection may "
                                 "unregister only its own instances" % victim, reply["message"])
                # A notification names no caller: dropped, with a log line.
                intruder.conn.send_u64(request(0, 0, "instanceRegistry_unregisterInstance", {"aInstId": victim},
                                               notification=True))
                self.assertTrue(wait_for_log("TaviGlobalInstance: dropped instanceRegistry_unregisterInstance "
                                             "(aInstId=%d) sent as a notification by 127.0.0.1:" % victim))
                listed = instances(intruder)
                self.assertEqual(victim, listed["client.owner" if victim == owner.id else "component.memory"])
                # Both still answer.
                request_id = intruder.send(victim, "instance_ping", {"payload": "still here"})
                if victim == owner.id:
                    owner.answer_next("still here")
                self.assertEqual("still here", intruder.wait_response(request_id)["result"])

        # What a connection registered, it may unregister.
        second = owner.result(0, "instanceRegistry_registerInstance", {"instName": "client.owner.second"})["instId"]
        self.assertIsNone(owner.result(0, "instanceRegistry_unregisterInstance", {"aInstId": second}))
        self.assertNotIn("client.owner.second", instances(owner))
        owner.close()
        intruder.close()


class PeerResourcesTest(unittest.TestCase):
    def test_a_silent_connection_is_closed_after_the_handshake_time(self):
        # The server under test runs with TAVI_TCP_HANDSHAKE_TIMEOUT=1500.
        for label, sent in (("nothing", b""), ("half a header", CONNECT[:20])):
            with self.subTest(sent=label):
                started = time.monotonic()
                conn = Connection(SERVER["port"], handshake=sent or None)
                conn.sock.settimeout(10)
                self.assertTrue(conn.closed())
                elapsed = time.monotonic() - started
                self.assertGreater(elapsed, 1.2)
                self.assertLess(elapsed, 6)
                conn.close()
        self.assertTrue(wait_for_log("TaviRpcAdapterTcp: no handshake from 127.0.0.1:"))
        self.assertIn(" within 1500 ms, closing connection", server_log())

    def test_a_connection_registers_at_most_1024_instances(self):
        client = U64Client("client.many")
        # Pipelined: every request first, then the answers in order.
        ids = [client.send(0, "instanceRegistry_registerInstance", {"instName": "client.many.n%d" % n})
               for n in range(1, 1025)]
        replies = [client.wait_response(request_id) for request_id in ids]
        self.assertEqual(1023, sum("result" in reply for reply in replies))
        refused = replies[-1]
        self.assertEqual(E_index_out_of_range, refused.get("code"), refused)
        self.assertEqual("a connection may register at most 1024 instances", refused["message"])
        # One gone, one more fits.
        self.assertIsNone(client.result(0, "instanceRegistry_unregisterInstance",
                                        {"aInstId": replies[0]["result"]["instId"]}))
        self.assertIn("instId", client.result(0, "instanceRegistry_registerInstance", {"instName": "client.many.n0"}))
        # Another connection is not counted with this one.
        other = U64Client("client.other")
        self.assertNotEqual(0, other.id)
        other.close()
        client.close()


class DepartedPeerTest(unittest.TestCase):
    """Nothing done for a peer that has gone reaches the next peer given its
    instance id: neither the events of its streams nor the answers to its
    requests."""

    def test_events_of_departed_peers_reach_no_later_peer(self):
        # Asked for as notifications (events only) and as requests (events
        # and an answer each).
        for notification in (True, False):
            with self.subTest(notification=notification):
                self.race_departures_against_registrations(notification)

    def race_departures_against_registrations(self, notification):
        setup = U64Client("client.setup")
        events = instances(setup)["component.events"]
        source = setup.result(events, "event_getEventSource", {"name": "TEST_EVENT"})["evSrcId"]
        leaving = []
        for _ in range(40):
            peer = U64Client("client.leaving")
            peer.result(events, "eventStream_create", {"evSrcId": source, "ecInstId": peer.id, "ecFunc": "ec_test"})
            leaving.append(peer)
        # Each asks for 200 events and is gone at once.
        for peer in leaving:
            peer.conn.send_u64(request(peer.id << 32 | 99, events, "test_emitEvents", {"count": 200, "text": "x"},
                                       notification=notification))
            peer.close()
        fresh = [U64Client("client.fresh") for _ in range(40)]
        # Queued behind every emission: when it is answered, all were sent.
        setup.result(events, "test_emitEvents", {"count": 0, "text": ""})
        for client in fresh:
            # Whatever reached the client arrived before this answer.
            client.result(0, "instance_ping", {"payload": 0})
        stray = [(client.id, m.get("method") or "response 0x%x" % m["id"]) for client in fresh for m in client.incoming]
        self.assertEqual([], stray[:10], "%d stray messages" % len(stray))
        # A callback instance that is not registered gets no stream.
        reply = setup.call(events, "eventStream_create", {"evSrcId": source, "ecInstId": leaving[0].id + 100000})
        self.assertEqual(0xE108, reply.get("code"), reply)
        self.assertEqual("ecInstId is not registered in the instance registry: event callbacks go only to registered "
                         "instances", reply["message"])
        for client in fresh:
            client.close()
        setup.close()

    def test_answers_to_a_departed_peer_reach_no_later_peer(self):
        """A departed peer's request is answered once a new peer holds its id:
        by a component, by another peer, or by that peer's lost connection."""
        def component_answers(holder, held):
            holder.conn.send_u64(response(held["id"], {"client_departed": {
                "description": "Held.", "args": {}, "retval": {"type": "Null", "description": "Nothing."}}}))

        def peer_answers(holder, held):
            holder.conn.send_u64(response(held["id"], "late"))

        def connection_lost(holder, held):
            holder.close()

        for label, ask, answer in (
                # The component asks the holder for the function's description.
                ("component", lambda events, holder: (events, "instance_registerProxyFunction",
                                                       {"name": "client_departed", "targetInstId": holder.id}),
                 component_answers),
                ("peer", lambda events, holder: (holder.id, "instance_ping", {"payload": "late"}), peer_answers),
                ("lost connection", lambda events, holder: (holder.id, "instance_ping", {"payload": "lost"}),
                 connection_lost)):
            with self.subTest(answered_by=label):
                holder = U64Client("client.holder")
                departing = U64Client("client.departing")
                events = instances(holder)["component.events"]
                departing.send(*ask(events, holder))
                held = holder.next_message()
                self.assertEqual("request", held["kind"], held)
                departed = departing.id
                departing.close()
                while "result" in holder.call(0, "instanceRegistry_getInstanceInfoByInstId", {"aInstId": departed}):
                    time.sleep(0.01)
                # Freed ids are given out again, the last freed first; a
                # connection closed in an earlier case may be unregistered
                # (by its worker) after this one, so its id may come first.
                others = []
                successor = U64Client("client.successor")
                while successor.id != departed and len(others) < 8:
                    others.append(successor)
                    successor = U64Client("client.successor")
                self.assertEqual(departed, successor.id)
                answer(holder, held)
                if answer is connection_lost:
                    while "result" in successor.call(0, "instanceRegistry_getInstanceInfoByInstId",
                                                     {"aInstId": holder.id}):
                        time.sleep(0.01)
                else:
                    # Behind the answer on the holder's connection and on
                    # the component's thread.
                    holder.result(0, "instance_ping", {"payload": 0})
                    successor.result(events, "instance_ping", {"payload": 0})
                    holder.close()
                successor.result(0, "instance_ping", {"payload": 0})
                self.assertEqual([], successor.incoming)
                successor.close()
                for other in others:
                    other.close()


class WaitingCallTest(unittest.TestCase):
    """A function of instance 0 that waits for other instances' answers runs
    beside the thread that reads those answers: every peer is served
    meanwhile, and a peer gets its answers in the order of its requests.
    Each case has a server of its own: one that stalls fails the case only.
    Its instances wait for a peer's answer far longer than the cases hold
    one (WAITING_BOUND_ENV)."""

    def setUp(self):
        self.server, self.port, self.log, self.reader = start_server(SERVER["spec"], WAITING_BOUND_ENV)

    def tearDown(self):
        self.assertEqual(0, stop_server(self.server, self.reader), "".join(self.log[-40:]))

    def client(self, name):
        client = U64Client(name, self.port)
        # A stalled server fails the case instead of holding it.
        client.conn.sock.settimeout(10 * SLOWER)
        return client

    def test_peers_are_served_while_instance_0_waits_for_one(self):
        asking, held, other = self.client("client.asking"), self.client("client.held"), self.client("client.other")
        peers = sorted((asking, held, other), key=lambda c: c.id)

        def properties(client):
            return {"instName": client.name, "instId": client.id}

        list_id = asking.send(0, "instanceRegistry_getList", {"getProperties": True})
        # Instance 0 asks every listed instance in the order of ids but the
        # asking peer, which it lists with what it registered; `held` keeps
        # its question.
        for peer in peers[:peers.index(held)]:
            if peer is not asking:
                peer.answer_next(properties(peer))
        question = held.next_message()
        self.assertEqual(("request", "instance_getProperties", 0),
                         (question["kind"], question["method"], question["id"] >> 32))
        for peer in (held, other):
            started = time.monotonic()
            self.assertEqual("served", peer.result(0, "instance_ping", {"payload": "served"}))
            self.assertLess(time.monotonic() - started, 1.0 * SLOWER)
        # Answered after the call in progress, as it was asked after it.
        ping_id = asking.send(0, "instance_ping", {"payload": "after"})
        held.conn.send_u64(response(question["id"], properties(held)))
        for peer in peers[peers.index(held) + 1:]:
            if peer is not asking:
                peer.answer_next(properties(peer))
        listed = asking.wait_response(list_id)["result"]
        self.assertEqual([], [m for m in asking.incoming if m["kind"] == "response"])
        self.assertEqual("after", asking.wait_response(ping_id)["result"])
        self.assertEqual("framework.GlobalInstance", listed[0]["properties"]["instName"])
        self.assertEqual({peer.id: properties(peer) for peer in peers},
                         {entry["instId"]: entry["properties"] for entry in listed if entry["instName"] in
                          ("client.asking", "client.held", "client.other")})
        for peer in peers:
            peer.close()

    def test_a_peer_that_leaves_during_a_waiting_call_is_removed_at_once(self):
        # The call goes on until the peer it waits for answers, or until that
        # peer's connection is lost; the peer that left is gone meanwhile.
        for ending in ("answered", "lost"):
            with self.subTest(ending=ending):
                self.wait_until_no_clients()
                # Instance 0 asks every listed instance but the asking
                # peer's: the other holds its question.
                asking, held = self.client("client.asking"), self.client("client.held")
                asking.send(0, "instanceRegistry_getList", {"getProperties": True, "prefix": "client"})
                question = held.next_message()
                self.assertEqual("instance_getProperties", question["method"])
                asking.close()
                # Served meanwhile, and the peer that left is unregistered
                # while the call it made still waits.
                self.assertEqual("ok", held.result(0, "instance_ping", {"payload": "ok"}))
                self.wait_until_unregistered(held, asking.id)
                watcher = self.client("client.watcher")
                if ending == "answered":
                    held.conn.send_u64(response(question["id"], {}))
                    self.assertEqual("after", held.result(0, "instance_ping", {"payload": "after"}))
                else:
                    held.close()
                    self.wait_until_unregistered(watcher, held.id)
                self.assertNotIn("client.asking", instances(watcher))
                for client in (held, watcher):
                    client.close()

    def wait_until_unregistered(self, asking, inst_id):
        deadline = time.monotonic() + 5 * SLOWER
        while "result" in asking.call(0, "instanceRegistry_getInstanceInfoByInstId", {"aInstId": inst_id}):
            self.assertLess(time.monotonic(), deadline, "the peer that left is still registered")
            time.sleep(0.01)

    def wait_until_no_clients(self):
        """Waits until the instances of the clients closed earlier are gone (a
        closed connection's instances are unregistered shortly after the
        close), so that a listing holds only the clients made after."""
        observer = self.client("observer")
        deadline = time.monotonic() + 5 * SLOWER
        while any(name.startswith("client.") for name in instances(observer)):
            self.assertLess(time.monotonic(), deadline, "closed clients are still registered")
            time.sleep(0.01)
        observer.close()

    def test_a_connection_holds_at_most_4096_messages_behind_a_waiting_call(self):
        asking, held = self.client("client.asking"), self.client("client.held")
        list_id = asking.send(0, "instanceRegistry_getList", {"getProperties": True})
        question = held.next_message()
        self.assertEqual("instance_getProperties", question["method"])
        # The call in progress and 4095 more are held; the rest are refused at once.
        ping_ids = [asking.send(0, "instance_ping", {"payload": n}) for n in range(4100)]
        refused = [asking.next_message() for _ in range(5)]
        self.assertEqual(ping_ids[-5:], [reply["id"] for reply in refused])
        for reply in refused:
            self.assertEqual((E_index_out_of_range, "a connection may have at most 4096 messages (32 MiB) waiting "
                              "for a call in progress"), (reply.get("code"), reply["message"]), reply)
        held.conn.send_u64(response(question["id"], {}))
        replies = [asking.next_message() for _ in range(4096)]
        self.assertEqual([list_id] + ping_ids[:4095], [reply["id"] for reply in replies])
        self.assertEqual(list(range(4095)), [reply["result"] for reply in replies[1:]])
        asking.close()
        held.close()


class BackPressureTest(unittest.TestCase):
    def flood_and_time_pings(self, target):
        """A flooder that never reads floods target with pings while a reader
        pings instance 0 until the flooder has been given up; the median and
        the slowest of those pings in seconds."""
        client = U64Client("client.reader")
        flooder = U64Client("client.flooder")
        dest = instances(client)[target]
        frame = u64_frame(request(flooder.id << 32 | 9, dest, "instance_ping", {"payload": "x" * 65536}))
        done = threading.Event()

        def flood():
            try:
                for _ in range(400):
                    flooder.conn.sock.sendall(frame)
            except OSError:
                pass
            done.set()
        threading.Thread(target=flood, daemon=True).start()
        # Past the throttle time-out (2 s here) the flooder is given up.
        times = []
        deadline = time.monotonic() + 2.5
        while time.monotonic() < deadline:
            started = time.monotonic()
            self.assertEqual("quick", client.result(0, "instance_ping", {"payload": "quick"}))
            times.append(time.monotonic() - started)
        # Back-pressure and its time-out stay: the flooder is given up.
        self.assertTrue(wait_for_log("still exceeds limit 1048576 after ", 30))
        self.assertTrue(wait_for_log(" ms, closing connection to 127.0.0.1:%d\n"
                                     % flooder.conn.sock.getsockname()[1], 30))
        flooder.close()
        self.assertTrue(done.wait(60))
        client.close()
        return statistics.median(times), max(times)

    def test_a_peer_that_never_reads_slows_no_other_peer(self):
        # A server that waits in the flooder's throttle holds the reader's
        # pings for the throttle's time-out (2 s here): the first ping takes
        # that long. A busy machine may delay a single ping, but not the
        # typical one, and not by as much as the time-out.
        for target in ("framework.GlobalInstance", "component.memory"):
            with self.subTest(flooded=target):
                median, slowest = self.flood_and_time_pings(target)
                self.assertLess(median, 0.1 * SLOWER)
                self.assertLess(slowest, 1.5 * SLOWER)


def start_server(spec, env=None):
    """Starts the server program on spec; (process, port, log lines, log reader), the log read as it comes."""
    env = dict(os.environ, TAVI_PRINT_PORT_NUMBER="1", **(env or {}))
    server = subprocess.Popen([SERVER["program"], spec], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    log = []
    port = read_port(server.stdout, log)
    # The server's log lines are read as they come, so that it never blocks on a full pipe.
    reader = threading.Thread(target=lambda: log.extend(l.decode(errors="replace") for l in server.stdout))
    reader.daemon = True
    reader.start()
    return server, port, log, reader


def stop_server(server, reader):
    """SIGTERM; the exit status, or a text when the server did not end within 5 s."""
    server.send_signal(signal.SIGTERM)
    try:
        status = server.wait(timeout=5)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
        status = "still running 5 s after SIGTERM"
    reader.join(10)
    server.stdout.close()
    return status


class ShutdownTest(unittest.TestCase):
    """SIGTERM ends the server with status 0 whatever its peers and instances left behind."""

    def test_sigterm_ends_the_server_after_instances_and_peers_went_silent(self):
        def instance_gone(port, keep):
            client = U64Client("client.dropper", port)
            listed = instances(client)
            self.assertIsNone(client.result(listed["component.events"], "test_unregisterInstance",
                                            {"aInstId": listed["component.memory"]}))
            self.assertNotIn("component.memory", instances(client))
            client.close()

        def peer_silent_towards_instance_0(port, keep):
            # Instance 0 asks every listed instance but the asker's for its properties.
            peer, asking = U64Client("client.silent", port), U64Client("client.asking", port)
            keep.extend((peer, asking))
            asking.send(0, "instanceRegistry_getList", {"getProperties": True})
            self.assertEqual("instance_getProperties", peer.next_message()["method"])

        def peer_silent_towards_a_component(port, keep):
            peer = U64Client("client.silent", port)
            keep.append(peer)
            events = instances(peer)["component.events"]
            peer.send(events, "instance_registerProxyFunction", {"name": "client_silent", "targetInstId": peer.id})
            self.assertEqual("instance_getFunctionInfo", peer.next_message()["method"])

        for setup in (instance_gone, peer_silent_towards_instance_0, peer_silent_towards_a_component):
            with self.subTest(setup=setup.__name__):
                server, port, log, reader = start_server(SERVER["spec"], WAITING_BOUND_ENV)
                keep = []
                try:
                    setup(port, keep)
                finally:
                    status = stop_server(server, reader)
                    for peer in keep:
                        peer.close()
                self.assertEqual(0, status, "".join(log[-40:]))


class HostilePeerTest(unittest.TestCase):
    """Each peer misbehaves in its own way; afterwards the server still
    registers and pings a well-behaved debugger."""

    def assert_server_serves(self):
        client = U64Client("client.after")
        self.assertEqual("alive", client.result(0, "instance_ping", {"payload": "alive"}))
        client.close()

    def test_hostile_peers(self):
        cases = [
            ("garbage before the handshake", b"\x00\xff" * 1000 + CONNECT),
            ("oversized frame length", CONNECT + b"TaviU64Json:\xf0\xff\xff\xff" + b"\xff" * 100),
            ("truncated frame", CONNECT + u64_frame(request(1, 0, "instance_ping", {}))[:30]),
            ("deeply nested JSON", CONNECT_JSON + b"TaviJson:200000:" + b"[" * 200000 + b"\n"),
            ("endless handshake", b"CONNECT / TaviRpc/1.0\r\n" + b"X-Filler: 0123456789\r\n" * 4000),
        ]
        for label, data in cases:
            with self.subTest(peer=label):
                peer = socket.create_connection(("127.0.0.1", SERVER["port"]), timeout=20)
                try:
                    peer.sendall(data)
                except OSError:
                    pass
                self.assert_server_serves()
                peer.close()
                self.assert_server_serves()

    def test_byte_at_a_time_sender(self):
        conn = Connection(SERVER["port"], handshake=None)
        for byte in CONNECT:
            conn.sock.sendall(bytes([byte]))
        self.assertEqual(OK_REPLY, conn.header())
        for byte in u64_frame(request(1, 0, "instanceRegistry_registerInstance",
                                      {"instName": "client.slow", "uniquify": True})):
            conn.sock.sendall(bytes([byte]))
        me = decode_response(conn.read_u64())["result"]["instId"]
        self.assertEqual("slow", conn.call_u64(request(me << 32 | 2, 0, "instance_ping", {"payload": "slow"}))["result"])
        conn.close()
        self.assert_server_serves()

    def test_peer_that_never_reads(self):
        reader = U64Client("client.nonreader")
        reader.conn.sock.settimeout(120)
        frame = u64_frame(request(reader.id << 32 | 9, 0, "instance_ping", {"payload": "x" * 65536}))
        outcome = {}

        # Sent from a thread: once the server stops taking bytes, sending
        # blocks until the server gives up on the peer and resets the connection.
        def flood():
            try:
                for _ in range(400):
                    reader.conn.sock.sendall(frame)
            except OSError as error:
                outcome["error"] = error
        sender = threading.Thread(target=flood, daemon=True)
        sender.start()
        time.sleep(0.5)
        self.assert_server_serves()
        sender.join(120)
        self.assertFalse(sender.is_alive(), "the server kept a peer that never reads")
        if outcome.get("error") is None:
            # Everything was taken before the server gave up on the peer: the
            # connection must still end from the server's side. Reading would
            # make the peer a reader, so keep sending until the reset arrives.
            reader.conn.sock.settimeout(1)
            deadline = time.monotonic() + 60
            while "error" not in outcome and time.monotonic() < deadline:
                try:
                    reader.conn.sock.sendall(b"\0")
                except socket.timeout:
                    pass
                except OSError as error:
                    outcome["error"] = error
        self.assertIsInstance(outcome.get("error"), (ConnectionResetError, BrokenPipeError))
        reader.close()
        self.assert_server_serves()


def run_server(program, spec, env=None):
    return subprocess.run([program, spec], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                          env=dict(os.environ, **(env or {})))


class ConnectionSpecTest(unittest.TestCase):
    def test_spec_errors_stop_the_start(self):
        help_text = ("Supported connection types:\ntcpserver[,port=PORT][,endport=ENDPORT][,allowRemote]\n  Start TCP "
                     "server on the first free port in the range [PORT..ENDPORT]. Default for PORT is 7100. Default "
                     "for ENDPORT is PORT + 63. Only local connections are allowed, unless allowRemote is specified."
                     "\n\nsocketfd=FD\n  Use socket file descriptor FD as an established UNIX domain socket "
                     "connection.\n\nGeneral parameters:\n  verbose=N: Increase verbose level of TaviTcpServer to "
                     "level N (0..3).\n")
        for spec, expected in (
                ("tcpserver,prot=8000",
                 "Starting Tavi TCP server failed: Error in connection parameters: Unused parameter(s): prot\n"),
                ("tcpserver,port=70000", "Starting Tavi TCP server failed: port out of range [0..65535]\n"),
                ("help", "TCP server not started because \"help\" was specified\n\n" + help_text)):
            with self.subTest(spec=spec):
                result = run_server(SERVER["program"], spec)
                self.assertEqual(1, result.returncode)
                self.assertEqual(expected, result.stderr.decode())


def main():
    SERVER["program"] = sys.argv.pop(1)
    SERVER["spec"] = sys.argv.pop(1)
    # A short throttle time-out, so that the peer that never reads is given up
    # soon, and a short handshake time.
    server, port, log, reader = start_server(SERVER["spec"], {"TAVI_TCP_THROTTLE_TIMEOUT": "2000",
                                                     "TAVI_TCP_SEND_BUFFER_LIMIT": "1048576",
                                                     "TAVI_TCP_HANDSHAKE_TIMEOUT": "1500"})
    if port is None:
        server.wait()
        print("the server ended without a port:\n" + "".join(log))
        return 1
    SERVER["port"] = port
    SERVER["log"] = log
    try:
        result = unittest.main(exit=False, verbosity=2).result
    finally:
        status = stop_server(server, reader)
    ok = result.wasSuccessful() and status == 0
    if status != 0:
        print("the server ended with status %s after SIGTERM" % status)
    if not ok:
        print("server log:\n" + "".join(line[:300] for line in log[-200:]))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
