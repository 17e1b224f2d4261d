#!/usr/bin/env python3
"""A debugger in another process against a simulation presented by the
adapter manager: lists the component instances, reads and writes a register
and memory of the test component and receives its trace records as events,
through the independent client of scripts/tavi_client.py.

Usage: adapter_client_test.py <adapter test server program> <connection spec>
The program prints "Tavi server started listening to port N", then takes
"fire PC TIME NAME" (answered "fired") and "quit" on its standard input.
"""
import os
import queue
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, decode_message, read_port, request  # noqa: E402

SERVER = {}
E_invalid_instName = 0xE10E
E_not_compatible = 0xE135
RESERVED = 'instance names beginning with "component." are reserved for the components of the simulation'


class Client:
    """A registered debugger speaking TaviU64Json; keeps the messages that
    arrive while it waits for a response."""

    def __init__(self, name):
        self.conn = Connection(SERVER["port"], CONNECT)
        assert self.conn.header() == OK_REPLY
        self.counter = 0
        self.id = 0
        self.incoming = []
        reply = self.call(0, "instanceRegistry_registerInstance", {"instName": name, "uniquify": True})
        self.id = reply["result"]["instId"]

    def call(self, dest, method, params=None):
        self.counter += 1
        request_id = self.id << 32 | self.counter
        self.conn.send_u64(request(request_id, dest, method, params or {}))
        while True:
            message = decode_message(self.conn.read_u64())
            if message["kind"] == "response" and message["id"] == request_id:
                return message
            self.incoming.append(message)

    def result(self, dest, method, params=None):
        reply = self.call(dest, method, params)
        assert "result" in reply, reply
        return reply["result"]

    def next_message(self):
        if self.incoming:
            return self.incoming.pop(0)
        return decode_message(self.conn.read_u64())

    def close(self):
        self.conn.close()


def command(line):
    """Sends one command to the server and waits for its answer line."""
    SERVER["process"].stdin.write((line + "\n").encode())
    SERVER["process"].stdin.flush()
    while True:
        answer = SERVER["lines"].get(timeout=30)
        if answer in ("fired\n", "unknown command\n"):
            return answer.strip()


class AdapterClientTest(unittest.TestCase):
    def setUp(self):
        self.client = Client("client.debugger")
        listed = self.client.result(0, "instanceRegistry_getList", {"prefix": "component"})
        self.ids = {entry["instName"]: entry["instId"] for entry in listed}
        self.target = self.ids.get("component.Top.target")

    def tearDown(self):
        self.client.close()

    def test_lists_the_component_with_its_description(self):
        self.assertEqual(["component.Top.target"], sorted(self.ids))
        properties = self.client.result(self.target, "instance_getProperties")
        self.assertEqual(("TestTarget", "1.0", "Peripheral", "A test component.", 0),
                         (properties["componentName"], properties["version"], properties["componentType"],
                          properties["description"], properties["executesSoftware"]))

    def test_reads_and_writes_a_register(self):
        resources = self.client.result(self.target, "resource_getList")
        ids = {entry["name"]: entry["rscId"] for entry in resources}
        self.assertEqual({"data": [0x11223344]}, self.client.result(self.target, "resource_read",
                                                                    {"rscIds": [ids["R32"]]}))
        self.client.result(self.target, "resource_write", {"rscIds": [ids["R32"]], "data": [0xCAFE]})
        self.assertEqual({"data": [0xCAFE]}, self.client.result(self.target, "resource_read",
                                                                {"rscIds": [ids["R32"]]}))

    def test_reads_and_writes_memory(self):
        spaces = self.client.result(self.target, "memory_getMemorySpaces")
        ram = [s["spaceId"] for s in spaces if s["name"] == "RAM"][0]
        self.client.result(self.target, "memory_write", {"spaceId": ram, "address": 0x40, "byteWidth": 1, "count": 8,
                                                         "data": [0x0807060504030201]})
        self.assertEqual({"data": [0x04030201]}, self.client.result(
            self.target, "memory_read", {"spaceId": ram, "address": 0x40, "byteWidth": 4, "count": 1}))
        self.assertEqual({"data": [0x0807060504030201]}, self.client.result(
            self.target, "memory_read", {"spaceId": ram, "address": 0x40, "byteWidth": 2, "count": 4}))

    def test_receives_trace_records_as_events(self):
        sources = self.client.result(self.target, "event_getEventSources")
        insn = [s["evSrcId"] for s in sources if s["name"] == "INSN"][0]
        stream = self.client.result(self.target, "eventStream_create",
                                    {"evSrcId": insn, "ecInstId": self.client.id, "ecFunc": "ec_insn",
                                     "fields": ["NAME", "PC"]})
        self.assertEqual("fired", command("fire 8000 500 add"))
        self.assertEqual("fired", command("fire 8004 750 sub"))
        events = [self.client.next_message() for _ in range(2)]
        self.assertEqual([("ec_insn", stream, self.target, 500, {"PC": 0x8000, "NAME": "add"}),
                          ("ec_insn", stream, self.target, 750, {"PC": 0x8004, "NAME": "sub"})],
                         [(e["method"], e["params"]["esId"], e["params"]["sInstId"], e["params"]["time"],
                           e["params"]["fields"]) for e in events])
        self.client.result(self.target, "eventStream_destroy", {"esId": stream})
        self.assertEqual("fired", command("fire 8008 900 gone"))
        # A call after the record: its response comes after any event the record made.
        self.client.result(0, "instance_ping", {"payload": 1})
        self.assertEqual([], self.client.incoming)

    def test_a_peer_may_not_pose_as_a_component_nor_take_host_pointers(self):
        reply = self.client.call(0, "instanceRegistry_registerInstance",
                                 {"instName": "component.Top.fake", "channelId": 0})
        self.assertEqual((E_invalid_instName, RESERVED), (reply.get("code"), reply.get("message")))
        for function in ("instance_getCppInterfaceTaviInstance",
                         "instance_getCppInterfaceSchedulerInterfaceForComponents",
                         "instance_getCppInterfaceComponentTraceInterface"):
            with self.subTest(function=function):
                reply = self.client.call(self.target, function)
                self.assertEqual((E_not_compatible, "host pointers are only given to callers in this process"),
                                 (reply.get("code"), reply.get("message")))


def main():
    program = sys.argv.pop(1)
    spec = sys.argv.pop(1)
    server = subprocess.Popen([program, spec], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
    log = []
    port = read_port(server.stdout, log)
    if port is None:
        print("the server ended without a port:\n" + "".join(log))
        return 1
    SERVER.update(port=port, process=server, lines=queue.Queue())

    def read_lines():
        for raw in server.stdout:
            line = raw.decode(errors="replace")
            log.append(line)
            SERVER["lines"].put(line)

    reader = threading.Thread(target=read_lines)
    reader.daemon = True
    reader.start()
    try:
        result = unittest.main(exit=False, verbosity=2).result
    finally:
        server.stdin.write(b"quit\n")
        server.stdin.close()
        status = server.wait(timeout=60)
        reader.join(10)
    ok = result.wasSuccessful() and status == 0
    if status != 0:
        print("the server ended with status %d" % status)
    if not ok:
        print("server log:\n" + "".join(line[:300] for line in log[-200:]))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
