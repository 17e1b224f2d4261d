#!/usr/bin/env python3
"""The layering check on small trees laid out as the real one: each planted
include of a later top folder, or of a library not depended on, fails it.

Usage: check_layers_test.py <check-layers.py> <layers file of the build>
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
LAYERS = None


def run_check(root, layers):
    result = subprocess.run([sys.executable, SCRIPT, root, layers], capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w') as out:
        out.write(text)


class PlantedIncludes(unittest.TestCase):
    # Libraries: zg (Framework/zg), srv (debug/srv, on zg), dev (models/dev, on
    # zg); Framework/tools belongs to no library.
    SMALL = ('#folders|Framework,debug,models,platform\n'
             'zg|Framework/zg|\n'
             'srv|debug/srv|zg\n'
             'dev|models/dev|zg\n')

    def tree(self, planted):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        root = scratch.name
        write(root, 'Framework/zg/Core.h', '#pragma once\n')
        write(root, 'debug/srv/Server.h', '#include "Framework/zg/Core.h"\n')
        write(root, 'models/dev/Device.h', '#include "Framework/zg/Core.h"\n')
        write(root, 'platform/Top.h', '#include "models/dev/Device.h"\n')
        for path, text in planted:
            write(root, path, text)
        layers = os.path.join(root, 'layers.txt')
        with open(layers, 'w') as out:
            out.write(self.SMALL)
        return root, layers

    def test_each_planted_include(self):
        cases = [
            # (planted file, its include, the fault's words or None)
            ('Framework/zg/Uses.cpp', 'debug/srv/Server.h', 'which comes after Framework'),
            ('Framework/tools/Tool.cpp', 'platform/Top.h', 'which comes after Framework'),
            ('debug/srv/Uses.cpp', 'models/dev/Device.h', 'which comes after debug'),
            ('models/dev/Uses.cpp', 'debug/srv/Server.h', 'which dev does not depend on'),
            ('models/dev/Fine.cpp', 'Framework/zg/Core.h', None),
            ('platform/Fine.cpp', 'models/dev/Device.h', None),
        ]
        for path, included, fault in cases:
            with self.subTest(path=path, included=included):
                root, layers = self.tree([(path, '#include "%s"\n' % included)])
                status, out = run_check(root, layers)
                if fault is None:
                    self.assertEqual(status, 0, out)
                else:
                    self.assertEqual(status, 1, out)
                    self.assertIn('%s' % path, out)
                    self.assertIn(fault, out)

    def test_the_builds_own_order_refuses_an_upward_include(self):
        # The build's layers file, on a tree that has one source of the
        # component framework including the platform's top.
        root, _ = self.tree([('Framework/zg/support/Planted.h', '#include "platform/top/Meridan.h"\n')])
        status, out = run_check(root, LAYERS)
        self.assertEqual(status, 1, out)
        self.assertIn('Framework/zg/support/Planted.h: includes "platform/top/Meridan.h" of platform, '
                      'which comes after Framework in the top folders\' order', out)


if __name__ == '__main__':
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    LAYERS = os.path.abspath(sys.argv.pop(1))
    unittest.main()
