#!/usr/bin/env python3
"""The one-time programmable memory's image file and checkpoint streams, read
and written with the Python standard library only. Argument: the helper
program (nvm_python_main.cpp)."""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

HELPER = None
FILL1, FILL2 = 0xDFDFDFCF, 0xCFDFDFDF


def fill_image(size, fill1=FILL1, fill2=FILL2):
    """The bytes a fresh memory of `size` holds."""
    words = b"".join(struct.pack("<I", fill1 if w % 2 == 0 else fill2) for w in range(size // 4))
    return words + b"\0" * (size % 4)


def patched(image, patches):
    data = bytearray(image)
    for address, value in patches.items():
        data[address:address + 4] = struct.pack("<I", value)
    return bytes(data)


def word(data, address):
    return struct.unpack_from("<I", data, address)[0]


def run(*arguments):
    done = subprocess.run([HELPER, *arguments], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    return [int(line, 16) for line in done.stdout.split()]


class NvmImage(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "nvm_image.bin")

    def tearDown(self):
        self.dir.cleanup()

    def test_new_image_is_the_fill(self):
        self.assertEqual(run("image", self.path, "8192", "0", "r0", "r4"), [FILL1, FILL2])
        with open(self.path, "rb") as f:
            data = f.read()
        self.assertEqual(data, fill_image(8192))
        self.assertEqual(data[:8], bytes([0xCF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xCF]))

    def test_image_loads_and_stores_reach_the_file(self):
        image = patched(fill_image(4096, 0x11111111, 0x22222222), {0x0: 0xDEADBEEF, 0xFFC: 0x01020304})
        with open(self.path, "wb") as f:
            f.write(image)
        self.assertEqual(run("image", self.path, "4096", "0", "r0", "r4", "rffc", "w100=cafe0001", "r100"),
                         [0xDEADBEEF, 0x22222222, 0x01020304, 0xCAFE0001])
        with open(self.path, "rb") as f:
            data = f.read()
        self.assertEqual(data, patched(image, {0x100: 0xCAFE0001}))

    def test_otp_range_only_sets_bits_in_the_file(self):
        with open(self.path, "wb") as f:
            f.write(bytes(256))
        run("image", self.path, "256", "1", "w10=0000000f", "w10=000000f0", "w10=0", "wb0=5", "wb0=a")
        with open(self.path, "rb") as f:
            data = f.read()
        self.assertEqual((word(data, 0x10), word(data, 0xB0)), (0xFF, 0xA))

    def test_checkpoint_streams(self):
        root = os.path.join(self.dir.name, "root")
        data = os.path.join(self.dir.name, "data")
        run("checkpoint", self.path, root, data)
        with open(root) as f:
            regions = json.load(f)["regions"]
        with open(data, "rb") as f:
            saved = f.read()
        self.assertEqual(sum(region["size"] for region in regions), 8192)
        offset = 0
        contents = bytearray(8192)
        for region in regions:
            contents[region["base"]:region["base"] + region["size"]] = saved[offset:offset + region["size"]]
            offset += region["size"]
        self.assertEqual(bytes(contents), patched(fill_image(8192), {0x10: 0xA5A5A5A5}))


if __name__ == "__main__":
    HELPER = sys.argv.pop(1)
    unittest.main()
