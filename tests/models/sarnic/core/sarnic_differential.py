#!/usr/bin/python3
"""Checks the crypto accelerator core against independent implementations.

Runs the core driver (SarnicCoreDriver.cpp) once with a script of register
accesses drawn from a printed seed, and checks each public-key accelerator
command against Python integers: ADD, SUB, MULLOW, MULHIGH, DIV, MODEXP,
MODINV and REDUCTION over operands of up to 4096 bits in windows placed at
random in the PKA SRAM, with a random size register. Then the symmetric
engines, each over a message of 0 to 5,000 bytes moved by DMA from host
memory at an odd address to host memory at an odd address: AES ECB, CBC,
CTR, OFB and CMAC and ChaCha20 against python3-cryptography, MD5, SHA-1,
SHA-224 and SHA-256 against hashlib, GHASH against a bit loop of our own.

usage: sarnic_differential.py DRIVER [--seed N] [--cases N]
       sarnic_differential.py --seeds DIR [--seed N]   (fuzz seeds: one script per case)
"""

import argparse
import hashlib
import math
import os
import random
import subprocess
import sys

from cryptography.hazmat.primitives import cmac
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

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


# ---- The symmetric engines

CHACHA_CONTROL, CHACHA_KEY, CHACHA_IV0, CHACHA_IV1 = 0x380, 0x388, 0x3A8, 0x3AC
CHACHA_CNT_LSB, CHACHA_CNT_MSB = 0x3B8, 0x3BC
AES_KEY0, AES_IV0, AES_CTR, AES_REMAINING, AES_CONTROL = 0x400, 0x440, 0x460, 0x4BC, 0x4C0
HASH_H0, AUTO_PADDING, HASH_XOR, HASH_SEL, HASH_CONTROL, HASH_PAD_CFG = 0x640, 0x684, 0x688, 0x6A4, 0x7C0, 0x7C8
GHASH_SUBKEY, GHASH_IV, GHASH_INIT = 0x960, 0x970, 0x984
CLOCKS = (0x810, 0x818, 0x820, 0x858)
CRYPTO_CTL, SRC_LLI0, SRC_LLI1, DST_LLI0, DST_LLI1 = 0x900, 0xC28, 0xC2C, 0xD28, 0xD2C
SOFT_RESET = 0x1E40
SOURCE, DEST = 0x10000, 0x40000
CBC_REFUSED = "aesCbc: mbedtls_aes_crypt_cbc failed. Error code -34."
ENGINES = ["ECB", "CBC", "CTR", "OFB", "CMAC", "CHACHA20", "MD5", "SHA1", "SHA224", "SHA256", "GHASH"]
INITIAL = {"MD5": "67452301efcdab8998badcfe10325476",
           "SHA1": "67452301efcdab8998badcfe10325476c3d2e1f0",
           "SHA224": "c1059ed8367cd5073070dd17f70e5939ffc00b316858151164f98fa7befa4fa4",
           "SHA256": "6a09e667bb67ae853c6ef372a54ff53a510e527f9b05688c1f83d9ab5be0cd19"}
HASH_MODE = {"MD5": 0, "SHA1": 1, "SHA256": 2, "SHA224": 10}


def le_words(data):
    return [int.from_bytes(data[i:i + 4], "little") for i in range(0, len(data), 4)]


def ecb(key, data, encrypt=True):
    c = Cipher(algorithms.AES(key), modes.ECB())
    x = c.encryptor() if encrypt else c.decryptor()
    return x.update(data) + x.finalize()


def gf_mult(x, y):
    """The GF(2^128) product of GCM (NIST SP 800-38D), bits taken MSB first."""
    z, v = 0, y
    for i in range(127, -1, -1):
        if (x >> i) & 1:
            z ^= v
        v = (v >> 1) ^ (0xE1 << 120) if v & 1 else v >> 1
    return z


def ghash(h, y, data):
    data += bytes(-len(data) % 16)
    hv, yv = int.from_bytes(h, "big"), int.from_bytes(y, "big")
    for i in range(0, len(data), 16):
        yv = gf_mult(yv ^ int.from_bytes(data[i:i + 16], "big"), hv)
    return yv.to_bytes(16, "big")


class EngineCase(Case):
    """One message through one engine: the registers set up after a soft
    reset, the message moved by DMA, the output and registers read back."""

    def __init__(self, rng, engine):
        self.op = engine
        self.lines = []
        self.reads = []
        self.errors = []
        self.bits = 0
        self.rng = rng
        self.w(SOFT_RESET, 1)
        for clock in CLOCKS:
            self.w(clock, 1)

    def put_bytes(self, offset, data):
        for i, word in enumerate(le_words(data)):
            self.w(offset + 4 * i, word)

    def expect_regs(self, what, offset, data):
        for i, word in enumerate(le_words(data)):
            self.lines.append("r %x" % (offset + 4 * i))
            self.reads.append(("%s word %d" % (what, i), word))

    def transfer(self, message, mode, out_length):
        """The message at an odd source, DOUT of `out_length` bytes at an
        odd destination cleared first; returns the destination."""
        src = SOURCE + 2 * self.rng.randrange(64) + 1
        dst = DEST + 2 * self.rng.randrange(64) + 1
        if message:
            self.lines.append("m %x %s" % (src, message.hex()))
        if out_length:
            self.lines.append("m %x %s" % (dst, bytes(out_length).hex()))
        self.w(CRYPTO_CTL, mode)
        self.w(DST_LLI0, dst)
        self.w(DST_LLI1, out_length)
        self.w(SRC_LLI0, src)
        self.w(SRC_LLI1, len(message))
        return dst

    def expect_memory(self, what, at, data):
        if data:
            self.lines.append("d %x %x" % (at, len(data)))
            self.reads.append((what, data.hex()))


def make_engine_case(rng, engine):
    c = EngineCase(rng, engine)
    length = rng.choice([rng.randint(0, 5000), rng.randint(0, 64), 16 * rng.randint(0, 312), 4096])
    if engine in ("ECB", "CBC", "CTR", "OFB", "CMAC"):
        nk = rng.randrange(3)
        key = bytes(rng.getrandbits(8) for _ in range(16 + 8 * nk))
        iv = bytes(rng.getrandbits(8) for _ in range(16))
        encrypt = engine != "ECB" and engine != "CBC" or rng.random() < 0.5
        refused = False
        if engine == "CBC":
            if rng.random() < 0.15:
                length = 16 * rng.randint(0, 255) + rng.randint(1, 15)
                refused = True
            else:
                length -= length % 16
        if engine == "CMAC":
            length = max(length, 1)
        mode = {"ECB": 0, "CBC": 1, "CTR": 2, "OFB": 6, "CMAC": 7}[engine]
        message = bytes(rng.getrandbits(8) for _ in range(length))
        c.put_bytes(AES_KEY0, key + bytes(32 - len(key)))
        c.put_bytes(AES_CTR if engine in ("CTR", "OFB") else AES_IV0, iv)
        c.w(AES_REMAINING, length)
        c.w(AES_CONTROL, mode << 2 | nk << 12 | (0 if encrypt else 1))
        c.bits = 8 * len(key)
        padded = message + bytes(-length % 16)
        blocks = len(padded) // 16
        dst = c.transfer(message, 1, 0 if engine == "CMAC" else length)
        if engine == "ECB":
            c.expect_memory("output", dst, ecb(key, padded, encrypt)[:length])
        elif engine == "CBC":
            if refused:
                c.errors.append(CBC_REFUSED)
                c.expect_memory("untouched output", dst, bytes(length))
                c.expect_regs("IV", AES_IV0, iv)
            else:
                x = Cipher(algorithms.AES(key), modes.CBC(iv))
                x = x.encryptor() if encrypt else x.decryptor()
                out = x.update(message) + x.finalize()
                c.expect_memory("output", dst, out)
                c.expect_regs("IV", AES_IV0, (out if encrypt else message)[-16:] if length else iv)
        elif engine == "CTR":
            x = Cipher(algorithms.AES(key), modes.CTR(iv)).encryptor()
            c.expect_memory("output", dst, x.update(message) + x.finalize())
            after = (int.from_bytes(iv, "big") + blocks) % (1 << 128)
            c.expect_regs("counter", AES_CTR, after.to_bytes(16, "big"))
        elif engine == "OFB":
            x = Cipher(algorithms.AES(key), modes.OFB(iv)).encryptor()
            c.expect_memory("output", dst, x.update(message) + x.finalize())
            feedback = iv
            for _ in range(blocks):
                feedback = ecb(key, feedback)
            c.expect_regs("feedback", AES_CTR, feedback)
        else:
            mac = cmac.CMAC(algorithms.AES(key))
            mac.update(message)
            c.expect_regs("MAC", AES_IV0, mac.finalize())
        c.lines.append("r %x" % AES_REMAINING)
        c.reads.append(("remaining bytes", 0 if not refused else length))
    elif engine == "CHACHA20":
        key = bytes(rng.getrandbits(8) for _ in range(32))
        nonce = bytes(rng.getrandbits(8) for _ in range(12))
        counter = rng.randrange((1 << 32) - 200)
        wide = rng.random() < 0.5
        if not wide:
            nonce = nonce[:8] + bytes(4)
        words = le_words(nonce)
        c.put_bytes(CHACHA_KEY, key)
        c.w(CHACHA_CONTROL, 1 << 10 if wide else 0)
        c.w(CHACHA_CNT_LSB, counter)
        if wide:
            c.w(CHACHA_CNT_MSB, words[0])
            c.w(CHACHA_IV0, words[1])
            c.w(CHACHA_IV1, words[2])
        else:
            c.w(CHACHA_IV0, words[0])
            c.w(CHACHA_IV1, words[1])
        message = bytes(rng.getrandbits(8) for _ in range(length))
        dst = c.transfer(message, 16, length)
        x = Cipher(algorithms.ChaCha20(key, counter.to_bytes(4, "little") + nonce), None).encryptor()
        c.expect_memory("output", dst, x.update(message))
        c.lines.append("r %x" % CHACHA_CNT_LSB)
        c.reads.append(("block counter", counter))
    elif engine == "GHASH":
        h = bytes(rng.getrandbits(8) for _ in range(16))
        y = bytes(rng.getrandbits(8) for _ in range(16))
        message = bytes(rng.getrandbits(8) for _ in range(length))
        c.w(HASH_SEL, 2)
        c.put_bytes(GHASH_SUBKEY, h)
        c.put_bytes(GHASH_IV, y)
        c.w(GHASH_INIT, 1)
        c.transfer(message, 7, 0)
        c.expect_regs("GHASH value", GHASH_IV, ghash(h, y, message))
    else:
        message = bytes(rng.getrandbits(8) for _ in range(length))
        mask = rng.getrandbits(32) if rng.random() < 0.3 else 0
        hashed = bytearray(message)
        for i in range(0, length - length % 4, 4):
            hashed[i:i + 4] = (int.from_bytes(message[i:i + 4], "little") ^ mask).to_bytes(4, "little")
        for i in range(0, len(INITIAL[engine]), 8):
            c.w(HASH_H0 + i // 2, int(INITIAL[engine][i:i + 8], 16))
        c.w(HASH_CONTROL, HASH_MODE[engine])
        c.w(HASH_XOR, mask)
        # One step ending with padding when the message is one DMA chunk,
        # otherwise steps finished by the padding command.
        automatic = 0 < length <= 4096 and rng.random() < 0.5
        c.w(AUTO_PADDING, 1 if automatic else 0)
        c.transfer(message, 7, 0)
        if not automatic:
            c.w(HASH_PAD_CFG, 4)
        digest = hashlib.new(engine.lower(), bytes(hashed)).digest()
        for i in range(len(digest) // 4):
            c.lines.append("r %x" % (HASH_H0 + 4 * i))
            c.reads.append(("digest word %d" % i, int.from_bytes(digest[4 * i:4 * i + 4], "big")))
    return c


def cases_for(seed, count, engine_count):
    rng = random.Random(seed)
    ops = [ADD, SUB, MULLOW, MULHIGH, DIV, MODEXP, MODINV, REDUCTION]
    return ([make_case(rng, ops[i % len(ops)]) for i in range(count)] +
            [make_engine_case(rng, ENGINES[i % len(ENGINES)]) for i in range(engine_count)])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("driver", nargs="?")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--cases", type=int, default=96)
    parser.add_argument("--engine-cases", type=int, default=88)
    parser.add_argument("--seeds", help="write one fuzz seed per case into this directory")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    print("seed %d" % seed, flush=True)
    cases = cases_for(seed, args.cases, args.engine_cases)

    if args.seeds:
        os.makedirs(args.seeds, exist_ok=True)
        for i, c in enumerate(cases):
            name = NAMES[c.op] if c.op in NAMES else c.op
            prefix = "pka" if c.op in NAMES else "engine"
            with open(os.path.join(args.seeds, "%s-%02d-%s" % (prefix, i, name.lower())), "w") as f:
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
            elif line.startswith("D "):
                got.append(line[2:])
        if c.op in NAMES:
            name = "case %d %s of %d bits" % (number, NAMES[c.op], c.bits)
        else:
            name = "case %d %s" % (number, c.op)
        if errors != c.errors:
            failures += 1
            print("%s: run log %r, expected %r" % (name, errors, c.errors), file=sys.stderr)
        for (what, expected), value in zip(c.reads, got):
            if expected != value:
                failures += 1
                if isinstance(expected, int):
                    print("%s: %s is %#x, expected %#x" % (name, what, value, expected), file=sys.stderr)
                else:
                    print("%s: %s is %s, expected %s" % (name, what, value, expected), file=sys.stderr)
                break
    print("%d cases, %d failures" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
