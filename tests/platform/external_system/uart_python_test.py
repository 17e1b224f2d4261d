#!/usr/bin/env python3
"""The serial port's files and checkpoint read by code that shares none of
the port's: Python writes the input file and checks the output file of an
echoing program, then reads a saved "root" checkpoint stream with json.

Usage: uart_python_test.py <uart_python_helper>
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    helper = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix='uart') as scratch:
        infile = os.path.join(scratch, 'in.bin')
        outfile = os.path.join(scratch, 'out.bin')
        with open(infile, 'wb') as f:
            # Echoed up to the escape line, which is consumed; input resumes
            # once the program has printed the prompt.
            f.write(b'one\r\n##WaitForPrompt XYZ\r\ntwo\x00\xff\n')
        subprocess.run([helper, 'echo', infile, outfile], check=True, timeout=120)
        with open(outfile, 'rb') as f:
            out = f.read()
        expected = b'one\r\nXYZtwo<NUL>\xff\n'
        if out != expected:
            print('output file: %r, expected %r' % (out, expected))
            return 1

        stream = os.path.join(scratch, 'root.json')
        subprocess.run([helper, 'checkpoint', stream], check=True, timeout=120)
        with open(stream, encoding='utf-8') as f:
            root = json.load(f)
        internal = root['internal']
        registers = root['registers']
        checks = [
            # The receive flag is saved under "tx_enabled", the transmit
            # flag under "rx_enabled".
            (internal['tx_enabled'], 1),
            (internal['rx_enabled'], 0),
            (internal['in'], [ord('h'), ord('i')]),
            (internal['out'], [ord('o')]),
            (internal['fifo_enabled'], 1),
            (registers['cr'], 0x201),
            (registers['lcr_h'], 0x70),
            (sorted(root['trace'].keys()), ['line_buffer', 'tag_index', 'ticks']),
            (root['trace']['line_buffer'], 'o'),
            (sorted(registers.keys()), ['cr', 'fbrd', 'fr', 'ibrd', 'ifls', 'irq', 'irq_mask', 'lcr_h', 'rsr']),
            (len(internal), 15),
            # The character timer, armed for one character time of 10 ticks.
            (internal['timer'], '10'),
        ]
        for got, want in checks:
            if got != want:
                print('checkpoint: %r, expected %r in %r' % (got, want, root))
                return 1
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
