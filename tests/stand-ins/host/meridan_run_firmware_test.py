#!/usr/bin/env python3
"""meridan-run end to end as firmware meets the platform, driven by a
debugger over the Tavi protocol (the independent codec of
scripts/tavi_client.py) that stands in for the guest, and read by a telnet
client of the Python standard library:

- the external system's serial console drains by itself once its terminal
  takes characters again: a client that leaves the terminal's option offers
  unanswered for 2 s, so that the terminal refuses characters, still gets
  every byte of 64 KiB in order, and the port shows its transmit FIFO empty
  afterwards, with the baud divisor of reset (0) and with a running baud
  timer (24);
- the enclave's SoC reset syndrome and general-purpose words survive the
  reset that the enclave's core requests, and a debugger's simulation reset
  clears them.

Usage: meridan_run_firmware_test.py <meridan-run> [TestClass[.test_method]]
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, decode_message, read_port, request  # noqa: E402

PROGRAM = None
# Generous: a loaded two-core machine shares its time between the platform,
# the client and a build.
TIMEOUT = 60
GUARD = 30

# The external system's serial port as its core addresses it.
UART = 0x40002000
UARTDR, UARTFR, UARTIBRD, UARTFBRD, UARTLCR_H, UARTCR = 0x000, 0x018, 0x024, 0x028, 0x02C, 0x030
TXFF, TXFE = 0x20, 0x80
FIFO_DEPTH = 32

IAC, DONT, DO, WONT, WILL = 255, 254, 253, 252, 251


class Platform:
    """A meridan-run process with its debug server, and one registered
    debugger connection to it."""

    def __init__(self, *options):
        self.dir = tempfile.TemporaryDirectory()
        env = dict(os.environ, TAVI_PRINT_PORT_NUMBER="1")
        self.process = subprocess.Popen([PROGRAM, "--tavi-server", "-C", "disable_visualisation=true"] + list(options),
                                        cwd=self.dir.name, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.log = []
        self.connection = None
        self.counter = 0
        self.own_id = 0
        port = read_port(self.process.stdout, self.log)
        if port is None:
            self.close()
            raise AssertionError("no debug server: %r" % self.log)
        self.connection = Connection(port, CONNECT, timeout=TIMEOUT)
        assert self.connection.header() == OK_REPLY
        self.own_id = self.result(0, "instanceRegistry_registerInstance", {"instName": "client.firmware",
                                                                            "uniquify": True})["instId"]
        self.engine = self.instance("framework.SimulationEngine")
        deadline = time.monotonic() + TIMEOUT
        while not self.result(self.engine, "simulationTime_get")["running"]:
            assert time.monotonic() < deadline, "the simulation never ran"
            time.sleep(0.05)

    def run_for(self, seconds):
        """Lets the stopped simulation run for `seconds` of host time."""
        self.result(self.engine, "simulationTime_run")
        time.sleep(seconds)
        self.stop()

    def stop(self):
        """Stops the simulation and waits until it stands still."""
        self.result(self.engine, "simulationTime_stop")
        deadline = time.monotonic() + TIMEOUT
        while self.result(self.engine, "simulationTime_get")["running"]:
            assert time.monotonic() < deadline, "the simulation never stopped"
            time.sleep(0.05)

    def send(self, instance, method, params):
        self.counter += 1
        request_id = self.own_id << 32 | self.counter
        self.connection.send_u64(request(request_id, instance, method, params))
        return request_id

    def answer(self, request_id):
        while True:
            message = decode_message(self.connection.read_u64())
            if message["kind"] == "response" and message["id"] == request_id:
                assert "result" in message, message
                return message["result"]

    def result(self, instance, method, params=None):
        return self.answer(self.send(instance, method, params or {}))

    def instance(self, name):
        return self.result(0, "instanceRegistry_getInstanceInfoByName", {"instName": name})["instId"]

    def register(self, instance, name):
        ids = {entry["name"]: entry["rscId"] for entry in self.result(instance, "resource_getList")}
        return self.result(instance, "resource_read", {"rscIds": [ids[name]]})["data"][0]

    @staticmethod
    def word(address, value=None):
        params = {"spaceId": 0, "address": address, "byteWidth": 4, "count": 1}
        if value is not None:
            params["data"] = [value]
        return params

    def write(self, core, address, value):
        self.result(core, "memory_write", self.word(address, value))

    def read(self, core, address):
        return self.result(core, "memory_read", self.word(address))["data"][0]

    def close(self):
        """Shuts the platform down; its exit status."""
        if self.connection is not None:
            try:
                self.result(self.engine, "simulation_requestShutdown")
            finally:
                self.connection.close()
        try:
            self.process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
        self.dir.cleanup()
        return self.process.returncode


class TelnetReader(threading.Thread):
    """A telnet client that leaves the terminal's option offers unanswered
    for `silence` seconds, then reads, agreeing to each offer as it comes,
    and keeps the data bytes until it has `expected` of them."""

    def __init__(self, port, silence, expected):
        super().__init__(daemon=True)
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.silence = silence
        self.expected = expected
        self.data = bytearray()
        self.error = None
        self.done = threading.Event()

    def run(self):
        try:
            time.sleep(self.silence)
            state = None
            while len(self.data) < self.expected:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise AssertionError("the terminal closed the connection after %d bytes" % len(self.data))
                answers = bytearray()
                for byte in chunk:
                    if state is None:
                        if byte == IAC:
                            state = IAC
                        else:
                            self.data.append(byte)
                    elif state == IAC:
                        state = byte if byte in (DO, DONT, WILL, WONT) else None
                    else:
                        answers += bytes([IAC, {DO: WILL, DONT: WONT, WILL: DO, WONT: DONT}[state], byte])
                        state = None
                if answers:
                    self.sock.sendall(answers)
        except Exception as error:  # noqa: BLE001 (reported by the test)
            self.error = error
        finally:
            self.done.set()

    def close(self):
        self.sock.close()


def console_text(size):
    """Printable lines without the characters that the port or the terminal
    act on (DC4 commands, telnet's IAC)."""
    return bytes(10 if i % 64 == 63 else 0x20 + (i * 37 + i // 97) % 95 for i in range(size))


class SerialConsole(unittest.TestCase):
    def drain(self, ibrd):
        platform = Platform("-C", "extsys0.extsys_terminal.terminal_command=/nonexistent/terminal %port")
        reader = None
        try:
            core = platform.instance("component.Meridan.extsys0.cpu")
            port = platform.register(platform.instance("component.Meridan.extsys0.extsys_terminal"), "Port")

            def uart(offset, value=None):
                if value is None:
                    return platform.read(core, UART + offset)
                platform.write(core, UART + offset, value)
                return None

            # Enabled first, then the divisors and the line (eight bits, FIFOs).
            uart(UARTCR, 0x301)
            uart(UARTIBRD, ibrd)
            uart(UARTFBRD, 0)
            uart(UARTLCR_H, 0x70)

            # A driver's loop: a whole FIFO's worth once it shows empty, the
            # writes of a burst and the flags' read after them sent together
            # and answered in order. The debugger writes while the platform
            # stands still and lets it run while the FIFO holds characters:
            # only the platform's own time can move them then. The terminal
            # keeps what no client took; once it refuses more, the client
            # connects and stays silent for 2 s before it reads.
            platform.stop()
            text = console_text(64 * 1024)
            sent = 0
            flags = uart(UARTFR)
            while sent < len(text):
                if not flags & TXFE:
                    if reader is None:
                        reader = TelnetReader(port, 2.0, len(text))
                        reader.start()
                    flags = self.run_until_empty(platform, uart, sent)
                burst = text[sent:sent + FIFO_DEPTH]
                requests = [platform.send(core, "memory_write", Platform.word(UART + UARTDR, byte)) for byte in burst]
                requests.append(platform.send(core, "memory_read", Platform.word(UART + UARTFR)))
                for request_id in requests[:-1]:
                    self.assertEqual({}, platform.answer(request_id))
                flags = platform.answer(requests[-1])["data"][0]
                sent += len(burst)
            self.assertIsNotNone(reader, "the terminal never refused a character")

            self.assertTrue(reader.done.wait(TIMEOUT), "the client got %d bytes" % len(reader.data))
            self.assertIsNone(reader.error)
            self.assertEqual(len(text), len(reader.data))
            self.assertEqual(text, bytes(reader.data))
            self.assertEqual(TXFE, self.run_until_empty(platform, uart, sent) & (TXFE | TXFF))
        finally:
            if reader is not None:
                reader.close()
            code = platform.close()
        self.assertEqual(0, code, "".join(platform.log))

    def run_until_empty(self, platform, uart, sent):
        """Lets the stopped platform run a few milliseconds at a time until
        UARTFR shows the transmit FIFO empty (at most GUARD seconds); the
        flags."""
        deadline = time.monotonic() + GUARD
        flags = uart(UARTFR)
        while not flags & TXFE:
            if time.monotonic() > deadline:
                self.fail("UARTFR 0x%x: the transmit FIFO never emptied after %d bytes" % (flags, sent))
            platform.run_for(0.005)
            flags = uart(UARTFR)
        return flags

    def test_drains_with_the_divisor_of_reset(self):
        self.drain(0)

    def test_drains_with_a_running_baud_timer(self):
        self.drain(24)


class ResetSyndrome(unittest.TestCase):
    # The enclave's system and chassis control registers as its core
    # addresses them.
    SE_GP0 = 0x50080014
    SOC_RST_CTRL = 0x5008E008
    SOC_RST_SYN = 0x5008E00C

    def test_kept_by_the_chips_reset_cleared_by_the_simulations(self):
        platform = Platform()
        try:
            core = platform.instance("component.Meridan.se.cpu")
            platform.stop()
            platform.write(core, self.SE_GP0, 0x600DF00D)
            platform.write(core, self.SOC_RST_CTRL, 0xFFFFFFFF)
            self.assertEqual(0, platform.read(core, self.SOC_RST_CTRL))
            self.assertEqual(0x1, platform.read(core, self.SOC_RST_SYN))
            self.assertEqual(0x600DF00D, platform.read(core, self.SE_GP0))
            self.assertIsNone(platform.result(platform.engine, "simulation_reset", {"allowPartialReset": True}))
            self.assertEqual(0, platform.read(core, self.SOC_RST_SYN))
            self.assertEqual(0, platform.read(core, self.SE_GP0))
        finally:
            code = platform.close()
        self.assertEqual(0, code, "".join(platform.log))


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
