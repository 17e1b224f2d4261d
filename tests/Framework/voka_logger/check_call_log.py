#!/usr/bin/env python3
"""Reads the call logs that voka_logger_log_writer writes, with nothing but the
Python standard library: every copy taken after a call, or while a call was
inside its target, is a well-formed document (the second kind once the root's
end tag is appended); calls are numbered from 1 up by one; a call's element
is continued only under its own number; every call that returned has one
return time and, where the call answers one, its return value; and the log of
a process that aborted inside a call ends with that call's end tag.

With --meridan-run, the logs that meridan-run writes while a debugger drives
it through the Tavi protocol (memory writes and reads, runs
and stops, a parameter read): each target's calls in its one log.

Usage: check_call_log.py <voka_logger_log_writer program>
       check_call_log.py --meridan-run <meridan-run program>
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import unittest
import xml.etree.ElementTree as ET

WRITER = {}
RUN = {}

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n'
LONG_BASE = "VOKAlog-" + "n" * 100 + "." + "n" * 99
BASES = {"A": LONG_BASE, "B": "VOKAlog-top[0] a&b"}
# Root element names as the name rule makes them: "[", " " and "&" become "_".
ROOTS = {"A": LONG_BASE, "B": "VOKAlog-top_0__a_b"}

# Calls whose closed element ends with a "return" record.
NO_RETURN_VOKA = {"VOKA.Plexon.ObtainInterface"}
PROXY_RETURNS = {
    "VOKACallbackObj.appliOpen", "VOKACallbackObj.appliClose", "VOKACallbackObj.bypass",
    "VOKACallbackObj.lookupSymbol", "VOKADisassembler.GetType", "VOKADisassembler.GetModeCount",
    "VOKADisassembler.GetCurrentMode", "VOKADisassembler.GetSourceReferenceForAddress",
    "VOKADisassembler.GetAddressForSourceReference", "VOKADisassembler.GetDisassembly",
    "VOKADisassembler.GetInstructionType",
}
LOGGED_SLOTS = {
    "VOKA.Plexon.ObtainInterface", "VOKAXfaceGetFeatures", "VOKAXfaceGetError", "VOKAXfaceAddCallback",
    "VOKAXfaceRemoveCallback", "VOKAXfaceBypass", "VOKAGetTargetInfo", "VOKAGetParameters", "VOKAGetParameterInfo",
    "VOKAGetParameterValues", "VOKASetParameters", "VOKAExecGetModes", "VOKAExecGetResetLevels", "VOKAExecSetMode",
    "VOKAExecGetMode", "VOKAExecSingleStep", "VOKAExecReset", "VOKAExecContinue", "VOKAExecStop",
    "VOKAExecGetExceptions", "VOKAExecAssertException", "VOKAExecGetPipeStages", "VOKAExecGetPipeStageFields",
    "VOKAExecLoadApplication", "VOKAExecUnloadApplication", "VOKAExecGetLoadedApplications",
    "VOKAGetInstructionCount", "VOKAGetCycleCount", "VOKARegGetGroups", "VOKARegGetMap", "VOKARegGetCompound",
    "VOKARegWrite", "VOKARegRead", "VOKAGetPC", "VOKACommitedPCs", "VOKAMemGetSpaces", "VOKAMemGetBlocks",
    "VOKAMemWrite", "VOKAMemRead", "VOKAGetOverlays", "VOKABptGetList", "VOKABptRead", "VOKABptSet",
    "VOKABptClear", "VOKABptConfigure", "VOKAGetCacheInfo", "VOKACacheRead", "VOKACacheWrite",
    "VOKAGetDisassembler", "VOKA.VirtualToPhysical", "VOKA.PhysicalToVirtual",
}
CALL_END = re.compile(r"\n    </[A-Za-z_][A-Za-z0-9_.-]*>\n$")


def has_return(tag):
    if tag.startswith("VOKACallbackObj.") or tag.startswith("VOKADisassembler"):
        return tag in PROXY_RETURNS
    return tag not in NO_RETURN_VOKA


def parse(text):
    """The root of a document, with its comments kept."""
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    parser.feed(text)
    return parser.close()


class Document:
    """One parsed log: its root, call elements and comments."""

    def __init__(self, test, text, root_name, complete):
        test.assertTrue(text.startswith(DECLARATION), text[:80])
        end_tag = "</%s>\n" % root_name
        self.in_call = not text.endswith(end_tag)
        if self.in_call:
            test.assertFalse(complete, "a final document ends with the root's end tag")
            test.assertRegex(text[-300:], CALL_END, "a call inside its target ends the file")
            text += end_tag
        self.root = parse(text)
        test.assertEqual(self.root.tag, root_name)
        test.assertEqual(self.root.get("VOKA_version"), "VOKA 2.0")
        test.assertEqual(self.root.get("OS"), "Windows")
        test.assertRegex(self.root.get("time"), r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        test.assertIsNotNone(self.root.get("hostname"))
        self.calls = [child for child in self.root if isinstance(child.tag, str)]
        self.comments = [child.text.strip() for child in self.root if child.tag is ET.Comment]


class CallLogReader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.process = subprocess.Popen([WRITER["program"]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       universal_newlines=True)
        line = cls.process.stdout.readline()
        assert line.startswith("ready "), line
        cls.directory = line[len("ready "):].rstrip("\n")

    @classmethod
    def tearDownClass(cls):
        cls.process.communicate("quit\n", timeout=60)

    def read(self, *path):
        with open(os.path.join(self.directory, *path), encoding="utf-8", newline="") as f:
            return f.read()

    def root_name(self, tag, pid=None):
        return "%s-%d" % (ROOTS[tag], pid if pid is not None else self.process.pid)

    def check_calls(self, document, complete):
        """Numbering, continuations, return times and return values."""
        first_seen = []
        returned = {}
        for element in document.calls:
            number = int(element.get("call_num"))
            if element.get("call_time") is not None:
                self.assertRegex(element.get("call_time"), r"^\d+\.\d{6} s$")
                self.assertRegex(element.get("threadId"), r"^\d+$")
                self.assertNotIn(number, first_seen, "a call begins once")
                first_seen.append(number)
            else:
                self.assertIn(number, first_seen, "only a begun call is continued")
                self.assertIsNone(element.get("threadId"))
            children = list(element)
            times = [child for child in children if child.tag == "return_time"]
            if times:
                self.assertIs(children[0], times[0], "the return time comes first")
                self.assertEqual(len(times), 1)
                self.assertNotIn(number, returned, "a call returns once")
                returned[number] = element
                if has_return(element.tag):
                    self.assertEqual(children[-1].tag, "return", element.tag)
        self.assertEqual(first_seen, list(range(1, len(first_seen) + 1)), "numbers rise by one from 1")
        if complete:
            self.assertEqual(sorted(returned), first_seen, "every call returned")
        for comment in document.comments:
            match = re.fullmatch(r'(?:Call (\d+) \("([^"]+)"\) interrupted|Continuing call (\d+) \("([^"]+)"\))',
                                 comment)
            self.assertIsNotNone(match, comment)
            self.assertIn(int(match.group(1) or match.group(3)), first_seen)
        return first_seen

    def test_every_copy_is_a_document(self):
        names = sorted(os.listdir(os.path.join(self.directory, "snapshots")))
        self.assertGreater(len(names), 150)
        inside = 0
        for name in names:
            with self.subTest(copy=name):
                tag = name[-5]
                document = Document(self, self.read("snapshots", name), self.root_name(tag), False)
                self.check_calls(document, False)
                inside += document.in_call
        self.assertGreater(inside, 0, "some copies were taken while a call was inside its target")

    def test_final_documents(self):
        for tag in "AB":
            with self.subTest(log=tag):
                text = self.read("final-" + tag + ".xml")
                self.assertEqual(text, self.read(BASES[tag] + "-%d.xml" % self.process.pid))
                document = Document(self, text, self.root_name(tag), True)
                numbers = self.check_calls(document, True)
                tags = {element.tag for element in document.calls}
                self.assertEqual(LOGGED_SLOTS - tags, set(), "all 52 slots are in the log")
                self.assertTrue(any(t.startswith("VOKACallbackObj.") for t in tags))
                self.assertTrue(any(t.startswith("VOKADisassemblerCB.") for t in tags))
                self.assertTrue(any(c.endswith("interrupted") for c in document.comments))
                self.assertTrue(any(c.startswith("Continuing call") for c in document.comments))
                reopened = [e for e in document.calls if e.get("call_time") is None]
                self.assertGreater(len(reopened), sum(c.startswith("Continuing") for c in document.comments),
                                   "some calls are reopened without a comment")
                threads = {element.get("threadId") for element in document.calls} - {None}
                self.assertEqual(len(threads), 3, "two debuggers and a notifier")
                self.assertGreater(len(numbers), 52 + 2 + 6, "the slots, the set-up, notifications and requests")

    def test_aborted_process_leaves_its_call_open(self):
        names = os.listdir(os.path.join(self.directory, "abort"))
        self.assertEqual(len(names), 1)
        match = re.fullmatch(r"VOKAlog-abort-(\d+)\.xml", names[0])
        self.assertIsNotNone(match, names[0])
        text = self.read("abort", names[0])
        self.assertTrue(text.endswith("\n    </VOKAExecContinue>\n"), text[-200:])
        root_name = "VOKAlog-abort-" + match.group(1)
        document = Document(self, text, root_name, False)
        self.assertTrue(document.in_call)
        self.assertEqual([e.tag for e in document.calls], ["VOKAExecStop", "VOKAExecContinue"])
        stop, cont = document.calls
        self.assertEqual(stop.get("call_num"), "1")
        self.assertEqual([c.tag for c in stop][-1], "return")
        self.assertEqual(cont.get("call_num"), "2")
        self.assertEqual(list(cont), [], "no return time: the call never came back")


class TaviDrivenCalls(unittest.TestCase):
    """meridan-run with call logging and a Tavi server: what a debugger does
    through the protocol reaches each target through its one logger."""

    def test_tavi_calls_are_in_the_targets_logs(self):
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
        from tavi_client import CONNECT, OK_REPLY, Connection, decode_message, read_port, request

        with tempfile.TemporaryDirectory() as directory:
            process = subprocess.Popen([RUN["program"], "--voka-log", "--tavi-server", "--tavi-print-port-number"],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=directory)
            try:
                log = []
                port = read_port(process.stdout, log)
                self.assertIsNotNone(port, "".join(log))
                threading.Thread(target=lambda: log.extend(line.decode(errors="replace") for line in process.stdout),
                                 daemon=True).start()
                connection = Connection(port, CONNECT)
                self.assertEqual(connection.header(), OK_REPLY)
                state = {"counter": 0, "id": 0}

                def call(instance, method, params=None):
                    state["counter"] += 1
                    request_id = state["id"] << 32 | state["counter"]
                    connection.send_u64(request(request_id, instance, method, params or {}))
                    while True:
                        message = decode_message(connection.read_u64())
                        if message["kind"] == "response" and message["id"] == request_id:
                            self.assertIn("result", message)
                            return message["result"]

                state["id"] = call(0, "instanceRegistry_registerInstance", {"instName": "client.log",
                                                                            "uniquify": True})["instId"]
                ids = {entry["instName"]: entry["instId"] for entry in call(0, "instanceRegistry_getList")}
                engine = ids["framework.SimulationEngine"]
                ram = ids["component.Meridan.se.trustedSRAM"]
                core = ids["component.Meridan.se.cpu"]
                call(engine, "simulationTime_stop")
                call(ram, "memory_write", {"spaceId": 0, "address": 256, "byteWidth": 4, "count": 1,
                                           "data": [0x12345678]})
                self.assertEqual([0x12345678], call(ram, "memory_read", {"spaceId": 0, "address": 256, "byteWidth": 4,
                                                                         "count": 1})["data"])
                call(engine, "simulationTime_run")
                call(core, "memory_read", {"spaceId": 0, "address": 0, "byteWidth": 4, "count": 2})
                parameters = [entry["rscId"] for entry in call(core, "resource_getList") if "parameterInfo" in entry]
                call(core, "resource_read", {"rscIds": parameters[:1]})
                call(engine, "simulationTime_stop")
                call(engine, "simulation_requestShutdown")
                connection.close()
                self.assertEqual(0, process.wait(timeout=60), "".join(log))
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
                process.stdout.close()
            expected = {"Meridan.se.trustedSRAM": ["VOKAMemWrite", "VOKAMemRead"],
                        "Meridan.se.cpu": ["VOKAMemRead", "VOKAGetParameterValues"]}
            for name, calls in expected.items():
                with self.subTest(target=name):
                    base = "VOKAlog-%s-%d" % (name, process.pid)
                    with open(os.path.join(directory, base + ".xml"), encoding="utf-8", newline="") as f:
                        document = Document(self, f.read(), base, True)
                    CallLogReader.check_calls(self, document, True)
                    tags = [element.tag for element in document.calls]
                    # The debug set-up's call is still there: the log was opened once.
                    self.assertIn("VOKAXfaceAddCallback", tags)
                    found = [tag for tag in tags if tag in calls]
                    self.assertEqual(calls, found, tags)
                    for element in document.calls:
                        if element.tag in calls:
                            self.assertEqual("VOKA_STATUS_OK", element.find("return").text, element.tag)


if __name__ == "__main__":
    if sys.argv[1] == "--meridan-run":
        RUN["program"] = sys.argv[2]
        unittest.main(argv=sys.argv[:1] + ["TaviDrivenCalls"], verbosity=2)
    else:
        WRITER["program"] = sys.argv[1]
        unittest.main(argv=sys.argv[:1] + ["CallLogReader"], verbosity=2)
