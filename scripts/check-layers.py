#!/usr/bin/env python3
"""Fails when a library of the source tree includes a header of a library it
does not depend on, directly or through its dependencies.

Usage: check-layers.py <source root> <layers file>
The layers file, written by CMake, has one line per library:
    <name>|<folder relative to the source root>|<dependency>,<dependency>...
A header belongs to the library whose folder holds it most closely; folders of
no library (tests, stand-ins, fuzz targets) must not be included at all.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.inc')


def main():
    root, layers_file = sys.argv[1], sys.argv[2]
    folder_of, deps_of = {}, {}
    for line in open(layers_file):
        line = line.strip()
        if not line:
            continue
        name, folder, deps = line.split('|')
        folder_of[name] = folder
        deps_of[name] = [d for d in deps.split(',') if d]

    def closure(name, seen=None):
        seen = set() if seen is None else seen
        for dep in deps_of.get(name, []):
            if dep not in seen:
                seen.add(dep)
                closure(dep, seen)
        return seen

    # Longest folder first, so that a library in a subfolder owns its files.
    folders = sorted(folder_of.items(), key=lambda item: -len(item[1]))

    def owner(path):
        for name, folder in folders:
            if path == folder or path.startswith(folder + '/'):
                return name
        return None

    faults = []
    for name, folder in folder_of.items():
        allowed = closure(name) | {name}
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for file in sorted(files):
                if not file.endswith(SOURCES):
                    continue
                path = os.path.relpath(os.path.join(directory, file), root)
                if owner(path) != name:
                    continue
                text = open(os.path.join(root, path), encoding='utf-8', errors='replace').read()
                for included in INCLUDE.findall(text):
                    if not os.path.exists(os.path.join(root, included)):
                        # Beside the including file, or outside the tree.
                        continue
                    target = owner(included)
                    if target is None:
                        faults.append('%s: includes "%s", which belongs to no library' % (path, included))
                    elif target not in allowed:
                        faults.append('%s (%s): includes "%s" of %s, which %s does not depend on'
                                      % (path, name, included, target, name))
    for fault in faults:
        print(fault)
    if faults:
        print('%d include(s) break the layering' % len(faults))
        return 1
    print('%d libraries, layering holds' % len(folder_of))
    return 0


if __name__ == '__main__':
    sys.exit(main())
