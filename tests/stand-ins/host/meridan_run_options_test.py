#!/usr/bin/env python3
"""meridan-run's options as a user meets them, end to end: one table keyed
by option, which holds every option `--help` lists (OptionTable fails when
it lists one the table lacks). For each option: a plausible value, a wrong
one and, where the option names a file or folder, one that does not exist
and one that cannot be used (written, or for an input read). Each run ends
with the status docs/running.md gives for it, never by a signal, prints the
texts the docs give for it, and leaves in its working folder only what the
docs name: the enclave's OTP image once the platform is made, and what the
option itself writes. Every run the table expects to end as a usage error
runs with --stat too: a usage error prints no statistics and writes nothing.

DebugServerLines: the servers that listen beyond loopback say so on the
standard error stream with their port, read from /proc/net/tcp (tests
connect on 127.0.0.1 only): the Tavi server that TAVI_ALLOW_REMOTE_CONNECTION=1
alone starts or --tavi-server --tavi-allow-remote, the remote VOKA server
on a listen_address of 0.0.0.0, and the terminals that
TOVARO_TERMINAL_ALLOW_REMOTE opens, quiet or not; those on loopback say
nothing of the kind. A terminal's start_port above 65535 listens from its
low 16 bits. Run in a network namespace of its own (its build registers it
under tests/support/crowded_loopback.py 0), where every interface is the
namespace's loopback.

Usage: meridan_run_options_test.py <meridan-run> [TestClass[.test_method]]
"""
import collections
import concurrent.futures
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "debug", "voka_server"))
from voka_wire import reserve_ports  # noqa: E402

PROGRAM = None

# A run builds the whole platform in about a second; this is for a loaded
# machine, and for a run that would never end.
RUN_BOUND = 300
WORKERS = 4
# docs/running.md: --voka-log writes one file per debug target.
VOKA_LOGS = 564
OTP_IMAGE = "nvm_image.bin"
SEE_HELP = "\nTry 'meridan-run --help' for more information.\n"

Case = collections.namedtuple("Case", "kind args status says lacks leaves holds")


def case(kind, args, status, says=(), lacks=(), leaves=(), holds=()):
    """One run: kind is "plausible", "wrong", "missing" or "unusable"; args
    the command line; status the exit status the docs give; says texts the
    output holds, lacks texts it must not; leaves patterns (regular
    expressions) of the names the run writes into its working folder, each
    of which must be there; holds paths below the folder that must exist."""
    return Case(kind, args, status, tuple(says), tuple(lacks), tuple(leaves), tuple(holds))


def usage(args, text, **more):
    """A run the docs give as a usage error, with the error's text."""
    return case("wrong", args, 2, says=["meridan-run: " + text + SEE_HELP], **more)


def not_a_flag_value(option):
    return usage(["--%s=maybe" % option], "option '--%s' takes no value other than a boolean, not 'maybe'" % option)


def flag(option, *plausible_args, says=(), lacks=()):
    """A flag: given alone (with what makes its run end), and with a value
    that is no boolean."""
    return [case("plausible", ["--" + option] + list(plausible_args), 0, says=says, lacks=lacks),
            not_a_flag_value(option)]


OUTPUT_NEEDS_A_LISTING = ("option '--output' needs a listing: --list-instances, --list-params, --list-memory, "
                          "--list-regs or --check-regs")
SHORT = ["--cyclelimit", "10"]
LIMIT = ["--timelimit", "1"]
STATISTICS = "--- Meridan statistics: "

# Inputs every run's working folder holds (made by prepare): an application,
# data, a regular file and a folder to stand where a folder or a file is
# named, an empty folder for checkpoints, and "saved", a checkpoint.
INPUTS = ("app.elf", "data.bin", "afile", "adir", "ckpt", "saved")

TABLE = {
    "application": [
        case("plausible", ["--application", "host.cluster0.cpu0=app.elf"] + SHORT, 0),
        usage(["--application", "app.elf"], "invalid value 'app.elf' for 'application': expected INST=FILE"),
        case("missing", ["--application", "host.cluster0.cpu0=nosuch.elf"] + SHORT, 1,
             says=["A start-up load failed."]),
        case("unusable", ["--application", "host.cluster0.cpu0=adir"] + SHORT, 1, says=["A start-up load failed."]),
    ],
    "data": [
        case("plausible", ["--data", "board.dram=data.bin@0x0"] + SHORT, 0),
        usage(["--data", "data.bin"], "invalid value 'data.bin' for 'data': expected INST=FILE@ADDRESS"),
        case("missing", ["--data", "board.dram=nosuch.bin@0x0"] + SHORT, 1, says=["A start-up load failed."]),
        case("unusable", ["--data", "board.dram=adir@0x0"] + SHORT, 1, says=["A start-up load failed."]),
    ],
    "dump": [
        case("plausible", ["--dump", "board.dram=ram.bin@0x0,16"] + SHORT, 0, leaves=[r"ram\.bin"]),
        usage(["--dump", "ram.bin"],
              "invalid value 'ram.bin' for 'dump': expected [INST=]FILE@[MEMSPACE:]ADDRESS,SIZE"),
        case("missing", ["--dump", "board.dram=nosuch/ram.bin@0x0,16"] + SHORT, 1,
             says=["memory dump error: file 'nosuch/ram.bin' cannot be opened for writing"]),
        case("unusable", ["--dump", "board.dram=afile/ram.bin@0x0,16"] + SHORT, 1,
             says=["memory dump error: file 'afile/ram.bin' cannot be opened for writing"]),
    ],
    "break": [
        case("plausible", ["-b", "host.cluster0.cpu0=0x80000000"] + SHORT, 0),
        usage(["-b", "host.cluster0.cpu0=0xZZ"],
              "invalid value 'host.cluster0.cpu0=0xZZ' for 'break': expected [INST=][THREADID:][MEMSPACE@]ADDRESS"),
    ],
    "start": [
        case("plausible", ["--start", "host.cluster0.cpu0=0x80000000"] + SHORT, 0),
        usage(["--start", "host.cluster0.cpu0="],
              "invalid value 'host.cluster0.cpu0=' for 'start': expected [INST=]ADDRESS"),
    ],
    "parameter": [
        case("plausible", ["-C", "disable_visualisation=true"] + SHORT, 0, lacks=["Visualisation setup failed"]),
        usage(["-C", "diagnostics=many"], "-C diagnostics=many: invalid integer value"),
        usage(["-C", "nosuch=1"], "unknown parameter 'nosuch' (see --list-params)"),
    ],
    "list-instances": flag("list-instances", says=["# Instance 111: Meridan.se.cpu "]),
    "list-params": flag("list-params", says=["\nboard.dram.fill1 "]),
    "list-memory": flag("list-memory", says=["## Memory space 'name' "]),
    "list-regs": flag("list-regs", says=["# Instance Meridan (Meridan)\n"]),
    "check-regs": flag("check-regs", says=["# Instance Meridan (Meridan)\n"]),
    "output": [
        case("plausible", ["--list-params", "--output", "list.txt"], 0, leaves=[r"list\.txt"]),
        case("plausible", ["--list-instances", "--output", "list.txt"], 0, leaves=[r"list\.txt"]),
        usage(["--output", "list.txt"], OUTPUT_NEEDS_A_LISTING),
        usage(["--list-params=no", "--output", "list.txt"], OUTPUT_NEEDS_A_LISTING),
        case("missing", ["--list-instances", "--output", "nosuch/list.txt"], 1,
             says=["Failed to open output stream nosuch/list.txt"]),
        case("unusable", ["--list-params", "--output", "afile/list.txt"], 1,
             says=["meridan-run: the listing cannot be written to 'afile/list.txt': Not a directory\n"]),
    ],
    "stat": [
        case("plausible", ["--stat"] + SHORT, 0, says=[STATISTICS, "Wall time"]),
        not_a_flag_value("stat"),
        usage(["--stat", "-C", "diagnostics=many"], "-C diagnostics=many: invalid integer value"),
        usage(["--stat", "--timelimit", "soon"], "invalid value 'soon' for 'timelimit': expected seconds"),
    ],
    "help": flag("help", says=["Usage: meridan-run [OPTION]...\n"]),
    "version": flag("version"),
    "quiet": flag("quiet", *SHORT, lacks=["Simulation is started"]),
    "timelimit": [
        case("plausible", ["--timelimit", "0.5"], 0, says=["Reason: Run time has been exceeded."]),
        usage(["--timelimit", "soon"], "invalid value 'soon' for 'timelimit': expected seconds"),
    ],
    "cyclelimit": [
        case("plausible", SHORT, 0),
        usage(["--cyclelimit", "0"], "invalid value '0' for 'cyclelimit': expected a number of cycles above 0"),
    ],
    "cpulimit": [
        case("plausible", ["--cpulimit", "0.5"], 0, says=["Reason: CPU time has been exceeded."]),
        usage(["--cpulimit", "-1"], "invalid value '-1' for 'cpulimit': expected seconds"),
    ],
    "voka-log": [
        case("plausible", ["--voka-log"] + SHORT, 0, leaves=[r"VOKAlog-.+-{pid}\.xml"]),
        not_a_flag_value("voka-log"),
    ],
    "tavi-server": flag("tavi-server", *LIMIT, lacks=["every interface"]),
    "tavi-allow-remote": [
        case("plausible", ["--tavi-server", "--tavi-allow-remote"] + LIMIT, 0,
             says=["Warning: the Tavi server listens on every interface, port 71"]),
        usage(["--tavi-allow-remote"], "option '--tavi-allow-remote' needs --tavi-server"),
        usage(["--tavi-allow-remote", "--tavi-server=no"], "option '--tavi-allow-remote' needs --tavi-server"),
    ],
    "tavi-print-port-number": [
        case("plausible", ["--tavi-server", "--tavi-print-port-number"] + LIMIT, 0,
             says=["Tavi server started listening to port 71"]),
        usage(["--tavi-print-port-number"],
              "option '--tavi-print-port-number' has no port to print: no Tavi server runs (--tavi-server starts "
              "one)"),
    ],
    "voka-server": flag("voka-server", *LIMIT, says=["VOKA Debug Server started"]),
    "save": [
        case("plausible", ["--save", "ckpt"] + SHORT, 0, lacks=["save command failed"],
             holds=["ckpt/SIMULATIONENGINE-root", "ckpt/Meridan.board.dram-root"]),
        usage(["--save", ""], "invalid value '' for 'save': expected a directory"),
        case("missing", ["--save", "nosuch"] + SHORT, 1, lacks=["Simulation is started"],
             says=["save command failed: the checkpoint folder 'nosuch' cannot be written: No such file or directory"]),
        case("unusable", ["--save", "afile"] + SHORT, 1, lacks=["Simulation is started"],
             says=["save command failed: the checkpoint folder 'afile' cannot be written: Not a directory"]),
    ],
    "restore": [
        case("plausible", ["--restore", "saved"] + SHORT, 0, lacks=["restore command failed"]),
        usage(["--restore", ""], "invalid value '' for 'restore': expected a directory"),
        case("missing", ["--restore", "nosuch"] + SHORT, 1, lacks=["Simulation is started"],
             says=["restore command failed: the checkpoint folder 'nosuch' cannot be read: No such file or directory"]),
        case("unusable", ["--restore", "afile"] + SHORT, 1, lacks=["Simulation is started"],
             says=["restore command failed: the checkpoint folder 'afile' cannot be read"]),
        case("unusable", ["--restore", "ckpt"] + SHORT, 1, lacks=["Simulation is started"],
             says=["restore command failed: the checkpoint folder 'ckpt' holds no checkpoint file"]),
    ],
}

# Options that name a file or a folder, and so have a row that names none
# and one that names what cannot be used.
NAMES_FILES = {"application", "data", "dump", "output", "save", "restore"}


def environment():
    """The test's environment without the variables that start or open the
    Tavi server or open the terminals; the platform's dashboard draws into
    memory, without a window."""
    env = {name: value for name, value in os.environ.items()
           if name not in ("TAVI_START_SERVER", "TAVI_ALLOW_REMOTE_CONNECTION", "TAVI_PRINT_PORT_NUMBER",
                           "TOVARO_TERMINAL_ALLOW_REMOTE")}
    env["SDL_VIDEODRIVER"] = "dummy"
    return env


def load_module(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def help_options():
    """The long names of the options --help lists, from the form that
    begins each entry."""
    done = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True, timeout=RUN_BOUND)
    assert done.returncode == 0, done.stderr
    names = []
    for line in done.stdout.splitlines():
        if line.startswith("  -"):
            form = re.split(r"  +", line[2:])[0]
            names += [word[2:] for word in re.split(r"[ ,]+", form) if word.startswith("--")]
    return names


Outcome = collections.namedtuple("Outcome", "status output pid left")


def run_case(row, checkpoint):
    """Runs one row in a working folder of its own holding the inputs."""
    with tempfile.TemporaryDirectory() as folder:
        prepare(folder, checkpoint)
        before = set(os.listdir(folder))
        args = list(row.args)
        if row.status == 2 and "--stat" not in args:
            args = ["--stat"] + args
        process = subprocess.Popen([PROGRAM] + args, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=environment())
        try:
            out, err = process.communicate(timeout=RUN_BOUND)
        except subprocess.TimeoutExpired:
            process.kill()
            out, err = process.communicate()
            return Outcome(None, (out + err).decode(errors="replace"), process.pid, set())
        left = set(os.listdir(folder)) - before
        missing = [path for path in row.holds if not os.path.exists(os.path.join(folder, path))]
        output = out.decode(errors="replace") + "\n" + err.decode(errors="replace")
        if missing:
            output += "\n[missing: %s]" % ", ".join(missing)
        return Outcome(process.returncode, output, process.pid, left)


LOADS = load_module("meridan_run_test", os.path.join(HERE, "meridan_run_test.py"))


def prepare(folder, checkpoint):
    with open(os.path.join(folder, "app.elf"), "wb") as out:
        out.write(LOADS.elf_image(64, 0x80002008, 0x80002000, LOADS.PAYLOAD, 256))
    with open(os.path.join(folder, "data.bin"), "wb") as out:
        out.write(LOADS.DATA)
    with open(os.path.join(folder, "afile"), "w") as out:
        out.write("a regular file\n")
    os.mkdir(os.path.join(folder, "adir"))
    os.mkdir(os.path.join(folder, "ckpt"))
    shutil.copytree(checkpoint, os.path.join(folder, "saved"))


class OptionTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        scratch = tempfile.TemporaryDirectory()
        cls.addClassCleanup(scratch.cleanup)
        cls.checkpoint = os.path.join(scratch.name, "saved")
        os.mkdir(cls.checkpoint)
        done = subprocess.run([PROGRAM, "--save", cls.checkpoint] + SHORT, cwd=scratch.name, capture_output=True,
                              text=True, timeout=RUN_BOUND, env=environment())
        assert done.returncode == 0 and os.listdir(cls.checkpoint), done.stdout + done.stderr

    def test_the_table_holds_every_option_help_lists(self):
        listed = help_options()
        self.assertGreater(len(listed), 20, listed)
        self.assertEqual(sorted(set(listed) - set(TABLE)), [], "options --help lists that the table lacks")
        self.assertEqual(sorted(set(TABLE) - set(listed)), [], "options of the table that --help does not list")
        for option, rows in TABLE.items():
            with self.subTest(option=option):
                kinds = {row.kind for row in rows}
                wanted = {"plausible", "wrong"} | ({"missing", "unusable"} if option in NAMES_FILES else set())
                self.assertLessEqual(wanted, kinds)

    def test_each_option_ends_as_the_docs_say(self):
        rows = [(option, row) for option, option_rows in TABLE.items() for row in option_rows]
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            outcomes = list(pool.map(lambda entry: run_case(entry[1], self.checkpoint), rows))
        for (option, row), outcome in zip(rows, outcomes):
            with self.subTest(option=option, kind=row.kind, args=" ".join(row.args)):
                self.assertIsNotNone(outcome.status, "still running after %d s:\n%s" % (RUN_BOUND, outcome.output))
                self.assertGreaterEqual(outcome.status, 0, "ended by signal %d:\n%s" % (-outcome.status,
                                                                                          outcome.output[-3000:]))
                self.assertEqual(outcome.status, row.status, outcome.output[-3000:])
                for text in row.says:
                    self.assertIn(text, outcome.output)
                for text in row.lacks:
                    self.assertNotIn(text, outcome.output)
                self.assertNotIn("[missing: ", outcome.output)
                if row.status == 2:
                    # Found before the platform is made: no run, no
                    # statistics, nothing written.
                    self.assertNotIn(STATISTICS, outcome.output)
                    self.assertEqual(outcome.left, set())
                    continue
                patterns = [re.compile(pattern.replace("{pid}", str(outcome.pid)) + "$") for pattern in row.leaves]
                named = {name for name in outcome.left if any(p.match(name) for p in patterns)}
                self.assertEqual(sorted(outcome.left - named - {OTP_IMAGE}), [], "written but not named by the docs")
                for pattern in patterns:
                    self.assertTrue(any(pattern.match(name) for name in named), pattern.pattern)
                if option == "voka-log":
                    self.assertEqual(len(named), VOKA_LOGS)


def listening_addresses(port):
    """The local addresses of the IPv4 TCP sockets listening on port, as
    /proc/net/tcp gives them ("0100007F" for 127.0.0.1, "00000000" for every
    interface)."""
    found = []
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            address, _, hexport = fields[1].partition(":")
            if fields[3] == "0A" and int(hexport, 16) == port:
                found.append(address)
    return found


class Lines:
    """What a program writes on one of its streams, read as it comes."""

    def __init__(self, stream):
        self.lines = []
        self.changed = threading.Condition()
        self.ended = False
        self.reader = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.reader.start()

    def _read(self, stream):
        for raw in stream:
            with self.changed:
                self.lines.append(raw.decode(errors="replace"))
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def first_match(self, pattern):
        """The first line that pattern matches, waiting until one comes or the
        stream ends; None for none."""
        def found():
            return next((m for m in (re.match(pattern, line) for line in self.lines) if m), None)
        with self.changed:
            self.changed.wait_for(lambda: found() or self.ended, RUN_BOUND)
            return found()

    def text(self):
        self.reader.join(RUN_BOUND)
        with self.changed:
            return "".join(self.lines)


VOKA_REMOTE = "REMOTE_CONNECTION.VOKAServer."
TAVI_PORT = r"Tavi server started listening to port (\d+)$"
VOKA_PORT = r"VOKA server started listening to port (\d+)$"
TERMINAL_PORT = r"host_terminal_0: Listening for serial connection on port (\d+)$"
TAVI_WARNING = ("Warning: the Tavi server listens on every interface, port %d: debuggers on other hosts can "
                "connect, and the protocol has no authentication\n")
VOKA_WARNING = ("Warning: the remote VOKA server listens on every interface, port %d: debuggers on other hosts "
                "can connect, and the protocol has no authentication\n")
TERMINAL_WARNING = ("Warning: the serial terminal host_terminal_0 listens on every interface, port %d: clients "
                    "on other hosts can connect, and the connection has no authentication\n")


class DebugServerLines(unittest.TestCase):
    def start(self, args, env):
        """The program started with pipes in a folder of its own; its
        standard output and error as Lines. Stopped at the test's end."""
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        full = environment()
        full.update(env)
        process = subprocess.Popen([PROGRAM, "--timelimit", "600", "-C", "disable_visualisation=true"] + args,
                                   cwd=scratch.name, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=full)

        def stop():
            if process.poll() is None:
                process.kill()
            process.wait()
            process.stdout.close()
            process.stderr.close()
        self.addCleanup(stop)
        return process, Lines(process.stdout), Lines(process.stderr)

    def test_a_server_beyond_loopback_says_so(self):
        # Each server that listens beyond loopback, the Tavi server however
        # it was asked, the remote VOKA server on a listen_address of every
        # interface and the terminals that TOVARO_TERMINAL_ALLOW_REMOTE opens
        # (quiet or not), says so once on the standard error stream, with its
        # port; on loopback none says anything of the kind. A case: what asks,
        # the arguments, the environment, the stream and the line that give
        # the port, the address listened on, and the line expected.
        first, _ = reserve_ports(self, 10)
        remote = ["--voka-server", "-C", VOKA_REMOTE + "enable_remote_voka=1", "-C",
                  VOKA_REMOTE + "port=%d" % first, "-C", VOKA_REMOTE + "range=9"]
        voka_env = {"SERVER_VOKA_PRINT_PORT": "1"}
        everywhere = {"TOVARO_TERMINAL_ALLOW_REMOTE": "1"}
        tavi_env = {"TAVI_PRINT_PORT_NUMBER": "1"}
        cases = [
            ("TAVI_ALLOW_REMOTE_CONNECTION alone", [], dict(tavi_env, TAVI_ALLOW_REMOTE_CONNECTION="1"), "out",
             TAVI_PORT, "00000000", TAVI_WARNING),
            ("--tavi-server --tavi-allow-remote", ["--tavi-server", "--tavi-allow-remote"], tavi_env, "out",
             TAVI_PORT, "00000000", TAVI_WARNING),
            ("--tavi-server alone", ["--tavi-server"], tavi_env, "out", TAVI_PORT, "0100007F", None),
            ("VOKA listen_address=0.0.0.0", remote + ["-C", VOKA_REMOTE + "listen_address=0.0.0.0"], voka_env,
             "out", VOKA_PORT, "00000000", VOKA_WARNING),
            ("VOKA enable_remote_voka, its default address", remote, voka_env, "out", VOKA_PORT, "0100007F",
             None),
            ("VOKA on 127.0.0.2", remote + ["-C", VOKA_REMOTE + "listen_address=127.0.0.2"], voka_env, "out",
             VOKA_PORT, "0200007F", None),
            ("--voka-server alone", ["--voka-server"], voka_env, "out", VOKA_PORT, "0100007F", None),
            ("TOVARO_TERMINAL_ALLOW_REMOTE=1", [], everywhere, "out", TERMINAL_PORT, "00000000", TERMINAL_WARNING),
            ("TOVARO_TERMINAL_ALLOW_REMOTE=1, a quiet terminal", ["-C", "host.host_terminal_0.quiet=true"],
             everywhere, "err", TERMINAL_WARNING.replace("%d", r"(\d+)").rstrip("\n") + "$", "00000000",
             TERMINAL_WARNING),
            ("the terminals by default", [], {}, "out", TERMINAL_PORT, "0100007F", None),
        ]
        for what, args, env, stream, port_line, address, warning in cases:
            with self.subTest(asked_by=what):
                process, out, err = self.start(args, env)
                found = (out if stream == "out" else err).first_match(port_line)
                if found is None:
                    process.kill()
                    self.fail("no line gives the port: " + out.text() + err.text())
                port = int(found.group(1))
                self.assertEqual(listening_addresses(port), [address])
                process.terminate()
                process.wait(timeout=RUN_BOUND)
                said = err.text()
                self.assertEqual(process.returncode, 143, said)
                self.assertNotIn("every interface", out.text())
                if warning is None:
                    self.assertNotIn("every interface", said)
                else:
                    self.assertEqual(said.count(warning % port), 1, said)
                self.doCleanups()

    def test_a_terminal_port_above_65535_takes_its_low_16_bits(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        done = subprocess.run([PROGRAM, "-C", "host.host_terminal_0.start_port=70000", "-C",
                               "disable_visualisation=true"] + SHORT, capture_output=True, text=True,
                              timeout=RUN_BOUND, env=environment(), cwd=scratch.name)
        self.assertEqual(done.returncode, 0, done.stderr)
        port = int(re.search(r"^host_terminal_0: Listening for serial connection on port (\d+)$", done.stdout,
                             re.M).group(1))
        # The first free port from 70000 - 65536, of at most 1,000.
        self.assertTrue(4464 <= port < 5464, port)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
