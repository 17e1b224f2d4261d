#!/usr/bin/env python3
"""The README and docs/ keep their word.

ReadmeCommands: each command of the README's "Running the platform" section
runs as written (with a short time limit, without the dashboard unless the
command is about it, which runs on a private X display) and ends with status
0, as the README's exit statuses give for a run that ends on its limit; the
flash image it saves is the whole flash, gzip-compressed, as docs/running.md
says; every instance path the README and docs/ name is one that
`--list-instances` lists, and every parameter the section sets is one that
`--list-params` lists.

DebuggingWalkThrough: docs/debugging.md's Tavi session runs as written: the
section's command starts the program, which prints the lines of the
section's first text block; the section's Python block, run from the top of
the source tree with the port printed, prints exactly its second text block;
the program then ends with status 0 and the line of the third. The session
that stops on an event likewise: its Python block prints exactly its text
block, and the program ends with status 0. Each command
of the remote VOKA server's section prints its port line with a port in the
range the section gives, and that port answers a client on 127.0.0.1 (alone)
with the welcome frame, a bind to a core and a call in the layout the section
gives.

Usage: readme_test.py <source root> <meridan-run> [test class]
"""
import gzip
import importlib.util
import os
import re
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "support"))
from skip_or_fail import cannot_run  # noqa: E402

ROOT = None
PROGRAM = None
XVFB_PY = os.path.join(HERE, "support", "xvfb.py")
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
from tavi_client import read_port  # noqa: E402


def load_module(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def section(path, heading):
    """The text of a section of the Markdown file at path (relative to the
    source root) from its heading line ("## Name") to the next heading of
    its level or above; lines of fenced code blocks are no headings."""
    level = heading.index(" ")
    lines = []
    fenced = False
    for line in read(os.path.join(ROOT, path)).split("\n"):
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and lines and re.match(r"#{1,%d} " % level, line):
            break
        if lines or (not fenced and line == heading):
            lines.append(line)
    if not lines:
        raise AssertionError("%s has no section %r" % (path, heading))
    return "\n".join(lines)


def run_section():
    """The text of the README's "Running the platform" section."""
    return section("README.md", "## Running the platform")


def fenced_blocks(text, kind):
    """The contents of the fenced code blocks of text whose info string is kind."""
    return re.findall(r"^```%s\n(.*?)^```$" % re.escape(kind), text, re.M | re.S)


def commands(text=None):
    """Each command of a section (the run section unless given), outside
    fenced blocks: (line, environment, arguments after meridan-run)."""
    found = []
    text = run_section() if text is None else text
    for line in re.sub(r"^```.*?^```$", "", text, flags=re.M | re.S).split("\n"):
        if not line.startswith("    ") or "meridan-run" not in line:
            continue
        words = shlex.split(line.strip())
        at = words.index("meridan-run")
        environment = dict(word.split("=", 1) for word in words[:at])
        found.append((line.strip(), environment, words[at + 1:]))
    return found


def with_short_limit(args):
    """The arguments with any time or cycle limit replaced by one second of host time."""
    out = []
    skip = False
    for word in args:
        if skip:
            skip = False
            continue
        if word in ("--timelimit", "--cyclelimit"):
            skip = True
            continue
        out.append(word)
    return out + ["--timelimit", "1"]


def headless(environment, args):
    """The environment and arguments of a command run without a display: SDL's
    "dummy" driver and no dashboard."""
    env = {key: value for key, value in os.environ.items() if key != "SDL_VIDEODRIVER"}
    env.update(environment)
    env["SDL_VIDEODRIVER"] = "dummy"
    return env, args + ["-C", "disable_visualisation=true"]


def listing(option):
    result = subprocess.run([PROGRAM, option, "-C", "disable_visualisation=true"], capture_output=True, text=True,
                            timeout=120, cwd=tempfile.gettempdir())
    return result.stdout


class ReadmeCommands(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.directory = scratch.name
        # The files the commands name.
        loads = load_module("meridan_run_test", os.path.join(HERE, "stand-ins", "host", "meridan_run_test.py"))
        files = {
            "app.elf": loads.elf_image(64, 0x80002008, 0x80002000, loads.PAYLOAD, 256),
            "image.bin": loads.DATA,
            "flash.img": bytes(range(256)) * 16,
        }
        for name, data in files.items():
            with open(os.path.join(self.directory, name), "wb") as out:
                out.write(data)

    def start_display(self):
        server = subprocess.Popen([sys.executable, XVFB_PY, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True)

        def stop():
            server.stdin.close()
            server.wait(timeout=30)
            server.stdout.close()
        self.addCleanup(stop)
        display = server.stdout.readline().strip()
        self.assertRegex(display, r"^:[0-9]+$")
        return display

    def test_each_command_ends_as_the_readme_says(self):
        found = commands()
        self.assertGreaterEqual(len(found), 8, found)
        for line, environment, args in found:
            with self.subTest(command=line):
                args = with_short_limit(args)
                if any(word.startswith("vis_dashboard.") for word in args):
                    if shutil.which("Xvfb") is None:
                        cannot_run(self, "Xvfb not installed (scripts/install-deps.sh)")
                    env = {key: value for key, value in os.environ.items() if key != "SDL_VIDEODRIVER"}
                    env.update(environment)
                    env["DISPLAY"] = self.start_display()
                else:
                    env, args = headless(environment, args)
                result = subprocess.run([PROGRAM] + args, capture_output=True, text=True, timeout=120,
                                        cwd=self.directory, env=env)
                self.assertEqual(result.returncode, 0, result.stdout[-2000:] + result.stderr[-2000:])
                if "--stat" in args:
                    self.assertIn("--- Meridan statistics: ", result.stdout + result.stderr)
                if "TAVI_PRINT_PORT_NUMBER" in environment or "--tavi-print-port-number" in args:
                    self.assertRegex(result.stdout + result.stderr, r"Tavi server started listening to port 71[0-6][0-9]")
                if "--dump" in args:
                    self.assertEqual(os.path.getsize(os.path.join(self.directory, "dram.bin")), 0x1000)
                if any(word.startswith("|trace-file=trace.log|") for word in environment.values()):
                    self.assertGreater(os.path.getsize(os.path.join(self.directory, "trace.log")), 0)
                if "board.flashloader0.fnameWrite=flash-out.img" in args:
                    # gzip whatever the name, the whole 64 MiB flash, the
                    # loaded image at its start.
                    with gzip.open(os.path.join(self.directory, "flash-out.img")) as saved:
                        flash = saved.read()
                    self.assertEqual(len(flash), 64 << 20)
                    self.assertEqual(flash[:4096], bytes(range(256)) * 16)

    def test_every_named_instance_and_parameter_exists(self):
        instances = set(re.findall(r"Instance +\d+: (\S+)", listing("--list-instances")))
        self.assertIn("Meridan.host.cluster0.cpu0", instances)
        texts = [read(os.path.join(ROOT, "README.md"))]
        docs = os.path.join(ROOT, "docs")
        for name in sorted(os.listdir(docs)):
            if name.endswith(".md"):
                texts.append(read(os.path.join(docs, name)))
        named = set()
        for text in texts:
            # Instance paths, not file names such as "cmake/Meridan.cmake" or
            # the call logs' "VOKAlog-Meridan.board.dram.bus_slave-<pid>.xml".
            named.update(path.rstrip(".") for path in re.findall(r"(?<![/\w-])Meridan(?:\.[A-Za-z0-9_]+)+", text))
        self.assertTrue(named)
        self.assertEqual(sorted(named - instances), [])

        parameters = set(line.split()[0] for line in listing("--list-params").split("\n") if line.strip())
        section = run_section()
        set_here = set(re.findall(r"-C ([A-Za-z0-9_.]+)=", section))
        set_here.update(re.findall(r"`([a-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_]+)+)`", section))
        set_here = {name for name in set_here if "." in name and not name.startswith("Meridan.")
                    and not name.endswith((".elf", ".bin", ".img", ".txt", ".log", ".md", ".so"))}
        self.assertTrue(set_here)
        unknown = sorted(name for name in set_here
                         if name not in parameters and not any(p.endswith("." + name) for p in parameters)
                         and name not in instances and "Meridan." + name not in instances)
        self.assertEqual(unknown, [])


class DebuggingWalkThrough(unittest.TestCase):
    def start(self, environment, args):
        """The program started as a section's command gives, without a
        display, its standard output read through a pipe, its standard
        error kept in a file (errors_of gives it)."""
        env, args = headless(environment, args)
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        errors = open(os.path.join(scratch.name, "stderr.txt"), "w+b")
        self.addCleanup(errors.close)
        process = subprocess.Popen([PROGRAM] + args, stdout=subprocess.PIPE, stderr=errors, cwd=scratch.name,
                                   env=env)
        process.errors = errors

        def stop():
            if process.poll() is None:
                process.kill()
            process.communicate()
        self.addCleanup(stop)
        return process

    @staticmethod
    def errors_of(process):
        process.errors.seek(0)
        return process.errors.read().decode(errors="replace")

    def run_session(self, heading, text_blocks):
        """Runs the session of a section as written: its one command, then
        its one Python block with the port printed. The section's text
        blocks (text_blocks of them; the block right after the Python block
        is what the session prints), and the program's whole output once it
        has ended with status 0."""
        text = section("docs/debugging.md", heading)
        found = commands(text)
        self.assertEqual(len(found), 1, found)
        _, environment, args = found[0]
        scripts = fenced_blocks(text, "python")
        printed = fenced_blocks(text, "text")
        self.assertEqual((len(scripts), len(printed)), (1, text_blocks))
        after = text.index("```python\n" + scripts[0])
        session_output = fenced_blocks(text[after + len(scripts[0]):], "text")[0]

        process = self.start(environment, args)
        log = []
        port = read_port(process.stdout, log)
        self.assertIsNotNone(port, "".join(log) + self.errors_of(process))
        self.assertTrue(7100 <= port <= 7163, port)
        with tempfile.TemporaryDirectory() as scratch:
            script = os.path.join(scratch, "session.py")
            with open(script, "w", encoding="utf-8") as out:
                out.write(scripts[0])
            # The session may wait for the platform to be built; the bound
            # is for a session that never ends.
            session = subprocess.run([sys.executable, script, str(port)], capture_output=True, text=True,
                                     timeout=300, cwd=ROOT)
        self.assertEqual(session.returncode, 0, session.stdout + session.stderr)
        self.assertEqual(session.stdout, session_output)

        rest, _ = process.communicate(timeout=120)
        output = "".join(log) + rest.decode(errors="replace")
        self.assertEqual(process.returncode, 0, output + self.errors_of(process))
        return printed, port, output

    def test_the_tavi_session_prints_what_the_doc_shows(self):
        printed, port, output = self.run_session("### A session, step by step", 3)
        program_start, _, program_end = printed
        lines = output.split("\n")
        for line in (program_start + program_end).splitlines():
            self.assertIn(re.sub(r"port 7100$", "port %d" % port, line), lines)

    def test_the_session_that_stops_on_an_event_prints_what_the_doc_shows(self):
        self.run_session("### Stopping on an event", 1)

    def read_frame(self, client):
        """One frame of the remote VOKA server: its length word, then that
        many bytes."""
        def exactly(count):
            data = b""
            while len(data) < count:
                piece = client.recv(count - len(data))
                self.assertTrue(piece, "closed after %r" % data)
                data += piece
            return data
        return exactly(struct.unpack("<I", exactly(4))[0])

    def test_the_voka_server_listens_where_the_doc_says(self):
        text = section("docs/debugging.md", "## The remote VOKA server")
        found = commands(text)
        self.assertEqual(len(found), 2, found)
        prefix = "REMOTE_CONNECTION.VOKAServer."
        for line, environment, args in found:
            with self.subTest(command=line):
                settings = dict(args[at + 1].split("=", 1) for at, word in enumerate(args) if word == "-C")
                if settings.get(prefix + "enable_remote_voka") == "1":
                    first = int(settings.get(prefix + "port", "31627"))
                    last = first + int(settings.get(prefix + "range", "0"))
                else:
                    first, last = 7000, 7063
                process = self.start(environment, args)
                port = None
                log = []
                for raw in process.stdout:
                    log.append(raw.decode(errors="replace"))
                    match = re.match(r"VOKA server started listening to port (\d+)\n", log[-1])
                    if match:
                        port = int(match.group(1))
                        break
                self.assertIsNotNone(port, "".join(log) + self.errors_of(process))
                self.assertTrue(first <= port <= last, (port, first, last))
                with socket.create_connection(("127.0.0.1", port), timeout=60) as client:
                    welcome = b""
                    while len(welcome) < 12:
                        piece = client.recv(12 - len(welcome))
                        self.assertTrue(piece, "closed after %r" % welcome)
                        welcome += piece
                    self.assertEqual(struct.unpack("<III", welcome)[:2], (8, 123456))
                    # Bound to a core, the call VOKAExecGetMode (14) is
                    # answered in the layout the section gives.
                    name = b"host.cluster0.cpu0\0"
                    client.sendall(struct.pack("<II", 4 + len(name), 7) + name)
                    self.assertEqual(self.read_frame(client), struct.pack("<II", 7, 0))
                    client.sendall(struct.pack("<III", 8, 0, 14))
                    answer = self.read_frame(client)
                    self.assertEqual((len(answer), answer[:8], answer[-4:]),
                                     (16, struct.pack("<II", 0, 14), struct.pack("<I", 0)))
                with self.assertRaises(OSError):
                    socket.create_connection(("127.0.0.2", port), timeout=10).close()
                process.send_signal(signal.SIGINT)
                rest, _ = process.communicate(timeout=120)
                self.assertEqual(process.returncode, 130,
                                 "".join(log) + rest.decode(errors="replace") + self.errors_of(process))


if __name__ == "__main__":
    ROOT = os.path.abspath(sys.argv.pop(1))
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
