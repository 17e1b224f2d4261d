#!/usr/bin/python3
"""Checks the crypto accelerator core against independent implementations.

Runs the core driver (SarnicCoreDriver.cpp) once with a script of register
accesses drawn from a printed seed, and checks each public-key accelerator
command against Python integers: ADD, SUB, MULLOW, MULHIGH, DIV, MODEXP,
MODINV and REDUCTION over operands of up to 4096 bits in windows placed at
random in the PKA SRAM, with a random size register. Then the symmetric
engines, each over a message of 0 to 20,000 bytes (4,097, 5,000, 8,192 and
10,000 among them) written to DOUT in host memory at an odd address and
handed to the engine one of three ways: by one DMA transfer from host memory
at an odd address, by SRAM transfers of up to 2,048 bytes each, or word by
word through the DIN FIFO (AES and GHASH: whole blocks) with the rest by
SRAM: AES ECB, CBC, CTR, OFB and CMAC and ChaCha20 against
python3-cryptography, MD5, SHA-1, SHA-224 and SHA-256 against hashlib, GHASH
against a bit loop of our own; the RFC 7539 ChaCha20 vector word by word;
transfers whose memory side fails (no stale data placed, AHB_ERR_INT, no
completion). Then a table of AES messages of 4 to 100 bytes in every mode,
each ended by AES_REMAINING_BYTES, handed to the FIFO word by word and by
DMA. Last, with a second driver answering line by line, each digest over two
messages whose states are saved and restored in between.

usage: sarnic_differential.py DRIVER [--seed N] [--cases N] [--engine-cases N]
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
DIN_BUFFER, SRAM_SRC_ADDR, DIN_SRAM_LEN, FIFO_IN_EMPTY = 0xC00, 0xC30, 0xC34, 0xC50
SRAM_DATA, SRAM_WINDOW = 0xF00, 0xF04
IRR, ICR, MEM_BUSY = 0xA00, 0xA08, 0xC20
HASH_LEN0, HASH_LEN1 = 0x7CC, 0x7D0
MEMORY_END = 1 << 20  # the driver's host memory
SOFT_RESET = 0x1E40
SOURCE, DEST = 0x10000, 0x40000
CBC_REFUSED = "aesCbc: mbedtls_aes_crypt_cbc failed. Error code -34."
ENGINES = ["ECB", "CBC", "CTR", "OFB", "CMAC", "CHACHA20", "MD5", "SHA1", "SHA224", "SHA256", "GHASH"]
PATHS = ["dma", "sram", "fifo"]
LONG = [4097, 5000, 8192, 10000]  # past the 4 KiB staging buffer
SRAM_BYTES = 2048
RFC7539_KEY = bytes(range(32))
RFC7539_NONCE = bytes.fromhex("000000000000004a00000000")
RFC7539_TEXT = (b"Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                b"future, sunscreen would be it.")
RFC7539_CIPHER = bytes.fromhex(
    "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b3571639"
    "d624e65152ab8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab77937365af90bbf7"
    "4a35be6b40b8eedf2785e42874d")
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

    def transfer(self, message, mode, out_length, path="dma", unit=4, before_last=None):
        """DOUT of `out_length` bytes at an odd destination cleared first,
        then the message handed on by `path`: one DMA transfer from an odd
        source; SRAM transfers of pieces of up to 2,048 bytes (all but the
        last whole multiples of `unit`); or the FIFO, word by word for the
        whole multiples of `unit`, the rest by one SRAM transfer.
        "words" hands every byte to the FIFO, the last word filled up with
        bytes past the message. `before_last` adds the lines that go before
        the last step. Returns the destination."""
        dst = DEST + 2 * self.rng.randrange(64) + 1
        if out_length:
            self.lines.append("m %x %s" % (dst, bytes(out_length).hex()))
        self.w(CRYPTO_CTL, mode)
        self.w(DST_LLI0, dst)
        self.w(DST_LLI1, out_length)
        if path == "dma":
            src = SOURCE + 2 * self.rng.randrange(64) + 1
            if message:
                self.lines.append("m %x %s" % (src, message.hex()))
            if before_last:
                before_last()
            self.w(SRC_LLI0, src)
            self.w(SRC_LLI1, len(message))
            return dst
        pieces = []
        if path in ("fifo", "words"):
            words = len(message) - len(message) % unit if path == "fifo" else len(message)
            # The last word's bytes past the message are not its own.
            stream = message + bytes(self.rng.getrandbits(8) for _ in range(-words % 4))
            for i in range(0, words, 4):
                if before_last and i + 4 == len(message):
                    before_last()
                self.w(DIN_BUFFER, int.from_bytes(stream[i:i + 4], "little"))
            if words:
                self.lines.append("r %x" % FIFO_IN_EMPTY)
                self.reads.append(("FIFO empty after the words", 1))
            if words < len(message):
                pieces.append(message[words:])
        else:
            at = 0
            while at < len(message):
                n = min(len(message) - at, self.rng.choice([SRAM_BYTES, self.rng.randint(1, SRAM_BYTES)]))
                if at + n < len(message):
                    n = max(unit, n - n % unit)
                pieces.append(message[at:at + n])
                at += n
        for i, piece in enumerate(pieces):
            padded = piece + bytes(-len(piece) % 4)
            for j in range(0, len(padded), 4):
                self.w(SRAM_WINDOW, j)
                self.w(SRAM_DATA, int.from_bytes(padded[j:j + 4], "little"))
            if before_last and i + 1 == len(pieces):
                before_last()
            self.w(SRAM_SRC_ADDR, 0)
            self.w(DIN_SRAM_LEN, len(piece))
        return dst

    def expect_memory(self, what, at, data):
        if data:
            self.lines.append("d %x %x" % (at, len(data)))
            self.reads.append((what, data.hex()))


def make_engine_case(rng, engine, path, length=None):
    c = EngineCase(rng, "%s by %s" % (engine, path))
    if length is None:
        length = rng.choice([rng.randint(0, 20000), rng.randint(0, 64), 16 * rng.randint(0, 1250), 4096])
    if engine in ("ECB", "CBC", "CTR", "OFB", "CMAC"):
        nk = rng.randrange(3)
        key = bytes(rng.getrandbits(8) for _ in range(16 + 8 * nk))
        iv = bytes(rng.getrandbits(8) for _ in range(16))
        encrypt = engine != "ECB" and engine != "CBC" or rng.random() < 0.5
        refused = False
        if engine == "CBC":
            if rng.random() < 0.15:
                # One refused run: a single DMA chunk.
                length = 16 * rng.randint(0, 255) + rng.randint(1, 15)
                refused = True
                path = "dma"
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
        dst = c.transfer(message, 1, 0 if engine == "CMAC" else length, path, 16)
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
        counter = rng.randrange((1 << 32) - 400)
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
        # SRAM pieces of any length: the keystream goes on inside a block.
        dst = c.transfer(message, 16, length, path, 1 if path == "sram" else 4)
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
        c.transfer(message, 7, 0, path, 16)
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
        # The last step pads, or the padding command finishes the steps.
        automatic = length > 0 and rng.random() < 0.5
        c.w(AUTO_PADDING, 1 if automatic and path == "dma" else 0)
        c.transfer(message, 7, 0, path, 4, (lambda: c.w(AUTO_PADDING, 1)) if automatic and path != "dma" else None)
        if not automatic:
            c.w(HASH_PAD_CFG, 4)
        digest = hashlib.new(engine.lower(), bytes(hashed)).digest()
        for i in range(len(digest) // 4):
            c.lines.append("r %x" % (HASH_H0 + 4 * i))
            c.reads.append(("digest word %d" % i, int.from_bytes(digest[4 * i:4 * i + 4], "big")))
    return c


FIFO_AES_MODES = {"ECB": 0, "CBC": 1, "CTR": 2, "CBC-MAC": 3, "none": 4, "OFB": 6, "CMAC": 7}
FIFO_MESSAGES = range(4, 101)


def make_fifo_message_case(rng, engine, length):
    """One AES message of `length` bytes, AES_REMAINING_BYTES set to it, handed
    to the FIFO word by word and then, with the registers set up again, by
    one DMA transfer: both place (or MAC) what python3-cryptography computes,
    write back the same IV or counter, end with AES_REMAINING_BYTES 0 and the
    FIFO empty, and raise the completion (SYM_DMA_COMPLETED, with the DOUT
    interrupt when there is output and MEM_TO_DIN by DMA)."""
    c = EngineCase(rng, "%s of %d bytes" % (engine, length))
    mode = FIFO_AES_MODES[engine]
    nk = length % 3
    key = bytes(rng.getrandbits(8) for _ in range(16 + 8 * nk))
    iv = bytes(rng.getrandbits(8) for _ in range(16))
    message = bytes(rng.getrandbits(8) for _ in range(length))
    encrypt = engine not in ("ECB", "CBC") or rng.random() < 0.5
    padded = message + bytes(-length % 16)
    blocks = len(padded) // 16
    running = AES_CTR if engine in ("CTR", "OFB") else AES_IV0
    output, after = b"", iv
    if engine == "ECB":
        output = ecb(key, padded, encrypt)[:length]
    elif engine == "CBC":
        x = Cipher(algorithms.AES(key), modes.CBC(iv))
        x = x.encryptor() if encrypt else x.decryptor()
        output = x.update(message) + x.finalize()
        after = (output if encrypt else message)[-16:]
    elif engine == "CTR":
        x = Cipher(algorithms.AES(key), modes.CTR(iv)).encryptor()
        output = x.update(message) + x.finalize()
        after = ((int.from_bytes(iv, "big") + blocks) % (1 << 128)).to_bytes(16, "big")
    elif engine == "OFB":
        x = Cipher(algorithms.AES(key), modes.OFB(iv)).encryptor()
        output = x.update(message) + x.finalize()
        for _ in range(blocks):
            after = ecb(key, after)
    elif engine == "CBC-MAC":
        x = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
        after = (x.update(padded) + x.finalize())[-16:]
    elif engine == "none":
        output = message
    else:
        mac = cmac.CMAC(algorithms.AES(key))
        mac.update(message)
        after = mac.finalize()
    for path in ("words", "dma"):
        c.w(ICR, 0xFF0)
        c.put_bytes(AES_KEY0, key + bytes(32 - len(key)))
        c.put_bytes(running, iv)
        c.w(AES_REMAINING, length)
        c.w(AES_CONTROL, mode << 2 | nk << 12 | (0 if encrypt else 1))
        dst = c.transfer(message, 1, len(output), path)
        what = "by FIFO" if path == "words" else "by DMA"
        c.expect_memory("output " + what, dst, output)
        c.expect_regs(("MAC " if engine.endswith("MAC") else "IV or counter ") + what, running, after)
        for offset, name, value in ((AES_REMAINING, "remaining bytes", 0), (FIFO_IN_EMPTY, "FIFO empty", 1),
                                    (IRR, "interrupt requests", 0x800 | (0x80 if output else 0) |
                                     (0x40 if path == "dma" else 0))):
            c.lines.append("r %x" % offset)
            c.reads.append(("%s %s" % (name, what), value))
    return c


def fifo_message_cases(rng):
    """Every AES mode over FIFO_MESSAGES; CBC, which refuses a partial block
    on either path, over whole blocks."""
    return [make_fifo_message_case(rng, engine, length) for engine in FIFO_AES_MODES for length in FIFO_MESSAGES
            if engine != "CBC" or length % 16 == 0]


def make_rfc7539_case(rng):
    """The RFC 7539 section 2.4.2 vector through the FIFO word by word, its
    last two bytes by the SRAM."""
    c = EngineCase(rng, "RFC 7539 ChaCha20 word by word")
    c.put_bytes(CHACHA_KEY, RFC7539_KEY)
    c.w(CHACHA_CONTROL, 0)
    c.w(CHACHA_CNT_LSB, 1)
    words = le_words(RFC7539_NONCE)
    c.w(CHACHA_IV0, words[0])
    c.w(CHACHA_IV1, words[1])
    dst = c.transfer(RFC7539_TEXT, 16, len(RFC7539_TEXT), "fifo", 4)
    x = Cipher(algorithms.ChaCha20(RFC7539_KEY, (1).to_bytes(4, "little") + RFC7539_NONCE), None).encryptor()
    assert x.update(RFC7539_TEXT) == RFC7539_CIPHER
    c.expect_memory("ciphertext", dst, RFC7539_CIPHER)
    return c


def make_bus_error_case(rng, failing):
    """Two bypass transfers: the first from and to memory, the second with
    its `failing` side ("read" or "write") outside the driver's memory. The
    second must place nothing (not the first's data left in the staging
    buffer), raise AHB_ERR_INT only, and report the failure."""
    c = EngineCase(rng, "bypass with a failing %s" % failing)
    n = rng.randint(1, 9000)
    first = bytes(rng.getrandbits(8) for _ in range(n))
    c.transfer(first, 0, n)
    c.w(ICR, 0xFF0)
    src = SOURCE + 2 * rng.randrange(64) + 1
    dst = DEST + 0x8000 + 2 * rng.randrange(64) + 1
    bad = MEMORY_END + 0x1000 * rng.randrange(16) + 2 * rng.randrange(64) + 1
    c.lines.append("m %x %s" % (dst, bytes(n).hex()))
    c.lines.append("m %x %s" % (src, first.hex()))
    c.w(DST_LLI0, bad if failing == "write" else dst)
    c.w(DST_LLI1, n)
    c.w(SRC_LLI0, bad if failing == "read" else src)
    c.w(SRC_LLI1, n)
    chunk = min(n, 4096)
    if failing == "read":
        c.errors.append("DIN Failed to read memory, bus error in %d bytes at %#x" % (chunk, bad))
    else:
        c.errors.append("DOUT Failed to write memory, bus error in %d bytes at %#x" % (chunk, bad))
    c.lines.append("r %x" % IRR)
    c.reads.append(("interrupt requests", 0x100))
    c.lines.append("r %x" % MEM_BUSY)
    c.reads.append(("busy", 0))
    c.expect_memory("untouched destination", dst, bytes(n))
    return c


class Interactive:
    """A driver answering line by line, for cases whose next lines depend on
    what it answered."""

    def __init__(self, driver):
        self.process = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.errors = []

    def send(self, *lines):
        self.process.stdin.write("".join(line + "\n" for line in lines))
        self.process.stdin.flush()

    def w(self, offset, value):
        self.send("w %x %x" % (offset, value))

    def r(self, offset):
        self.send("r %x" % offset)
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the driver ended")
            if line.startswith("L 1 "):
                self.errors.append(line[4:].rstrip("\n"))
            elif line.startswith("R "):
                return int(line[2:], 16)

    def close(self):
        self.process.stdin.close()
        self.process.stdout.read()
        return self.process.wait()


def run_interleaved(driver, rng):
    """Per digest, two messages of up to 20,000 bytes: the first part of A,
    its state (HASH_H0..8, HASH_CUR_LEN_0/1) read and saved, the first part
    of B (of the same digest or, for SHA-224 and SHA-256, of the other) and
    its state saved, A restored and finished, B restored and finished. The
    first parts end on a 64-byte block, the last steps pad. Returns the
    number of failures."""
    failures = 0
    d = Interactive(driver)
    d.w(SOFT_RESET, 1)
    for clock in CLOCKS:
        d.w(clock, 1)
    d.w(CRYPTO_CTL, 7)
    d.w(HASH_XOR, 0)
    partner = {"SHA224": "SHA256", "SHA256": "SHA224"}

    def start(engine):
        d.w(HASH_CONTROL, HASH_MODE[engine])
        words = [int(INITIAL[engine][i:i + 8], 16) for i in range(0, len(INITIAL[engine]), 8)]
        for i in range(9):
            d.w(HASH_H0 + 4 * i, words[i] if i < len(words) else 0)
        d.w(HASH_LEN0, 0)
        d.w(HASH_LEN1, 0)

    def step(data, last):
        d.w(AUTO_PADDING, 1 if last else 0)
        if data:
            src = SOURCE + 2 * rng.randrange(64) + 1
            d.send("m %x %s" % (src, data.hex()))
            d.w(SRC_LLI0, src)
            d.w(SRC_LLI1, len(data))
        if last and not data:
            d.w(HASH_PAD_CFG, 4)

    def save():
        return [d.r(HASH_H0 + 4 * i) for i in range(9)] + [d.r(HASH_LEN0), d.r(HASH_LEN1)]

    def restore(engine, saved):
        d.w(HASH_CONTROL, HASH_MODE[engine])
        for i in range(9):
            d.w(HASH_H0 + 4 * i, saved[i])
        d.w(HASH_LEN0, saved[9])
        d.w(HASH_LEN1, saved[10])

    for engine in ("MD5", "SHA1", "SHA224", "SHA256"):
        other = partner[engine] if engine in partner and rng.random() < 0.5 else engine
        messages = []
        for _ in range(2):
            data = bytes(rng.getrandbits(8) for _ in range(rng.randint(64, 20000)))
            messages.append((data, 64 * rng.randint(1, len(data) // 64)))
        (a, cut_a), (b, cut_b) = messages
        start(engine)
        step(a[:cut_a], False)
        saved_a = save()
        start(other)
        step(b[:cut_b], False)
        saved_b = save()
        for name, algo, data, cut, saved in (("A", engine, a, cut_a, saved_a), ("B", other, b, cut_b, saved_b)):
            restore(algo, saved)
            step(data[cut:], True)
            digest = hashlib.new(algo.lower(), data).digest()
            got = [d.r(HASH_H0 + 4 * i) for i in range(len(digest) // 4)]
            expected = [int.from_bytes(digest[i:i + 4], "big") for i in range(0, len(digest), 4)]
            if got != expected:
                failures += 1
                print("%s interleaved with %s: message %s of %d bytes (%d, then %d) has digest %s, expected %s" %
                      (engine, other, name, len(data), cut, len(data) - cut,
                       "".join("%08x" % w for w in got), digest.hex()), file=sys.stderr)
    if d.errors:
        failures += 1
        print("interleaved digests: run log %r" % d.errors, file=sys.stderr)
    if d.close() != 0:
        failures += 1
        print("interleaved digests: the driver failed", file=sys.stderr)
    return failures


def cases_for(seed, count, engine_count):
    rng = random.Random(seed)
    ops = [ADD, SUB, MULLOW, MULHIGH, DIV, MODEXP, MODINV, REDUCTION]
    combos = [(e, p) for p in PATHS for e in ENGINES]
    engine_cases = []
    for i in range(engine_count):
        engine, path = combos[i % len(combos)]
        # The first rounds take the long lengths in turn, each engine and path.
        length = LONG[(i // len(ENGINES)) % len(LONG)] if i < len(LONG) * len(combos) else None
        engine_cases.append(make_engine_case(rng, engine, path, length))
    return ([make_case(rng, ops[i % len(ops)]) for i in range(count)] + engine_cases +
            [make_rfc7539_case(rng), make_bus_error_case(rng, "read"), make_bus_error_case(rng, "write")])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("driver", nargs="?")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--cases", type=int, default=96)
    parser.add_argument("--engine-cases", type=int, default=165)
    parser.add_argument("--seeds", help="write one fuzz seed per case into this directory")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    print("seed %d" % seed, flush=True)
    cases = cases_for(seed, args.cases, args.engine_cases)

    if args.seeds:
        os.makedirs(args.seeds, exist_ok=True)
        for i, c in enumerate(cases):
            name = NAMES[c.op] if c.op in NAMES else c.op.replace(" ", "-")
            prefix = "pka" if c.op in NAMES else "engine"
            with open(os.path.join(args.seeds, "%s-%02d-%s" % (prefix, i, name.lower())), "w") as f:
                f.write("w %x 1\n" % PKA_CLOCK + "\n".join(c.lines) + "\n")
        return 0

    cases += fifo_message_cases(random.Random(seed + 2))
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
    failures += run_interleaved(args.driver, random.Random(seed + 1))
    print("%d cases and 4 interleavings, %d failures" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
