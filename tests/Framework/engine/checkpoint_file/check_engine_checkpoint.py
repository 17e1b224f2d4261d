#!/usr/bin/env python3
"""Reads and edits the engine's checkpoint file with nothing but the Python
standard library: "SIMULATIONENGINE-root" in the checkpoint directory is one
JSON object with the header members and "qor::Scheduler", an array of one
object holding the three timing numbers; a restore takes the global quantum
and the minimum synchronisation latency from the file as it stands.

Usage: check_engine_checkpoint.py <checkpoint_writer program>
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

WRITER = {}


def run(*args):
    return subprocess.run([WRITER["path"], *args], capture_output=True, text=True, timeout=60)


class EngineCheckpointFile(unittest.TestCase):
    def test_saved_file_holds_the_scheduler_timing(self):
        with tempfile.TemporaryDirectory() as directory:
            self.assertEqual(0, run("save", directory, "1234", "0x38").returncode)
            self.assertEqual(["SIMULATIONENGINE-root"], os.listdir(directory))
            with open(os.path.join(directory, "SIMULATIONENGINE-root"), encoding="utf-8") as stream:
                saved = json.load(stream)
            self.assertEqual("qor::SimulationEngine", saved["component"])
            self.assertEqual([11, 23, 25], saved["version"])
            scheduler = saved["qor::Scheduler"]
            self.assertEqual(1, len(scheduler))
            self.assertEqual(1234, scheduler[0]["global_quantum"])
            self.assertEqual(56, scheduler[0]["min_sync_latency"])
            self.assertIsInstance(scheduler[0]["current_simulated_time"], int)

    def test_restore_reads_the_edited_file(self):
        with tempfile.TemporaryDirectory() as directory:
            self.assertEqual(0, run("save", directory, "1", "2").returncode)
            path = os.path.join(directory, "SIMULATIONENGINE-root")
            with open(path, encoding="utf-8") as stream:
                saved = json.load(stream)
            saved["qor::Scheduler"][0]["global_quantum"] = 777
            saved["qor::Scheduler"][0]["min_sync_latency"] = 9
            saved["qor::Scheduler"][0]["current_simulated_time"] = 123456
            with open(path, "w", encoding="utf-8") as stream:
                json.dump(saved, stream)
            restored = run("restore", directory)
            self.assertEqual(0, restored.returncode, restored.stderr)
            self.assertEqual("777 9", restored.stdout.strip())

    def test_missing_file_is_refused(self):
        with tempfile.TemporaryDirectory() as directory:
            self.assertEqual(1, run("restore", directory).returncode)


if __name__ == "__main__":
    WRITER["path"] = sys.argv.pop(1)
    unittest.main()
