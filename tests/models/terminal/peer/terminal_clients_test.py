#!/usr/bin/env python3
"""The telnet terminal against clients that share none of its code: plain
sockets on 127.0.0.1 that answer the option offers (a byte per segment),
answer them wrongly or not at all, send binary data or commands of their own,
stay silent, take over from each other, read what the UART sent, and send
more than the terminal's input ring holds before they close or end their
sending.

Usage: terminal_clients_test.py <terminal driver program>
"""
import os
import queue
import socket
import subprocess
import sys
import threading
import time
import unittest

DRIVER = None
# The bytes each of the terminal's rings holds.
RING = 16383
OFFERS = bytes.fromhex("fffd03fffb03fffd00fffb00fffb01")
LISTENING = "%s: Listening for serial connection on port %d"
LOST = ("term0: warning: lost data because CTS flow control was disabled "
        "(now enabling CTS flow control)")


def receive_exactly(conn, n, timeout=10):
    conn.settimeout(timeout)
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            break
        data += chunk
    return data


def answers_to(offers):
    """The answer a willing client gives to each IAC command option."""
    reply = {253: 251, 251: 253, 254: 252, 252: 254}
    out = b""
    for i in range(0, len(offers), 3):
        out += bytes([255, reply[offers[i + 1]], offers[i + 2]])
    return out


class Driver:
    """The UART's side of one terminal, driven line by line."""

    def __init__(self, *params):
        self.proc = subprocess.Popen([DRIVER] + list(params), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.listening = []
        self.stderr = ""
        threading.Thread(target=self._read, daemon=True).start()
        first = self._next()
        assert first.startswith("port "), first
        self.port = int(first.split()[1])

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            if "Listening for serial connection" in line:
                self.listening.append(line)
            else:
                self.lines.put(line)

    def _next(self):
        return self.lines.get(timeout=30)

    def ask(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self._next()

    def send(self, data):
        assert self.ask("send " + data.hex()) == "sent"

    def receive(self, n, ms=5000):
        answer = self.ask("recv %d %d" % (n, ms))
        return bytes.fromhex(answer.split(" ", 1)[1]) if " " in answer else b""

    def signals(self):
        return int(self.ask("signals").split()[1], 16)

    def wait_connected(self, expected=1):
        for _ in range(500):
            if self.ask("connected") == "connected %d" % expected:
                return True
            time.sleep(0.01)
        return False

    def close(self):
        if self.proc.stdout.closed:
            return
        if self.proc.poll() is None:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
        self.proc.stdin.close()
        self.stderr = self.proc.stderr.read()
        self.proc.wait(timeout=30)
        self.proc.stdout.close()
        self.proc.stderr.close()


def guest_reads(driver, n, per_second=None):
    """n bytes as the UART reads them, fewer when none come for 10 s; at
    per_second bytes a second when given, as a guest that reads slowly."""
    data = b""
    started = time.monotonic()
    while len(data) < n:
        chunk = driver.receive(min(4096, n - len(data)), 10000)
        if not chunk:
            break
        data += chunk
        if per_second:
            ahead = started + len(data) / per_second - time.monotonic()
            if ahead > 0:
                time.sleep(ahead)
    return data


def connect(port):
    conn = socket.create_connection(("127.0.0.1", port), timeout=10)
    return conn


def send_segments(conn, segments):
    """Each piece in a segment of its own, as a client typing slowly sends
    them: Nagle off, and a pause between the pieces, so that the terminal
    most likely reads each alone (it must not matter if it does not)."""
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    for piece in segments:
        conn.sendall(piece)
        time.sleep(0.005)


def bytewise(data):
    return [data[i:i + 1] for i in range(len(data))]


def wait_until(condition, timeout=30):
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.01)
    return condition()


def receive_until_end(conn, timeout=10):
    conn.settimeout(timeout)
    data = b""
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            return data
        data += chunk


def close_wait_on(port):
    """The connections of 127.0.0.1:port in CLOSE_WAIT, as the kernel lists
    them: their peer has closed, the terminal has not."""
    found = []
    with open("/proc/net/tcp") as table:
        next(table)
        for line in table:
            fields = line.split()
            address, local_port = fields[1].split(":")
            if fields[3] == "08" and int(local_port, 16) == port:
                found.append(fields[2])
    return found


class TelnetClients(unittest.TestCase):
    def test_client_answering_each_option_gets_exactly_the_offers_then_data(self):
        driver = Driver()
        try:
            conn = connect(driver.port)
            offers = b""
            for _ in range(5):
                offer = receive_exactly(conn, 3)
                offers += offer
                conn.sendall(answers_to(offer))
            self.assertEqual(OFFERS, offers)
            self.assertTrue(driver.wait_connected())
            driver.send(b"hello\r\n")
            self.assertEqual(b"hello\r\n", receive_exactly(conn, 7))
            conn.sendall(b"typed")
            self.assertEqual(b"typed", driver.receive(5))
            conn.close()
        finally:
            driver.close()

    def test_the_guest_gets_every_byte_a_client_sends_but_the_answers_to_the_offers(self):
        # In telnet mode. A client that reads the offers first sends its
        # pieces after them, each in a segment of its own; the others send at
        # once. A "!" sent last must be the guest's next byte after what it
        # is expected to get: no byte was added, none is still held back.
        accept = answers_to(OFFERS)
        refuse = bytes.fromhex("fffc03fffe03fffc00fffe00fffe01")
        binary = b"\xff\x00" + bytes(range(256)) + b"\x00\xff\xff\xfb\x03" + bytes(range(255, -1, -1)) + b"\xff"
        naws = bytes.fromhex("fffb1f") + bytes.fromhex("fffa1f00500018fff0")
        cases = [
            ("answers, a byte per segment", True, bytewise(accept) + [b"typed"], b"typed"),
            ("refusals, a byte per segment", True, bytewise(refuse) + [b"typed"], b"typed"),
            ("answers not telnet's", True, [b"\xff\xfc\x07", b"abc", b"\xff\xfb\x09"], b"\xff\xfc\x07abc\xff\xfb\x09"),
            ("binary data of a client that ignores the offers", False, [binary], binary),
            ("binary data a byte per segment", False, bytewise(binary[:40]), binary[:40]),
            ("a window-size request of its own between the answers", True,
             [accept[:6]] + bytewise(naws) + [accept[6:]], naws),
        ]
        for name, reads_offers, segments, expected in cases:
            with self.subTest(name):
                driver = Driver()
                try:
                    conn = connect(driver.port)
                    if reads_offers:
                        self.assertEqual(OFFERS, receive_exactly(conn, len(OFFERS)))
                    send_segments(conn, segments + [b"!"])
                    got = guest_reads(driver, len(expected) + 1)
                    self.assertEqual((expected + b"!").hex(), got.hex())
                    self.assertEqual("waiting 0", driver.ask("waiting"))
                    if not reads_offers:
                        self.assertEqual(OFFERS, receive_exactly(conn, len(OFFERS)))
                    driver.send(b"data")
                    self.assertEqual(b"data", receive_exactly(conn, 4))
                    conn.close()
                finally:
                    driver.close()

    def test_raw_mode_sends_nothing_but_the_data(self):
        driver = Driver("mode=raw")
        try:
            conn = connect(driver.port)
            self.assertTrue(driver.wait_connected())
            conn.settimeout(0.3)
            with self.assertRaises(socket.timeout):
                conn.recv(1)
            driver.send(b"\xff\x00raw")
            self.assertEqual(b"\xff\x00raw", receive_exactly(conn, 5))
            conn.close()
        finally:
            driver.close()

    def test_listening_message_names_the_next_port_when_one_is_taken(self):
        blocker = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        blocker.bind(("127.0.0.1", 0))
        blocker.listen(1)
        taken = blocker.getsockname()[1]
        if taken >= 65535:
            self.skipTest("no port after the taken one")
        driver = Driver("start_port=%d" % taken, "mode=raw")
        try:
            self.assertNotEqual(taken, driver.port)
            self.assertGreater(driver.port, taken)
            # Only ports between may also have been taken meanwhile.
            self.assertLess(driver.port, taken + 1000)
        finally:
            driver.close()
            blocker.close()
        self.assertEqual([LISTENING % ("term0", driver.port)], driver.listening)

    def test_second_client_takes_over(self):
        driver = Driver("mode=raw")
        try:
            first = connect(driver.port)
            self.assertTrue(driver.wait_connected())
            driver.send(b"one")
            self.assertEqual(b"one", receive_exactly(first, 3))
            second = connect(driver.port)
            # The first one's connection is closed by the terminal.
            self.assertEqual(b"", receive_exactly(first, 1))
            driver.send(b"two")
            self.assertEqual(b"two", receive_exactly(second, 3))
            first.close()
            second.close()
        finally:
            driver.close()

    def test_bytes_sent_before_a_client_reach_it_up_to_the_ring_size(self):
        # Without a client start configured flow control is off: the oldest
        # bytes are dropped, and enabling flow control (the telnet client's
        # connection) warns once.
        driver = Driver("mode=raw")
        try:
            sent = bytes(i * 7 & 255 for i in range(20000))
            for i in range(0, len(sent), 1000):
                driver.send(sent[i:i + 1000])
            conn = connect(driver.port)
            self.assertEqual(sent[-16383:], receive_exactly(conn, 16383))
            conn.settimeout(0.3)
            with self.assertRaises(socket.timeout):
                conn.recv(1)
            conn.close()
        finally:
            driver.close()
        self.assertEqual(LOST, driver.stderr)

    def test_clear_to_send_follows_the_ring_with_flow_control(self):
        driver = Driver("mode=raw", "start_telnet=true", "terminal_command=/nonexistent/term %port")
        try:
            self.assertEqual(0x0E, driver.signals())
            self.assertEqual("sent", driver.ask("fill 16383 65"))
            self.assertEqual(0x0C, driver.signals())
            conn = connect(driver.port)
            self.assertEqual(b"A" * 16383, receive_exactly(conn, 16383))
            for _ in range(500):
                if driver.signals() == 0x0E:
                    break
                time.sleep(0.01)
            self.assertEqual(0x0E, driver.signals())
            conn.close()
        finally:
            driver.close()
        self.assertEqual("", driver.stderr)

    def test_quiet_prints_neither_message(self):
        driver = Driver("mode=raw", "quiet=true")
        try:
            driver.send(bytes(17000))
            conn = connect(driver.port)
            self.assertEqual(16383, len(receive_exactly(conn, 16383)))
            conn.close()
        finally:
            driver.close()
        self.assertEqual([], driver.listening)
        self.assertEqual("", driver.stderr)

    def test_client_that_left_is_replaced_and_unsent_bytes_wait_for_the_next(self):
        # Its end of stream alone cannot tell a client that has closed from
        # one that only ended its sending: the terminal keeps the connection
        # until the next bytes it sends there show the client gone (the
        # system resets the connection, and the client acknowledges none of
        # them). The next client gets every byte the UART sent after the
        # close, those that showed the first one gone included, then the
        # later ones: a few bytes, and more than one send carries.
        cases = [("raw", 5), ("raw", 12000), ("telnet", 12000)]
        for mode, size in cases:
            with self.subTest(mode=mode, size=size):
                driver = Driver("mode=" + mode)
                try:
                    first = connect(driver.port)
                    self.assertTrue(driver.wait_connected())
                    offers = OFFERS if mode == "telnet" else b""
                    self.assertEqual(offers, receive_exactly(first, len(offers)))
                    first.sendall(b"kept")
                    first.close()
                    self.assertEqual(b"kept", driver.receive(4))
                    after = bytes((i * 7 + i // 253) & 255 for i in range(size))
                    driver.send(after)
                    self.assertTrue(driver.wait_connected(0))
                    self.assertEqual([], close_wait_on(driver.port))
                    driver.send(b"later")
                    second = connect(driver.port)
                    expected = offers + after + b"later"
                    self.assertEqual(expected, receive_exactly(second, len(expected)))
                    second.close()
                finally:
                    driver.close()

    def test_everything_a_client_sends_reaches_the_uart_and_an_ended_client_keeps_getting_output(self):
        # The receive ring holds 16383 bytes; beyond that the client's bytes
        # wait in its connection, also once the client has closed or ended
        # its sending. Until the ring has taken the last of them the
        # connection stays (the guest has read all but RING of them there).
        # A client that only ended its sending gets what the UART sends
        # meanwhile and after its last byte was read, until it closes: the
        # next bytes sent show it gone, and the terminal closes in turn. A
        # telnet client that ignores the offers and sends at once (nc) loses
        # none of its bytes to them either.
        cases = [("raw", "close", 200, None), ("raw", "close", RING, None), ("raw", "close", 50000, None),
                 ("raw", "half-close", 200, None), ("raw", "half-close", 50000, None),
                 ("raw", "close", 50000, 25000), ("telnet", "half-close", 50000, None)]
        for mode, ending, size, per_second in cases:
            with self.subTest(mode=mode, ending=ending, size=size, guest_bytes_per_second=per_second):
                driver = Driver("mode=" + mode)
                try:
                    conn = connect(driver.port)
                    self.assertTrue(driver.wait_connected())
                    typed = bytes((i * 13 + i // 251) & 255 for i in range(size))

                    def send():
                        conn.sendall(typed)
                        if ending == "close":
                            conn.close()
                        else:
                            conn.shutdown(socket.SHUT_WR)

                    sender = threading.Thread(target=send, daemon=True)
                    sender.start()
                    # What the client has yet to read.
                    expected = OFFERS if mode == "telnet" else b""
                    read = b""
                    if size > RING + 1:
                        read = guest_reads(driver, size - RING - 1, per_second)
                        sender.join(30)
                        self.assertEqual("connected 1", driver.ask("connected"))
                        if ending == "half-close":
                            driver.send(b"early answer")
                            expected += b"early answer"
                            self.assertEqual(expected, receive_exactly(conn, len(expected)))
                            expected = b""
                    read += guest_reads(driver, size - len(read), per_second)
                    sender.join(30)
                    self.assertEqual(len(typed), len(read))
                    if typed != read:
                        self.fail("the bytes differ from byte %d on" %
                                  next(i for i in range(size) if typed[i] != read[i]))
                    if ending == "half-close":
                        # Every byte and the end of stream read: the client
                        # still gets the answer, and then closes.
                        self.assertTrue(wait_until(lambda: close_wait_on(driver.port) != []))
                        driver.send(b"late answer")
                        expected += b"late answer"
                        self.assertEqual(expected, receive_exactly(conn, len(expected)))
                        self.assertEqual("connected 1", driver.ask("connected"))
                        conn.close()
                    driver.send(b"gone?")
                    self.assertTrue(driver.wait_connected(0))
                    self.assertEqual([], close_wait_on(driver.port))
                finally:
                    driver.close()

    def test_a_newcomer_takes_over_at_once_from_a_client_whose_bytes_still_wait(self):
        # What the ring took of the departed client's bytes stays for the
        # UART; what still waited in its connection goes with it. In telnet
        # mode the newcomer's answers, a byte per segment, wait behind the
        # full ring and are still taken out when the guest reads, also when
        # it reads only after longer than the 2 s the answers are awaited.
        cases = [("raw", 0), ("telnet", 0), ("telnet", 2.5)]
        for mode, guest_delay in cases:
            with self.subTest(mode=mode, guest_delay=guest_delay):
                driver = Driver("mode=" + mode)
                try:
                    offers = OFFERS if mode == "telnet" else b""
                    first = connect(driver.port)
                    self.assertTrue(driver.wait_connected())
                    self.assertEqual(offers, receive_exactly(first, len(offers)))
                    typed = bytes(i * 7 % 255 for i in range(20000))
                    first.sendall(typed)
                    first.close()
                    self.assertTrue(wait_until(lambda: driver.ask("waiting") == "waiting %d" % RING))
                    second = connect(driver.port)
                    self.assertEqual(offers, receive_exactly(second, len(offers)))
                    send_segments(second, bytewise(answers_to(offers)) + [b"newcomer"])
                    # A guest slower than the answers' time: that time runs
                    # only while the terminal can read.
                    time.sleep(guest_delay)
                    self.assertEqual(typed[:RING] + b"newcomer", guest_reads(driver, RING + 8))
                    self.assertEqual("waiting 0", driver.ask("waiting"))
                    self.assertEqual("connected 1", driver.ask("connected"))
                    second.close()
                finally:
                    driver.close()

    def test_a_silent_client_holds_neither_its_output_nor_a_newcomer_nor_the_stop(self):
        # A client that sends nothing (nc waiting for output), right after
        # its first offer came: the output reaches it at once, a newcomer
        # takes over at once, and a stop is prompt.
        for then in ("output", "takeover", "stop"):
            with self.subTest(then):
                driver = Driver()
                try:
                    silent = connect(driver.port)
                    self.assertEqual(OFFERS[:3], receive_exactly(silent, 3))
                    started = time.monotonic()
                    if then == "output":
                        driver.send(b"output")
                        self.assertEqual(OFFERS[3:] + b"output", receive_exactly(silent, len(OFFERS) - 3 + 6))
                        self.assertLess(time.monotonic() - started, 1.0)
                    elif then == "takeover":
                        newcomer = connect(driver.port)
                        self.assertEqual(OFFERS[:3], receive_exactly(newcomer, 3))
                        self.assertLess(time.monotonic() - started, 1.0)
                        self.assertEqual(OFFERS[3:], receive_exactly(newcomer, len(OFFERS) - 3))
                        self.assertEqual(OFFERS[3:], receive_until_end(silent))
                        driver.send(b"more")
                        self.assertEqual(b"more", receive_exactly(newcomer, 4))
                        newcomer.close()
                    else:
                        driver.close()
                        self.assertLess(time.monotonic() - started, 2.0)
                        self.assertEqual(OFFERS[3:], receive_until_end(silent))
                    silent.close()
                finally:
                    driver.close()


if __name__ == "__main__":
    DRIVER = sys.argv.pop(1)
    unittest.main()
