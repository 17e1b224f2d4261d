#!/usr/bin/env python3
"""A test that cannot do its work here skips, but fails where CI is set, and
says why either way: the wrappers that make a network namespace (the crowded
loopback of the VOKA server's tests, the TAP test's namespace) where it cannot
be made, made so by a stand-in `unshare` or `id` first on PATH, and a unittest
case that calls cannot_run.

Usage: skip_or_fail_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

SUPPORT = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(SUPPORT)

UNITTEST_CASE = """
import sys
import unittest
sys.path.insert(0, %r)
from skip_or_fail import cannot_run


class Display(unittest.TestCase):
    def test_window(self):
        cannot_run(self, "Xvfb not installed")


unittest.main()
""" % SUPPORT


def stand_in(directory, name, script):
    path = os.path.join(directory, name)
    with open(path, "w") as out:
        out.write("#!/bin/sh\n" + script)
    os.chmod(path, 0o755)


class CannotRunHere(unittest.TestCase):
    def test_skips_but_fails_where_ci_is_set_naming_why(self):
        with tempfile.TemporaryDirectory() as stand_ins:
            # A container without user namespaces refuses `unshare -rn` so.
            stand_in(stand_ins, "unshare", 'echo "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n')
            stand_in(stand_ins, "id", "echo 1000\n")
            crowded = [sys.executable, os.path.join(SUPPORT, "crowded_loopback.py"), "10", "true"]
            tap = ["sh", os.path.join(TESTS, "models", "hostbridge", "run_in_tap_namespace.sh"), "true"]
            script = [sys.executable, "-c", UNITTEST_CASE]
            # (command, its reason, its status when it skips): unittest itself
            # ends 0 after a skip, 1 after a failure.
            cases = [
                (crowded, "crowded loopback: no network namespace can be made here (unshare -rn: unshare: unshare "
                          "failed: Operation not permitted)", 77),
                (tap, "TAP test: needs root, /dev/net/tun and network namespaces: not run as root", 77),
                (script, "Xvfb not installed", 0),
            ]
            for command, reason, skipped in cases:
                for ci in (False, True):
                    with self.subTest(command=command[1][:60], ci=ci):
                        env = {key: value for key, value in os.environ.items() if key != "CI"}
                        env["PATH"] = stand_ins + os.pathsep + env.get("PATH", "")
                        if ci:
                            env["CI"] = "true"
                        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)
                        self.assertEqual(done.returncode, 1 if ci else skipped, done.stdout + done.stderr)
                        verdict = "; failed, as CI is set" if ci else "; skipped (it fails where CI is set)"
                        self.assertIn("cannot run here: " + reason + verdict + "\n", done.stderr)


if __name__ == "__main__":
    unittest.main()
