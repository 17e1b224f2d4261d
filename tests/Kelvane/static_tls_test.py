#!/usr/bin/env python3
"""The libraries a host loads with dlopen keep their thread-local storage
out of the small static block that such libraries share: none is marked
STATIC_TLS, which an initial-exec thread-local variable would cause. Read
with binutils' readelf, no code of ours.

Usage: static_tls_test.py <library>...
"""
import subprocess
import sys
import unittest

LIBRARIES = []


class StaticTlsTest(unittest.TestCase):
    def test_no_library_takes_static_thread_local_storage(self):
        for library in LIBRARIES:
            with self.subTest(library=library):
                dynamic = subprocess.run(["readelf", "--dynamic", "--wide", library], capture_output=True,
                                         text=True, check=True).stdout
                flags = [line for line in dynamic.splitlines() if "(FLAGS)" in line]
                self.assertFalse(any("STATIC_TLS" in line for line in flags), flags)


if __name__ == "__main__":
    LIBRARIES.extend(sys.argv[1:])
    unittest.main(argv=sys.argv[:1])
