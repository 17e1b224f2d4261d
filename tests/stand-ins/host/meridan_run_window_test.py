"""meridan-run with its dashboard window on a private X display (Xvfb through
tests/support/xvfb.py): the window opens, a time limit ends the run with 0,
closing the window as a window manager does ends the run with 0, losing the
display ends it as failed with everything a run writes at its end, and the
dashboard's picture shows the cores' clocks.

Usage: meridan_run_window_test.py PATH_TO_MERIDAN_RUN PATH_TO_XVFB_PY

Without Xvfb or xdotool the cases skip, but fail under CI (CI set), as the
window tests of the display do (tests/support/skip_or_fail.py).
"""

import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from skip_or_fail import cannot_run  # noqa: E402

PROGRAM = None
XVFB_PY = None
# The dashboard's title: its window_title with the platform's torv_spec.
TITLE = "Velmont - Meridan"
# The terminals stay closed: nothing listens while the window is tested.
QUIET_TERMINALS = [arg for name in ("host.host_terminal_0", "host.host_terminal_1", "se.secenc_terminal",
                                    "extsys0.extsys_terminal") for arg in ("-C", name + ".start_telnet=false")]


def missing_tools():
    return [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]


class XConnection:
    """The little of the X11 protocol a window manager needs to ask a window
    to close: a connection over the display's local socket, InternAtom and
    SendEvent. Standard library only."""

    def __init__(self, display):
        number = display.lstrip(":").split(".")[0]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect("/tmp/.X11-unix/X" + number)
        # Little-endian, protocol 11.0, no authorisation (Xvfb runs without).
        self.sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = self.receive(8)
        if head[0] != 1:
            raise OSError("the X server refused the connection")
        self.receive(struct.unpack("<H", head[6:8])[0] * 4)

    def receive(self, size):
        data = b""
        while len(data) < size:
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                raise EOFError("the X server closed the connection")
            data += chunk
        return data

    def intern_atom(self, name):
        raw = name.encode()
        padding = (4 - len(raw) % 4) % 4
        self.sock.sendall(struct.pack("<BBHHxx", 16, 0, 2 + (len(raw) + padding) // 4, len(raw)) + raw +
                          bytes(padding))
        # Events and errors are 32 bytes too; the reply is the one of type 1.
        while True:
            reply = self.receive(32)
            if reply[0] == 1:
                return struct.unpack("<I", reply[8:12])[0]
            if reply[0] == 0:
                raise OSError("X error %d" % reply[1])

    def ask_to_close(self, window):
        """Sends the window WM_PROTOCOLS/WM_DELETE_WINDOW, as a window
        manager does when the user closes it."""
        protocols = self.intern_atom("WM_PROTOCOLS")
        delete = self.intern_atom("WM_DELETE_WINDOW")
        event = struct.pack("<BBHII5I", 33, 32, 0, window, protocols, delete, 0, 0, 0, 0)
        self.sock.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
        # A round trip: the server has handled the event once this answers.
        self.intern_atom("WM_PROTOCOLS")

    def close(self):
        self.sock.close()


class WindowRun(unittest.TestCase):
    """A private X display per case and meridan-run on it, its output read as
    it comes."""

    def setUp(self):
        missing = missing_tools()
        if missing:
            cannot_run(self, " and ".join(missing) + " not installed (scripts/install-deps.sh)")
        server = subprocess.Popen([sys.executable, XVFB_PY, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True)

        def stop_server():
            # xvfb.py ends its server when its standard input closes.
            server.stdin.close()
            server.wait(timeout=30)
            server.stdout.close()
        self.addCleanup(stop_server)
        self.server = server
        self.display = server.stdout.readline().strip()
        self.assertRegex(self.display, r"^:[0-9]+$")
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.directory = directory.name
        self.process = None

    def tearDown(self):
        if self.process is not None:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.reader.join(timeout=10)
            self.process.stdout.close()

    def start(self, args):
        environment = {key: value for key, value in os.environ.items() if key != "SDL_VIDEODRIVER"}
        environment["DISPLAY"] = self.display
        self.process = subprocess.Popen([PROGRAM] + QUIET_TERMINALS + args, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, cwd=self.directory, env=environment)
        self.output = []
        self.reader = threading.Thread(target=lambda: self.output.extend(self.process.stdout), daemon=True)
        self.reader.start()

    def window(self):
        """The id of the dashboard's window once the simulation runs; None
        when the program ended first or nothing came within 60 s. The
        dashboard builds its window again while the platform starts, so the
        window taken is the one shown once the simulation has started."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.process.poll() is None:
            if "Simulation is started\n" in self.output:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$"],
                                       capture_output=True, text=True, env=dict(os.environ, DISPLAY=self.display))
                windows = found.stdout.split()
                if len(windows) == 1:
                    return int(windows[0])
            time.sleep(0.1)
        return None

    def finish(self, timeout):
        self.process.wait(timeout=timeout)
        self.reader.join(timeout=10)
        return self.process.returncode, "".join(self.output)


class DashboardWindow(WindowRun):
    def test_a_time_limit_ends_the_run_with_the_window_open(self):
        self.start(["--timelimit", "2"])
        self.assertIsNotNone(self.window(), "no window titled " + TITLE)
        code, output = self.finish(60)
        self.assertEqual(code, 0, output)
        self.assertIn("Simulation is stopping. Reason: Run time has been exceeded.", output)
        self.assertNotIn("ERROR", output)

    def test_closing_the_window_ends_the_run(self):
        self.start([])
        window = self.window()
        self.assertIsNotNone(window, "no window titled " + TITLE)
        connection = XConnection(self.display)
        try:
            connection.ask_to_close(window)
        finally:
            connection.close()
        closed = time.monotonic()
        # Tearing the platform down with its window shown takes about a second
        # on an idle machine and over ten on a loaded one; a run that ignores
        # the close never ends.
        code, output = self.finish(60)
        self.assertLess(time.monotonic() - closed, 30, output)
        self.assertEqual(code, 0, output)
        self.assertNotIn("ERROR", output)

    # SDL answers SIGINT and SIGTERM with a quit of its own unless told
    # otherwise; with the window shown, each still ends the run with its
    # status.
    def test_signals_end_the_run_with_the_window_open(self):
        for sent, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sent):
                self.start([])
                self.assertIsNotNone(self.window(), "no window titled " + TITLE)
                self.process.send_signal(sent)
                signalled = time.monotonic()
                code, output = self.finish(60)
                self.assertLess(time.monotonic() - signalled, 30, output)
                self.assertEqual(code, status, output)
                self.assertNotIn("ERROR: Simulation was not successful", output)
                self.process.stdout.close()
                self.process = None


class LostDisplay(WindowRun):
    # The X library ends the process from inside the call that meets a broken
    # connection unless told otherwise. Losing the display ends the run as a
    # signal does, writing what a run writes at its end, and as failed.
    def test_losing_the_display_ends_the_run_as_failed_with_its_end_written(self):
        self.start(["--timelimit", "20", "--stat", "-C", "board.flashloader0.fnameWrite=flash.img", "-C",
                    "vis_dashboard.recorder.recordingFileName=rec.txt"])
        self.assertIsNotNone(self.window(), "no window titled " + TITLE)
        # xvfb.py ends its X server when told to end.
        self.server.send_signal(signal.SIGTERM)
        self.server.wait(timeout=30)
        lost = time.monotonic()
        code, output = self.finish(60)
        self.assertLess(time.monotonic() - lost, 30, output)
        self.assertEqual(code, 1, output)
        self.assertEqual(output.count("Lost the connection to the display: the window is gone\n"), 1, output)
        self.assertNotIn("X connection to", output)
        self.assertNotIn("Run time has been exceeded", output)
        self.assertIn("--- Meridan statistics:", output)
        self.assertRegex(output, r"FlashLoader: Saved [0-9]+MB to file 'flash\.img'")
        self.assertGreater(os.path.getsize(os.path.join(self.directory, "flash.img")), 0)
        with open(os.path.join(self.directory, "rec.txt")) as recording:
            records = recording.read().splitlines()
        self.assertEqual(records[2].split(", ")[1], "vis_dashboard.recorder", records)
        self.assertRegex(records[-1], r"^Z +[0-9]+ # simulation terminated$")


class Picture:
    """A binary PPM (P6, 8-bit channels) as xvfb.py writes it."""

    def __init__(self, data):
        magic, size, depth, self.pixels = data.split(b"\n", 3)
        if magic != b"P6" or depth != b"255":
            raise ValueError("not a P6 picture of 8-bit channels")
        self.width, self.height = (int(field) for field in size.split())

    def area(self, x, y, width, height):
        """The rectangle's rows, 3 bytes (red, green, blue) a pixel."""
        return [self.pixels[(row * self.width + x) * 3:(row * self.width + x + width) * 3]
                for row in range(y, y + height)]


def inked(area):
    return any(any(row) for row in area)


class DashboardClocks(WindowRun):
    # Rectangles of the cluster panel (its region starts at (256, 303) of the
    # window), in window coordinates: the selected cluster's clock after
    # "Freq." and the clock beside each core's run state, each compared over
    # the 10 characters (6 pixels each) and 14 rows of the core's label; and
    # the cluster's instruction total, which the status refresh writes.
    CLUSTER_CLOCK = (322, 368)
    CORE_CLOCKS = [(348, 383 + 32 * core) for core in range(4)]
    CLOCK_SIZE = (60, 14)
    TOTAL = (262, 352, 132, 14)

    def picture(self):
        shot = subprocess.run([sys.executable, XVFB_PY, "picture", self.display, TITLE], capture_output=True)
        return Picture(shot.stdout) if shot.returncode == 0 else None

    def clocks(self, args):
        """The pixels of the cluster's clock and of each core's, once the
        status refresh has drawn the panel; the run is then ended."""
        self.start(args)
        self.assertIsNotNone(self.window(), "no window titled " + TITLE)
        shown = None
        deadline = time.monotonic() + 60
        while shown is None and time.monotonic() < deadline and self.process.poll() is None:
            picture = self.picture()
            if picture is not None and inked(picture.area(*self.TOTAL)):
                shown = (picture.area(*self.CLUSTER_CLOCK, *self.CLOCK_SIZE),
                         [picture.area(x, y, *self.CLOCK_SIZE) for x, y in self.CORE_CLOCKS])
            else:
                time.sleep(0.2)
        self.process.send_signal(signal.SIGTERM)
        code, output = self.finish(60)
        self.process.stdout.close()
        self.process = None
        self.assertIsNotNone(shown, "the status refresh drew nothing:\n" + output)
        self.assertEqual(code, 143, output)
        return shown

    # Only the cluster reports its clock on this platform: each core shows
    # the cluster's, at the board's reference clock, whatever it is set to.
    def test_each_core_shows_its_clusters_clock(self):
        cluster_clocks = []
        for args in ([], ["-C", "board.ref_clk_frequency=25000000"]):
            with self.subTest(args=args):
                cluster, cores = self.clocks(args)
                self.assertTrue(inked(cluster))
                for core, shown in enumerate(cores):
                    self.assertTrue(shown == cluster, "core %d shows another clock than its cluster" % core)
                cluster_clocks.append(cluster)
        self.assertEqual(len(cluster_clocks), 2)
        self.assertNotEqual(cluster_clocks[0], cluster_clocks[1], "the reference clock shows")


if __name__ == "__main__":
    XVFB_PY = os.path.abspath(sys.argv.pop(2))
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
