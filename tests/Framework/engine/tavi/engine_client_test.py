#!/usr/bin/env python3
"""A debugger in another process drives the simulation engine's instance
"framework.SimulationEngine": simulation time, run and stop, reset,
checkpoints, its resources and the shutdown, through the independent client
of tests/Framework/tavi/server/tavi_wire.py.

Usage: engine_client_test.py <engine host program> <connection spec>
The program prints "Tavi server started listening to port N", serves until
a debugger requests the shutdown and then ends with status 0.
"""
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Framework", "tavi",
                                "server"))
from tavi_wire import CONNECT, OK_REPLY, Connection, decode_message, read_port, request, u64_frame  # noqa: E402

HOST = {}
E_index_out_of_range = 0xE12A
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


def start_host(program, spec):
    """The host on spec: (process, port, log lines, log reader); the log is read as it comes."""
    process = subprocess.Popen([program, spec], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    log = []
    port = read_port(process.stdout, log)
    if port is None:
        process.wait()
        sys.exit("the host did not start its server: " + "".join(log))
    # The rest of the output is kept, so that the host never blocks on it.
    reader = threading.Thread(target=lambda: log.extend(line.decode(errors="replace") for line in process.stdout))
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
        result = unittest.main(argv=[sys.argv[0]], exit=False).result
    finally:
        stop_host(process, reader)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
