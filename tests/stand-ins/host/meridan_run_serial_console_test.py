"""meridan-run's serial-console commands end to end: a debugger plays the
guest, writing each command and its DC4 into the external system's UART
through extsys0.cpu, and reads what the command prints in the program's
output, as someone at a shell would. A client of ours speaks the debug
protocol (Python standard library, no code shared with the program).

Usage: meridan_run_serial_console_test.py PATH_TO_MERIDAN_RUN
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, decode_message, read_port, request  # noqa: E402

PROGRAM = None
# Generous: the platform is built and run on a machine that may be loaded.
TIMEOUT = 60

# The external system's UART as extsys0.cpu sees it.
UART = 0x40002000
UARTDR = UART + 0x000
UARTFR = UART + 0x018
UARTLCR_H = UART + 0x02C
UARTCR = UART + 0x030
TXFF = 0x20
ENABLED_TX_RX = 0x301
FIFOS_8_BITS = 0x70
DC4 = "\x14"

CORES = ["host.cluster0.cpu0", "host.cluster0.cpu1", "host.cluster0.cpu2", "host.cluster0.cpu3", "se.cpu",
         "extsys0.cpu"]
QUIET = ["-C", "disable_visualisation=true"]


class Platform:
    """meridan-run with its debug server; everything it prints is kept as it
    comes, so that the program never blocks on its output."""

    def __init__(self, args):
        self.process = subprocess.Popen([PROGRAM, "--tavi-server", "--tavi-print-port-number"] + QUIET + args,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = []
        self.lock = threading.Lock()
        self.port = read_port(self.process.stdout, self.lines)
        assert self.port is not None, "no server port: " + "".join(self.lines)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.decode(errors="replace"))

    def output(self):
        with self.lock:
            return "".join(self.lines)

    def wait_for(self, pattern):
        """The first match of `pattern` in the output, waiting for it."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            match = re.search(pattern, self.output())
            if match or time.monotonic() > deadline:
                return match
            time.sleep(0.05)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Client:
    """One debugger on the server: registered, each call waits for its answer."""

    def __init__(self, port, name):
        self.connection = Connection(port, CONNECT, timeout=TIMEOUT)
        assert self.connection.header() == OK_REPLY
        self.counter = 0
        self.own_id = 0
        self.own_id = self.result(0, "instanceRegistry_registerInstance", {"instName": name, "uniquify": True})[
            "instId"]

    def call(self, instance, method, params=None):
        self.counter += 1
        request_id = self.own_id << 32 | self.counter
        self.connection.send_u64(request(request_id, instance, method, params or {}))
        while True:
            message = decode_message(self.connection.read_u64())
            if message["kind"] == "response" and message["id"] == request_id:
                return message

    def result(self, instance, method, params=None):
        message = self.call(instance, method, params)
        assert "result" in message, message
        return message["result"]

    def instance(self, name):
        return self.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": name})["instId"]


class Guest:
    """The software of the external system, played by a debugger: words to
    the UART's registers through extsys0.cpu."""

    def __init__(self, debugger):
        self.debugger = debugger
        self.cpu = debugger.instance("component.Meridan.extsys0.cpu")

    def write(self, address, value):
        self.debugger.result(self.cpu, "memory_write", {"spaceId": 0, "address": address, "byteWidth": 4,
                                                        "count": 1, "data": [value]})

    def read(self, address):
        return self.debugger.result(self.cpu, "memory_read", {"spaceId": 0, "address": address, "byteWidth": 4,
                                                              "count": 1})["data"][0]

    def enable_uart(self):
        self.write(UARTCR, ENABLED_TX_RX)
        self.write(UARTLCR_H, FIFOS_8_BITS)

    def command(self, line):
        """Writes the line and DC4, each character once the transmit FIFO has
        room (it drains while the simulation runs)."""
        for ch in line + DC4:
            deadline = time.monotonic() + TIMEOUT
            while self.read(UARTFR) & TXFF:
                assert time.monotonic() < deadline, "the UART's transmit FIFO stays full"
                time.sleep(0.01)
            self.write(UARTDR, ord(ch))


def time_report(tag, instructions=r"\s*\d+", cores=r"\d+"):
    """The time command's report of `tag`, with the count and cores given as
    patterns."""
    return (r"time:%s: elapsed time \d+\.\d{6} s \(\d+\.\d min, instrs=%s, MIPS=\s*\d+\.\d{3}, numCores=%s\)\n"
            % (re.escape(tag), instructions, cores))


class SerialConsoleCommands(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        os.chdir(self.directory.name)

    def test_commands_answer_while_a_registered_client_never_does(self):
        # The silent client registers and then reads and answers nothing. The
        # commands ask only the instances of the program, so each answers;
        # listinsts: still lists the client, without its properties.
        platform = Platform(["-C", "extsys0.uart0.uart_enable=true"])
        try:
            silent = Client(platform.port, "client.silent")
            debugger = Client(platform.port, "client.guest")
            engine = debugger.instance("framework.SimulationEngine")
            deadline = time.monotonic() + TIMEOUT
            while not debugger.result(engine, "simulationTime_get")["running"]:
                self.assertLess(time.monotonic(), deadline, "the simulation never ran")
                time.sleep(0.05)
            guest = Guest(debugger)
            guest.enable_uart()

            guest.command("time:x")
            self.assertTrue(platform.wait_for(time_report("x", cores="6")), platform.output())

            guest.command("listinsts:")
            silent_line = "inst %3d      %-25s %s\n" % (silent.own_id & 0xFFFFFFFF, "?", "client.silent")
            self.assertTrue(platform.wait_for(re.escape(silent_line)), platform.output())
            self.assertTrue(platform.wait_for(r"inst +\d+ core \S+ +component\.Meridan\.extsys0\.cpu\n"),
                            platform.output())
            self.assertTrue(platform.wait_for(r"\(\d+ instances\)\n"), platform.output())

            guest.command("dumpregs:UARTCR")
            self.assertTrue(platform.wait_for(r"component\.Meridan\.extsys0\.uart0/QD62_Uart:RES:[^/\n]+/UARTCR="
                                              r"0x[0-9a-f]{8}\n"), platform.output())
            self.assertTrue(platform.wait_for(r"\(\d+ regs total\)\n"), platform.output())

            platform.process.send_signal(signal.SIGTERM)
            signalled = time.monotonic()
            status = platform.process.wait(timeout=30)
            self.assertLess(time.monotonic() - signalled, 10, platform.output())
            self.assertEqual(status, 143, platform.output())
            silent.connection.close()
            debugger.connection.close()
        finally:
            platform.kill()

    def test_time_counts_the_instructions_of_every_core(self):
        # Stopped at its cycle limit, the platform stands still: the time
        # command's count is the sum of what the cores' registers show.
        platform = Platform(["--cyclelimit", "1000"])
        try:
            debugger = Client(platform.port, "client.guest")
            engine = debugger.instance("framework.SimulationEngine")
            counters = {}
            for core in CORES:
                target = debugger.instance("component.Meridan." + core)
                listed = debugger.result(target, "resource_getList", {"group": "Core"})
                counters[core] = (target, [entry["rscId"] for entry in listed
                                           if entry["name"] == "InstructionCount"][0])

            def counts():
                return [debugger.result(target, "resource_read", {"rscIds": [rscId]})["data"][0]
                        for target, rscId in counters.values()]

            deadline = time.monotonic() + TIMEOUT
            while debugger.result(engine, "simulationTime_get")["running"] or 0 in counts():
                self.assertLess(time.monotonic(), deadline, "the simulation did not stop at its cycle limit")
                time.sleep(0.05)
            total = sum(counts())
            guest = Guest(debugger)
            guest.enable_uart()
            guest.command("time:limit")
            self.assertTrue(platform.wait_for(time_report("limit", "%10d" % total, str(len(CORES)))),
                            "expected %d instructions\n%s" % (total, platform.output()))
            debugger.result(engine, "simulation_requestShutdown")
            self.assertEqual(platform.process.wait(timeout=TIMEOUT), 0, platform.output())
            debugger.connection.close()
        finally:
            platform.kill()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
