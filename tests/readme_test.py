#!/usr/bin/env python3
"""The README keeps its word: each command of its "Running the platform"
section runs as written (with a short time limit, without the dashboard
unless the command is about it, which runs on a private X display) and ends
with status 0, as the README's exit statuses give for a run that ends on its
limit; every instance path the README and docs/ name is one that
`--list-instances` lists, and every parameter the section sets is one that
`--list-params` lists.

Usage: readme_test.py <source root> <meridan-run>
"""
import importlib.util
import os
import re
import shlex
import shutil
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


def load_module(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def run_section():
    """The text of the README's "Running the platform" section."""
    text = read(os.path.join(ROOT, "README.md"))
    start = text.index("\n## Running the platform\n")
    end = text.index("\n## ", start + 1)
    return text[start:end]


def commands():
    """Each command of the section: (environment, arguments after meridan-run)."""
    found = []
    for line in run_section().split("\n"):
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
                env = {key: value for key, value in os.environ.items() if key != "SDL_VIDEODRIVER"}
                env.update(environment)
                args = with_short_limit(args)
                if any(word.startswith("vis_dashboard.") for word in args):
                    if shutil.which("Xvfb") is None:
                        cannot_run(self, "Xvfb not installed (scripts/install-deps.sh)")
                    env["DISPLAY"] = self.start_display()
                else:
                    env["SDL_VIDEODRIVER"] = "dummy"
                    args += ["-C", "disable_visualisation=true"]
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
            # Instance paths, not file names such as "cmake/Meridan.cmake".
            named.update(path.rstrip(".") for path in re.findall(r"(?<![/\w])Meridan(?:\.[A-Za-z0-9_]+)+", text))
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


if __name__ == "__main__":
    ROOT = os.path.abspath(sys.argv.pop(1))
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
