#!/usr/bin/env python3
"""meridan-run's serial terminals end to end, as someone at a shell meets
them, with clients of the Python standard library (no code shared with the
program):

- a client that sends a line and ends its sending, as `printf 'ls\n' | nc -N
  127.0.0.1 PORT` does, gets the guest's answer, given once the terminal has
  read the client's end of stream; one that sends three times what a
  terminal's input ring holds and then ends its sending gets the answer the
  guest gives while its bytes are read and the one after, in telnet mode (the
  client ignores the offers) and in raw mode; the guest is a debugger writing
  the external system's UART through extsys0.cpu;
- clients that send nothing (nc waiting for output) on every console hold
  neither a newcomer taking over one of them (served within 1 s) nor the end
  on SIGTERM (within 2 s);
- a console client that waits while the process has no handle left (300
  remote VOKA clients at an open-file limit of 256) costs the terminals'
  threads no more CPU than while none waits, and is taken in once handles
  are free again;
- a client that closes before the guest answers leaves the whole answer to
  the client after it, though the terminal learns that the first has gone
  only by sending it the answer's first bytes;
- a terminal whose whole port range is taken ends the start with status 1,
  saying which range, in one line.

Usage: meridan_run_console_clients_test.py PATH_TO_MERIDAN_RUN
"""

import os
import re
import resource
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "debug", "voka_server"))
from voka_wire import reserve_ports  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from meridan_run_serial_console_test import UARTDR, UARTFR, Client, Guest  # noqa: E402

PROGRAM = None
# Generous: the platform is built and run on a machine that may be loaded.
TIMEOUT = 60
QUIET = ["-C", "disable_visualisation=true"]
OFFERS = bytes.fromhex("fffd03fffb03fffd00fffb00fffb01")
LISTENING = re.compile(r"(\w+): Listening for serial connection on port (\d+)$")
VOKA_STARTED = "VOKA server started listening to port "
TAVI_STARTED = "Tavi server started listening to port "
# The UART's flags: transmit FIFO full, receive FIFO empty.
TXFF, RXFE = 0x20, 0x10
CONSOLES = ["host_terminal_0", "host_terminal_1", "secenc_terminal", "extsys_terminal"]
# Ports a terminal tries from its start port.
RANGE = 1000


class Program:
    """meridan-run in a directory of its own. Its output is read as it comes
    and kept: the ports the terminals and the VOKA server listen on."""

    def __init__(self, args, env=None, nofile=None):
        self.dir = tempfile.TemporaryDirectory()
        limit = None if nofile is None else (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, nofile))
        self.process = subprocess.Popen([PROGRAM] + QUIET + args, cwd=self.dir.name, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, env=dict(os.environ, **(env or {})),
                                        preexec_fn=limit)
        self.lines = []
        self.ports = {}
        self.voka_port = None
        self.tavi_port = None
        self.ended = False
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.changed:
                self.lines.append(line)
                listening = LISTENING.match(line.rstrip("\n"))
                if listening:
                    self.ports[listening.group(1)] = int(listening.group(2))
                if line.startswith(VOKA_STARTED):
                    self.voka_port = int(line[len(VOKA_STARTED):])
                if line.startswith(TAVI_STARTED):
                    self.tavi_port = int(line[len(TAVI_STARTED):])
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_for(self, condition):
        """Whether condition() holds, waiting for the output until it does,
        the program ends or TIMEOUT passes."""
        with self.changed:
            self.changed.wait_for(lambda: condition() or self.ended, TIMEOUT)
            return condition()

    def output(self):
        with self.changed:
            return "".join(self.lines)

    def terminal_cpu_seconds(self):
        """The processor time the terminals' threads ("VLM Telnet") have used."""
        total = 0
        for task in os.listdir("/proc/%d/task" % self.process.pid):
            try:
                with open("/proc/%d/task/%s/comm" % (self.process.pid, task)) as comm:
                    if comm.read().strip() != "VLM Telnet":
                        continue
                with open("/proc/%d/task/%s/stat" % (self.process.pid, task)) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            total += int(fields[11]) + int(fields[12])
        return total / os.sysconf("SC_CLK_TCK")

    def handles(self):
        return len(os.listdir("/proc/%d/fd" % self.process.pid))

    def finish(self):
        """Ends the program when it still runs; its exit status."""
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.join(TIMEOUT)
        self.process.stdout.close()
        self.dir.cleanup()
        return self.process.returncode


def server_side(port):
    """State and unread byte count of the terminal's end of each connection
    on port, as the kernel lists them ("08": CLOSE_WAIT, the client has ended
    its sending)."""
    found = []
    with open("/proc/net/tcp") as table:
        next(table)
        for line in table:
            fields = line.split()
            if int(fields[1].split(":")[1], 16) == port and fields[3] != "0A":
                found.append((fields[3], int(fields[4].split(":")[1], 16)))
    return found


def has_read_to_the_end(port):
    """Whether the terminal on port has read every byte of its client's and
    the end of stream: its end is in CLOSE_WAIT with nothing unread, or it has
    closed the connection already."""
    ends = server_side(port)
    return all(state == "08" and unread == 0 for state, unread in ends)


def write_text(guest, text):
    """The guest's output: each character into the UART once its transmit
    FIFO has room."""
    for ch in text:
        deadline = time.monotonic() + TIMEOUT
        while guest.read(UARTFR) & TXFF:
            assert time.monotonic() < deadline, "the UART's transmit FIFO stays full"
            time.sleep(0.01)
        guest.write(UARTDR, ord(ch))


def receive_exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            break
        data += chunk
    return data


def hold_port_range(test, count):
    """The first of count consecutive ports of 127.0.0.1, each held here by a
    listening socket until the test's clean-up: taken for everyone else."""
    start, held = reserve_ports(test, count)
    for hold in held:
        hold.listen(1)
    return start


class ConsoleClients(unittest.TestCase):
    def test_a_client_that_ends_its_sending_gets_the_guests_answers(self):
        # The guest answers the external system's console: once the UART has
        # taken the client's first bytes (early), and once the terminal has
        # read the client's end of stream (late). The client goes on reading
        # until the connection ends, as nc -N does: here at the end of the
        # run. In telnet mode the client ignores the offers.
        big = bytes((i * 31 + i // 256) & 255 for i in range(50000))
        cases = [
            ("printf 'ls\\n' | nc -N", "telnet", b"ls\n", None, "bin  etc  usr\r\n"),
            ("printf 'ls\\n' | nc -N, raw mode", "raw", b"ls\n", None, "bin  etc  usr\r\n"),
            ("50,000 bytes, then the end", "telnet", big, "early answer\r\n", "late answer\r\n"),
            ("50,000 bytes, then the end, raw mode", "raw", big, "early answer\r\n", "late answer\r\n"),
        ]
        for name, mode, typed, early, late in cases:
            with self.subTest(name):
                program = Program(["--tavi-server", "--tavi-print-port-number", "-C",
                                   "extsys0.uart0.uart_enable=true", "-C",
                                   "extsys0.extsys_terminal.start_telnet=false", "-C",
                                   "extsys0.extsys_terminal.mode=" + mode])
                try:
                    self.assertTrue(program.wait_for(lambda: "extsys_terminal" in program.ports and
                                                     program.tavi_port is not None), program.output())
                    port = program.ports["extsys_terminal"]
                    debugger = Client(program.tavi_port, "client.guest")
                    self.addCleanup(debugger.connection.close)
                    guest = Guest(debugger)
                    guest.enable_uart()
                    conn = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
                    self.addCleanup(conn.close)
                    sender = threading.Thread(target=lambda: (conn.sendall(typed), conn.shutdown(socket.SHUT_WR)),
                                              daemon=True)
                    sender.start()
                    expected = OFFERS if mode == "telnet" else b""
                    deadline = time.monotonic() + TIMEOUT
                    while guest.read(UARTFR) & RXFE:
                        self.assertLess(time.monotonic(), deadline, "the client's bytes never reached the UART")
                        time.sleep(0.01)
                    if early is not None:
                        write_text(guest, early)
                        expected += early.encode()
                    sender.join(TIMEOUT)
                    deadline = time.monotonic() + TIMEOUT
                    while not has_read_to_the_end(port):
                        self.assertLess(time.monotonic(), deadline, "the terminal never read the client's end")
                        time.sleep(0.01)
                    write_text(guest, late)
                    expected += late.encode()
                    self.assertEqual(expected, receive_exactly(conn, len(expected)))
                    program.process.send_signal(signal.SIGTERM)
                    self.assertEqual(b"", conn.recv(1))
                    self.assertEqual(143, program.finish(), program.output())
                finally:
                    program.finish()

    def test_the_answer_to_a_client_that_closed_goes_to_the_next_one(self):
        # A client sends a line and closes (in telnet mode once it has its
        # offers). The terminal has read its end of stream, which cannot
        # tell it from a client that only ended its sending: the guest's
        # answer goes out to it, and its reset shows it gone. The client that
        # comes next gets the whole answer.
        for mode in ("raw", "telnet"):
            with self.subTest(mode=mode):
                program = Program(["--tavi-server", "--tavi-print-port-number", "-C",
                                   "extsys0.uart0.uart_enable=true", "-C",
                                   "extsys0.extsys_terminal.start_telnet=false", "-C",
                                   "extsys0.extsys_terminal.mode=" + mode])
                try:
                    self.assertTrue(program.wait_for(lambda: "extsys_terminal" in program.ports and
                                                     program.tavi_port is not None), program.output())
                    port = program.ports["extsys_terminal"]
                    debugger = Client(program.tavi_port, "client.guest")
                    self.addCleanup(debugger.connection.close)
                    guest = Guest(debugger)
                    guest.enable_uart()
                    offers = OFFERS if mode == "telnet" else b""
                    first = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
                    self.assertEqual(offers, receive_exactly(first, len(offers)))
                    first.sendall(b"ls\n")
                    first.close()
                    deadline = time.monotonic() + TIMEOUT
                    while guest.read(UARTFR) & RXFE or not has_read_to_the_end(port):
                        self.assertLess(time.monotonic(), deadline, "the line or the end never came")
                        time.sleep(0.01)
                    answer = "bin  etc  usr\r\n"
                    write_text(guest, answer)
                    deadline = time.monotonic() + TIMEOUT
                    while server_side(port):
                        self.assertLess(time.monotonic(), deadline, "the terminal never saw the client gone")
                        time.sleep(0.01)
                    second = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
                    self.addCleanup(second.close)
                    expected = offers + answer.encode()
                    self.assertEqual(expected, receive_exactly(second, len(expected)))
                    program.process.send_signal(signal.SIGTERM)
                    self.assertEqual(143, program.finish(), program.output())
                finally:
                    program.finish()

    def test_silent_clients_hold_neither_a_newcomer_nor_the_end(self):
        # A client on every console that reads what comes and sends nothing,
        # each past its first offer. A newcomer on host_terminal_0 gets its
        # offers at once; SIGTERM then ends the run at once.
        program = Program([])
        try:
            self.assertTrue(program.wait_for(lambda: all(name in program.ports for name in CONSOLES)),
                            program.output())
            silent = {}
            for name in CONSOLES:
                silent[name] = socket.create_connection(("127.0.0.1", program.ports[name]), timeout=TIMEOUT)
                self.addCleanup(silent[name].close)
                self.assertEqual(OFFERS[:3], receive_exactly(silent[name], 3), name)
            started = time.monotonic()
            newcomer = socket.create_connection(("127.0.0.1", program.ports[CONSOLES[0]]), timeout=TIMEOUT)
            self.addCleanup(newcomer.close)
            self.assertEqual(OFFERS[:3], receive_exactly(newcomer, 3))
            self.assertLess(time.monotonic() - started, 1.0)
            self.assertEqual(OFFERS[3:], receive_exactly(newcomer, len(OFFERS) - 3))
            program.process.send_signal(signal.SIGTERM)
            signalled = time.monotonic()
            program.process.wait(timeout=TIMEOUT)
            self.assertLess(time.monotonic() - signalled, 2.0, program.output())
            self.assertEqual(143, program.finish(), program.output())
        finally:
            program.finish()

    def test_a_console_client_waiting_for_a_handle_costs_no_processor_time(self):
        # The debuggers take every handle the process may open; a console
        # client then waits in the terminal's listening queue, since the
        # terminal cannot accept it. The terminals' threads' CPU per 5 s is
        # compared with theirs while no client waits, the busier of two
        # windows: a listener that spun would take a core's worth, however
        # busy the machine leaves the platform's own threads.
        _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        self.assertTrue(hard == resource.RLIM_INFINITY or hard >= 256, "open-file hard limit %d" % hard)
        program = Program(["--voka-server"], env={"SERVER_VOKA_PRINT_PORT": "0"}, nofile=(256, 256))
        debuggers = []
        try:
            self.assertTrue(program.wait_for(lambda: program.voka_port is not None and
                                             "host_terminal_0" in program.ports), program.output())
            debuggers = [socket.create_connection(("127.0.0.1", program.voka_port), timeout=TIMEOUT)
                         for _ in range(300)]
            deadline = time.monotonic() + TIMEOUT
            while program.handles() < 256 and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertEqual(256, program.handles(), "the process never ran out of handles")

            def cpu_per_window():
                before = program.terminal_cpu_seconds()
                time.sleep(5)
                return program.terminal_cpu_seconds() - before

            idle = max(cpu_per_window(), cpu_per_window())
            console = socket.create_connection(("127.0.0.1", program.ports["host_terminal_0"]), timeout=TIMEOUT)
            self.addCleanup(console.close)
            waiting = cpu_per_window()
            self.assertLessEqual(waiting, idle + 0.5, "the terminals' threads: %.2f s of CPU in 5 s while idle, "
                                 "%.2f s with a console client waiting" % (idle, waiting))
            # Once handles are free the terminal takes the client in: its
            # offers come.
            for debugger in debuggers:
                debugger.close()
            self.assertEqual(OFFERS[:3], console.recv(3))
        finally:
            for debugger in debuggers:
                debugger.close()
            program.finish()

    def test_a_terminal_whose_ports_are_all_taken_ends_the_start(self):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        wanted = RANGE + 100
        if soft != resource.RLIM_INFINITY and soft < wanted:
            resource.setrlimit(resource.RLIMIT_NOFILE,
                               (wanted if hard == resource.RLIM_INFINITY else min(wanted, hard), hard))
        first = hold_port_range(self, RANGE)
        program = Program(["-C", "host.host_terminal_0.start_port=%d" % first, "--timelimit", "60"])
        try:
            program.process.wait(timeout=2 * TIMEOUT)
        finally:
            code = program.finish()
        output = program.output()
        # A run to its time limit would end with 0, a crash with a signal.
        self.assertEqual(1, code, output)
        # Once, as the engine prints it.
        said = "host_terminal_0: cannot listen for serial connections: every port from %d to %d is taken" % (
            first, first + RANGE - 1)
        self.assertIn("Fatal: Meridan: " + said + "\nIn file: (unknown):0\n", output)
        self.assertEqual(output.count(said), 1, output)
        self.assertNotIn("host_terminal_0: Listening", output)
        # The other terminals found theirs.
        self.assertIn("host_terminal_1: Listening for serial connection on port ", output)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
