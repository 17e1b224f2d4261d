"""meridan-run end to end with input files that are named pipes: a pipe that a
writer feeds loads as the same bytes from a regular file load, and a pipe
that no one ever writes holds the run only until SIGTERM or SIGINT, which end
it with 143 or 130 within seconds, as at any other stage. The pipes are fed by
the test itself (Python standard library, no code shared with the program).

Usage: meridan_run_input_pipe_test.py PATH_TO_MERIDAN_RUN [CLASS]
"""

import gzip
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meridan_run_test as host  # noqa: E402

PROGRAM = None
PIPE = "P"
QUIET = ["-C", "disable_visualisation=true"]

# Every input file a user names, as the user names it: extra arguments and
# extra environment, each naming the pipe.
INPUTS = [
    ("--data", ["--data", "se.cpu=%s@0x30003000" % PIPE], {}),
    ("--application", ["--application", "se.cpu=" + PIPE], {}),
    ("flash image", ["-C", "board.flashloader0.fname=" + PIPE], {}),
    ("UART input file", ["-C", "host.uart0.in_file=" + PIPE], {}),
    ("zentra events", [], {"ZENTRA_STANDIN_EVENTS": PIPE}),
    ("CPI class file", [], {"VLM_PLUGINS": "|cpi_file=%s|CPIPerClass=<<internal><CPIPerClass>>" % PIPE}),
]


def holds_open(pid, path):
    """Whether the process has `path` open (its reading has begun)."""
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == path:
                return True
        except OSError:
            pass
    return False


class InputPipeWaits(unittest.TestCase):
    # A pipe's reader opens it and reads it as soon as the run starts; no
    # writer ever comes. The runs of one signal go side by side.
    def test_a_signal_ends_the_wait_for_a_pipe_that_no_one_writes(self):
        for sent, status in ((signal.SIGTERM, 143), (signal.SIGINT, 130)):
            with tempfile.TemporaryDirectory() as top:
                runs = []
                for what, args, env in INPUTS:
                    directory = os.path.join(top, str(len(runs)))
                    os.mkdir(directory)
                    pipe = os.path.join(directory, PIPE)
                    os.mkfifo(pipe)
                    process = subprocess.Popen([PROGRAM, "--cyclelimit", "100"] + QUIET + args,
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                               cwd=directory, env=dict(os.environ, **env))
                    runs.append((what, pipe, process))
                ended = []
                try:
                    deadline = time.monotonic() + 90
                    for what, pipe, process in runs:
                        # Each run is signalled once it reads the pipe (or,
                        # should it never get there, at the deadline).
                        while not holds_open(process.pid, pipe) and process.poll() is None \
                                and time.monotonic() < deadline:
                            time.sleep(0.05)
                        reading = holds_open(process.pid, pipe)
                        try:
                            out, err, seconds = host.end_by_signal(process, sent, timeout=20)
                        except subprocess.TimeoutExpired:
                            # Killed: the signal did not end it.
                            out, err = process.communicate()
                            ended.append((what, reading, None, None, out + err))
                            continue
                        ended.append((what, reading, process.returncode, seconds, out + err))
                finally:
                    for _, _, process in runs:
                        if process.poll() is None:
                            process.kill()
                            process.communicate()
                for what, reading, code, seconds, output in ended:
                    with self.subTest(signal=sent, input=what):
                        self.assertEqual(code, status, output)
                        self.assertLess(seconds, 10, output)
                        self.assertTrue(reading, "the run never read the pipe\n" + output)
                        self.assertNotIn("Simulation was not successful", output)


# A regular file of the bytes each case loads, as meridan_run_test's loads.
DATA = host.DATA
APPLICATION = host.FILES["app32.elf"]


def feed(pipe, content):
    """A writer of the pipe that writes half of `content`, pauses and writes
    the rest, so that the reader waits for the second half."""
    def write():
        with open(pipe, "wb") as writer:
            writer.write(content[:len(content) // 2])
            writer.flush()
            time.sleep(0.5)
            writer.write(content[len(content) // 2:])
    thread = threading.Thread(target=write, daemon=True)
    thread.start()
    return thread


class FedInputPipes(unittest.TestCase):
    def test_a_fed_pipe_loads_as_its_bytes_would_from_a_file(self):
        flash = bytes((i * 29 + 5) & 0xFF for i in range(4096))
        loaded = "Info: Meridan: flashloader0: FlashLoader: Loaded 4096 bytes from file 'P'\n"
        cases = [
            ("--data", ["--data", "se.cpu=%s@0x30003000" % PIPE, "--dump", "se.cpu=out.bin@0x30003000,1025"], DATA,
             DATA, None),
            ("--application", ["--application", "se.cpu=" + PIPE, "--dump", "se.cpu=out.bin@0x1000,200"],
             APPLICATION, host.PAYLOAD, None),
            ("flash image", ["-C", "board.flashloader0.fname=" + PIPE], flash, None, loaded),
            ("gzip flash image", ["-C", "board.flashloader0.fname=" + PIPE], gzip.compress(flash), None, loaded),
        ]
        for what, args, content, dumped, message in cases:
            with self.subTest(input=what), tempfile.TemporaryDirectory() as directory:
                os.mkfifo(os.path.join(directory, PIPE))
                writer = feed(os.path.join(directory, PIPE), content)
                try:
                    code, out, err, _ = host.run(["--cyclelimit", "10"] + QUIET + args, cwd=directory)
                finally:
                    if writer.is_alive():
                        # Unblocks a writer still waiting for its reader.
                        os.close(os.open(os.path.join(directory, PIPE), os.O_RDONLY | os.O_NONBLOCK))
                    writer.join(timeout=10)
                self.assertEqual(code, 0, out + err)
                self.assertNotIn("Warning: ", out + err)
                if dumped is not None:
                    with open(os.path.join(directory, "out.bin"), "rb") as dump:
                        self.assertEqual(dump.read(), dumped)
                if message is not None:
                    self.assertIn(message, out)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    host.PROGRAM = PROGRAM
    # What the platform leaves in its working folder stays out of the build.
    with tempfile.TemporaryDirectory() as scratch:
        os.chdir(scratch)
        unittest.main()
