#!/usr/bin/env python3
"""meridan-run --tavi-server end to end: a debugger re-arms a watch of the
engine's END_OF_SIMULATION through instance 0's proxy source far more often
than there are stream ids (65,536), read by the independent client of
scripts/tavi_client.py (Python standard library, no code shared with the
program).

The debugger keeps WINDOW watches in the making at once: each stream is
destroyed as soon as it is made, and the next is asked for once it is gone,
PAIRS creates and destroys in all. Every one succeeds (which only streams
that take the ids of those destroyed again can do), and the run then ends on
the debugger's shutdown request with status 0.

Usage: meridan_run_proxy_streams_test.py <meridan-run>
MERIDAN_RUN_PROXY_PAIRS: the creates and destroys (200,000).
"""
import collections
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import OK_REPLY, Connection, decode_message, register_u64, request, u64_frame  # noqa: E402

PROGRAM = None
PAIRS = int(os.environ.get("MERIDAN_RUN_PROXY_PAIRS", "200000"))
WINDOW = 8
# Generous bounds: the platform is built and run on a machine that may be
# loaded; none is waited for unless something is wrong.
STARTUP_BOUND = 120
ANSWER_BOUND = 120
EXIT_BOUND = 30
END_OF_SIMULATION = "TAVI_SIM_PHASE_END_OF_SIMULATION"


class Rearming:
    """One debugger's connection, read and written by one thread: requests
    go out with at most WINDOW unanswered."""

    def __init__(self, port, name):
        self.conn = Connection(port, timeout=ANSWER_BOUND)
        assert self.conn.header() == OK_REPLY
        self.id = register_u64(self.conn, name)
        self.counter = 0
        self.waiting = {}

    def send(self, dest, method, params, tag=None):
        self.counter += 1
        request_id = self.id << 32 | self.counter
        self.conn.sock.sendall(u64_frame(request(request_id, dest, method, params)))
        self.waiting[request_id] = (method, tag)
        return request_id

    def next_answer(self):
        """The next response to one of the requests sent: (method, tag,
        answer); requests and notifications to the debugger are passed over."""
        while True:
            message = decode_message(self.conn.read_u64())
            if message["kind"] == "response" and message["id"] in self.waiting:
                method, tag = self.waiting.pop(message["id"])
                return method, tag, message

    def result(self, dest, method, params=None):
        self.send(dest, method, params or {})
        method, _, answer = self.next_answer()
        assert "result" in answer, (method, answer)
        return answer["result"]


class ProxyStreamIds(unittest.TestCase):
    def test_a_watch_rearmed_through_instance_zero_far_beyond_the_ids(self):
        directory = tempfile.TemporaryDirectory()
        process = subprocess.Popen(
            [PROGRAM, "--tavi-server", "--tavi-print-port-number", "-C", "disable_visualisation=true"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=directory.name)
        output = []
        found = threading.Event()
        port = []

        def read():
            for line in process.stdout:
                line = line.decode(errors="replace").rstrip("\n")
                output.append(line)
                if not port and line.startswith("Tavi server started listening to port "):
                    port.append(int(line.rsplit(" ", 1)[1]))
                    found.set()
            found.set()
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        debugger = None
        try:
            found.wait(STARTUP_BOUND)
            self.assertTrue(port, "\n".join(output[-12:]))
            debugger = Rearming(port[0], "client.rearming")
            sources = {entry["name"]: entry["evSrcId"] for entry in debugger.result(0, "event_getEventSources")}
            source = sources[END_OF_SIMULATION]
            create = {"evSrcId": source, "ecInstId": debugger.id, "ecFunc": "ec_end"}

            began = time.monotonic()
            created = destroyed = 0
            failures = []
            ids = collections.Counter()
            for _ in range(min(WINDOW, PAIRS)):
                debugger.send(0, "eventStream_create", create)
                created += 1
            while debugger.waiting:
                method, _, answer = debugger.next_answer()
                if "result" not in answer:
                    failures.append("%s %d: 0x%X %r" % (method, created if method == "eventStream_create"
                                                        else destroyed, answer["code"], answer.get("message")))
                    if len(failures) >= 5:
                        break
                    continue
                if method == "eventStream_create":
                    ids[answer["result"]] += 1
                    debugger.send(0, "eventStream_destroy", {"esId": answer["result"]})
                else:
                    destroyed += 1
                    if created < PAIRS:
                        debugger.send(0, "eventStream_create", create)
                        created += 1
            took = time.monotonic() - began
            sys.stderr.write("%d proxy streams made and destroyed through instance 0 in %.1f s, %d ids of %d to %d\n"
                             % (destroyed, took, len(ids), min(ids, default=0), max(ids, default=0)))
            self.assertEqual([], failures)
            self.assertEqual(PAIRS, destroyed)

            engine = debugger.result(0, "instanceRegistry_getInstanceInfoByName",
                                     {"instName": "framework.SimulationEngine"})["instId"]
            debugger.result(engine, "simulation_requestShutdown")
            try:
                status = process.wait(EXIT_BOUND)
            except subprocess.TimeoutExpired:
                status = "killed"
            self.assertEqual(0, status, "\n".join(output[-12:]))
        finally:
            if debugger is not None:
                debugger.conn.close()
            if process.poll() is None:
                process.kill()
                process.wait()
            reader.join(EXIT_BOUND)
            process.stdout.close()
            directory.cleanup()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
