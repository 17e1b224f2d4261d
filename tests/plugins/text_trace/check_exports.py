#!/usr/bin/env python3
"""Checks what libDorvik.so offers a loader: its dynamic symbol table defines
exactly GetPlexon and Dorvik_GetPlexon, and it needs no libKelvane.so.

Usage: check_exports.py <path of libDorvik.so>
"""
import subprocess
import sys


def main():
    library = sys.argv[1]
    symbols = subprocess.run(['nm', '-D', '--defined-only', library], check=True, capture_output=True,
                             text=True).stdout.split('\n')
    defined = sorted(line.split()[-1] for line in symbols if line.strip())
    faults = []
    if defined != ['Dorvik_GetPlexon', 'GetPlexon']:
        faults.append('defined dynamic symbols: %s' % ' '.join(defined))
    for line in symbols:
        parts = line.split()
        if len(parts) == 3 and parts[2] in ('Dorvik_GetPlexon', 'GetPlexon') and parts[1] != 'T':
            faults.append('%s is not a text symbol: %s' % (parts[2], line))
    needed = subprocess.run(['ldd', library], check=True, capture_output=True, text=True).stdout
    if 'Kelvane' in needed:
        faults.append('needs libKelvane.so:\n' + needed)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
