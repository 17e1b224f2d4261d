#!/usr/bin/env python3
"""meridan-run's checkpoints as a user meets them, end to end: each case runs
the program in a process of its own and reads its status, its output and the
files of the checkpoint folder, and a debugger (scripts/tavi_client.py, no
code shared with the program) saves and restores components over Tavi.

- A save that cannot be written whole ends with status 1 and a line for
  each file it could not write, never with a signal: a folder that is
  missing, a regular file, a stream name taken by a folder, a full disk (a
  small tmpfs in a mount namespace of the test's own, made by unshare; where
  none can be made the case skips, but fails where CI is set).
- A restore from a folder broken in one way refuses the run before it runs,
  with status 1 and a line naming the folder, or the component and its file.
- Saves and restores read each other's folders, exactly, twice in a row;
  a restore over Tavi that fails leaves the memory as it was.

Usage: meridan_run_checkpoint_test.py PATH_TO_MERIDAN_RUN [unittest arguments]
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import meridan_run_test  # noqa: E402
from meridan_run_test import Debugger  # noqa: E402
from skip_or_fail import cannot_run  # noqa: E402

PROGRAM = None
QUIET = ["-C", "disable_visualisation=true"]
# A run that ends at once: ten cycles of the first processor.
SHORT = ["--cyclelimit", "10"]
STOPPING = "Error: Simulation is stopping. Reason: "
NOT_RESTORED = STOPPING + "The checkpoint was not restored whole."
FOLDER_REFUSED = STOPPING + "A checkpoint folder was refused."
E_ERROR_SAVING_CHECKPOINT = 0xE151
E_ERROR_RESTORING_CHECKPOINT = 0xE152

# What a run loads, and where each of it lands in its memory: the board's
# DRAM seen by the host's first core at 0x80000000, and three other memories
# seen by the cores in front of them.
DRAM_PAYLOAD = bytes((i * 31 + 7) & 0xFF for i in range(8192))
DRAM_AT = 0x1000
LOADS = [("host.cluster0.cpu0", 0x80000000 + DRAM_AT, DRAM_PAYLOAD)]


def run(args, cwd, timeout=180, preexec=None, prefix=None):
    """Runs the program in `cwd` (the platform writes its enclave's OTP image
    into its working folder): status and all output."""
    done = subprocess.run((prefix or []) + [PROGRAM] + args, capture_output=True, text=True, timeout=timeout,
                          cwd=cwd, preexec_fn=preexec)
    return done.returncode, done.stdout + done.stderr


def files_of(folder):
    """Every file of a folder: name to bytes (a folder in it to None)."""
    files = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            files[name] = None
            continue
        with open(path, "rb") as f:
            files[name] = f.read()
    return files


def loads(directory):
    """The --data options that load LOADS, their files written into
    `directory`."""
    options = []
    for number, (instance, address, payload) in enumerate(LOADS):
        name = "load%d.bin" % number
        with open(os.path.join(directory, name), "wb") as f:
            f.write(payload)
        options += ["--data", "%s=%s@0x%x" % (instance, name, address)]
    return options


def dump(directory, args, instance, address, size):
    """The bytes of `instance` from `address` at the end of a short run with
    `args`."""
    out = "dump-%s-%x.bin" % (instance, address)
    code, output = run(QUIET + args + SHORT + ["--dump", "%s=%s@0x%x,%d" % (instance, out, address, size)],
                       directory)
    assert code == 0, output
    with open(os.path.join(directory, out), "rb") as f:
        return f.read()


def root_of(folder, instance):
    with open(os.path.join(folder, instance + "-root")) as f:
        return json.load(f)


def write_root(folder, instance, document):
    with open(os.path.join(folder, instance + "-root"), "w") as f:
        json.dump(document, f, indent=4)


class Checkpoint:
    """One good checkpoint, saved once for the cases that break copies of
    it: LOADS in DRAM, a word at the end of the enclave's 128 KiB trusted
    SRAM and words in the board's SRAM, the external system's SRAM and the
    enclave's NVM; characters in both FIFOs of the host's first UART (the
    stand-in cores run no software that would enable it, so they are
    written into its saved state, as a run with a guest would have left
    them)."""

    folder = None
    scratch = None

    @classmethod
    def make(cls):
        if cls.folder is not None:
            return cls.folder
        cls.scratch = tempfile.mkdtemp(prefix="meridan-checkpoint-")
        folder = os.path.join(cls.scratch, "good")
        os.mkdir(folder)
        with open(os.path.join(cls.scratch, "sram.bin"), "wb") as f:
            f.write(bytes(range(1, 9)))
        code, output = run(QUIET + loads(cls.scratch) +
                           ["--data", "se.trustedSRAM=sram.bin@0x1fff8", "--data", "board.sram=sram.bin@0x100",
                            "--data", "extsys0.SRAM0=sram.bin@0x200", "--data", "se.nvm=sram.bin@0x10",
                            "--cyclelimit", "2000", "--save", folder], cls.scratch)
        assert code == 0, output
        uart = root_of(folder, "Meridan.host.uart0")
        uart["internal"]["in"] = [ord(c) for c in "received"]
        uart["internal"]["out"] = [ord(c) for c in "sent"]
        write_root(folder, "Meridan.host.uart0", uart)
        cls.folder = folder
        return folder

    @classmethod
    def remove(cls):
        if cls.scratch is not None:
            shutil.rmtree(cls.scratch, ignore_errors=True)


def tearDownModule():
    Checkpoint.remove()


def copy_good(directory, name="ckpt"):
    folder = os.path.join(directory, name)
    shutil.copytree(Checkpoint.make(), folder)
    return folder


# ---- saves that cannot be written ----

class SavesThatCannotBeWritten(unittest.TestCase):
    def assert_failed_save(self, code, output, written=None, folder=None, reference=None):
        """Status 1, no abort; with a reference save, every file it holds is
        among the files `written` into `folder` (not empty where the
        reference's is not), or a line names the file."""
        self.assertEqual(code, 1, output)
        self.assertNotIn("uncaught exception", output)
        self.assertNotIn("pure virtual", output)
        for name, good in (reference or {}).items():
            if written.get(name) is None or (good and not written[name]):
                with self.subTest(stream=name):
                    self.assertIn("'%s'" % os.path.join(folder, name), output)

    def test_a_folder_that_cannot_take_the_checkpoint_is_refused_before_the_run(self):
        cases = [
            ("a folder under one that does not exist", "ckpt/new", "No such file or directory"),
            ("a folder under a regular file", "afile/ckpt", "Not a directory"),
            ("a regular file", "afile", "Not a directory"),
        ]
        for label, folder, reason in cases:
            with self.subTest(label), tempfile.TemporaryDirectory() as directory:
                with open(os.path.join(directory, "afile"), "w") as f:
                    f.write("not a folder\n")
                code, output = run(QUIET + SHORT + ["--stat", "--save", folder], directory)
                self.assert_failed_save(code, output)
                self.assertIn("Error: save command failed: the checkpoint folder '%s' cannot be written: %s\n" %
                              (folder, reason), output)
                self.assertIn(FOLDER_REFUSED + "\n", output)
                self.assertIn("\nSimulated time                          : 0.000000s\n", output)
                # Said once: the end does not try that folder again.
                self.assertEqual(1, output.count("save command failed"), output)
                self.assertFalse(os.path.isdir(os.path.join(directory, folder)))

    def test_a_stream_taken_by_a_folder_fails_that_component_only(self):
        with tempfile.TemporaryDirectory() as directory:
            folder = os.path.join(directory, "ckpt")
            os.makedirs(os.path.join(folder, "Meridan.host.uart0-root"))
            code, output = run(QUIET + SHORT + ["--save", "ckpt"], directory)
            self.assert_failed_save(code, output)
            self.assertIn("Warning: save command failed: Target Meridan.host.uart0 checkpoint did not save correctly.",
                          output)
            self.assertIn("Error: save command failed: Meridan.host.uart0: 'ckpt/Meridan.host.uart0-root' cannot be "
                          "created: Is a directory\n", output)
            self.assertEqual(1, output.count("Error: save command failed:"), output)
            # Every other component and the engine were saved.
            saved = files_of(folder)
            self.assertIn("SIMULATIONENGINE-root", saved)
            self.assertTrue(saved["Meridan.board.dram-root"])
            self.assertTrue(all(content for name, content in saved.items() if name.endswith("-root") and
                                name != "Meridan.host.uart0-root"))

    def test_a_full_disk_names_every_file_it_left_short(self):
        unshare = shutil.which("unshare")
        probe = None
        for flags in ("-m", "-rm"):
            if unshare is None:
                break
            done = subprocess.run([unshare, flags, "sh", "-c", "mount -t tmpfs -o size=16k tmpfs /mnt"],
                                  capture_output=True, text=True)
            if done.returncode == 0:
                probe = flags
                break
        if probe is None:
            cannot_run(self, "full disk: no mount namespace with a tmpfs can be made here (unshare -m, unshare -rm)")
        with tempfile.TemporaryDirectory() as directory:
            reference = os.path.join(directory, "reference")
            os.mkdir(reference)
            code, output = run(QUIET + SHORT + ["--save", reference], directory)
            self.assertEqual(code, 0, output)
            expected = files_of(reference)
            for size in ("16k", "48k"):
                with self.subTest(tmpfs=size):
                    folder = os.path.join(directory, "disk-" + size)
                    kept = os.path.join(directory, "kept-" + size)
                    os.mkdir(folder)
                    os.mkdir(kept)
                    # The tmpfs lives as long as the namespace: what the
                    # program left on it is copied out before the end.
                    script = ('size=$1 folder=$2 kept=$3; shift 3; '
                              'mount -t tmpfs -o size="$size" tmpfs "$folder" || exit 99; '
                              '"$@"; status=$?; cp -a "$folder/." "$kept/"; exit $status')
                    done = subprocess.run([unshare, probe, "sh", "-c", script, "sh", size, folder, kept, PROGRAM] +
                                          QUIET + SHORT + ["--save", folder],
                                          capture_output=True, text=True, timeout=180, cwd=directory)
                    output = done.stdout + done.stderr
                    self.assertNotEqual(done.returncode, 99, output)
                    self.assert_failed_save(done.returncode, output, files_of(kept), folder, expected)
                    self.assertIn("No space left on device", output)
                    for line in re.findall(r"^Error: save command failed: .*$", output, re.M):
                        self.assertRegex(line, r": '%s/[^']+' cannot be (created|written|closed): " % re.escape(folder))


# ---- restores from broken folders ----

def region_beyond_the_dram(folder):
    root = root_of(folder, "Meridan.board.dram")
    root["regions"][-1]["base"] = 0x80000000
    write_root(folder, "Meridan.board.dram", root)


def receive_fifo_too_long(folder):
    root = root_of(folder, "Meridan.host.uart0")
    root["internal"]["in"] = [0x41] * 40
    write_root(folder, "Meridan.host.uart0", root)


def replace_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def truncate(path, size):
    with open(path, "r+b") as f:
        f.truncate(size)


def restore_case_table(folder):
    """(label, how the folder is broken, extra options, the line the run
    prints), each the good checkpoint broken in one way."""
    dram = os.path.join(folder, "Meridan.board.dram")
    sram = os.path.join(folder, "Meridan.se.trustedSRAM")
    uart = os.path.join(folder, "Meridan.host.uart0")
    data_bytes = os.path.getsize(dram + "-data")
    return [
        ("DRAM's root stream is not JSON", lambda: replace_text(dram + "-root", "not json"), [],
         "Meridan.board.dram: '%s-root' does not restore: Error parsing JSON" % dram),
        ("DRAM's root stream missing beside its data", lambda: os.remove(dram + "-root"), [],
         "Meridan.board.dram: '%s-root' cannot be opened: No such file or directory" % dram),
        ("DRAM's root stream a folder", lambda: (os.remove(dram + "-root"), os.mkdir(dram + "-root")), [],
         "Meridan.board.dram: '%s-root' cannot be opened: Is a directory" % dram),
        ("DRAM's root stream empty", lambda: truncate(dram + "-root", 0), [],
         "Meridan.board.dram: '%s-root' does not restore: Error parsing JSON" % dram),
        ("DRAM's data stream truncated", lambda: truncate(dram + "-data", 5000), [],
         "Meridan.board.dram: '%s-data' does not restore: the data stream holds 5000 bytes, the regions its root "
         "stream lists %d" % (dram, data_bytes)),
        ("DRAM's data stream missing beside its root", lambda: os.remove(dram + "-data"), [],
         "Meridan.board.dram: '%s-data' cannot be opened: No such file or directory" % dram),
        ("a DRAM region beyond the memory", lambda: region_beyond_the_dram(folder), [],
         "Meridan.board.dram: '%s-root' does not restore: Couldn't restore region at 0x80000000 of 0x1000 bytes: it "
         "ends beyond the memory's 0x80000000 bytes" % dram),
        ("a 128 KiB trusted SRAM's checkpoint into an 8 KiB one", lambda: None, ["-C", "se.trustedSRAM_config=0"],
         "Meridan.se.trustedSRAM: '%s-root' does not restore: Couldn't restore region at 0x1f000 of 0x1000 bytes: it "
         "ends beyond the memory's 0x2000 bytes" % sram),
        ("a receive FIFO longer than the UART's", lambda: receive_fifo_too_long(folder), [],
         "Meridan.host.uart0: '%s-root' does not restore: checkpoint array 'in' holds 40 entries, more than the FIFO "
         "depth 16" % uart),
    ]


class RestoresFromBrokenFolders(unittest.TestCase):
    def assert_refused(self, code, output, line, stopping):
        self.assertEqual(code, 1, output)
        self.assertIn(line + "\n", output)
        self.assertIn(stopping + "\n", output)
        self.assertNotIn("uncaught exception", output)
        self.assertNotIn("Simulation is started", output)
        # Nothing ran.
        self.assertIn("\nSimulated time                          : 0.000000s\n", output)

    def test_a_folder_that_holds_no_checkpoint_is_refused_before_the_run(self):
        def unreadable(path):
            os.mkdir(path)
            os.chmod(path, 0)

        cases = [
            ("a folder that does not exist", "nosuch", lambda path: None,
             "Error: restore command failed: the checkpoint folder 'nosuch' cannot be read: No such file or directory"),
            ("an empty folder", "empty", os.mkdir,
             "Error: restore command failed: the checkpoint folder 'empty' holds no checkpoint file"),
            ("a folder of other files", "other",
             lambda path: (os.mkdir(path), replace_text(os.path.join(path, "notes.txt"), "")),
             "Error: restore command failed: the checkpoint folder 'other' holds no checkpoint file"),
            ("an unreadable folder", "unreadable", unreadable,
             "Error: restore command failed: the checkpoint folder 'unreadable' cannot be read: Permission denied"),
        ]
        for label, name, make, line in cases:
            with self.subTest(label), tempfile.TemporaryDirectory() as directory:
                make(os.path.join(directory, name))
                preexec = None
                if name == "unreadable" and os.geteuid() == 0:
                    # Root reads every folder: the run is made as nobody, in
                    # a working folder nobody may write.
                    os.chmod(directory, 0o777)
                    preexec = drop_to_nobody
                code, output = run(QUIET + SHORT + ["--stat", "--restore", name], directory, preexec=preexec)
                self.assert_refused(code, output, line, FOLDER_REFUSED)

    def test_a_checkpoint_broken_in_one_way_is_refused_before_the_run(self):
        with tempfile.TemporaryDirectory() as directory:
            for number in range(len(restore_case_table(copy_good(directory, "probe")))):
                folder = copy_good(directory, "case%d" % number)
                label, spoil, extra, line = restore_case_table(folder)[number]
                with self.subTest(label):
                    spoil()
                    code, output = run(QUIET + extra + SHORT + ["--stat", "--restore", folder], directory)
                    self.assert_refused(code, output, "Error: restore command failed: " + line, NOT_RESTORED)
                    self.assertEqual(1, output.count("Error: restore command failed:"), output)
                    instance = line.split(":", 1)[0]
                    self.assertIn("Warning: restore command failed: Target %s checkpoint did not restore correctly."
                                  % instance, output)

    def test_a_save_after_a_refused_restore_keeps_the_folder_it_would_overwrite(self):
        with tempfile.TemporaryDirectory() as directory:
            folder = copy_good(directory)
            truncate(os.path.join(folder, "Meridan.board.dram-data"), 5000)
            before = files_of(folder)
            code, output = run(QUIET + SHORT + ["--restore", folder, "--save", folder], directory)
            self.assertEqual(code, 1, output)
            self.assertIn("Warning: save command failed: nothing is saved into '%s': the run did not start" % folder,
                          output)
            self.assertEqual(before, files_of(folder))


def drop_to_nobody():
    os.setgid(65534)
    os.setgroups([])
    os.setuid(65534)


# ---- the two ways of saving, reading each other's folders ----

class Platform(Debugger):
    """A run with the Tavi server whose memories a debugger reads and writes
    through their own instances."""

    def __init__(self, args, cwd):
        super().__init__(QUIET + ["--tavi-server"] + args, cwd=cwd)
        self.wait_until_running()

    # 8-byte units: one unit to a word of the protocol's data arrays.
    def words(self, instance, address, count):
        target = self.instance("component.Meridan." + instance)
        return self.result(target, "memory_read", {"spaceId": 0, "address": address, "byteWidth": 8,
                                                   "count": count})["data"]

    def write_words(self, instance, address, words):
        target = self.instance("component.Meridan." + instance)
        self.result(target, "memory_write", {"spaceId": 0, "address": address, "byteWidth": 8, "count": len(words),
                                             "data": words})

    def checkpoint(self, method, instance, folder):
        return self.call(self.instance("component.Meridan." + instance), method, {"checkpointDir": folder})

    def end(self):
        self.result(self.engine, "simulation_requestShutdown")
        return self.finish()


def words_of(payload):
    """The payload as the little-endian 8-byte words a debugger reads."""
    return [int.from_bytes(payload[i:i + 8], "little") for i in range(0, len(payload), 8)]


class BothWaysOfSaving(unittest.TestCase):
    def test_each_way_restores_what_the_other_saved_twice_in_a_row(self):
        payload = words_of(DRAM_PAYLOAD[:128])
        marks = [0xC0DE0000C0DE0000 + i for i in range(16)]
        with tempfile.TemporaryDirectory() as directory:
            for name in ("A", "C"):
                os.mkdir(os.path.join(directory, name))
            code, output = run(QUIET + loads(directory) + SHORT + ["--save", "A"], directory)
            self.assertEqual(code, 0, output)
            for round_number in (1, 2):
                with self.subTest(round=round_number):
                    saved_over_tavi = os.path.join(directory, "B%d" % round_number)
                    os.mkdir(saved_over_tavi)
                    platform = Platform([], directory)
                    try:
                        # --save, then checkpoint_restore: the DRAM's bytes
                        # come back over what a debugger wrote there.
                        platform.write_words("board.dram", DRAM_AT, [0] * 16)
                        answer = platform.checkpoint("checkpoint_restore", "board.dram",
                                                     os.path.join(directory, "A"))
                        self.assertIn("result", answer, answer)
                        self.assertEqual(platform.words("board.dram", DRAM_AT, 16), payload[:16])
                        # checkpoint_save writes the instance's files, as
                        # --save names them.
                        platform.write_words("board.dram", 0x40000, marks)
                        answer = platform.checkpoint("checkpoint_save", "board.dram", saved_over_tavi)
                        self.assertIn("result", answer, answer)
                    finally:
                        code, output = platform.end()
                    self.assertEqual(code, 0, output)
                    self.assertEqual(sorted(os.listdir(saved_over_tavi)),
                                     ["Meridan.board.dram-data", "Meridan.board.dram-root"])
                    # checkpoint_save, then --restore: the one memory comes
                    # back, the components without files are listed once, and
                    # the run goes on.
                    code, output = run(QUIET + ["--restore", saved_over_tavi, "--save", "C"] + SHORT, directory)
                    self.assertEqual(code, 0, output)
                    absent = re.findall(r"^Warning: .*holds no file of (.*); they are left as they are$", output, re.M)
                    self.assertEqual(len(absent), 1, output)
                    self.assertIn("Meridan.host.uart0", absent[0].split(", "))
                    self.assertIn("SIMULATIONENGINE", absent[0].split(", "))
                    self.assertNotIn("Meridan.board.dram", absent[0].split(", "))
                    self.assertNotIn("restore command failed", output)
                    self.assertEqual(dump(directory, ["--restore", "C"], "board.dram", 0x40000, 128),
                                     b"".join(w.to_bytes(8, "little") for w in marks))
                    self.assertEqual(dump(directory, ["--restore", "C"], "board.dram", DRAM_AT, 128),
                                     DRAM_PAYLOAD[:128])
                    # The next round restores over Tavi what this one saved.
                    shutil.rmtree(os.path.join(directory, "A"))
                    shutil.copytree(os.path.join(directory, "C"), os.path.join(directory, "A"))

    def test_folders_saved_over_tavi_under_the_registered_name_still_restore(self):
        with tempfile.TemporaryDirectory() as directory:
            folder = os.path.join(directory, "old")
            os.mkdir(folder)
            code, output = run(QUIET + loads(directory) + SHORT + ["--save", folder], directory)
            self.assertEqual(code, 0, output)
            for name in os.listdir(folder):
                if name.startswith("Meridan.board.dram-"):
                    os.rename(os.path.join(folder, name), os.path.join(folder, "component." + name))
                else:
                    os.remove(os.path.join(folder, name))
            self.assertEqual(dump(directory, ["--restore", folder], "board.dram", DRAM_AT, 256), DRAM_PAYLOAD[:256])
            platform = Platform([], directory)
            try:
                platform.write_words("board.dram", DRAM_AT, [0] * 4)
                answer = platform.checkpoint("checkpoint_restore", "board.dram", folder)
                self.assertIn("result", answer, answer)
                self.assertEqual(platform.words("board.dram", DRAM_AT, 4), words_of(DRAM_PAYLOAD[:32]))
            finally:
                code, output = platform.end()
            self.assertEqual(code, 0, output)

    def test_a_failed_checkpoint_over_tavi_answers_its_declared_error(self):
        with tempfile.TemporaryDirectory() as directory:
            folder = copy_good(directory)
            dram = os.path.join(folder, "Meridan.board.dram")
            truncate(dram + "-data", 5000)
            platform = Platform([], directory)
            try:
                before = [0xA5A5A5A500000000 + i for i in range(8)]
                platform.write_words("board.dram", DRAM_AT, before)
                answer = platform.checkpoint("checkpoint_restore", "board.dram", folder)
                self.assertEqual(answer.get("code"), E_ERROR_RESTORING_CHECKPOINT, answer)
                self.assertIn("Failed to restore checkpoint: Meridan.board.dram: '%s-data' does not restore: the data "
                              "stream holds 5000 bytes" % dram, answer["message"])
                # Nothing of the checkpoint reached the memory.
                self.assertEqual(platform.words("board.dram", DRAM_AT, 8), before)
                missing = os.path.join(directory, "missing", "ckpt")
                answer = platform.checkpoint("checkpoint_save", "board.dram", missing)
                self.assertEqual(answer.get("code"), E_ERROR_SAVING_CHECKPOINT, answer)
                self.assertEqual("Failed to save checkpoint: Meridan.board.dram: the checkpoint folder '%s' cannot be "
                                 "written: No such file or directory" % missing, answer["message"])
                self.assertFalse(os.path.exists(missing))
            finally:
                code, output = platform.end()
            self.assertEqual(code, 0, output)


# ---- a save and a restore that work, twice ----

class RoundTrips(unittest.TestCase):
    # The memories (above 4 GiB too), the NVM, the UARTs with their FIFOs
    # and the counters come back exactly: a checkpoint restored and saved
    # again holds what the first held, twice in a row.
    def test_a_restored_run_saves_what_it_restored_twice_in_a_row(self):
        with tempfile.TemporaryDirectory() as directory:
            first = copy_good(directory, "A")
            folders = [first]
            for name in ("B", "C"):
                folder = os.path.join(directory, name)
                os.mkdir(folder)
                code, output = run(QUIET + ["--restore", folders[-1], "--cyclelimit", "1", "--save", folder],
                                   directory)
                self.assertEqual(code, 0, output)
                self.assertNotIn("command failed", output)
                self.assertNotIn("left as they are", output)
                folders.append(folder)
            saved = [files_of(folder) for folder in folders]
            self.assertEqual(sorted(saved[0]), sorted(saved[1]))
            self.assertEqual(sorted(saved[0]), sorted(saved[2]))
            memories = {name[:-len("-data")] for name in saved[0] if name.endswith("-data")}
            for memory in ("Meridan.board.dram", "Meridan.board.sram", "Meridan.se.nvm", "Meridan.se.trustedSRAM",
                           "Meridan.extsys0.SRAM0"):
                self.assertIn(memory, memories)
            self.assertIn(DRAM_PAYLOAD, saved[0]["Meridan.board.dram-data"])
            self.assertIn(bytes(range(1, 9)), saved[0]["Meridan.se.trustedSRAM-data"])
            for later in saved[1:]:
                for name in saved[0]:
                    if name.rpartition("-")[0] in memories:
                        with self.subTest(stream=name):
                            self.assertEqual(saved[0][name], later[name])
                # The UART's registers and both FIFOs; the counters'
                # registers.
                for uart in ("Meridan.host.uart0", "Meridan.host.uart1", "Meridan.se.uart0",
                             "Meridan.extsys0.uart0"):
                    was, now = (json.loads(s[uart + "-root"]) for s in (saved[0], later))
                    with self.subTest(uart=uart):
                        self.assertEqual(was["registers"], now["registers"])
                        self.assertEqual(was["internal"]["in"], now["internal"]["in"])
                        self.assertEqual(was["internal"]["out"], now["internal"]["out"])
                # The counters' registers, count and points; a timer set is
                # nearer by the cycle the run between took.
                for counter in ("Meridan.host.refcounter", "Meridan.host.Counter32k"):
                    was, now = (json.loads(s[counter + "-root"]) for s in (saved[0], later))
                    with self.subTest(counter=counter):
                        self.assertEqual(was["registers"], now["registers"])
                        for name, value in was["internal"].items():
                            if name.endswith("timer") and value != "None":
                                self.assertLessEqual(0, int(value) - int(now["internal"][name]))
                                self.assertLessEqual(int(value) - int(now["internal"][name]), 10)
                            else:
                                self.assertEqual(value, now["internal"][name], name)
            self.assertEqual(json.loads(saved[2]["Meridan.host.uart0-root"])["internal"]["in"],
                             [ord(c) for c in "received"])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    meridan_run_test.PROGRAM = PROGRAM
    unittest.main()
