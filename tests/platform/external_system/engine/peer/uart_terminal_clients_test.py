#!/usr/bin/env python3
"""The external system's serial port and its telnet terminal, run through the
engine, against a client that shares none of their code: a plain socket on
127.0.0.1 that skips the telnet options. What the port's software writes
reaches the client; the in-band commands' answers arrive in order after the
command; what the client types is read back from UARTDR while the simulation
runs, and not while it is stopped.

Usage: uart_terminal_clients_test.py <extsys_uart_terminal_driver>
"""
import os
import queue
import re
import socket
import subprocess
import sys
import threading
import unittest

DRIVER = None
DC4 = b"\x14"
IAC, SB, SE = 255, 250, 240
# Generous: the driver's accesses wait for the simulation thread, which may
# share two cores with a build.
TIMEOUT = 60

HELP = [
    b"Available DC4 commands: (\\024 is the DC4 character)",
    b"time:TAG\\024    Benchmark utility: Print wall-clock (host) time, instructions and MIPS since the last time "
    b"command was executed.",
]
HELP_LAST = b"echo -e \"dumpregs:WendraBridge:di\\024\""

# The port and its children as the debug protocol registers them.
UART_INSTANCES = {
    (b"QD62_Uart", b"component.Meridan.extsys.uart0"),
    (b"ClockDivider", b"component.Meridan.extsys.uart0.clk_divider"),
    (b"WendraSlave", b"component.Meridan.extsys.uart0.busslave"),
    (b"ClockTimerThread", b"component.Meridan.extsys.uart0.timer"),
    (b"ClockTimerThread64", b"component.Meridan.extsys.uart0.timer.timer"),
    (b"SchedulerThread", b"component.Meridan.extsys.uart0.timer.timer.thread"),
    (b"SchedulerThreadEvent", b"component.Meridan.extsys.uart0.timer.timer.thread_event"),
}


class TelnetStream:
    """The data bytes of a telnet connection: option negotiation and other
    commands are skipped, never answered; IAC IAC is one 255."""

    def __init__(self, conn):
        self.conn = conn
        self.data = b""
        self.state = "data"

    def _feed(self, chunk):
        for byte in chunk:
            if self.state == "data":
                if byte == IAC:
                    self.state = "iac"
                else:
                    self.data += bytes([byte])
            elif self.state == "iac":
                if byte == IAC:
                    self.data += bytes([IAC])
                    self.state = "data"
                elif byte in (251, 252, 253, 254):
                    self.state = "option"
                elif byte == SB:
                    self.state = "sub"
                else:
                    self.state = "data"
            elif self.state == "option":
                self.state = "data"
            elif self.state == "sub":
                if byte == IAC:
                    self.state = "subiac"
            elif self.state == "subiac":
                self.state = "data" if byte == SE else "sub"

    def _more(self):
        self.conn.settimeout(TIMEOUT)
        chunk = self.conn.recv(4096)
        if not chunk:
            raise AssertionError("the terminal closed the connection; received %r" % self.data)
        self._feed(chunk)

    def take(self, n):
        while len(self.data) < n:
            self._more()
        taken, self.data = self.data[:n], self.data[n:]
        return taken

    def take_through(self, end):
        while end not in self.data:
            self._more()
        cut = self.data.index(end) + len(end)
        taken, self.data = self.data[:cut], self.data[cut:]
        return taken


class Driver:
    """The running test top, commanded line by line; its answers begin with
    "= ", every other line is the platform's own."""

    def __init__(self):
        # The terminal listens on 127.0.0.1 unless this asks for every
        # interface.
        env = dict(os.environ)
        env.pop("TOVARO_TERMINAL_ALLOW_REMOTE", None)
        self.proc = subprocess.Popen([DRIVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)
        self.answers = queue.Queue()
        self.others = []
        threading.Thread(target=self._read, daemon=True).start()
        first = self._next()
        if not first.startswith("port "):
            raise AssertionError("driver: %r; other output %r" % (first, self.others))
        self.port = int(first.split()[1])

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            if line.startswith("= "):
                self.answers.put(line[2:])
            else:
                self.others.append(line)
        self.answers.put("(driver ended)")

    def _next(self):
        return self.answers.get(timeout=TIMEOUT * 2)

    def ask(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self._next()

    def write(self, data):
        answer = self.ask("write " + data.hex())
        if answer != "written":
            raise AssertionError("write: %r" % answer)

    def read(self, n, ms=TIMEOUT * 1000):
        answer = self.ask("read %d %d" % (n, ms))
        if not answer.startswith("bytes"):
            raise AssertionError("read: %r" % answer)
        return bytes.fromhex(answer[6:])

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
        self.proc.stdin.close()
        stderr = self.proc.stderr.read()
        code = self.proc.wait(timeout=TIMEOUT)
        self.proc.stdout.close()
        self.proc.stderr.close()
        return code, stderr


class UartTerminal(unittest.TestCase):
    """One run of the test top for the whole sequence; each step reads exactly
    what it caused, so the steps run in their numbered order."""

    @classmethod
    def setUpClass(cls):
        cls.driver = Driver()
        cls.conn = socket.create_connection(("127.0.0.1", cls.driver.port), timeout=TIMEOUT)
        cls.stream = TelnetStream(cls.conn)

    @classmethod
    def tearDownClass(cls):
        cls.conn.close()
        code, stderr = cls.driver.close()
        if code != 0:
            raise AssertionError("driver exit %d, stderr %r, output %r" % (code, stderr, cls.driver.others))

    def command(self, text):
        """Writes the command and DC4; returns what the client receives
        through the DC4 byte."""
        self.driver.write(text + DC4)
        return self.stream.take_through(DC4)

    def test_1_written_bytes_reach_the_client_as_written(self):
        self.driver.write(b"hello\r\n")
        self.assertEqual(b"hello\r\n", self.stream.take(7))

    def test_2_print_answers_after_the_command(self):
        self.assertEqual(b"print:mark\r\nmark\r\n" + DC4, self.command(b"print:mark"))

    def test_3_output_to_the_terminal_alone(self):
        self.assertEqual(b"output:8\r\n" + DC4, self.command(b"output:8"))

    def test_4_help_gives_its_nineteen_texts(self):
        received = self.command(b"help")
        self.assertTrue(received.startswith(b"help\r\n"), received)
        self.assertTrue(received.endswith(b"\r\n" + DC4), received)
        lines = received[len(b"help\r\n"):-len(b"\r\n" + DC4)].split(b"\r\n")
        # Nineteen texts, each ending in a line end; the eleventh ends in two.
        self.assertEqual(20, len(lines), lines)
        self.assertEqual(HELP, lines[:2])
        self.assertEqual(b"(All unknown commands are silently ignored.)", lines[10])
        self.assertEqual(b"", lines[11])
        self.assertEqual(HELP_LAST, lines[-1])
        self.assertNotIn(b"\n", b"".join(lines))

    def test_5_listinsts_names_the_port_and_counts(self):
        received = self.command(b"listinsts:uart0")
        self.assertTrue(received.startswith(b"listinsts:uart0\r\n"), received)
        lines = received[len(b"listinsts:uart0\r\n"):-len(b"\r\n" + DC4)].split(b"\r\n")
        self.assertEqual(b"(7 instances)", lines[-1])
        listed = set()
        for line in lines[:-1]:
            # Number, no core mark, component name in 25 columns, instance.
            match = re.fullmatch(rb"inst [ \d]{2}\d {6}(\S+) +(\S+)", line)
            self.assertIsNotNone(match, line)
            self.assertEqual(40, line.index(match.group(2)), line)
            listed.add(match.groups())
        self.assertEqual(UART_INSTANCES, listed)

    def test_6_time_prints_the_elapsed_time(self):
        received = self.command(b"time:t")
        self.assertRegex(received, rb"^time:t\r\ntime:t: elapsed time \d+\.\d{6} s \(\d+\.\d min, "
                                   rb"instrs= *\d+, MIPS= *-?\d+\.\d{3}, numCores=\d+\)\r\n\x14$")

    def test_7_client_bytes_move_only_while_the_simulation_runs(self):
        self.conn.sendall(b"typed")
        self.assertEqual(b"typed", self.driver.read(5))
        # Halted, the port's character timer stands still: what the client
        # sends waits in the terminal until the run continues.
        self.assertEqual(b"halt:x\r\nhalt:x:\tsimulation halted\r\n" + DC4, self.command(b"halt:x"))
        self.assertEqual("stopped", self.driver.ask("waitstop %d" % (TIMEOUT * 1000)))
        self.conn.sendall(b"late")
        self.assertEqual(b"", self.driver.read(4, 300))
        self.assertEqual("stopped", self.driver.ask("mode"))
        self.assertEqual("running", self.driver.ask("run"))
        self.assertEqual(b"late", self.driver.read(4))


if __name__ == "__main__":
    DRIVER = sys.argv.pop(1)
    unittest.main()
