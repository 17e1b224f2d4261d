#!/usr/bin/env python3
"""meridan-run --tavi-server end to end with debuggers that answer no request
of the server's, as the walk-through's client does, read by the independent
client of scripts/tavi_client.py (Python standard library, no code shared
with the program).

Some requests are served by asking other instances, the asker's own among
them: instanceRegistry_getList with properties, a reverse instance_ping2, a
proxy function or a proxy event source described by its caller, an event
buffer on the caller's own source, perInstanceExecution_setStateAll and
getStateAll. Asked by a debugger that reads nothing but the answers to its
own requests, each is answered within ANSWER_BOUND seconds, and so is that
debugger's next request, on instance 0 (served by the connection's worker)
and on the simulation engine (served by the simulation thread) alike:

- the list gives the asker's own entry with what it registered (instId and
  instName) without asking it, and every instance of the process with its
  properties;
- with another silent debugger connected, the list ends with E_timeout and
  "error while getting properties";
- the others end with E_timeout (in the reverse ping, as its error), or
  succeed without the asker where it has nothing to answer.

The run then ends on a shutdown request with status 0.

Usage: meridan_run_silent_debugger_test.py <meridan-run>
"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meridan_run_debuggers_test as debuggers  # noqa: E402

# What a debugger's user waits for an answer: the program gives a peer that
# does not answer two seconds, and answers within a fraction of one when
# nothing is asked.
ANSWER_BOUND = 5
# Generous bounds: the platform is built and run on a machine that may be
# loaded; none is waited for unless something is wrong.
EXIT_BOUND = 30
E_timeout = 0xE131


def timed(peer, dest, method, params=None):
    """The answer to a request and the seconds it took; None for an answer
    that did not come within ANSWER_BOUND."""
    began = time.monotonic()
    answer = peer.wait(peer.send(dest, method, params), ANSWER_BOUND)
    return answer, time.monotonic() - began


class SilentDebugger(unittest.TestCase):
    def setUp(self):
        self.program = debuggers.Program(options=["--tavi-server", "--tavi-print-port-number"])
        self.addCleanup(self.program.close)
        self.assertIsNotNone(self.program.port, self.program.tail())
        self.asker = self.program.connect("client.asker")
        self.engine = self.asker.result(0, "instanceRegistry_getInstanceInfoByName",
                                        {"instName": "framework.SimulationEngine"})["instId"]

    def answered(self, peer, dest, method, params=None):
        """The answer, which came within ANSWER_BOUND; the peer's next request
        is answered within it too."""
        answer, took = timed(peer, dest, method, params)
        self.assertIsNotNone(answer, "%s to %d: no answer within %d s%s" % (method, dest, ANSWER_BOUND,
                                                                           self.program.tail()))
        following, _ = timed(peer, 0, "instance_ping", {"payload": 5})
        self.assertIsNotNone(following, "the request after %s: no answer within %d s" % (method, ANSWER_BOUND))
        self.assertEqual(5, following.get("result"), following)
        sys.stderr.write("%s to %d: answered in %.2f s\n" % (method, dest, took))
        return answer

    def test_requests_that_ask_the_asker_back(self):
        asker = self.asker
        listed = self.answered(asker, 0, "instanceRegistry_getList", {"getProperties": True})
        self.assertIn("result", listed, listed)
        entries = {entry["instName"]: entry for entry in listed["result"]}
        self.assertEqual({"instId": asker.id, "instName": "client.asker"}, entries["client.asker"]["properties"])
        for name in ("framework.GlobalInstance", "framework.SimulationEngine"):
            self.assertEqual(entries[name]["instId"], entries[name]["properties"]["instId"], entries[name])
        core = next(name for name in entries if name.endswith(".cpu0"))
        self.assertIn("componentName", entries[core]["properties"], entries[core])

        reverse = {"recursive": 1, "nCalls": 1000}
        cases = [
            ("a reverse ping of instance 0", 0, "instance_ping2", reverse),
            ("a reverse ping of the engine", self.engine, "instance_ping2", reverse),
            ("a proxy function of the caller on the engine", self.engine, "instance_registerProxyFunction",
             {"name": "dbg_step"}),
            ("a proxy event source of the caller on instance 0", 0, "event_registerProxyEventSource",
             {"name": "DBG_EVENT"}),
            ("a proxy event source of the caller on the engine", self.engine, "event_registerProxyEventSource",
             {"name": "DBG_EVENT"}),
            ("an event buffer on the caller's own source", self.engine, "eventBuffer_create",
             {"eventStreamInfos": [{"sInstId": asker.id, "evSrcId": 0}]}),
        ]
        for label, dest, method, params in cases:
            with self.subTest(label):
                answer = self.answered(asker, dest, method, params)
                if method == "instance_ping2":
                    self.assertEqual(0, answer["result"]["numCallsOk"], answer)
                    self.assertEqual([E_timeout], answer["result"]["errors"], answer)
                else:
                    self.assertEqual(E_timeout, answer.get("code"), answer)
        # What it was asked meanwhile, once for each: the list asked nothing.
        with asker.changed:
            asked = [message["method"] for message in asker.requests]
        self.assertEqual(["instance_ping2", "instance_ping2", "instance_getFunctionInfo", "event_getEventSource",
                          "event_getEventSource", "eventStream_create"], asked)

    def test_requests_for_every_instance_beside_another_silent_debugger(self):
        silent = self.program.connect("client.silent")
        for label, method, params, check in [
            ("the list with properties", "instanceRegistry_getList", {"getProperties": True},
             lambda answer: (self.assertEqual(E_timeout, answer.get("code"), answer),
                             self.assertEqual("error while getting properties", answer.get("message")))),
            ("the state of every instance", "perInstanceExecution_getStateAll", None,
             lambda answer: self.assertNotIn(silent.id, answer["result"]["enabledSet"] +
                                             answer["result"]["disabledSet"])),
            ("every instance enabled", "perInstanceExecution_setStateAll", {"instanceSet": [], "enable": False},
             lambda answer: self.assertIn("result", answer, answer)),
        ]:
            with self.subTest(label):
                check(self.answered(self.asker, 0, method, params))
        with silent.changed:
            asked = [message["method"] for message in silent.requests]
        self.assertEqual(["instance_getProperties", "perInstanceExecution_getState",
                          "perInstanceExecution_setState"], asked)
        self.assertIn("result", self.asker.call(self.engine, "simulation_requestShutdown"))
        try:
            status = self.program.process.wait(EXIT_BOUND)
        except subprocess.TimeoutExpired:
            status = "killed"
        self.assertEqual(0, status, self.program.tail())


if __name__ == "__main__":
    debuggers.PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
