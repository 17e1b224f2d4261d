#!/usr/bin/python3
"""Checks the crypto accelerator core against arithmetic of its own.

Runs the core driver (SarnicCoreDriver.cpp) once with a script of register
accesses drawn from a printed seed, and checks each public-key accelerator
command against Python integers: ADD, SUB, MULLOW, MULHIGH, DIV, MODEXP,
MODINV and REDUCTION over operands of up to 4096 bits in windows placed at
random in the PKA SRAM, with a random size register.

usage: sarnic_differential.py DRIVER [--seed N] [--cases N]
       sarnic_differential.py --seeds DIR [--seed N]   (fuzz seeds: one script per case)
"""

import argparse
import math
import os
import random
import subprocess
import sys

MAP = 0x000  # + 4 r
OPCODE = 0x080
STATUS = 0x088
SW_RESET = 0x08C
LENGTHS = 0x090  # + 4 n
SRAM_ADDR = 0x0D4
SRAM_WDATA = 0x0D8
SRAM_RDATA = 0x0DC
SRAM_RADDR = 0x0E4
PKA_CLOCK = 0x81C

ADD, SUB, MULLOW, MODEXP, DIV, MODINV, MULHIGH, REDUCTION = 4, 5, 16, 19, 20, 21, 23, 27
NAMES = {ADD: "ADD", SUB: "SUB", MULLOW: "MULLOW", MULHIGH: "MULHIGH", DIV: "DIV", MODEXP: "MODEXP",
         MODINV: "MODINV", REDUCTION: "REDUCTION"}
SLOT = 300  # SRAM words per window slot: 4096 bits plus a limb is 130 words


class Case:
    """One command with its operands written through the SRAM port and its
    result windows read back; `expect` holds the words each read must give."""

    def __init__(self, rng, op):
        self.op = op
        self.lines = []
        self.reads = []  # (what, expected word)
        self.errors = []  # expected run-log failure texts
        self.bits = rng.choice([rng.randint(1, 4096), 64 * rng.randint(1, 64), rng.randint(1, 256)])
        if op == MODEXP and self.bits > 2048 and rng.random() < 0.7:
            self.bits = rng.randint(1, 2048)  # keep the run short
        self.limbs = (self.bits + 63) // 64
        self.len = rng.randrange(8)
        # Registers 0 (N), 1, 2, 3 in distinct slots at random even starts.
        slots = rng.sample(range(1536 // SLOT), 4)
        self.at = [s * SLOT + 2 * rng.randrange((SLOT - 2 * (self.limbs + 2)) // 2 + 1) for s in slots]

    def w(self, offset, value):
        self.lines.append("w %x %x" % (offset, value))

    def put(self, reg, value, limbs):
        words = 2 * limbs + 2
        self.w(SRAM_ADDR, self.at[reg])
        for i in range(words):
            self.w(SRAM_WDATA, (value >> (32 * i)) & 0xFFFFFFFF)

    def expect(self, what, reg, value, limbs):
        self.w(SRAM_RADDR, self.at[reg])
        for i in range(2 * limbs):
            self.lines.append("r %x" % SRAM_RDATA)
            self.reads.append(("%s word %d" % (what, i), (value >> (32 * i)) & 0xFFFFFFFF))

    def command(self, a, b, r, status):
        self.w(SW_RESET, 1)
        for reg in range(4):
            self.w(MAP + 4 * reg, self.at[reg])
        self.w(LENGTHS + 4 * self.len, self.bits)
        self.w(OPCODE, self.op << 27 | self.len << 24 | a << 18 | b << 12 | r << 6)
        self.lines.append("r %x" % STATUS)
        self.reads.append(("status", status))


def draw(rng, bits):
    """A number of up to `bits` bits, often with its top bit set."""
    value = rng.getrandbits(bits)
    if rng.random() < 0.5:
        value |= 1 << (bits - 1)
    return value


def make_case(rng, op):
    c = Case(rng, op)
    bits, limbs = c.bits, c.limbs
    wrap = 1 << (64 * limbs)
    if op in (ADD, SUB, MULLOW, MULHIGH, DIV):
        a, b = draw(rng, bits), draw(rng, bits)
        if op == DIV and b == 0:
            b = 1
        c.put(1, a, limbs)
        c.put(2, b, limbs)
        c.put(3, rng.getrandbits(64 * limbs), limbs)
        if op == ADD:
            s = a + b
            c.command(1, 2, 3, ADD << 16 | (s >= wrap) << 9 | (s == 0) << 12)
            c.expect("sum", 3, s % wrap, limbs)
        elif op == SUB:
            c.command(1, 2, 3, SUB << 16 | (a < b) << 8 | (a >= b) << 9 | (a < b) << 11 | (a == b) << 12)
            c.expect("difference", 3, (a - b) % wrap, limbs)
        elif op == MULLOW:
            c.command(1, 2, 3, MULLOW << 16)
            c.expect("low product", 3, (a * b) % wrap, limbs)
        elif op == MULHIGH:
            c.command(1, 2, 3, MULHIGH << 16)
            c.expect("high product", 3, (a * b) // wrap, limbs)
        else:
            c.command(1, 2, 3, DIV << 16)
            c.expect("quotient", 3, a // b, limbs)
            c.expect("remainder", 1, a % b, limbs)
    elif op == MODEXP:
        n = draw(rng, bits) | 1
        if n == 1:
            n = 3
        a, e = draw(rng, 64 * limbs + 64), draw(rng, bits)
        c.put(0, n, limbs)
        c.put(1, a, limbs + 1)
        c.put(2, e, limbs + 1)
        c.put(3, rng.getrandbits(64 * limbs + 64), limbs + 1)
        c.command(1, 2, 3, MODEXP << 16)
        c.expect("power", 3, pow(a, e, n), limbs)
    elif op == MODINV:
        n = max(draw(rng, bits), 2)
        b = draw(rng, bits) % n
        c.put(0, n, limbs)
        c.put(2, b, limbs)
        old = rng.getrandbits(64 * limbs)
        c.put(3, old, limbs)
        if math.gcd(b, n) == 1:
            c.command(33, 2, 3, MODINV << 16)
            c.expect("inverse", 3, pow(b, -1, n), limbs)
            c.expect("gcd", 2, 1, limbs)
        else:
            c.command(33, 2, 3, MODINV << 16 | 1 << 15)
            c.errors.append("pka_modinv_op: mbedtls_mpi_inv_mod failed. Error code -14.")
            c.expect("kept result", 3, old, limbs)
            c.expect("kept operand", 2, b, limbs)
    else:
        n = max(draw(rng, rng.choice([64 * limbs + 64, rng.randint(1, 64 * limbs + 64)])), 1)
        a = draw(rng, 64 * limbs + 64)
        c.put(0, n, limbs + 1)
        c.put(1, a, limbs + 1)
        c.put(3, rng.getrandbits(64 * limbs + 64), limbs + 1)
        c.command(1, 0, 3, REDUCTION << 16)
        c.expect("residue", 3, a % n, limbs + 1)
    return c


def cases_for(seed, count):
    rng = random.Random(seed)
    ops = [ADD, SUB, MULLOW, MULHIGH, DIV, MODEXP, MODINV, REDUCTION]
    return [make_case(rng, ops[i % len(ops)]) for i in range(count)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("driver", nargs="?")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--cases", type=int, default=96)
    parser.add_argument("--seeds", help="write one fuzz seed per case into this directory")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    print("seed %d" % seed, flush=True)
    cases = cases_for(seed, args.cases)

    if args.seeds:
        os.makedirs(args.seeds, exist_ok=True)
        for i, c in enumerate(cases):
            with open(os.path.join(args.seeds, "pka-%02d-%s" % (i, NAMES[c.op].lower())), "w") as f:
                f.write("w %x 1\n" % PKA_CLOCK + "\n".join(c.lines) + "\n")
        return 0

    script = "w %x 1\n" % PKA_CLOCK + "".join("\n".join(c.lines) + "\n" for c in cases)
    run = subprocess.run([args.driver], input=script, capture_output=True, text=True, check=False)
    if run.returncode != 0:
        print("driver failed (%d): %s" % (run.returncode, run.stderr), file=sys.stderr)
        return 1
    answers = run.stdout.splitlines()
    failures = 0
    index = 0
    for number, c in enumerate(cases):
        errors = []
        got = []
        while len(got) < len(c.reads):
            if index >= len(answers):
                print("case %d: the driver answered too little" % number, file=sys.stderr)
                return 1
            line = answers[index]
            index += 1
            if line.startswith("L 1 "):
                errors.append(line[4:])
            elif line.startswith("R "):
                got.append(int(line[2:], 16))
        name = "case %d %s of %d bits" % (number, NAMES[c.op], c.bits)
        if errors != c.errors:
            failures += 1
            print("%s: run log %r, expected %r" % (name, errors, c.errors), file=sys.stderr)
        for (what, expected), value in zip(c.reads, got):
            if expected != value:
                failures += 1
                print("%s: %s is %#x, expected %#x" % (name, what, value, expected), file=sys.stderr)
                break
    print("%d cases, %d failures" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
