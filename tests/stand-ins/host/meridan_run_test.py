"""meridan-run end to end: each case runs the program in a process of its own
and reads its exit status and output, as someone at a shell would.

Usage: meridan_run_test.py PATH_TO_MERIDAN_RUN
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None


def run(args, timeout=60, cwd=None):
    started = time.monotonic()
    done = subprocess.run([PROGRAM] + args, capture_output=True, text=True, timeout=timeout, cwd=cwd)
    return done.returncode, done.stdout, done.stderr, time.monotonic() - started


class Runs(unittest.TestCase):
    def test_a_time_limit_ends_the_run_with_statistics(self):
        code, out, err, elapsed = run(["--timelimit", "1", "--stat"])
        self.assertEqual(code, 0, err)
        self.assertGreaterEqual(elapsed, 0.9)
        self.assertLess(elapsed, 30)
        self.assertIn("Info: Simulation is stopping. Reason: Run time has been exceeded.", out + err)
        self.assertIn("--- Meridan statistics:", out)
        self.assertIn("Wall time", out)
        self.assertNotIn("ERROR: Simulation was not successful", out + err)

    def test_a_listing_ends_the_run(self):
        code, out, err, _ = run(["--list-instances"])
        self.assertEqual(code, 0, err)
        self.assertIn("Meridan", out)

    def test_listings_go_into_the_output_file(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "listing.txt")
            code, out, err, _ = run(["--list-instances", "--output", path])
            self.assertEqual(code, 0, err)
            with open(path) as listing:
                self.assertIn("Meridan", listing.read())

    def test_parameters_are_listed(self):
        code, out, err, _ = run(["--list-params"])
        self.assertEqual(code, 0, err)
        self.assertIn("diagnostics", out)

    def test_help_and_version(self):
        code, out, _, _ = run(["--help"])
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("Usage: meridan-run [OPTION]...\n"))
        for name in ("--timelimit", "--cyclelimit", "--list-instances", "--dump", "--save", "--restore",
                     "--tavi-server", "--parameter"):
            self.assertIn("  " + name + " ", out)
        code, out, _, _ = run(["--version"])
        self.assertEqual(code, 0)
        self.assertNotEqual(out.strip(), "")

    def test_usage_errors_end_with_status_2(self):
        cases = [
            (["--bogus"], "unknown option '--bogus'"),
            (["--zolvar"], "option '--zolvar' is not supported"),
            (["--timelimit"], "option '--timelimit' needs a value"),
            (["--timelimit", "soon"], "invalid value 'soon' for 'timelimit': expected seconds"),
            (["--cyclelimit", "0"], "invalid value '0' for 'cyclelimit': expected a number of cycles above 0"),
            (["--dump", "ram.bin"], "invalid value 'ram.bin' for 'dump': expected [INST=]FILE@[MEMSPACE:]ADDRESS,SIZE"),
            (["-C", "nosuch=1"], "unknown parameter 'nosuch' (see --list-params)"),
            (["-C", "diagnostics=many"], "invalid value 'many' for parameter 'diagnostics'"),
            (["-C", "diagnostics"], "parameter 'diagnostics' is not of the form NAME=VALUE"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, _, err, _ = run(args)
                self.assertEqual(code, 2)
                self.assertIn("meridan-run: " + message + "\nTry 'meridan-run --help' for more information.\n", err)

    def test_signals_end_the_run_cleanly(self):
        for sent, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sent):
                process = subprocess.Popen([PROGRAM], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                # The program says when the platform is about to run.
                seen = ""
                deadline = time.monotonic() + 30
                while "running the placeholder platform" not in seen and time.monotonic() < deadline:
                    line = process.stderr.readline()
                    if not line:
                        break
                    seen += line
                time.sleep(0.5)
                process.send_signal(sent)
                out, err = process.communicate(timeout=30)
                self.assertEqual(process.returncode, status, seen + err)
                self.assertNotIn("ERROR: Simulation was not successful", out + seen + err)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
