// The crypto accelerator's symmetric engines through the register path:
// published known answers in the registers' byte layouts, the values written
// back (IV, counter, MAC, digest state, lengths, GHASH value), tunnelling,
// hardware keys, the run log, the clock gates, the engine chains of the
// data path and the refusals that must leave nothing behind.

#include "tests/models/sarnic/core/CoreRig.h"
#include "tests/models/sarnic/core/HexBytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_sarnic_engines_detail {

using sarnic_core_test::Bytes;
using sarnic_core_test::CoreRig;
using sarnic_core_test::hex;
using sarnic_core_test::toHex;
namespace reg = sarnic_core_test::reg;

// Registers of the engines.
constexpr std::uint32_t kChachaControl = 0x380;
// The 256-bit key fills eight words, 0x388 to 0x3A4, and ends just below the first nonce word at
// 0x3A8.
constexpr std::uint32_t kChachaKey = 0x388;
// Which part of the nonce this word holds depends on the layout chosen in kChachaControl. The test
// vector has 0000004a as its middle nonce word: the 96-bit layout takes it from here, the 64-bit
// layout from kChachaIv1.
constexpr std::uint32_t kChachaIv0 = 0x3A8;
constexpr std::uint32_t kChachaIv1 = 0x3AC;
constexpr std::uint32_t kChachaCounterLsb = 0x3B8;
// High half of the block counter in the 64-bit nonce layout. In the 96-bit layout the counter is
// 32 bits wide and this register supplies a nonce word instead.
constexpr std::uint32_t kChachaCounterMsb = 0x3BC;
// Eight words for the first stage's key, up to 0x41C. A 128-bit key uses the first four. The
// second stage's key follows at 0x420 with the same shape.
constexpr std::uint32_t kAesKey0 = 0x400;
constexpr std::uint32_t kAesKey1 = 0x420;
constexpr std::uint32_t kAesIv0 = 0x440;
constexpr std::uint32_t kAesIv1 = 0x450;
constexpr std::uint32_t kAesCtr = 0x460;
// A write loads the hardware key chosen by kCryptokeySel into stage 0, whatever value is written;
// kAesSk1 does the same for stage 1. The selection therefore has to be written first.
constexpr std::uint32_t kAesSk = 0x478;
constexpr std::uint32_t kAesSk1 = 0x4B4;
// Bytes of the message still to come. The engine counts it down as it consumes data, and reaching
// 0 is what finishes a CMAC or releases a short last block from the FIFO.
constexpr std::uint32_t kAesRemaining = 0x4BC;
constexpr std::uint32_t kAesControl = 0x4C0;
constexpr std::uint32_t kAesCtrNoIncrement = 0x4D8;
constexpr std::uint32_t kAesDfaIsOn = 0x4F0;
// Start of the digest state. The words are plain numbers: SHA-256 begins with 0x6a09e667 here.
// Code that loads them through put(), which is little-endian, must supply the bytes of each word
// reversed.
constexpr std::uint32_t kHashH0 = 0x640;
// While this is 1, the end of a transfer is the end of the message and the engine pads there. It
// stays set from one transfer to the next.
constexpr std::uint32_t kAutoHwPadding = 0x684;
constexpr std::uint32_t kHashXorDin = 0x688;
constexpr std::uint32_t kHashSelAesMac = 0x6A4;
// Algorithm numbers as the tests use them: 0 is MD5, 1 SHA-1, 2 SHA-256 and 10 SHA-224. With 3 no
// algorithm runs, though the length is still counted.
constexpr std::uint32_t kHashControl = 0x7C0;
// Writing 4 pads and finishes the digest of the data already handed over, for messages fed in
// steps. It reads back as 0 afterwards.
constexpr std::uint32_t kHashPadCfg = 0x7C8;
// Low word of a 64-bit count of message bytes, which carries into kHashCurLen1. Padding bytes are
// not counted.
constexpr std::uint32_t kHashCurLen0 = 0x7CC;
constexpr std::uint32_t kHashCurLen1 = 0x7D0;
constexpr std::uint32_t kGhashSubkey = 0x960;
constexpr std::uint32_t kGhashIv = 0x970;
// Makes the engine take up the subkey registers again. Without it, a subkey written after the
// first GHASH run has no effect.
constexpr std::uint32_t kGhashInit = 0x984;
constexpr std::uint32_t kCryptokeySel = 0xA38;

// AES_CONTROL fields.
constexpr std::uint32_t kDecrypt = 1;
// Cipher mode of the first stage, a three-bit field at bits 2 to 4. The cases use 0 for ECB, 1
// CBC, 2 CTR, 3 CBC-MAC, 4 no cipher, 6 OFB and 7 CMAC, so mode0(7) is 0x1C.
constexpr std::uint32_t mode0(std::uint32_t m)
{
    return m << 2;
}
// The same mode numbers for the second stage, three bits further up. It matters only together with
// kTunnel.
constexpr std::uint32_t mode1(std::uint32_t m)
{
    return m << 5;
}
constexpr std::uint32_t kTunnel = 1 << 10;
// Key size of the first stage in steps of 64 bits above 128: 0 is AES-128, 2 is AES-256 (0x2000),
// and 3 would be a 320-bit key, which the cipher library refuses.
constexpr std::uint32_t nk0(std::uint32_t n)
{
    return n << 12;
}
// In a tunnel the stages have direction bits of their own: this one makes stage 1 decrypt, and
// kTunnel0Encrypt makes stage 0 encrypt.
constexpr std::uint32_t kTunnel1Decrypt = 1 << 22;
// Feeds the second stage from the run's input in place of the first stage's output.
constexpr std::uint32_t kUsesPaddedIn = 1 << 23;
constexpr std::uint32_t kTunnel0Encrypt = 1 << 24;
// Sends the first stage's output to DOUT in place of the second's. The second stage still runs, so
// its refusal also stops the output.
constexpr std::uint32_t kMidTunnel = 1 << 25;

// CRYPTO_CTL modes.
constexpr std::uint32_t kModeAes = 1;
constexpr std::uint32_t kModeHashThenAes = 3;
constexpr std::uint32_t kModeHash = 7;
constexpr std::uint32_t kModeAesThenHash = 10;
constexpr std::uint32_t kModeChacha = 16;

// Where a run's input and output sit in the SRAM.
constexpr std::uint32_t kSource = 0x100;
// 768 bytes above kSource, more than the longest input runSram gets here, so filling the
// destination never overwrites the source.
constexpr std::uint32_t kDest = 0x400;
// Both hex digits are e, so n untouched bytes render as a string of 2n letters e, which is how the
// tests compare them.
constexpr std::uint8_t kUntouched = 0xEE;

std::string const kSp800Key = "2b7e151628aed2a6abf7158809cf4f3c";
std::string const kSp800Plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
// The SHA-256 initial state with the bytes of each word reversed, because put() assembles
// little-endian words: 67 e6 09 6a becomes 0x6a09e667, the value HASH_H0 needs.
std::string const kSha256Initial = "67e6096a85ae67bb72f36e3c3af54fa57f520e518c68059babd9831f19cde05b";

/// A core with its engines' clocks on, and the steps of a run.
template <class Core = SarnicCore>
struct EngineRig : CoreRig<Core>
{
    using CoreRig<Core>::write;
    using CoreRig<Core>::core;

    EngineRig()
    {
        // An engine whose clock is off drops its data and logs a failure, so they are all turned
        // on before a test writes anything else.
        for (std::uint32_t clock : {reg::aesClkEnable, reg::hashClkEnable, reg::chachaClkEnable, reg::dmaClkEnable})
            write(clock, 1);
    }

    /// `bytes` into the registers from `offset` up, each word little-endian.
    void put(std::uint32_t offset, Bytes const& bytes)
    {
        // Steps one register at a time. The bytes 2b 7e 15 16 become the word 0x16157e2b, and an
        // empty vector writes nothing, which the cases without an IV rely on.
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            std::uint32_t word = 0;
            // The second bound lets a length that isn't a multiple of four end inside a word; the
            // bytes beyond it stay 0.
            for (std::size_t b = 0; b < 4 && i + b < bytes.size(); ++b)
                word |= std::uint32_t{bytes[i + b]} << (8 * b);
            write(offset + static_cast<std::uint32_t>(i), word);
        }
    }
    /// The stored words of `count` registers from `offset` (write-only ones
    /// too) as bytes.
    std::string stored(std::uint32_t offset, std::uint32_t count)
    {
        Bytes bytes;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Takes the value from the register object and not through a bus read, so that
            // write-only registers can be checked as well. The bytes come out lowest first, which
            // makes this the inverse of put().
            std::uint32_t const word = core->findRegister(offset + 4 * i)->getValue();
            for (std::uint32_t b = 0; b < 4; ++b)
                bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
        }
        return toHex(bytes);
    }
    std::string words(std::uint32_t offset, std::uint32_t count)
    {
        std::string text;
        char word[9];
        for (std::uint32_t i = 0; i < count; ++i) {
            // Highest digit first, the way digests are printed: state word 0xba7816bf gives
            // "ba7816bf", where stored() would give "bf1678ba".
            std::snprintf(word, sizeof word, "%08x", core->findRegister(offset + 4 * i)->getValue());
            text += word;
        }
        return text;
    }

    /// One SRAM-to-DIN transfer of `input` from kSource in `mode`, with a
    /// DOUT destination of `input.size()` bytes at kDest over bytes
    /// kUntouched.
    void runSram(std::uint32_t mode, Bytes const& input, std::uint32_t source = kSource)
    {
        std::memcpy(core->sram() + source, input.data(), input.size());
        // Sixteen bytes more than the input are filled, so that output running past the end of a
        // partial block would show.
        std::memset(core->sram() + kDest, kUntouched, input.size() + 16);
        // The output side is set up before the input side, because the last write below starts the
        // run and the engine needs a place for its output by then.
        write(reg::sramDestAddr, kDest);
        write(reg::doutSramBytesLen, static_cast<std::uint32_t>(input.size()));
        write(reg::cryptoCtl, mode);
        write(reg::sramSrcAddr, source);
        // Writing the input length starts the transfer. It has finished when this call returns, so
        // callers check results straight away.
        write(reg::dinSramBytesLen, static_cast<std::uint32_t>(input.size()));
    }
    std::string sramHex(std::uint32_t at, std::size_t n) { return toHex(core->sram() + at, n); }
};

// Each case gets a new rig, sets the key, control, running value and message length, then runs one
// transfer. Besides the output it checks the value left for the next run, which software would
// need to continue the message.
TEST(SarnicAesEngine, KnownAnswersAndTheValuesWrittenBack)
{
    struct Case
    {
        char const* name;
        std::string key;
        std::uint32_t control;
        std::string iv;  // AES_IV_0 or, for CTR and OFB, AES_CTR_0
        std::string input;
        std::string output;  // "" for the MAC modes, which place nothing
        // Empty where the mode keeps no running value; the check is then skipped.
        std::string ivAfter;
    };
    std::string const fipsPlain = "00112233445566778899aabbccddeeff";
    // Shared by both directions. CBC carries the last ciphertext block forward, so encrypting and
    // decrypting leave the same IV, 3ff1caa1..., although one produces that block and the other
    // reads it.
    std::string const cbcCipher = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                  "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    // Two of the running values can be followed by hand. CTR adds one per block: four blocks take
    // a counter ending in fcfdfeff to fcfdff03. OFB keeps the last keystream block, which is the
    // last plaintext block XORed with the last ciphertext block: f6 ^ 30 = c6 in the first byte.
    Case const cases[] = {
        {"FIPS 197 AES-128", "009e604a6e419cd6a010ed980eea3d8a", mode0(0), "", fipsPlain,
         "69c4e0d86a7b0430d8cdb78070b4c55a", ""},
        {"FIPS 197 AES-256 decryption", "009e604a6e419cd6a010ed980eea3d8a10fc1302d7339bf5d96dc9618a7b867d",
         mode0(0) | nk0(2) | kDecrypt, "", "8ea2b7ca516745bfeafc49904b496089", fipsPlain, ""},
        {"FIPS 197 AES-256", "009e604a6e419cd6a010ed980eea3d8a10fc1302d7339bf5d96dc9618a7b867d", mode0(0) | nk0(2), "",
         fipsPlain, "8ea2b7ca516745bfeafc49904b496089", ""},
        {"SP 800-38A CBC", kSp800Key, mode0(1), "009e604a6e419cd6a010ed980eea3d8a", kSp800Plain, cbcCipher,
         "3ff1caa1681fac09120eca307586e1a7"},
        {"SP 800-38A CBC decryption", kSp800Key, mode0(1) | kDecrypt, "009e604a6e419cd6a010ed980eea3d8a", cbcCipher,
         kSp800Plain, "3ff1caa1681fac09120eca307586e1a7"},
        {"SP 800-38A CTR", kSp800Key, mode0(2), "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", kSp800Plain,
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
         "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee",
         "f0f1f2f3f4f5f6f7f8f9fafbfcfdff03"},
        {"SP 800-38A OFB", kSp800Key, mode0(6), "009e604a6e419cd6a010ed980eea3d8a", kSp800Plain,
         "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
         "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e",
         "c6d3416d29165c6fcb8e51a227ba994e"},
        // CBC-MAC: the last CBC block lands in the IV.
        {"CBC-MAC", kSp800Key, mode0(3), "009e604a6e419cd6a010ed980eea3d8a", kSp800Plain, "",
         "3ff1caa1681fac09120eca307586e1a7"},
        {"RFC 4493 CMAC of 16 bytes", kSp800Key, mode0(7), "", kSp800Plain.substr(0, 32), "",
         "070a16b46b4d4144f79bdd9dd04a287c"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        rig.put(kAesKey0, hex(c.key));
        rig.write(kAesControl, c.control);
        // Extracts the three mode bits that mode0() placed. CTR (2) and OFB (6) keep their running
        // value in the AES_CTR registers, the other modes in AES_IV.
        bool const streamMode = (c.control >> 2 & 7) == 2 || (c.control >> 2 & 7) == 6;
        rig.put(streamMode ? kAesCtr : kAesIv0, hex(c.iv));
        Bytes const input = hex(c.input);
        // Has to come before the run: the engine counts it down while consuming, and the CMAC case
        // finishes only because all 16 announced bytes arrive.
        rig.write(kAesRemaining, static_cast<std::uint32_t>(input.size()));
        rig.runSram(kModeAes, input);
        std::string const placed = rig.sramHex(kDest, input.size());
        // A MAC mode must leave the destination as runSram filled it, so for an empty expectation
        // the string of e digits stands in.
        EXPECT_EQ(c.output.empty() ? std::string(2 * input.size(), 'e') : c.output, placed);
        if (!c.ivAfter.empty()) {
            EXPECT_EQ(c.ivAfter, rig.stored(streamMode ? kAesCtr : kAesIv0, 4));
        }
        EXPECT_EQ(0u, rig.read(kAesRemaining));
        // The transfer completes whether or not output was placed.
        EXPECT_EQ(0x10u, rig.read(reg::irr) & 0x10u);
        EXPECT_TRUE(rig.logs.empty());
    }
}

// The counter moves once per block begun, including a partial last one, and AES_CTR_NO_INCREMENT
// keeps it from moving at all.
TEST(SarnicAesEngine, CounterAdvancesPerBlockStartedUnlessTold)
{
    struct Case
    {
        std::uint32_t noIncrement;
        std::string after;
    };
    // 33 bytes begin three blocks, the third for a single byte, so fffffffc advances to ffffffff.
    // With the increment off it stays at fffffffc.
    Case const cases[] = {{0, "000000000000000000000000ffffffff"}, {1, "000000000000000000000000fffffffc"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.noIncrement);
        EngineRig<> rig;
        rig.put(kAesKey0, hex(kSp800Key));
        rig.put(kAesCtr, hex("000000000000000000000000fffffffc"));
        rig.write(kAesControl, mode0(2));
        rig.write(kAesCtrNoIncrement, c.noIncrement);
        // Zero input of an odd length: two full blocks and one byte.
        rig.runSram(kModeAes, Bytes(33, 0));
        EXPECT_EQ(c.after, rig.stored(kAesCtr, 4));
        // The byte right after the output is still the fill: the third block wrote one byte, not
        // sixteen.
        EXPECT_EQ(std::string(2, 'e'), rig.sramHex(kDest + 33, 1));
    }
}

// A CMAC spread over several transfers keeps its intermediate state inside the engine. The
// remaining-bytes register alone tells it which transfer is the last.
TEST(SarnicAesEngine, CmacOverTwoRunsFinishesWhenTheRemainingBytesRunOut)
{
    EngineRig<> rig;
    rig.put(kAesKey0, hex(kSp800Key));
    rig.write(kAesControl, mode0(7));
    rig.write(kAesRemaining, 40);
    // 80 hex digits are 40 bytes: two whole blocks and a half one, which makes the final step deal
    // with an incomplete block.
    Bytes const message = hex(kSp800Plain.substr(0, 80));
    rig.runSram(kModeAes, Bytes(message.begin(), message.begin() + 16));
    EXPECT_EQ(24u, rig.read(kAesRemaining));
    // The IV registers receive only the finished MAC. The state after the first 16 bytes isn't
    // visible there.
    EXPECT_EQ(std::string(32, '0'), rig.stored(kAesIv0, 4));
    rig.runSram(kModeAes, Bytes(message.begin() + 16, message.end()));
    EXPECT_EQ("dfa66747de9ae63030ca32611497c827", rig.stored(kAesIv0, 4));
    EXPECT_EQ(0u, rig.read(kAesRemaining));
    // The second transfer had 24 bytes of room at the destination and used none of it.
    EXPECT_EQ(std::string(48, 'e'), rig.sramHex(kDest, 24));

    // The next message starts afresh.
    rig.write(kAesRemaining, 16);
    rig.runSram(kModeAes, Bytes(message.begin(), message.begin() + 16));
    // The registers still held the previous MAC when this message began. Getting the known answer
    // for 16 bytes shows that it didn't enter the calculation.
    EXPECT_EQ("070a16b46b4d4144f79bdd9dd04a287c", rig.stored(kAesIv0, 4));
}

// Four ways to wire the two stages, run on the same 32 bytes. What varies is the second stage's
// input, which stage's output is placed and the second stage's direction.
TEST(SarnicAesEngine, TunnelsRunTheSecondKeyOnTheFirstStageOrOnTheInput)
{
    struct Case
    {
        char const* name;
        std::uint32_t control;
        std::string output;
    };
    // Both stages in ECB, both encrypting: the output is E(key 1, E(key 0, input)). The cases
    // below add one flag each or replace the direction.
    std::uint32_t const ecbEcb = kTunnel | mode0(0) | mode1(0) | kTunnel0Encrypt;
    Case const cases[] = {
        {"key 1 over key 0", ecbEcb, "d023a62bdf5c1676ac4325600b2c4e86e3778fd74fee4856a839c85db727171d"},
        {"key 1 over the padded input", ecbEcb | kUsesPaddedIn,
         "e18a556701fe934a34ba4c026b35f6c1e631853118615e912099ab2c6f15350f"},
        {"the first stage's output", ecbEcb | kMidTunnel,
         "69c4e0d86a7b0430d8cdb78070b4c55a0892085605be8f349f584af993df11f8"},
        // Key 1 equal to key 0: decrypting in stage 1 undoes stage 0.
        {"encrypt then decrypt under one key", kTunnel | mode0(0) | mode1(0) | kTunnel0Encrypt | kTunnel1Decrypt,
         "00112233445566778899aabbccddeeff0102030405060708090a0b0c0d0e0f10"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        rig.put(kAesKey0, hex("009e604a6e419cd6a010ed980eea3d8a"));
        // The decrypting case needs equal keys: only then does stage 1 cancel stage 0 and the
        // plaintext come back. The other cases use two different keys so that a mix-up changes the
        // result.
        bool const roundTrip = (c.control & kTunnel1Decrypt) != 0;
        rig.put(kAesKey1, hex(roundTrip ? "009e604a6e419cd6a010ed980eea3d8a" : "10fc1302d7339bf5d96dc9618a7b867d"));
        rig.write(kAesControl, c.control);
        rig.runSram(kModeAes, hex("00112233445566778899aabbccddeeff0102030405060708090a0b0c0d0e0f10"));
        EXPECT_EQ(c.output, rig.sramHex(kDest, 32));
    }
}

// A run the cipher library refuses must leave the destination, source, IVs, counter and remaining
// bytes as they were, and log one failure. To the DMA the data still count as consumed.
TEST(SarnicAesEngine, RefusedRunsPlaceNothingAndKeepTheirRegisters)
{
    struct Case
    {
        char const* name;
        std::uint32_t control;
        std::uint32_t length;
        char const* message;
    };
    // The codes are those of mbedtls: -34 is -0x22, an invalid input length, -32 is -0x20, an
    // invalid key length, and -24832 is -0x6100, bad input to the cipher layer. CBC gets the first
    // because 20 isn't a multiple of 16.
    Case const cases[] = {
        {"CBC of 20 bytes", mode0(1), 20, "aesCbc: mbedtls_aes_crypt_cbc failed. Error code -34."},
        {"ECB under a 320-bit key", mode0(0) | nk0(3), 32, "aesEcb: mbedtls_aes_setkey_enc failed. Error code -32."},
        {"CTR under a 320-bit key", mode0(2) | nk0(3), 32, "aesCtr: mbedtls_aes_setkey_enc failed. Error code -32."},
        {"CMAC under a 320-bit key", mode0(7) | nk0(3), 32, "aesCmac: mbedtls_cipher_setup failed. Error code -24832."},
        // The first stage succeeds, the second is refused: nothing of the
        // first reaches DOUT either.
        {"mid-tunnel output before a refused stage", kTunnel | mode0(0) | mode1(1) | kTunnel0Encrypt | kMidTunnel, 20,
         "aesCbc: mbedtls_aes_crypt_cbc failed. Error code -34."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        rig.put(kAesKey0, hex(kSp800Key));
        rig.put(kAesKey1, hex(kSp800Key));
        std::string const iv = "009e604a6e419cd6a010ed980eea3d8a";
        // The running values are set to something recognisable in all three places, so that a
        // change to any of them shows, whichever one the case's mode uses.
        rig.put(kAesIv0, hex(iv));
        rig.put(kAesIv1, hex(iv));
        rig.put(kAesCtr, hex(iv));
        rig.write(kAesRemaining, c.length);
        rig.write(kAesControl, c.control);
        Bytes input(c.length);
        for (std::uint32_t i = 0; i < c.length; ++i)
            input[i] = static_cast<std::uint8_t>(i);
        rig.runSram(kModeAes, input);
        EXPECT_EQ(std::string(2 * c.length, 'e'), rig.sramHex(kDest, c.length));
        // A successful run enciphers the SRAM source in place, so the source must be checked too:
        // a refused run has to leave the plaintext there.
        EXPECT_EQ(toHex(input), rig.sramHex(kSource, c.length));
        EXPECT_EQ(iv, rig.stored(kAesIv0, 4));
        EXPECT_EQ(iv, rig.stored(kAesIv1, 4));
        EXPECT_EQ(iv, rig.stored(kAesCtr, 4));
        // Had the count gone down although no data was processed, software would continue the
        // message at the wrong place.
        EXPECT_EQ(c.length, rig.read(kAesRemaining));
        ASSERT_EQ(1u, rig.logs.size());
        EXPECT_TRUE(rig.logs[0].type);
        EXPECT_EQ(c.message, rig.logs[0].message);
        // The data count as consumed: the transfer completes, not busy.
        EXPECT_EQ(0x10u, rig.read(reg::irr) & 0x10u);
        EXPECT_EQ(0u, rig.read(reg::dinSramDmaBusy));
    }
}

// 20 bytes are one block and four bytes. Ciphers work on 16 bytes, so the engine must not let the
// other twelve of the second block reach the memory around the chunk, above all where the SRAM
// ends.
TEST(SarnicAesEngine, PartialBlocksWriteOnlyTheChunkEvenAtTheEndOfTheSram)
{
    struct Case
    {
        std::uint32_t mode;
        std::uint32_t source;
    };
    // Each mode runs once in the middle of the SRAM and once with the chunk occupying its last 20
    // bytes, 2028 to 2047, where a full second block would reach 12 bytes past the end.
    Case const cases[] = {{0, kSource}, {6, kSource}, {0, 2048 - 20}, {6, 2048 - 20}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << c.source);
        EngineRig<> rig;
        rig.put(kAesKey0, hex(kSp800Key));
        rig.put(kAesCtr, hex("009e604a6e419cd6a010ed980eea3d8a"));
        rig.write(kAesControl, mode0(c.mode));
        // Marks the twelve bytes that would complete the second block. At the end of the SRAM
        // there is nothing to mark, and the expected output is the same, so these bytes must not
        // influence it.
        if (c.source + 20 < 2048)
            std::memset(rig.core->sram() + c.source + 20, 0x5A, 12);
        rig.runSram(kModeAes, hex(kSp800Plain.substr(0, 40)), c.source);
        std::string const output =
            c.mode == 0 ? "3ad77bb40d7a3660a89ecaf32466ef976e3ca7c2" : "3b3fd92eb72dad20333449f8e83cfb4a7789508d";
        EXPECT_EQ(output, rig.sramHex(kDest, 20));
        EXPECT_EQ("eeeeeeeeeeee", rig.sramHex(kDest + 20, 6));
        // The source is enciphered in place, 20 bytes of it.
        EXPECT_EQ(output, rig.sramHex(c.source, 20));
        if (c.source + 20 < 2048) {
            // The marks survive: writing back in place also stops after 20 bytes.
            EXPECT_EQ("5a5a5a5a5a5a5a5a5a5a5a5a", rig.sramHex(c.source + 20, 12));
        }
    }
}

/// A core whose key sources a test sets.
class KeyCore : public SarnicCore
{
public:
    using SarnicCore::aesKeyBytes;
    /// The key the engine of `stage` would use in any core.
    static void aesKeyBytesOf(SarnicCore const& core, std::uint32_t stage, std::uint8_t* bytes)
    {
        (core.*&KeyCore::aesKeyBytes)(stage, bytes);
    }
    using SarnicCore::fatalError_;
    using SarnicCore::keys_;
    using SarnicCore::krtl_;
    using SarnicCore::lcs_;
};

// For each selection the test loads a hardware key over registers full of ones. It then asks the
// core which key the engine would use and, separately, what the registers show. The two must
// differ, because a hardware key must not be readable.
TEST(SarnicAesEngine, HardwareKeysFollowTheSelectionLifecycleAndFatalError)
{
    struct Case
    {
        char const* name;
        std::uint32_t select;
        std::uint32_t lcs;
        bool fatal;
        std::string key;  // eight words
    };
    std::string const z4 = std::string(32, '0');
    // Each source key has its own tens digit, so the expected words tell which one was loaded: 11
    // to 18 are Kdr, 21 to 24 Kcp and so on.
    std::string const kdr = "0000001100000012000000130000001400000015000000160000001700000018";
    // Krtl 0x000102030405060708090a0b0c0d0e0f: word 0 holds bits 31:0.
    std::string const krtl = "0c0d0e0f08090a0b0405060700010203";
    // Krtl depends on the lifecycle state: it is delivered in states 0 and 1, and in 5 and 7 the
    // engine gets zeros. The fatal error does the same to the keys tried with it, and selections 6
    // and 7 name no key. The 128-bit keys leave the upper four words 0.
    Case const cases[] = {
        {"Kdr", 0, 1, false, kdr},
        {"Krtl in device manufacture", 1, 1, false, krtl + z4},
        {"Krtl in chip manufacture", 1, 0, false, krtl + z4},
        {"Krtl in secure", 1, 5, false, z4 + z4},
        {"Krtl in return merchandise", 1, 7, false, z4 + z4},
        {"Kcp", 2, 1, false, "00000021000000220000002300000024" + z4},
        {"Kce", 3, 1, false, "00000031000000320000003300000034" + z4},
        {"Kpicv", 4, 1, false, "00000041000000420000004300000044" + z4},
        {"Kceicv", 5, 1, false, "00000051000000520000005300000054" + z4},
        {"none 6", 6, 1, false, z4 + z4},
        {"none 7", 7, 1, false, z4 + z4},
        {"Kdr under the fatal error", 0, 1, true, z4 + z4},
        {"Krtl under the fatal error", 1, 1, true, z4 + z4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Both load registers get the full table, each on a new core, since a load replaces the
        // key registers.
        for (std::uint32_t target : {kAesSk, kAesSk1}) {
            EngineRig<KeyCore> rig;
            KeyCore& core = *rig.core;
            for (std::uint32_t i = 0; i < 8; ++i)
                core.keys_.kdr[i] = 0x11 + i;
            for (std::uint32_t i = 0; i < 4; ++i) {
                core.keys_.kcp[i] = 0x21 + i;
                core.keys_.kce[i] = 0x31 + i;
                core.keys_.kpicv[i] = 0x41 + i;
                core.keys_.kceicv[i] = 0x51 + i;
            }
            // Least significant word first, which is why the expected text begins with 0c0d0e0f
            // and not with 00010203.
            core.krtl_ = {0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203};
            core.lcs_ = c.lcs;
            core.fatalError_ = c.fatal;
            // With every bit set beforehand, leftovers can't pass for a loaded key: the upper
            // words of a 128-bit key and the refused selections must come out as 0, not as
            // ffffffff.
            rig.put(kAesKey0, Bytes(32, 0xFF));
            rig.put(kAesKey1, Bytes(32, 0xFF));
            rig.write(kCryptokeySel, c.select);
            rig.write(target, 0xFFFFFFFF);
            std::uint32_t const loaded = target == kAesSk ? 0 : 1;
            // The engine keys with the hardware words, which its registers
            // never show: they hold, read and render 0.
            std::uint8_t key[32];
            // Asks for the key as the engine would take it. This includes the hardware words that
            // the registers hide.
            core.aesKeyBytes(loaded, key);
            std::string effective;
            for (std::uint32_t i = 0; i < 8; ++i) {
                char word[9];
                std::uint32_t value = 0;
                std::memcpy(&value, key + 4 * i, 4);
                std::snprintf(word, sizeof word, "%08x", value);
                effective += word;
            }
            EXPECT_EQ(c.key, effective);
            EXPECT_EQ(std::string(64, '0'), rig.words(loaded == 0 ? kAesKey0 : kAesKey1, 8));
            // The other stage's registers still hold the ones written above: a load touches its
            // own stage only.
            EXPECT_EQ(std::string(64, 'f'), rig.words(loaded == 0 ? kAesKey1 : kAesKey0, 8));
            // All ones were written to the load register, and nothing of them is kept.
            EXPECT_EQ(0u, core.findRegister(target)->getValue());
        }
    }
}

// The same secrecy seen from outside: the key comes from the OTP through a power-on reset, and
// ciphertext is the only evidence that it is in use.
TEST(SarnicAesEngine, HardwareKeysAreNeverShownButKeyTheEngine)
{
    // Secure state, Kdr 000102..1f in the OTP.
    EngineRig<> rig;
    // Word i holds the bytes 4i to 4i + 3, lowest first: i = 1 gives 0x07060504, so the eight
    // words are the bytes 00 to 1f in order.
    for (std::uint32_t i = 0; i < 8; ++i)
        rig.otp.setWord(4 * i, 0x03020100 + 0x04040404 * i);
    rig.otp.setWord(0x40, 0xFFFFFFFF);
    rig.otp.setWord(0x84, 0x00FFFF01);
    // The OTP is filled first because the core takes its keys and lifecycle state from it at this
    // reset.
    rig.core->onPowerOnReset(true);
    // The engines are clocked again after the reset; a run with the AES clock off would be dropped
    // with a log entry.
    for (std::uint32_t clock : {reg::aesClkEnable, reg::hashClkEnable, reg::chachaClkEnable})
        rig.write(clock, 1);
    rig.write(kCryptokeySel, 0);
    rig.write(kAesSk, 1);
    for (std::uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Three ways to look at a key word are tried: the printed form, the stored value and a
        // peek. All must give 0.
        ns_Sarnic::IRegister const& key = *rig.core->findRegister(kAesKey0 + 4 * i);
        EXPECT_EQ("AES_KEY_0_" + std::to_string(i) + ":[ AES_KEY_0_" + std::to_string(i) + ":0 ]", key.toString());
        EXPECT_EQ(0u, key.getValue());
        EXPECT_EQ(0u, rig.core->peekRegister(kAesKey0 + 4 * i));
    }
    // FIPS 197 C.3 under Kdr.
    rig.write(kAesControl, mode0(0) | nk0(2));
    rig.runSram(kModeAes, hex("00112233445566778899aabbccddeeff"));
    // The known answer for AES-256 under 00 to 1f, although the registers read 0: the engine does
    // use the hardware key.
    EXPECT_EQ("8ea2b7ca516745bfeafc49904b496089", rig.sramHex(kDest, 16));

    // A word software writes replaces its hardware word, and only that one.
    rig.write(kAesKey0 + 28, 0);
    EXPECT_EQ("AES_KEY_0_7:[ AES_KEY_0_7:0 ]", rig.core->findRegister(kAesKey0 + 28)->toString());
    // Runs under a mixed key, seven hardware words and the last word 0 from software.
    rig.runSram(kModeAes, hex("00112233445566778899aabbccddeeff"));
    Bytes key = hex("009e604a6e419cd6a010ed980eea3d8a101112131415161718191a1b00000000");
    // A second core gets that mixed key entirely by software. Equal ciphertext proves that the
    // other seven hardware words stayed in force.
    EngineRig<> plain;
    plain.put(kAesKey0, key);
    plain.write(kAesControl, mode0(0) | nk0(2));
    plain.runSram(kModeAes, hex("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(plain.sramHex(kDest, 16), rig.sramHex(kDest, 16));
    rig.write(kAesKey0, 0x12345678);
    // A word that software wrote is shown as usual: 0x12345678 is 305419896 in decimal.
    EXPECT_EQ("AES_KEY_0_0:[ AES_KEY_0_0:305419896 ]", rig.core->findRegister(kAesKey0)->toString());

    // A reset clears the hardware words with the registers.
    rig.write(reg::swReset, 1);
    std::uint8_t effective[32];
    // The core here is a plain SarnicCore and not a KeyCore, so the key is fetched through the
    // static helper.
    KeyCore::aesKeyBytesOf(*rig.core, 0, effective);
    EXPECT_EQ(std::string(64, '0'), toHex(effective, 32));
}

// Data sent to an unclocked engine are lost, not kept for later: the DMA completes, nothing is
// placed or counted, and the log names the engine.
TEST(SarnicEngines, ClockOffDropsTheDataAndSaysWhich)
{
    struct Case
    {
        std::uint32_t mode;
        std::uint32_t clock;
        char const* message;
    };
    Case const cases[] = {
        {kModeAes, reg::aesClkEnable, "AES operation ignored as AES Clock is Disabled"},
        {kModeHash, reg::hashClkEnable, "HASH operation ignored as HASH Clock is Disabled"},
        {kModeChacha, reg::chachaClkEnable, "CHACHA operation ignored as CHACHA Clock is Disabled"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message);
        EngineRig<> rig;
        rig.write(c.clock, 0);
        // A length a hash step would change: 32 bytes counted by mistake would make it 37.
        rig.write(kHashCurLen0, 5);
        rig.runSram(c.mode, Bytes(32, 0x33));
        ASSERT_EQ(1u, rig.logs.size());
        EXPECT_TRUE(rig.logs[0].type);
        EXPECT_EQ(c.message, rig.logs[0].message);
        EXPECT_EQ(std::string(64, 'e'), rig.sramHex(kDest, 32));
        // The input byte 0x33 renders as two 3 digits. Its survival shows that no engine worked on
        // the source in place.
        EXPECT_EQ(std::string(64, '3'), rig.sramHex(kSource, 32));
        EXPECT_EQ(5u, rig.read(kHashCurLen0));
        EXPECT_EQ(0x10u, rig.read(reg::irr) & 0x10u);
    }
}

TEST(SarnicEngines, DfaFlagSetsOnAnyWrite)
{
    EngineRig<> rig;
    EXPECT_EQ(0u, rig.read(kAesDfaIsOn));
    // Even writing 0 sets the flag, so this register can't be cleared by an ordinary write.
    rig.write(kAesDfaIsOn, 0);
    EXPECT_EQ(1u, rig.read(kAesDfaIsOn));
}

// The same three-byte message ends in two ways: in one transfer with automatic padding, or in two
// transfers followed by a padding command. Both must give the published digest.
TEST(SarnicHashEngine, DigestsOfAbcInOneStepAndInStepsFinishedByPadding)
{
    struct Case
    {
        char const* name;
        std::uint32_t control;
        std::string initial;  // state words
        std::string digest;
    };
    // SHA-224 has eight state words but a digest of seven, so the initial states and the digests
    // differ in length there.
    Case const cases[] = {
        {"MD5", 0, "67452301efcdab8998badcfe10325476", "900150983cd24fb0d6963f7d28e17f72"},
        {"SHA-1", 1, "67452301efcdab8998badcfe10325476c3d2e1f0", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"SHA-224", 10, "c1059ed8367cd5073070dd17f70e5939ffc00b316858151164f98fa7befa4fa4",
         "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {"SHA-256", 2, "6a09e667bb67ae853c6ef372a54ff53a510e527f9b05688c1f83d9ab5be0cd19",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (Case const& c : cases) {
        for (bool inSteps : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (inSteps ? " in steps" : " in one step"));
            EngineRig<> rig;
            // Eight hex digits are one four-byte register, hence half the text index as the
            // offset: the word at i = 8 goes to offset 4.
            for (std::size_t i = 0; i < c.initial.size(); i += 8)
                rig.write(kHashH0 + static_cast<std::uint32_t>(i / 2),
                          static_cast<std::uint32_t>(std::stoul(c.initial.substr(i, 8), nullptr, 16)));
            rig.write(kHashControl, c.control);
            Bytes const abc = {'a', 'b', 'c'};
            if (inSteps) {
                // Neither transfer fills a 64-byte block, so the engine must keep the partial
                // block between them. Without padding enabled, the end of a transfer isn't the end
                // of the message.
                rig.runSram(kModeHash, Bytes(abc.begin(), abc.begin() + 1));
                rig.runSram(kModeHash, Bytes(abc.begin() + 1, abc.end()));
                // Finishes the digest without any further data. Leaving it out would leave the
                // state registers short of the final block.
                rig.write(kHashPadCfg, 4);
                EXPECT_EQ(0u, rig.read(kHashPadCfg));
            } else {
                rig.write(kAutoHwPadding, 1);
                rig.runSram(kModeHash, abc);
            }
            EXPECT_EQ(c.digest, rig.words(kHashH0, static_cast<std::uint32_t>(c.digest.size() / 8)));
            // Three message bytes, although padding made the engine process a whole block.
            EXPECT_EQ(3u, rig.read(kHashCurLen0));
            // Nothing reaches DOUT.
            EXPECT_EQ("eeeeee", rig.sramHex(kDest, 3));
        }
    }
}

// The run log's text is compared exactly, line breaks and missing spaces included, because it is
// part of the model's behaviour. The end of the test checks how the XOR mask treats a short tail.
TEST(SarnicHashEngine, RunLogXorAndLengthWrap)
{
    struct Case
    {
        char const* name;
        std::uint32_t control;
        std::uint32_t xorDin;
        std::uint32_t length;
        std::uint32_t lengthBefore;
        std::string log;
        std::uint32_t len0;
        std::uint32_t len1;
        char const* warning = nullptr;
    };
    // In the second case 0xFFFFFFF0 + 32 is 0x100000010, so the low word becomes 0x10 and the high
    // word 1. The step counts as first only when the length before it was 0. The third case lacks
    // the algorithm line but still advances the length.
    Case const cases[] = {
        {"first SHA-256 step", 2, 0, 64, 0,
         " XOR DATA IN = HASH_XOR_DIN:[ HASH_XOR_DATA:0 ]\n"
         "SHA 256 : Size = 64is_first = 1 is_last = 0\n"
         " hash_hash_cur_len_0 = HASH_CUR_LEN_0:[ Length:64 ] hash_hash_cur_len_1 = HASH_CUR_LEN_1:[ Length:0 ]\n",
         64, 0},
        {"length wrapping into the high word", 1, 0, 32, 0xFFFFFFF0,
         " XOR DATA IN = HASH_XOR_DIN:[ HASH_XOR_DATA:0 ]\n"
         "SHA 1 : Size = 32is_first = 0 is_last = 0\n"
         " hash_hash_cur_len_0 = HASH_CUR_LEN_0:[ Length:16 ] hash_hash_cur_len_1 = HASH_CUR_LEN_1:[ Length:1 ]\n",
         0x10, 1,
         // The count says 48 bytes of a block came before, which no step
         // handed over.
         "sha1: state restored inside a block whose first bytes belong to another message, the digest will be "
         "wrong"},
        {"no algorithm selected", 3, 0x0000000F, 16, 0,
         " XOR DATA IN = HASH_XOR_DIN:[ HASH_XOR_DATA:15 ]\n"
         " hash_hash_cur_len_0 = HASH_CUR_LEN_0:[ Length:16 ] hash_hash_cur_len_1 = HASH_CUR_LEN_1:[ Length:0 ]\n",
         16, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        rig.write(kHashControl, c.control);
        rig.write(kHashXorDin, c.xorDin);
        // Pretends that earlier steps took place. 0xFFFFFFF0 leaves 48 when divided by the block
        // size of 64, which gives rise to the warning about a block begun elsewhere.
        rig.write(kHashCurLen0, c.lengthBefore);
        rig.runSram(kModeHash, Bytes(c.length, 0x61));
        // The warning, where there is one, is logged ahead of the run log, so this count is also
        // the run log's index.
        std::size_t const warnings = c.warning != nullptr ? 1 : 0;
        ASSERT_EQ(1u + warnings, rig.logs.size());
        if (c.warning != nullptr) {
            EXPECT_TRUE(rig.logs[0].type);
            EXPECT_EQ(c.warning, rig.logs[0].message);
        }
        EXPECT_FALSE(rig.logs[warnings].type);
        EXPECT_EQ(c.log, rig.logs[warnings].message);
        EXPECT_EQ(c.len0, rig.read(kHashCurLen0));
        EXPECT_EQ(c.len1, rig.read(kHashCurLen1));
    }

    // The mask reaches whole words only: "abcd" inverted, "ef" as it is.
    EngineRig<> rig;
    rig.put(kHashH0, hex(kSha256Initial));
    rig.write(kHashControl, 2);
    // Six bytes are one whole word and two bytes over. A mask of all ones inverts the first four,
    // and the tail goes in unmasked.
    rig.write(kHashXorDin, 0xFFFFFFFF);
    rig.write(kAutoHwPadding, 1);
    rig.runSram(kModeHash, {'a', 'b', 'c', 'd', 'e', 'f'});
    EXPECT_EQ("a4a7570d55a928eaa37f3d97c533807b8f13ebb5c60f13cdc0977bd3ddbfefcb", rig.words(kHashH0, 8));
}

// Arming controls the operation log alone. A dropped operation has to be reported even when nobody
// asked for the run log.
TEST(SarnicHashEngine, OperationLogsOnlyWhileTheRunLogIsArmed)
{
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed);
        EngineRig<> rig;
        // The core asks this function, which reads the loop variable by reference; that variable
        // outlives the rig.
        rig.core->setRunLogArmed([&armed] { return armed; });
        rig.write(kHashControl, 2);
        rig.runSram(kModeHash, Bytes(4, 0));
        rig.write(0x0D8, 7);  // the PKA SRAM data port
        rig.write(reg::hashClkEnable, 0);
        rig.runSram(kModeHash, Bytes(4, 0));
        // Failures are reported whether armed or not.
        std::vector<bool> types;
        for (auto const& log : rig.logs)
            types.push_back(log.type);
        // A type of false is an operation entry and true a failure. Armed, the hash step and the
        // PKA write each add one before the failure of the unclocked run; otherwise the failure is
        // alone.
        std::vector<bool> const expected = armed ? std::vector<bool>{false, false, true} : std::vector<bool>{true};
        EXPECT_EQ(expected, types);
        // Only the first run's four bytes count. The second came after the clock was turned off.
        EXPECT_EQ(4u, rig.read(kHashCurLen0));
    }
}

// The engine works with its own copy of the subkey, so writing the registers and changing the key
// in use are separate steps.
TEST(SarnicHashEngine, GhashKeepsItsSubkeyUntilInitAndCanBeRemoved)
{
    // GCM test case 2: C and the length block under H.
    Bytes const blocks = hex("0388dace60b6a392f328c2b971b2fe7800000000000000000000000000000080");
    EngineRig<> rig;
    rig.write(kHashSelAesMac, 2);
    rig.put(kGhashSubkey, hex("66e94bd4ef8a2c3b884cfa59ca342b2e"));
    // The first run needs no GHASH_INIT: it takes the subkey found in the registers.
    rig.runSram(kModeHash, blocks);
    EXPECT_EQ("f38cbb1ad69223dcc3457ae5b6b0f885", rig.stored(kGhashIv, 4));
    EXPECT_TRUE(rig.logs.empty());

    // A new subkey without GHASH_INIT: the old one still multiplies.
    rig.put(kGhashSubkey, Bytes(16, 0));
    // GHASH continues from the value in these registers, so repeating the first calculation
    // requires setting it back to zero.
    rig.put(kGhashIv, Bytes(16, 0));
    rig.runSram(kModeHash, blocks);
    EXPECT_EQ("f38cbb1ad69223dcc3457ae5b6b0f885", rig.stored(kGhashIv, 4));
    rig.write(kGhashInit, 1);
    rig.runSram(kModeHash, blocks);
    // The zero subkey now counts, and multiplying by zero gives zero whatever the running value
    // was. That is why it isn't cleared before this run.
    EXPECT_EQ(std::string(32, '0'), rig.stored(kGhashIv, 4));
    // GHASH data don't advance the hash length, although they arrive through the hash mode.
    EXPECT_EQ(0u, rig.read(kHashCurLen0));

    EngineRig<> removed;
    // Set before any register write, so the core is configured without the engine from the start.
    // Data sent to it are then dropped with a failure that names the parameter.
    removed.core->configure_REMOVE_GHASH_ENGINE(true);
    removed.write(kHashSelAesMac, 2);
    removed.put(kGhashSubkey, hex("66e94bd4ef8a2c3b884cfa59ca342b2e"));
    removed.runSram(kModeHash, blocks);
    EXPECT_EQ(std::string(32, '0'), removed.stored(kGhashIv, 4));
    ASSERT_EQ(1u, removed.logs.size());
    EXPECT_TRUE(removed.logs[0].type);
    EXPECT_EQ("GHASH operation ignored as GHASH is Disabled by configuration parameter REMOVE_GHASH_ENGINE",
              removed.logs[0].message);
}

// One published vector, written to the registers in both nonce layouts, must give the same
// ciphertext. The second half checks that cutting the data into runs doesn't change the keystream.
TEST(SarnicChachaEngine, VectorInBothNonceLayoutsAndItsContinuation)
{
    std::string const text = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                             "future, sunscreen would be it.";
    Bytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i);
    // Nonce 00000000 0000004a 00000000, counter 1.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "96-bit layout" : "64-bit layout");
        EngineRig<> rig;
        rig.put(kChachaKey, key);
        // Bit 10 selects the 96-bit layout.
        rig.write(kChachaControl, wide ? 1 << 10 : 0);
        rig.write(kChachaCounterLsb, 1);
        // 0000004a is the bytes 00 00 00 4a, which as a little-endian register word is 0x4A000000.
        // It is the middle word of the nonce in both layouts, which is why it moves from one
        // register to the other.
        rig.write(kChachaIv0, wide ? 0x4A000000 : 0);
        rig.write(kChachaIv1, wide ? 0 : 0x4A000000);
        rig.runSram(kModeChacha, Bytes(text.begin(), text.end()));
        EXPECT_EQ(
            "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b3571639"
            "d624e65152ab8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab77937365af90bbf7"
            "4a35be6b40b8eedf2785e42874d",
            rig.sramHex(kDest, text.size()));
        // The text takes two keystream blocks, yet the register still shows the starting counter:
        // progress is kept inside the engine.
        EXPECT_EQ(1u, rig.read(kChachaCounterLsb));
        EXPECT_EQ(0u, rig.read(kChachaCounterMsb));
        EXPECT_EQ(wide ? 0x4A000000u : 0u, rig.read(kChachaIv0));
    }

    // Runs continue one keystream, whole blocks or not: no run starts again
    // on keystream bytes that an earlier run used.
    struct Case
    {
        std::uint32_t run;
        std::uint32_t runs;
        bool sameAsOneRun;
    };
    // Whole blocks, half blocks, and 20-byte runs whose fourth covers bytes 60 to 79 and so
    // crosses the block boundary at 64.
    Case const cases[] = {{64, 2, true}, {32, 2, true}, {20, 5, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.run);
        EngineRig<> whole;
        whole.put(kChachaKey, key);
        // With zero input the output is the keystream itself, which makes the comparison direct.
        // Nonce and counter stay at 0.
        whole.runSram(kModeChacha, Bytes(c.run * c.runs, 0));
        std::string const stream = whole.sramHex(kDest, c.run * c.runs);
        EngineRig<> split;
        split.put(kChachaKey, key);
        std::string got;
        for (std::uint32_t i = 0; i < c.runs; ++i) {
            // No key, nonce or counter is written between the runs, because such a write would
            // start the keystream again.
            split.runSram(kModeChacha, Bytes(c.run, 0));
            got += split.sramHex(kDest, c.run);
        }
        if (c.sameAsOneRun)
            EXPECT_EQ(stream, got);
        else
            EXPECT_EQ(stream.substr(0, 2 * c.run) + stream.substr(0, 2 * c.run), got);
    }
}

// Both engines handle the same data in one pass. The ciphertext doesn't depend on the order, but
// the digest does, so each input path has two cases with equal output and different digests.
TEST(SarnicEngines, ChainsOfHashAndAesThroughDmaAndFifo)
{
    struct Case
    {
        char const* name;
        std::uint32_t mode;
        bool fifo;
        std::string output;
        std::string digest;
    };
    // ECB under the SP 800-38A key; the FIFO collects a whole block before
    // either engine runs.
    Case const cases[] = {
        {"mode 3 by DMA", kModeHashThenAes, false, "576076a2e3950d73f8e9bf794a7b5d95c34ab882088b5393daa9a661d6903436",
         "ca2a4fe727faaecf16ecd130a86e0885c5540c05375340445071c0657555fd42"},
        {"mode 10 by DMA", kModeAesThenHash, false, "576076a2e3950d73f8e9bf794a7b5d95c34ab882088b5393daa9a661d6903436",
         "fdc8336a8a36256b2f32c31952905824f077a17f2a2a917f0bf47896bb3cb0fe"},
        {"mode 3 by FIFO", kModeHashThenAes, true, "576076a2e3950d73f8e9bf794a7b5d95",
         "ba22b7dc95f6cc8765757be4bccf37cd92ece6d4987dc26a31e274c9be236921"},
        {"mode 10 by FIFO", kModeAesThenHash, true, "576076a2e3950d73f8e9bf794a7b5d95",
         "3106263b118f5b09e83856f3f840a1833842ce4b9854138d56ac987ab06ce620"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        rig.put(kAesKey0, hex(kSp800Key));
        rig.write(kAesControl, mode0(0));
        // The bytes of this constant are already reversed to suit put(), so the state registers
        // receive the usual initial words.
        rig.put(kHashH0, hex(kSha256Initial));
        rig.write(kHashControl, 2);
        rig.write(reg::cryptoCtl, c.mode);
        // The FIFO cases send four words, exactly one AES block. DMA moves two.
        std::uint32_t const length = c.fifo ? 16 : 32;
        rig.write(reg::dstLliWord0, 0x8000);
        // Address first and length second: writing the length makes the descriptor effective. The
        // same holds for the source below, where it starts the transfer.
        rig.write(reg::dstLliWord1, length);
        if (c.fifo) {
            // The bytes 40 to 4f in order once the words are read little-endian, matching the
            // start of the DMA cases' data.
            for (std::uint32_t word : {0x43424140u, 0x47464544u, 0x4B4A4948u, 0x4F4E4D4Cu})
                rig.write(reg::dinBuffer, word);
            // A word written to the FIFO doesn't say that the message is over, so the digest is
            // finished by command. The DMA cases use automatic padding, which must be on before
            // the source length starts the run.
            rig.write(kHashPadCfg, 4);
        } else {
            for (std::uint32_t i = 0; i < length; ++i)
                rig.memory.bytes[0x1000 + i] = static_cast<std::uint8_t>(0x40 + i);
            rig.write(kAutoHwPadding, 1);
            rig.write(reg::srcLliWord0, 0x1000);
            rig.write(reg::srcLliWord1, length);
        }
        EXPECT_EQ(c.output, toHex(rig.memory.bytes.data() + 0x8000, length));
        EXPECT_EQ(c.digest, rig.words(kHashH0, 8));
        EXPECT_EQ(length, rig.read(kHashCurLen0));
    }
}

// A long transfer is hashed in chunks of up to 4096 bytes. Padding after any chunk but the last
// would ruin the digest, so both the result and the log of the steps are checked.
TEST(SarnicHashEngine, OneTransferPastTheStagingBufferPadsOnlyItsLastChunk)
{
    struct Case
    {
        char const* name;
        std::uint32_t control;
        std::string initial;  // state words
        std::uint32_t length;
        std::string digest;
    };
    std::string const md5 = "67452301efcdab8998badcfe10325476";
    std::string const sha1 = "67452301efcdab8998badcfe10325476c3d2e1f0";
    std::string const sha224 = "c1059ed8367cd5073070dd17f70e5939ffc00b316858151164f98fa7befa4fa4";
    std::string const sha256 = "6a09e667bb67ae853c6ef372a54ff53a510e527f9b05688c1f83d9ab5be0cd19";
    // The digests of bytes 7i + 1, from Python's hashlib.
    Case const cases[] = {
        {"MD5", 0, md5, 4097, "16ccb4b15686e8d1175d394058500e21"},
        {"SHA-1", 1, sha1, 4097, "2192d4f583a101da96fd20871a60b7076ac23b8b"},
        {"SHA-224", 10, sha224, 4097, "147298e2b9679862b1eb75fe31d27a00e19e32bfb4d181919afe110f"},
        {"SHA-256", 2, sha256, 4097, "4ef3d8e05f2e1e9b2da79d218f7a74e538198d77bbb81c6c8c4464b4d4db2f4b"},
        {"MD5", 0, md5, 10000, "1052af97e7cc5ca8eeb2d10da82f1c70"},
        {"SHA-1", 1, sha1, 10000, "9d7bec0e1cef914fb212676353636bd0325038ae"},
        {"SHA-224", 10, sha224, 10000, "b610d1453b3a1245eea657c539e72df7f3b4729dab865054f6a73ade"},
        {"SHA-256", 2, sha256, 10000, "cc66b6c35e81dff25614e94163e124a469ff11ee29a7892248ab62a288aaf187"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " of " << c.length);
        EngineRig<> rig;
        for (std::size_t i = 0; i < c.initial.size(); i += 8)
            rig.write(kHashH0 + static_cast<std::uint32_t>(i / 2),
                      static_cast<std::uint32_t>(std::stoul(c.initial.substr(i, 8), nullptr, 16)));
        rig.write(kHashControl, c.control);
        rig.write(kAutoHwPadding, 1);
        rig.write(reg::cryptoCtl, kModeHash);
        for (std::uint32_t i = 0; i < c.length; ++i)
            rig.memory.bytes[0x1000 + i] = static_cast<std::uint8_t>(7 * i + 1);
        rig.write(reg::srcLliWord0, 0x1000);
        // Starts the single transfer of the whole message; the division into chunks happens inside
        // the core.
        rig.write(reg::srcLliWord1, c.length);
        EXPECT_EQ(c.digest, rig.words(kHashH0, static_cast<std::uint32_t>(c.digest.size() / 8)));
        EXPECT_EQ(c.length, rig.read(kHashCurLen0));
        // One step per chunk, the last one alone finishing.
        std::vector<bool> lastSteps;
        // Each step leaves one log entry, which says whether it finished the message.
        for (auto const& log : rig.logs)
            lastSteps.push_back(log.message.find("is_last = 1") != std::string::npos);
        // Length divided by 4096, rounded up: 4097 gives two steps, the last with a single byte,
        // and 10000 gives three, the last with 1808.
        std::vector<bool> expected((c.length + 4095) / 4096, false);
        expected.back() = true;
        EXPECT_EQ(expected, lastSteps);
    }
}

// Software may interleave messages by saving and restoring the hash registers. Two messages are
// each interrupted after whole blocks, and the digests come out right only if the engine takes its
// state from the registers and not from what it last processed.
TEST(SarnicHashEngine, StatesSavedAndRestoredBetweenTwoMessagesFinishRight)
{
    struct Case
    {
        char const* name;
        std::uint32_t control;
        std::string initial;
        std::string digestA;  // 133 bytes 7i + 1
        std::string digestB;  // 65 bytes 0x5A
    };
    Case const cases[] = {
        {"MD5", 0, "67452301efcdab8998badcfe10325476", "9c38871b6d6384fbc83697876cf68d8f",
         "c878211428b719b9ce802a0359044247"},
        {"SHA-1", 1, "67452301efcdab8998badcfe10325476c3d2e1f0", "a5727c0ed09feee6d24d2b24e04c9bd45871932e",
         "f9619e0496c7fbeff2f2b4f3f93ed379329fe7d6"},
        {"SHA-224", 10, "c1059ed8367cd5073070dd17f70e5939ffc00b316858151164f98fa7befa4fa4",
         "59e7138cfdb1a499e581a257a20ec7e8a6715da556c9b078b4955ca2",
         "d491bb8f1c206f6c3daf83f70fa11e098d0475ab254a1229a955cf54"},
        {"SHA-256", 2, "6a09e667bb67ae853c6ef372a54ff53a510e527f9b05688c1f83d9ab5be0cd19",
         "e77f2f0c4fb6a0462bb1f92c1e6a4e00ad034b1f7b1c1e70556dd84cfb2be142",
         "b8de0db62b6c87db61345504a8038bf973d987e8d2111abd8beb407c0bf3d9db"},
    };
    // HASH_H0..8, HASH_CUR_LEN_0 and _1: what software saves of a message.
    using Saved = std::vector<std::uint32_t>;
    auto const save = [](EngineRig<>& rig) {
        Saved words;
        for (std::uint32_t i = 0; i < 9; ++i)
            words.push_back(rig.read(kHashH0 + 4 * i));
        words.push_back(rig.read(kHashCurLen0));
        words.push_back(rig.read(kHashCurLen1));
        return words;
    };
    // Puts back the state and the length together: the length goes into the padding, so a restored
    // state with another message's length would finish wrongly.
    auto const restore = [](EngineRig<>& rig, Saved const& words) {
        for (std::uint32_t i = 0; i < 9; ++i)
            rig.write(kHashH0 + 4 * i, words[i]);
        rig.write(kHashCurLen0, words[9]);
        rig.write(kHashCurLen1, words[10]);
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        rig.write(kHashControl, c.control);
        Bytes a(133);
        for (std::uint32_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<std::uint8_t>(7 * i + 1);
        Bytes const b(65, 0x5A);
        Saved fresh;
        for (std::size_t i = 0; i < c.initial.size(); i += 8)
            fresh.push_back(static_cast<std::uint32_t>(std::stoul(c.initial.substr(i, 8), nullptr, 16)));
        // Fills up to the eleven saved words with zeros: state words the algorithm doesn't use,
        // and both halves of the length, which marks a new message.
        fresh.resize(11, 0);

        restore(rig, fresh);
        // 128 of 133 bytes, exactly two blocks. Interrupting at a block boundary matters because
        // the saved registers have no room for the bytes of an unfinished block.
        rig.runSram(kModeHash, Bytes(a.begin(), a.begin() + 128));
        Saved const savedA = save(rig);
        restore(rig, fresh);
        // One block of message B, with A still unfinished.
        rig.runSram(kModeHash, Bytes(b.begin(), b.begin() + 64));
        Saved const savedB = save(rig);

        restore(rig, savedA);
        rig.write(kAutoHwPadding, 1);
        // The last five bytes of A, now with padding.
        rig.runSram(kModeHash, Bytes(a.begin() + 128, a.end()));
        EXPECT_EQ(c.digestA, rig.words(kHashH0, static_cast<std::uint32_t>(c.digestA.size() / 8)));
        restore(rig, savedB);
        // One byte is left of B. Automatic padding is still on from A's ending, so this transfer
        // finishes the message as well.
        rig.runSram(kModeHash, Bytes(b.begin() + 64, b.end()));
        EXPECT_EQ(c.digestB, rig.words(kHashH0, static_cast<std::uint32_t>(c.digestB.size() / 8)));
        // No failure or warning may appear: restoring at a block boundary is legitimate, unlike
        // the restored length inside a block that the run log test uses.
        for (auto const& log : rig.logs)
            EXPECT_FALSE(log.type) << log.message;
    }
}

/// The RFC 7539 section 2.4.2 key, nonce 00000000 0000004a 00000000 and
/// counter 1, in the 64-bit nonce layout.
template <class Rig>
void loadRfc7539(Rig& rig)
{
    Bytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i);
    // Rewriting any of these registers also restarts the keystream, so calling this on a used core
    // begins at counter 1 again.
    rig.put(kChachaKey, key);
    rig.write(kChachaCounterLsb, 1);
    rig.write(kChachaIv0, 0);
    rig.write(kChachaIv1, 0x4A000000);
}

// Single words are far shorter than a keystream block, so each must continue where the previous
// one stopped, and a transfer from SRAM must continue after the FIFO.
TEST(SarnicChachaEngine, WordsThroughTheFifoContinueOneKeystream)
{
    // The vector's plaintext word by word, its last two bytes by the SRAM.
    std::string const text = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                             "future, sunscreen would be it.";
    EngineRig<> rig;
    loadRfc7539(rig);
    rig.write(reg::cryptoCtl, kModeChacha);
    rig.write(reg::dstLliWord0, 0x8000);
    // Room for the whole text, both the words and the tail, so one destination serves both input
    // paths.
    rig.write(reg::dstLliWord1, static_cast<std::uint32_t>(text.size()));
    // The text has 114 bytes: 28 words through the FIFO, and two bytes that don't make a word.
    std::size_t const words = text.size() / 4;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint32_t word = 0;
        std::memcpy(&word, text.data() + 4 * i, 4);
        rig.write(reg::dinBuffer, word);
    }
    std::memcpy(rig.core->sram() + kSource, text.data() + 4 * words, text.size() - 4 * words);
    rig.write(reg::sramSrcAddr, kSource);
    // Starts the two-byte transfer, which picks up the keystream at byte 112.
    rig.write(reg::dinSramBytesLen, static_cast<std::uint32_t>(text.size() - 4 * words));
    EXPECT_EQ("6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b3571639"
              "d624e65152ab8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab77937365af90bbf7"
              "4a35be6b40b8eedf2785e42874d",
              toHex(rig.memory.bytes.data() + 0x8000, text.size()));
    EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
    EXPECT_TRUE(rig.logs.empty());
}

// The engine continues its keystream between runs, so software needs a way to begin anew: a write
// to one of the setup registers does it, even when the value is the same.
TEST(SarnicChachaEngine, AWriteOfKeyNonceOrCounterStartsTheKeystreamAgain)
{
    // 96 bytes of keystream in one run from the registers as loaded.
    EngineRig<> whole;
    loadRfc7539(whole);
    // One and a half blocks, enough to cover the 80 bytes that the cases below compare.
    whole.runSram(kModeChacha, Bytes(96, 0));
    std::string const stream = whole.sramHex(kDest, 96);

    // Eight zero words through the FIFO: the first 32 bytes of the stream,
    // not its first word eight times.
    EngineRig<> fifo;
    loadRfc7539(fifo);
    fifo.write(reg::cryptoCtl, kModeChacha);
    fifo.write(reg::sramDestAddr, kDest);
    fifo.write(reg::doutSramBytesLen, 32);
    // Had each word restarted the keystream, the output would repeat its first four bytes eight
    // times.
    for (int i = 0; i < 8; ++i)
        fifo.write(reg::dinBuffer, 0);
    EXPECT_EQ(stream.substr(0, 64), fifo.sramHex(kDest, 32));

    struct Case
    {
        char const* name;
        std::uint32_t offset;
        std::uint32_t value;
    };
    // The values are the ones already loaded: 0x03020100 is key bytes 00 to 03. A difference in
    // the output can then come only from the write itself.
    Case const cases[] = {
        {"the same counter written again", kChachaCounterLsb, 1},
        {"a key word", kChachaKey, 0x03020100},
        {"a nonce word", kChachaIv1, 0x4A000000},
        {"the 96-bit nonce word", kChachaCounterMsb, 0},
        {"the control", kChachaControl, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        loadRfc7539(rig);
        // 40 bytes stop inside a block and leave 24 bytes of keystream unused. The write below
        // must discard them as well.
        rig.runSram(kModeChacha, Bytes(40, 0));
        EXPECT_EQ(stream.substr(0, 80), rig.sramHex(kDest, 40));
        // Rewritten with the value it holds: the stream starts again.
        rig.write(c.offset, c.value);
        rig.runSram(kModeChacha, Bytes(40, 0));
        EXPECT_EQ(stream.substr(0, 80), rig.sramHex(kDest, 40));
        // Not rewritten: the stream goes on.
        rig.runSram(kModeChacha, Bytes(40, 0));
        // Bytes 40 to 79 of the stream, which includes the 24 left over and the start of the next
        // block.
        EXPECT_EQ(stream.substr(80, 80), rig.sramHex(kDest, 40));
    }

    // A new key: its own stream, not the rest of the old one.
    EngineRig<> rekeyed;
    loadRfc7539(rekeyed);
    rekeyed.runSram(kModeChacha, Bytes(64, 0));
    rekeyed.put(kChachaKey, Bytes(32, 0x77));
    rekeyed.runSram(kModeChacha, Bytes(64, 0));
    EngineRig<> fresh;
    loadRfc7539(fresh);
    fresh.put(kChachaKey, Bytes(32, 0x77));
    fresh.runSram(kModeChacha, Bytes(64, 0));
    // The comparison core never used the old key. Equal output means that neither the old key nor
    // the old position survived the change.
    EXPECT_EQ(fresh.sramHex(kDest, 64), rekeyed.sramHex(kDest, 64));
}

// AES can't run on a single word, so the FIFO holds words back until it has four. A block that has
// to wait for its destination must be enciphered once, when it leaves, or CBC and CTR would
// advance twice.
TEST(SarnicAesEngine, TheFifoCollectsWholeBlocksAndEnciphersEachOnce)
{
    struct Case
    {
        char const* name;
        std::uint32_t control;
        std::string iv;  // AES_IV_0, or AES_CTR_0 for CTR
        std::string output;
        std::string ivAfter;
    };
    std::string const iv = "009e604a6e419cd6a010ed980eea3d8a";
    Case const cases[] = {
        {"ECB", mode0(0), "",
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4",
         ""},
        {"CBC", mode0(1), iv,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
         "3ff1caa1681fac09120eca307586e1a7"},
        {"CTR", mode0(2), "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
         "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee",
         "f0f1f2f3f4f5f6f7f8f9fafbfcfdff03"},
    };
    for (Case const& c : cases) {
        // The second round sets the destination only after the first block has arrived.
        for (bool late : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (late ? ", DOUT configured late" : ""));
            EngineRig<> rig;
            rig.put(kAesKey0, hex(kSp800Key));
            bool const ctr = (c.control >> 2 & 7) == 2;
            // The ECB case has an empty IV, for which put() writes nothing.
            rig.put(ctr ? kAesCtr : kAesIv0, hex(c.iv));
            rig.write(kAesControl, c.control);
            rig.write(reg::cryptoCtl, kModeAes);
            if (!late) {
                rig.write(reg::dstLliWord0, 0x8000);
                rig.write(reg::dstLliWord1, 64);
            }
            Bytes const plain = hex(kSp800Plain);
            for (std::size_t i = 0; i < plain.size(); i += 4) {
                std::uint32_t word = 0;
                std::memcpy(&word, plain.data() + i, 4);
                rig.write(reg::dinBuffer, word);
                // i = 12 is the fourth word, the one that completes the first block and finds
                // nowhere to go.
                if (late && i == 12) {
                    // A whole block waits for a destination; nothing of it
                    // has been enciphered, no running value moved.
                    EXPECT_EQ(std::vector<std::string>{"DOUT should be configured"}, rig.messages());
                    EXPECT_EQ(0u, rig.read(reg::fifoInEmpty));
                    EXPECT_EQ(c.iv.empty() ? std::string(32, '0') : c.iv, rig.stored(ctr ? kAesCtr : kAesIv0, 4));
                    rig.write(reg::dstLliWord0, 0x8000);
                    // Writing the length releases the waiting block at once, which the empty FIFO
                    // confirms. The remaining three blocks then flow as in the other round.
                    rig.write(reg::dstLliWord1, 64);
                    EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
                }
            }
            EXPECT_EQ(c.output, toHex(rig.memory.bytes.data() + 0x8000, 64));
            if (!c.ivAfter.empty()) {
                // Had the waiting block been enciphered twice, the counter would end one too high
                // and the CBC chain would be different.
                EXPECT_EQ(c.ivAfter, rig.stored(ctr ? kAesCtr : kAesIv0, 4));
            }
            EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
            EXPECT_EQ(0x880u, rig.read(reg::irr));
            std::size_t const refusals = late ? 1 : 0;
            EXPECT_EQ(refusals, rig.logs.size());
        }
    }
}

/// `bytes`, whole words, to the DIN FIFO word by word.
void feedWords(EngineRig<>& rig, Bytes const& bytes)
{
    // Bytes after the last whole word are left out, so callers pass lengths that are multiples of
    // four.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        rig.write(reg::dinBuffer, word);
    }
}

// A message needn't end on a block. When the remaining bytes are used up, the FIFO lets the short
// block go without waiting for four words, and ignores bytes of the last word that lie beyond the
// end.
TEST(SarnicAesEngine, TheFifoEndsAMessageWhereTheRemainingBytesSay)
{
    struct Case
    {
        char const* name;
        std::uint32_t control;
        std::size_t length;   // of the SP 800-38A plaintext, AES_REMAINING_BYTES
        std::string running;  // AES_CTR_0 for CTR and OFB, else AES_IV_0
        std::string output;   // none for a MAC
        std::string after;    // the MAC, or the counter or feedback
        bool eachWord;        // every word goes on as it arrives
        // In the expected values 0x80 is absent where no output is placed, and 0x800 is absent
        // where the message doesn't complete.
        std::uint32_t irr;
        std::uint32_t remaining;
        std::vector<std::string> logs;
    };
    std::string const zero(32, '0');
    // The values afterwards can be followed by hand. CTR starts two blocks, so feff ends as ff01.
    // OFB keeps the whole second keystream block though four bytes of it were used: ae ^ 77 = d9.
    // CBC keeps its first ciphertext block and has 20 - 16 = 4 bytes left; its last four output
    // bytes are the memory's initial zeros.
    Case const cases[] = {
        {"CMAC of RFC 4493's 40 bytes",
         mode0(7),
         40,
         zero,
         "",
         "dfa66747de9ae63030ca32611497c827",
         false,
         0x800,
         0,
         {}},
        // The last word's two bytes past the end are not the message's.
        {"CMAC of 38 bytes", mode0(7), 38, zero, "", "50bce05de841870a2f104e1965dab873", false, 0x800, 0, {}},
        {"CTR of 20 bytes",
         mode0(2),
         20,
         "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
         "874d6191b620e3261bef6864990db6ce9806f66b",
         "f0f1f2f3f4f5f6f7f8f9fafbfcfdff01",
         false,
         0x880,
         0,
         {}},
        {"OFB of 20 bytes",
         mode0(6),
         20,
         "009e604a6e419cd6a010ed980eea3d8a",
         "3b3fd92eb72dad20333449f8e83cfb4a7789508d",
         "d9a4dada0892239f6b8b3d7680e15674",
         false,
         0x880,
         0,
         {}},
        {"ECB of 20 bytes", mode0(0), 20, zero, "3ad77bb40d7a3660a89ecaf32466ef976e3ca7c2", zero, false, 0x880, 0, {}},
        {"none, 20 bytes", mode0(4), 20, zero, kSp800Plain.substr(0, 40), zero, true, 0x880, 0, {}},
        // The partial block is refused, as by DMA: the rest is not placed and
        // the message does not complete.
        {"CBC of 20 bytes",
         mode0(1),
         20,
         "009e604a6e419cd6a010ed980eea3d8a",
         "7649abac8119b246cee98e9b12e9197d00000000",
         "7649abac8119b246cee98e9b12e9197d",
         false,
         0x80,
         4,
         {"aesCbc: mbedtls_aes_crypt_cbc failed. Error code -34."}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        rig.put(kAesKey0, hex(kSp800Key));
        std::uint32_t const running = (c.control >> 2 & 7) == 2 || (c.control >> 2 & 7) == 6 ? kAesCtr : kAesIv0;
        rig.put(running, hex(c.running));
        rig.write(kAesRemaining, static_cast<std::uint32_t>(c.length));
        rig.write(kAesControl, c.control);
        rig.write(reg::cryptoCtl, kModeAes);
        // A MAC places nothing, so those cases run with no destination at all and must not wait
        // for one.
        if (!c.output.empty()) {
            rig.write(reg::dstLliWord0, 0x8000);
            rig.write(reg::dstLliWord1, static_cast<std::uint32_t>(c.length));
        }
        Bytes const plain = hex(kSp800Plain);
        // Rounds up to whole words: 38 bytes take ten words, the last of which carries two bytes
        // of plaintext that are not part of the message.
        for (std::size_t i = 0; i < c.length; i += 4) {
            feedWords(rig, Bytes(plain.begin() + i, plain.begin() + i + 4));
            if (c.eachWord) {
                // Without a cipher there is no block to collect, so no word may stay behind in the
                // FIFO.
                EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
            }
        }
        if (!c.output.empty()) {
            EXPECT_EQ(c.output, toHex(rig.memory.bytes.data() + 0x8000, c.length));
        }
        EXPECT_EQ(c.after, rig.stored(running, 4));
        EXPECT_EQ(c.remaining, rig.read(kAesRemaining));
        // Empty also after the refused CBC block: its data are dropped, not kept for another
        // attempt.
        EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
        EXPECT_EQ(c.irr, rig.read(reg::irr));
        EXPECT_EQ(c.logs, rig.messages());
    }
}

// An unfinished CMAC leaves hidden state: the chained value, the count and words in the FIFO. If
// any of it survived a reset, the next message's MAC would be wrong, so known answers are computed
// after each kind of reset.
TEST(SarnicAesEngine, EveryResetEndsAnUnfinishedCmac)
{
    struct Reset
    {
        char const* name;
        void (*run)(EngineRig<>&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointers of the
    // struct.
    Reset const resets[] = {
        {"soft reset", [](EngineRig<>& rig) { rig.write(reg::swReset, 1); }},
        {"system reset",
         [](EngineRig<>& rig) {
             // Asserts the reset and then releases it.
             rig.core->onSystemReset(true);
             rig.core->onSystemReset(false);
         }},
        {"power-on reset", [](EngineRig<>& rig) { rig.powerOn(); }},
    };
    // RFC 4493's examples 2 to 4.
    struct Example
    {
        std::size_t length;
        std::string mac;
    };
    Example const examples[] = {{16, "070a16b46b4d4144f79bdd9dd04a287c"},
                                {40, "dfa66747de9ae63030ca32611497c827"},
                                {64, "51f0bebf7e3b9d92fc49741779363cfe"}};
    Bytes const plain = hex(kSp800Plain);
    for (Reset const& reset : resets) {
        SCOPED_TRACE(reset.name);
        EngineRig<> rig;
        // Everything a reset may clear, in one place, because it is needed again afterwards. The
        // hash and ChaCha clocks aren't used here.
        auto const setUp = [&rig] {
            for (std::uint32_t clock : {reg::aesClkEnable, reg::dmaClkEnable})
                rig.write(clock, 1);
            rig.put(kAesKey0, hex(kSp800Key));
            rig.write(kAesControl, mode0(7));
            rig.write(reg::cryptoCtl, kModeAes);
        };
        setUp();
        // 40 bytes of a 64-byte message.
        rig.write(kAesRemaining, 64);
        // Two blocks are processed, and the last eight bytes wait in the FIFO for the rest of a
        // third.
        feedWords(rig, Bytes(plain.begin(), plain.begin() + 40));
        // 64 - 32: only processed bytes are subtracted, not the eight that wait.
        EXPECT_EQ(32u, rig.read(kAesRemaining));
        EXPECT_EQ(0u, rig.read(reg::fifoInEmpty));
        EXPECT_EQ(std::string(32, '0'), rig.stored(kAesIv0, 4));
        reset.run(rig);
        // The reset discarded the two waiting words; otherwise they would become the start of the
        // next message.
        EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
        setUp();
        // Six messages in a row with no reset in between, so each also checks that the one before
        // it left nothing behind.
        for (Example const& example : examples) {
            for (bool fifo : {true, false}) {
                SCOPED_TRACE(testing::Message() << example.length << (fifo ? " bytes by FIFO" : " bytes by DMA"));
                Bytes const message(plain.begin(), plain.begin() + example.length);
                // Announces the length of a new message. The previous one must have counted down
                // to 0, which is checked at the end of each round.
                rig.write(kAesRemaining, static_cast<std::uint32_t>(example.length));
                if (fifo) {
                    feedWords(rig, message);
                } else {
                    std::memcpy(rig.memory.bytes.data() + 0x1000, message.data(), message.size());
                    rig.write(reg::srcLliWord0, 0x1000);
                    rig.write(reg::srcLliWord1, static_cast<std::uint32_t>(message.size()));
                }
                // The register still held the MAC of the message before, and that must not be
                // chained into this one.
                EXPECT_EQ(example.mac, rig.stored(kAesIv0, 4));
                EXPECT_EQ(0u, rig.read(kAesRemaining));
            }
        }
    }
}

// A block waiting for a destination belongs to the message that was set up when it arrived.
// Changing that setup meanwhile must drop it; enciphering it under a new key or IV would mix two
// messages.
TEST(SarnicAesEngine, AHeldBlockGoesOnUnderItsOwnKeyOrNotAtAll)
{
    struct Case
    {
        char const* name;
        std::uint32_t offset;  // written between the two destinations
        std::uint32_t value;
        std::string second;  // what the second destination receives
    };
    std::string const untouched(32, 'e');
    // The expectation is either the correct ciphertext of the second block or untouched memory.
    // The engine selection case writes the value already there, so the write alone drops the
    // block, not a change. The ChaCha case shows that setup of another engine counts too.
    Case const cases[] = {
        // The second block under the first key.
        {"a write that sets up no message", reg::sramAddr, 0, "f5d3d58503b9699de785895a96fdbaaf"},
        // A new message's setup: the held block is dropped.
        {"a key word", kAesKey0, 0x12345678, untouched},
        {"a hardware key", kAesSk, 0, untouched},
        {"the IV", kAesIv0, 1, untouched},
        {"the counter", kAesCtr, 1, untouched},
        {"the message length", kAesRemaining, 32, untouched},
        {"the AES configuration", kAesControl, mode0(0) | nk0(1), untouched},
        {"the engine selection", reg::cryptoCtl, kModeAes, untouched},
        {"a ChaCha key word", kChachaKey, 1, untouched},
    };
    Bytes const plain = hex(kSp800Plain);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig<> rig;
        rig.put(kAesKey0, hex(kSp800Key));
        rig.write(kAesControl, mode0(0));
        rig.write(reg::cryptoCtl, kModeAes);
        rig.write(reg::dstLliWord0, 0x8000);
        // Room for one block only, so that the second has to wait.
        rig.write(reg::dstLliWord1, 16);
        // Two blocks: the first placed, the second held for want of room.
        feedWords(rig, Bytes(plain.begin(), plain.begin() + 32));
        EXPECT_EQ("3ad77bb40d7a3660a89ecaf32466ef97", toHex(rig.memory.bytes.data() + 0x8000, 16));
        EXPECT_EQ(0u, rig.read(reg::fifoInEmpty));
        // The write under test, made while the second block waits and before it gets a
        // destination.
        rig.write(c.offset, c.value);
        // Filled so that a dropped block can be told from one that was placed.
        std::memset(rig.memory.bytes.data() + 0x9000, 0xEE, 16);
        rig.write(reg::dstLliWord0, 0x9000);
        // The destination becomes effective here, and a block still held is enciphered and placed
        // at once.
        rig.write(reg::dstLliWord1, 16);
        EXPECT_EQ(c.second, toHex(rig.memory.bytes.data() + 0x9000, 16));
        // Empty in both outcomes: the block has either been placed or dropped.
        EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
    }
}

}  // namespace test_sarnic_engines_detail
