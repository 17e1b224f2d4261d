#!/usr/bin/env python3
"""meridan-run --voka-server end to end, driven by an independent client
(Python standard library and the codec of voka_wire.py): the port line,
loopback only, the target list, a core's features, registers, memory,
breakpoints and execution with its mode-change callbacks, then the broker
channel's simulation and the shutdown that ends the run. SteppingDebuggers,
two debuggers stepping and continuing cores at once run after run, runs with
MERIDAN_RUN_STEPPING_DEBUGGERS=1 (a test of its own)."""

import concurrent.futures
import os
import resource
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "debug", "voka_server"))
from voka_wire import WELCOME, REFUSED, Client, first_frames, resident_kib, words  # noqa: E402
from voka_calls import Reply, Target, record, word  # noqa: E402

MERIDAN_RUN = None


class Run:
    def __init__(self, *options, env=None, nofile=None):
        """nofile: the (soft, hard) open-file limit the program starts with."""
        self.dir = tempfile.TemporaryDirectory()
        full_env = dict(os.environ, SERVER_VOKA_PRINT_PORT="0")
        full_env.update(env or {})
        limit = None if nofile is None else (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, nofile))
        self.proc = subprocess.Popen([MERIDAN_RUN, "--timelimit", "60"] + list(options), cwd=self.dir.name,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=full_env, text=True,
                                     preexec_fn=limit)
        self.port = None
        for line in self.proc.stdout:
            if line.startswith("VOKA server started listening to port "):
                self.port = int(line.split()[-1])
                break

    def finish(self, timeout):
        out, err = self.proc.communicate(timeout=timeout)
        return self.proc.returncode, out, err

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.communicate()
        self.dir.cleanup()


class VokaServerEndToEnd(unittest.TestCase):
    def test_debugger_session_and_shutdown(self):
        run = Run("--voka-server")
        self.addCleanup(run.kill)
        self.assertIsNotNone(run.port)
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.2", run.port), timeout=2).close()
        # The target list: short entries, port 6666 each.
        lister = Client(run.port)
        lister.send(words(0, 1))
        r = Reply(lister.read_frame(), 0x20000)
        self.assertEqual((0, 1), (r.u32(), r.u32()))
        r.u32()
        host, cwd, user, started, program = (r.limited(4096) for _ in range(5))
        self.assertEqual(("Unknown", "plovan"), (user, program))
        names = []
        for _ in range(r.u32()):
            names.append(r.limited(4096))
            r.limited(4096)
            self.assertEqual(6666, r.u32())
        self.assertEqual(0, r.u32())
        r.done()
        self.assertIn("host.cluster0.cpu0", names)

        class Port:
            port = run.port

        core = Target(Port, b"host.cluster0.cpu0", 0x70000)
        r = core.call(2)
        self.assertEqual("ORVAN_Vantel-H52x4_core", r.record("features")["targetName"])
        self.assertEqual(0, r.u32())
        r = core.call(28, words(0, 0, 16))
        count, rc = r.u32(), r.u32()
        self.assertEqual(0, rc)
        self.assertIn("PC", [r.record("reginfo")["name"] for _ in range(count)])
        core.call(115).word()
        data = bytes(range(1, 33))
        address = record("fulladdress", 0x70000, overlay=0, space=0, addr=0x80001000)
        r = core.call(24, address + words(32, 1) + data + b"\0")
        self.assertEqual((32, 0), (r.u32(), r.u32()))
        r = core.call(25, address + words(32, 1) + b"\0")
        self.assertEqual((32, data, 0), (r.u32(), r.raw(32), r.u32()))
        r = core.call(8, record("bpt", 0x70000, space=0, addr=0x2000, type=0, conditions=""))
        number, rc = r.u32(), r.u32()
        self.assertEqual(0, rc)
        r = core.call(7, words(0, 16))
        listed = [r.record("bptdesc")["bptNumber"] for _ in range(r.u32())]
        self.assertIn(number, listed)
        self.assertEqual(0, core.rc_only(9, words(number)))
        enable = bytearray(16)
        enable[5] = 1
        self.assertEqual(0, core.rc_only(4, bytes(enable)))
        modes = []
        rcs = {}
        for number in (18, 17):
            core.send(number)
            while True:
                frame = core.client.read_frame(10)
                if frame[:4] == words(1):
                    modes.append(struct.unpack("<I", frame[8:12])[0])
                    continue
                self.assertEqual(words(0, number), frame[:8])
                rcs[number] = struct.unpack("<I", frame[8:12])[0]
                break
        self.assertEqual(0, rcs[18])
        # The stop, and a continue that the run took, reach the client as
        # mode changes (sent before or after the reply).
        wanted = {0} | ({1} if rcs[17] == 0 else set())
        deadline = time.monotonic() + 5
        while not wanted <= set(modes) and time.monotonic() < deadline:
            frame = core.client.read_frame(5)
            if frame[:4] == words(1):
                modes.append(struct.unpack("<I", frame[8:12])[0])
        self.assertLessEqual(wanted, set(modes))

        broker = Target(Port, b"_BROKER_CHANNEL_", 0x70000)
        r = broker.call(163, words(0) + word(0x70000, 1) + word(0x70000, 2) + b"\1\1\1")
        self.assertEqual(1, r.word())
        r = broker.call(164, word(0x70000, 1) + words(0, 64))
        rc, count = r.u32(), r.u32()
        self.assertEqual(0, rc)
        self.assertIn("host.cluster0.cpu0", [r.record("targetinfo")["instanceName"] for _ in range(count)])
        broker.send(161, words(1))
        started = time.monotonic()
        code, out, err = run.finish(timeout=10)
        self.assertLess(time.monotonic() - started, 5)
        self.assertEqual(0, code, err)
        self.assertNotIn("When loading plugin", out + err)

    def test_remote_address_and_busy_port(self):
        # Held bound with SO_REUSEADDR and unlistened: the server, which sets
        # it too, may take the port, nobody else.
        probe = socket.socket()
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        probe.bind(("127.0.0.2", 0))
        self.addCleanup(probe.close)
        port = probe.getsockname()[1]
        prefix = "REMOTE_CONNECTION.VOKAServer."
        remote = ["--voka-server", "-C", prefix + "enable_remote_voka=1", "-C", prefix + "listen_address=127.0.0.2",
                  "-C", prefix + "port=%d" % port, "-C", prefix + "range=0"]
        run = Run(*remote)
        self.addCleanup(run.kill)
        self.assertEqual(port, run.port)
        socket.create_connection(("127.0.0.2", port), timeout=2).close()
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", port), timeout=2).close()
        # The same port again, while the first run holds it.
        busy = Run(*remote)
        self.addCleanup(busy.kill)
        self.assertIsNone(busy.port)
        code, out, err = busy.finish(timeout=60)
        self.assertEqual(1, code, err)
        self.assertIn("Error: VOKAServer: failed to bind to specified port (%d): port %d is in use\n" % (port, port),
                      err)
        self.assertIn("RegisterSimulation() call of plugin instance", out + err)

    def test_call_logs_one_per_target(self):
        import xml.etree.ElementTree as ElementTree
        run = Run("--voka-server", env={"ZG_ENABLE_VOKA_LOG": "1"})
        self.addCleanup(run.kill)

        class Port:
            port = run.port

        core = Target(Port, b"host.cluster0.cpu0", 0x70000)
        r = core.call(14)
        r.u32()
        self.assertEqual(0, r.u32())
        broker = Target(Port, b"_BROKER_CHANNEL_", 0x70000)
        broker.call(163, words(0) + word(0x70000, 1) + word(0x70000, 2) + b"\0\0\0")
        broker.send(161, words(1))
        code, _, err = run.finish(timeout=30)
        self.assertEqual(0, code, err)
        logs = sorted(f for f in os.listdir(run.dir.name) if f.startswith("VOKAlog-"))
        self.assertEqual(len(logs), len(set(name.rsplit("-", 1)[0] for name in logs)))
        # One log of the core, under the engine's instance name, whichever of
        # the engine and the plug-in reached the core first.
        core_logs = [name for name in logs if "host.cluster0.cpu0-" in name]
        self.assertEqual(["VOKAlog-Meridan.host.cluster0.cpu0-%d.xml" % run.proc.pid], core_logs)
        for name in logs:
            tree = ElementTree.parse(os.path.join(run.dir.name, name))
            if name in core_logs:
                self.assertIn("VOKAExecGetMode", ElementTree.tostring(tree.getroot(), encoding="unicode"))

    def test_shutdown_with_a_client_in_a_call_and_one_not_reading(self):
        run = Run("--voka-server")
        self.addCleanup(run.kill)

        class Port:
            port = run.port

        in_call = Target(Port, b"host.cluster0.cpu0", 0x70000)
        in_call.client.sock.sendall(struct.pack("<I", 1000) + words(0, 25) + bytes(20))
        flooder = Target(Port, b"host.cluster0.cpu0", 0x70000)
        flooder.client.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        address = record("fulladdress", 0x70000, overlay=0, space=0, addr=0x1000)
        read = words(0, 25) + address + words(1 << 20, 1) + b"\0"
        flooder.client.sock.sendall((struct.pack("<I", len(read)) + read) * 4000)
        # A debugger that comes now is served (its welcome and its answer
        # each within the client's 5 s; the reads held the receiver longer),
        # and its shutdown ends the run within 2 s.
        broker = Target(Port, b"_BROKER_CHANNEL_", 0x70000)
        broker.call(163, words(0) + word(0x70000, 1) + word(0x70000, 2) + b"\0\0\0")
        broker.send(161, words(1))
        started = time.monotonic()
        code, _, err = run.finish(timeout=30)
        self.assertLess(time.monotonic() - started, 2)
        self.assertEqual(0, code, err)

    def test_without_option_no_port_opens(self):
        run = Run("--timelimit", "0.2")
        self.addCleanup(run.kill)
        self.assertIsNone(run.port)
        code, out, err = run.finish(timeout=60)
        self.assertEqual(0, code)
        self.assertNotIn("When loading plugin", out + err)



class OpenFileLimit(unittest.TestCase):
    """300 idle debuggers against the program's open-file limit: the program
    raises its soft limit to the hard one, and where even that runs out every
    newcomer still gets an answer (the welcome or the refusal) or a close,
    and the server says so once instead of at every try."""

    CLIENTS = 300

    def test_idle_clients_at_the_limit(self):
        _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        rows = [((256, 256), False), ((256, 4096), True)]
        for nofile, all_welcome in rows:
            with self.subTest(nofile=nofile):
                if hard != resource.RLIM_INFINITY and hard < nofile[1]:
                    self.skipTest("open-file hard limit %d is below %d" % (hard, nofile[1]))
                run = Run("--voka-server", nofile=nofile)
                self.addCleanup(run.kill)
                self.assertIsNotNone(run.port)
                clients = [socket.create_connection(("127.0.0.1", run.port), timeout=10)
                           for _ in range(self.CLIENTS)]
                for sock in clients:
                    self.addCleanup(sock.close)
                answers = first_frames(clients, 60)
                kinds = [struct.unpack("<II", a)[0] if isinstance(a, bytes) and len(a) == 8 else a
                         for a in answers]
                self.assertNotIn(None, kinds)
                if all_welcome:
                    self.assertEqual([WELCOME] * self.CLIENTS, kinds)
                else:
                    self.assertLessEqual(set(kinds), {WELCOME, REFUSED, "closed"})
                    self.assertGreater(kinds.count(WELCOME), 100)
                    self.assertGreater(kinds.count(REFUSED), 0)
                for sock in clients:
                    sock.close()
                run.proc.terminate()
                code, _, err = run.finish(timeout=60)
                self.assertEqual(143, code, err)
                failed = [line for line in err.splitlines() if "accept on socket failed" in line]
                self.assertEqual([] if all_welcome else ["server:VOKAComm: accept on socket failed, GetLastError = 24"],
                                 failed)


class VokaServerLimits(unittest.TestCase):
    """Large reads, names and the calls that once went unanswered, as a
    debugger meets them on the whole platform."""

    FRAME = 64 << 20
    DIVIDERS = ["host.c0ClkCtrl.clkSelect.clkdiv%d" % i for i in range(6)]

    def start(self):
        run = Run("--voka-server")
        self.addCleanup(run.kill)
        self.assertIsNotNone(run.port)

        class Port:
            port = run.port

        return run, Port

    @staticmethod
    def shut_down(port):
        broker = Target(port, b"_BROKER_CHANNEL_", 0x70000)
        broker.call(163, words(0) + word(0x70000, 1) + word(0x70000, 2) + b"\0\0\0")
        broker.send(161, words(1))

    def test_large_reads_keep_no_memory_and_fit_one_frame(self):
        run, port = self.start()
        address = record("fulladdress", 0x70000, overlay=0, space=0, addr=0x80000000)
        dividers = [Target(port, name.encode(), 0x70000) for name in self.DIVIDERS]
        for divider in dividers:
            divider.call(25, address + words(16, 1) + b"\0")
        # The largest read on six targets without memory, each refusing it.
        before = resident_kib(run.proc.pid)
        for divider in dividers:
            r = divider.call(25, address + words(self.FRAME - 16, 1) + b"\0")
            self.assertEqual(0, r.u32())
            self.assertNotEqual(0, r.u32())
            r.done()
        self.assertLess(resident_kib(run.proc.pid) - before, 16 * 1024)
        # The largest read a frame holds (in units of 8 bytes) is served; one
        # unit more is refused with rc 3, and the channel goes on.
        core = Target(port, b"host.cluster0.cpu0", 0x70000)
        data = bytes(range(7, 39))
        r = core.call(24, address + words(4, 8) + data + b"\0")
        self.assertEqual((4, 0), (r.u32(), r.u32()))
        largest = (self.FRAME - 16) // 8
        core.send(25, address + words(largest, 8) + b"\0")
        r = core.reply(25, timeout=60)
        self.assertEqual(largest, r.u32())
        self.assertEqual(data, r.raw(32))
        r.raw(largest * 8 - 32)
        self.assertEqual(0, r.u32())
        r.done()
        self.assertEqual(3, core.rc_only(25, address + words(largest + 1, 8) + b"\0"))
        # Behind the sequence prefix of 7.1 the frame holds 8 bytes less.
        sequenced = Target(port, b"host.cluster0.cpu0", 0x70001)
        self.assertEqual(3, sequenced.rc_only(25, address + words(largest, 8) + b"\0"))
        r = core.call(14)
        r.u32()
        self.assertEqual(0, r.u32())
        self.shut_down(port)
        code, _, err = run.finish(timeout=30)
        self.assertEqual(0, code, err)

    def test_names_of_both_forms_and_every_call_answered(self):
        run, port = self.start()
        # The name the target gives itself, as --list-instances shows it, and
        # the name without the platform's: both bind.
        own = Target(port, b"Meridan.host.cluster0.cpu0", 0x70000)
        r = own.call(145)
        self.assertEqual("Meridan.host.cluster0.cpu0", r.record("targetinfo")["instanceName"])
        self.assertEqual(0, r.u32())
        listed = Target(port, b"host.cluster0.cpu0", 0x70000)
        self.assertEqual("Meridan.host.cluster0.cpu0", listed.call(145).record("targetinfo")["instanceName"])
        # Any other name: no answer, one line naming it.
        stranger = Client(port.port)
        stranger.send(words(7) + b"Meridan.host.nothing\0")
        self.assertTrue(stranger.no_frame(1.0))
        # Reads past the server's limit, and cache calls on a core without
        # caches: answered with rc 3 and with the target's code.
        address = record("fulladdress", 0x70000, overlay=0, space=0, addr=0x80000000)
        for units, size in ((0x10000, 0x10000), (0xFFFFFFFF, 1), (1 << 31, 2)):
            with self.subTest(units=units, size=size):
                self.assertEqual(3, own.rc_only(25, address + words(units, size) + b"\0"))
        location = record("location", 0x70000, space=0, addr=0x80000000)
        self.assertEqual(4, own.rc_only(99, location + words(1, 0)))
        self.assertEqual(4, own.rc_only(100, location + words(1) + bytes(64) + b"\0\0\0" + words(0)))
        # The calls that have no reply still have none.
        broker = Target(port, b"_BROKER_CHANNEL_", 0x70000)
        broker.call(163, words(0) + word(0x70000, 1) + word(0x70000, 2) + b"\0\0\0")
        broker.send(165, word(0x70000, 1) + b"\0")
        self.assertTrue(broker.client.no_frame(0.5))
        broker.send(161, words(1))
        code, _, err = run.finish(timeout=30)
        self.assertEqual(0, code, err)
        self.assertRegex(err, r"server:VOKAComm: Channel id = \d+ left unbound: no target named "
                              r"\"Meridan\.host\.nothing\", GetLastError = 0\n")
        self.assertEqual(3, err.count(
            "VOKAServer::handleRequest: cannot allocate data buffer: Cannot allocate memory\n"))
        self.assertEqual(2, err.count("VOKAServer::handleRequest: cannot get cache len size: CmdNotSupported\n"))


@unittest.skipUnless(os.environ.get("MERIDAN_RUN_STEPPING_DEBUGGERS") == "1",
                     "run as meridan_run_voka_server_stepping")
class SteppingDebuggers(unittest.TestCase):
    def test_two_debuggers_stepping_and_continuing_back_to_back(self):
        # Two debuggers, each on a core of its own, step ten instructions and
        # continue, one call after the other, while the platform runs; every
        # one of ten fresh runs of the program lives through it and ends at
        # the shutdown. Two runs at a time: a run's start takes most of its
        # time.
        rounds = 300

        def session(attempt):
            run = Run("--voka-server")
            self.addCleanup(run.kill)
            if run.port is None:
                return {"port": None}

            class Port:
                port = run.port

            failures = []
            answered = []

            def debugger(name):
                try:
                    core = Target(Port, name, 0x70000)
                    for _ in range(rounds):
                        step = core.call(15, words(10) + b"\0\0")
                        cont = core.call(17)
                        answered.append((step.u32(), cont.u32()))
                    core.close()
                except Exception as error:  # a dead server ends the client's calls
                    failures.append("%s: %r" % (name.decode(), error))

            threads = [threading.Thread(target=debugger, args=(name,))
                       for name in (b"host.cluster0.cpu0", b"se.cpu")]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join(120)
            result = {"failures": failures, "status while debugged": run.proc.poll(), "answered": answered}
            if not failures:
                broker = Target(Port, b"_BROKER_CHANNEL_", 0x70000)
                broker.call(163, words(0) + word(0x70000, 1) + word(0x70000, 2) + b"\0\0\0")
                broker.send(161, words(1))
                broker.close()
            result["exit"] = run.finish(timeout=30)
            return result

        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(session, range(10)))
        for attempt, result in enumerate(results):
            with self.subTest(run=attempt):
                self.assertIsNotNone(result.get("port", 0))
                self.assertEqual([], result["failures"], "exit %r" % (result["exit"],))
                self.assertIsNone(result["status while debugged"])
                answered = result["answered"]
                self.assertEqual(2 * rounds, len(answered))
                # A step is taken (0); a continue finds the core stopped (0)
                # or still running its step (TargetBusy, 8).
                self.assertEqual({0}, {step for step, _ in answered})
                self.assertLessEqual({cont for _, cont in answered}, {0, 8})
                code, _, err = result["exit"]
                self.assertEqual(0, code, err)


if __name__ == "__main__":
    MERIDAN_RUN = sys.argv.pop(1)
    unittest.main(verbosity=2)
