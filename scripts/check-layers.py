#!/usr/bin/env python3
"""Fails when a library of the source tree includes a header of a library it
does not depend on, directly or through its dependencies, or when a source of
a top folder includes one of a folder later in the top folders' order.

Usage: check-layers.py <source root> <layers file>
The layers file, written by CMake, has one line per library:
    <name>|<folder relative to the source root>|<dependency>,<dependency>...
and one line giving the top folders' order, lowest first:
    #folders|<folder>,<folder>...
A header belongs to the library whose folder holds it most closely; folders of
no library (tests, stand-ins, fuzz targets) must not be included by one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.inc')


def main():
    root, layers_file = sys.argv[1], sys.argv[2]
    folder_of, deps_of = {}, {}
    top_folders = []
    for line in open(layers_file):
        line = line.strip()
        if not line:
            continue
        if line.startswith('#folders|'):
            top_folders = [f for f in line.split('|', 1)[1].split(',') if f]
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
    faults += upward_includes(root, top_folders)
    for fault in faults:
        print(fault)
    if faults:
        print('%d include(s) break the layering' % len(faults))
        return 1
    print('%d libraries in %d top folders, layering holds' % (len(folder_of), len(top_folders)))
    return 0


def upward_includes(root, top_folders):
    """The includes by a source of a top folder of a header in a later one."""
    rank = {folder: index for index, folder in enumerate(top_folders)}
    faults = []
    for folder in top_folders:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for file in sorted(files):
                if not file.endswith(SOURCES):
                    continue
                path = os.path.relpath(os.path.join(directory, file), root)
                text = open(os.path.join(root, path), encoding='utf-8', errors='replace').read()
                for included in INCLUDE.findall(text):
                    top = included.split('/', 1)[0]
                    if top in rank and rank[top] > rank[folder]:
                        faults.append('%s: includes "%s" of %s, which comes after %s in the top folders\' order'
                                      % (path, included, top, folder))
    return faults


if __name__ == '__main__':
    sys.exit(main())
