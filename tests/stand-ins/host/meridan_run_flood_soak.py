"""meridan-run's debug server against peers that flood it and never read,
one after another: each flooder must be closed, and its instance gone from
the registry, within the throttle time-out and a margin, while another
debugger is served throughout. A soak: rare interleavings show only over
many floods, so it is run on request (ctest -L soak in a build configured
with MERIDAN_SOAK_TESTS=ON), not by CI.

Usage: meridan_run_flood_soak.py PATH_TO_MERIDAN_RUN [FLOODS]
"""

import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from tavi_client import CONNECT, OK_REPLY, Connection, decode_message, read_port, request, u64_frame  # noqa: E402

PROGRAM = None
FLOODS = 50
THROTTLE_MS = 3000
# A flooder is closed once the throttle time-out has run out; on a loaded
# machine the step that closes it may come a few seconds late.
CLOSE_BOUND_S = THROTTLE_MS / 1000 + 10
# 64 KiB answers, 40 MiB of them: far beyond the send buffer's limit.
PAYLOAD = "x" * 65536
FRAMES = 640


class FloodSoak(unittest.TestCase):
    def test_every_flooder_is_closed(self):
        environment = dict(os.environ, TAVI_TCP_THROTTLE_TIMEOUT=str(THROTTLE_MS))
        with tempfile.TemporaryDirectory() as directory:
            process = subprocess.Popen([PROGRAM, "--tavi-server", "--tavi-print-port-number", "-C",
                                        "disable_visualisation=true"], stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT, env=environment, cwd=directory)
            log = []
            try:
                port = read_port(process.stdout, log)
                self.assertIsNotNone(port, "".join(log))
                threading.Thread(target=lambda: log.extend(line.decode(errors="replace")
                                                           for line in process.stdout), daemon=True).start()
                reader = Connection(port, CONNECT, timeout=60)
                self.assertEqual(reader.header(), OK_REPLY)
                counter = [0]

                def call(caller, dest, method, params=None):
                    counter[0] += 1
                    request_id = caller << 32 | counter[0]
                    reader.send_u64(request(request_id, dest, method, params or {}))
                    while True:
                        message = decode_message(reader.read_u64())
                        if message["kind"] == "response" and message["id"] == request_id:
                            self.assertIn("result", message)
                            return message["result"]

                reader_id = call(0, 0, "instanceRegistry_registerInstance",
                                 {"instName": "client.reader", "uniquify": True})["instId"]
                engine = call(reader_id, 0, "instanceRegistry_getInstanceInfoByName",
                              {"instName": "framework.SimulationEngine"})["instId"]
                closed_after = []
                for flood in range(FLOODS):
                    flooder = Connection(port, CONNECT, timeout=60)
                    self.assertEqual(flooder.header(), OK_REPLY)
                    name = "client.flooder%d" % flood
                    flooder.send_u64(request(1, 0, "instanceRegistry_registerInstance", {"instName": name}))
                    flooder_id = decode_message(flooder.read_u64())["result"]["instId"]
                    frame = u64_frame(request(flooder_id << 32 | 9, engine, "instance_ping", {"payload": PAYLOAD}))
                    sent = [0]

                    def send():
                        try:
                            for _ in range(FRAMES):
                                flooder.sock.sendall(frame)
                                sent[0] += 1
                        except OSError:
                            pass
                    started = time.monotonic()
                    threading.Thread(target=send, daemon=True).start()
                    while True:
                        names = [entry["instName"] for entry in call(reader_id, 0, "instanceRegistry_getList")]
                        if name not in names:
                            break
                        self.assertLess(time.monotonic() - started, CLOSE_BOUND_S,
                                        "flood %d: %s still registered, %d frames sent\n%s"
                                        % (flood, name, sent[0], "".join(log[-20:])))
                        self.assertEqual("quick", call(reader_id, engine, "instance_ping", {"payload": "quick"}))
                        time.sleep(0.1)
                    closed_after.append(time.monotonic() - started)
                    flooder.close()
                print("%d floods closed after %.1f s (median), %.1f s (longest)"
                      % (FLOODS, statistics.median(closed_after), max(closed_after)))
                call(reader_id, engine, "simulation_requestShutdown")
                self.assertEqual(process.wait(timeout=60), 0, "".join(log[-20:]))
                reader.close()
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and sys.argv[1].isdigit():
        FLOODS = int(sys.argv.pop(1))
    unittest.main()
