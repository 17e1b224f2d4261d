// The algorithms under the crypto accelerator's engines, called directly:
// published known answers for every algorithm in the layouts the engines use
// (digests as big-endian state words, running IV, counter and GHASH values),
// the split runs the engines make, and the refusals that must write nothing.

#include "models/sarnic/core/MbedtlsWrapper.h"

#include "tests/models/sarnic/core/HexBytes.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_mbedtls_wrapper_detail {

using sarnic_core_test::Bytes;
using sarnic_core_test::hex;
using sarnic_core_test::toHex;

// Prints each word by value, highest digit first, so the text does not depend on the host's byte
// order. Leading zeros are kept: the word 1 becomes "00000001", eight digits plus the terminator
// that word[9] has room for.
std::string wordsHex(std::uint32_t const* words, std::size_t n)
{
    std::string out;
    char word[9];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(word, sizeof word, "%08x", words[i]);
        out += word;
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty log and a wrapper
// that has hashed or encrypted nothing. The order of the members matters: algo is initialised from
// runLog, which therefore has to come first.
struct Fixture : ::testing::Test
{
    std::vector<std::string> log;
    ns_Sarnic::CryptoRunLog runLog = [this](bool type, char const* text) {
        // The type flag becomes a leading "1 " or "0 ", so one string comparison checks both flag
        // and text.
        log.push_back((type ? "1 " : "0 ") + std::string(text));
    };
    MbedtlsWrapper algo{runLog};
};

using SarnicAlgorithms = Fixture;

Bytes const kSp800Key = hex("2b7e151628aed2a6abf7158809cf4f3c");
// 40 bytes, two and a half AES blocks: the tests take the first 20 for a partial block, the first
// 32 for whole blocks and all 40 for CMAC.
Bytes const kSp800Plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411");

TEST_F(SarnicAlgorithms, DigestsOfAbcInOneStepAndInSteps)
{
    enum Algo
    {
        Md5,
        Sha1,
        Sha224,
        Sha256
    };
    struct Case
    {
        Algo algo;
        std::size_t words;
        // The state words the caller must supply before the first step. Shorter algorithms leave
        // the rest zero: MD5 fills four of the eight.
        std::uint32_t initial[8];
        char const* message;
        char const* digest;
    };
    // 56 bytes: with the 0x80 byte and the 8-byte length this no longer fits into one 64-byte
    // block, so the padding spills into a second one.
    char const* const kLong = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    Case const cases[] = {
        {Md5, 4, {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {Sha1,
         5,
         {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0},
         "abc",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {Sha224,
         8,
         {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939, 0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4},
         "abc",
         "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {Sha256,
         8,
         {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
         "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Sha256,
         8,
         {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
         kLong,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    // Gives the four digests one signature so that the cases can be table driven. The argument
    // before is the number of message bytes hashed in earlier steps, and state is both input and
    // output.
    auto step = [this](Algo which, char const* data, std::size_t n, std::uint32_t* state, std::uint64_t before,
                       bool first, bool last) {
        auto const* in = reinterpret_cast<std::uint8_t const*>(data);
        auto const length = static_cast<std::uint32_t>(n);
        switch (which) {
        case Md5:
            return algo.md5(in, length, state, before, first, last);
        case Sha1:
            return algo.sha1(in, length, state, before, first, last);
        case Sha224:
            return algo.sha224(in, length, state, before, first, last);
        case Sha256:
            return algo.sha256(in, length, state, before, first, last);
        }
        return false;
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.digest);
        // Eight hex digits make a word. SHA-224 works on eight state words but its digest has
        // seven, so the count comes from the expected text: 56 / 8 = 7.
        std::size_t const digestWords = std::strlen(c.digest) / 8;
        std::size_t const n = std::strlen(c.message);
        std::uint32_t state[8];
        std::memcpy(state, c.initial, sizeof state);
        // First and last at once: state goes in as the initial values and comes out as the
        // finished digest.
        ASSERT_TRUE(step(c.algo, c.message, n, state, 0, true, true));
        EXPECT_EQ(c.digest, wordsHex(state, digestWords));

        // Three steps, the middle one neither first nor last; the split
        // leaves a partial block in the context between steps.
        std::memcpy(state, c.initial, sizeof state);
        // For "abc" the cuts are 1 and 2, one byte a step; for the 56-byte message they are 18 and
        // 37, giving steps of 18, 19 and 19 bytes. Either way no 64-byte block is full before the
        // last step, so the state words alone cannot carry the message.
        std::size_t const cut1 = n / 3;
        std::size_t const cut2 = 2 * n / 3;
        ASSERT_TRUE(step(c.algo, c.message, cut1, state, 0, true, false));
        ASSERT_TRUE(step(c.algo, c.message + cut1, cut2 - cut1, state, cut1, false, false));
        ASSERT_TRUE(step(c.algo, c.message + cut2, n - cut2, state, cut2, false, true));
        EXPECT_EQ(c.digest, wordsHex(state, digestWords));
    }
    // Correct use logs nothing, in one step or in several.
    EXPECT_TRUE(log.empty());

    // Two messages through one object, each state saved after its first
    // block and restored for its rest: the padding counts each message's
    // own bytes, whatever the object hashed in between.
    struct Interleaved
    {
        Algo algo;
        Algo other;
        // Number of state words compared: 7 for SHA-224, whose eighth word is not part of the
        // digest.
        std::size_t words;
        std::uint32_t initial[8];
        char const* digest;  // of 64 bytes 'a' and then "abc"
    };
    Interleaved const interleaved[] = {
        {Sha256,
         Sha224,
         8,
         {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
         "18917c887594f95a0a81701c589533ff21c74b1fb567e4521272f37815a64275"},
        {Sha224,
         Sha256,
         7,
         {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939, 0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4},
         "342f8ae8d21ffd7644db07a1c3ecee2429f98107c257f733356ed276"},
        {Md5, Md5, 4, {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, "df0f5d0c5cbd59ac5e9a9a65499cceb9"},
    };
    // Exactly one block, so after the first step the whole message so far is contained in the
    // state words and no loose bytes are left behind in the object.
    std::string const block(64, 'a');
    for (Interleaved const& c : interleaved) {
        SCOPED_TRACE(c.digest);
        std::uint32_t saved[8];
        std::memcpy(saved, c.initial, sizeof saved);
        ASSERT_TRUE(step(c.algo, block.data(), 64, saved, 0, true, false));
        // Another message of 100 bytes on the same object, left unfinished.
        std::uint32_t other[8];
        // These are the start values of c.algo even where c.other is a different algorithm. That
        // does no harm, because the result of this message is not checked.
        std::memcpy(other, c.initial, sizeof other);
        // 100 bytes are one block and 36 more, so the object is left with a partly filled block
        // and a byte count that both belong to the wrong message.
        std::string const noise(100, 'z');
        ASSERT_TRUE(step(c.other, noise.data(), 100, other, 0, true, false));
        // The step must continue from saved and from before = 64: the padding has to state 67
        // bytes, 536 bits. A count kept from the noise would give 103 bytes and another digest.
        ASSERT_TRUE(step(c.algo, "abc", 3, saved, 64, false, true));
        EXPECT_EQ(c.digest, wordsHex(saved, c.words));
    }
    EXPECT_TRUE(log.empty());

    // Restored inside a block: the block's first bytes are another
    // message's, which is said.
    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    ASSERT_TRUE(step(Sha256, "a", 1, state, 0, true, false));
    // The object has hashed 1 byte, yet this step claims 5 before it. Five is not a multiple of
    // 64, so the missing bytes of the block cannot be recovered from the state words. The call
    // still returns true; the log entry is the only sign.
    ASSERT_TRUE(step(Sha256, "bc", 2, state, 5, false, true));
    EXPECT_EQ((std::vector<std::string>{"1 sha256: state restored inside a block whose first bytes belong to another "
                                        "message, the digest will be wrong"}),
              log);
}

TEST_F(SarnicAlgorithms, AesKnownAnswersAndRunningValues)
{
    // FIPS 197 C.1 and C.3, both directions.
    struct Block
    {
        char const* key;
        char const* cipher;
    };
    Block const blocks[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    Bytes const plain = hex("00112233445566778899aabbccddeeff");
    for (Block const& b : blocks) {
        SCOPED_TRACE(b.key);
        Bytes const key = hex(b.key);
        // 16 key bytes give 128 bits and 32 give 256.
        auto const bits = static_cast<std::uint32_t>(8 * key.size());
        Bytes out(16);
        ASSERT_TRUE(algo.aesEcb(key.data(), bits, true, plain.data(), out.data(), 16));
        EXPECT_EQ(b.cipher, toHex(out));
        // Input and output are the same buffer, so this also checks that decrypting in place
        // works.
        ASSERT_TRUE(algo.aesEcb(key.data(), bits, false, out.data(), out.data(), 16));
        EXPECT_EQ(toHex(plain), toHex(out));
    }

    // SP 800-38A F.2.1, F.4.1 and F.5.1 over two blocks, run as 16 + 16 so
    // that the running value carries over; each ends as the mode leaves it.
    enum Mode
    {
        Cbc,
        Ofb,
        Ctr
    };
    struct Chain
    {
        Mode mode;
        char const* start;
        char const* cipher;
        // The running value after both blocks. CBC leaves the last cipher block, the second half
        // of cipher; OFB leaves the last keystream block, which is the second plain block XORed
        // with the second cipher block; CTR leaves the counter two higher, so fcfdfeff ends as
        // fcfdff01.
        char const* end;
    };
    Chain const chains[] = {
        {Cbc, "000102030405060708090a0b0c0d0e0f", "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2",
         "5086cb9b507219ee95db113a917678b2"},
        {Ofb, "000102030405060708090a0b0c0d0e0f", "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825",
         "d9a4dada0892239f6b8b3d7680e15674"},
        {Ctr, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff",
         "f0f1f2f3f4f5f6f7f8f9fafbfcfdff01"},
    };
    for (Chain const& c : chains) {
        SCOPED_TRACE(c.cipher);
        for (bool encrypt : {true, false}) {
            // Each direction starts from the same value. Both 16-byte calls share this buffer: if
            // the first call did not update it, the second half of the output would be wrong.
            Bytes running = hex(c.start);
            Bytes const in = encrypt ? Bytes(kSp800Plain.begin(), kSp800Plain.begin() + 32) : hex(c.cipher);
            Bytes out(32);
            for (std::uint32_t at : {0u, 16u}) {
                bool ok = false;
                switch (c.mode) {
                case Cbc:
                    ok = algo.aesCbc(kSp800Key.data(), 128, encrypt, running.data(), in.data() + at, out.data() + at,
                                     16);
                    break;
                case Ofb:
                    ok = algo.aesOfb(kSp800Key.data(), 128, encrypt, running.data(), in.data() + at, out.data() + at,
                                     16);
                    break;
                case Ctr:
                    // Counter mode XORs the same keystream in both directions, so there is no
                    // encrypt argument, and decrypting runs the same call on the cipher text.
                    ok = algo.aesCtr(kSp800Key.data(), 128, running.data(), in.data() + at, out.data() + at, 16);
                    break;
                }
                ASSERT_TRUE(ok);
            }
            EXPECT_EQ(encrypt ? std::string(c.cipher) : toHex(kSp800Plain.data(), 32), toHex(out));
            // The end value is compared for the encrypting pass only.
            if (encrypt) {
                EXPECT_EQ(c.end, toHex(running));
            }
        }
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(SarnicAlgorithms, PartialBlocksWriteOnlyTheirBytesAndCounterCarries)
{
    // CTR over 33 bytes starts three blocks; the carry runs from byte 15 up.
    Bytes counter = hex("000000000000000000000000fffffffe");
    Bytes in(33, 0x5a);
    // Three whole blocks filled with 0xee, so a run that wrote its last block in full would show
    // in bytes 33 to 47.
    Bytes out(48, 0xee);
    ASSERT_TRUE(algo.aesCtr(kSp800Key.data(), 128, counter.data(), in.data(), out.data(), 33));
    // 33 bytes use three counter values, the partial block counting as one: fffffffe + 3 = 1
    // 00000001. The carry has to leave the low 32 bits; a counter of only 32 bits would end with
    // zeros above them.
    EXPECT_EQ("00000000000000000000000100000001", toHex(counter));
    EXPECT_EQ(Bytes(15, 0xee), Bytes(out.begin() + 33, out.end()));

    // ECB and OFB of 20 bytes: the first block as a whole-block run gives
    // it, the 4 bytes after are those of the next block, the rest untouched.
    Bytes const plain(kSp800Plain.begin(), kSp800Plain.begin() + 20);
    Bytes ecb(32, 0xee);
    ASSERT_TRUE(algo.aesEcb(kSp800Key.data(), 128, true, plain.data(), ecb.data(), 20));
    Bytes whole(32);
    Bytes padded(kSp800Plain.begin(), kSp800Plain.begin() + 32);
    // A run over two whole blocks for comparison. Only its first block can match the 20-byte run,
    // since the second block there has different input.
    ASSERT_TRUE(algo.aesEcb(kSp800Key.data(), 128, true, padded.data(), whole.data(), 32));
    EXPECT_EQ(toHex(whole.data(), 16), toHex(ecb.data(), 16));
    EXPECT_EQ(Bytes(12, 0xee), Bytes(ecb.begin() + 20, ecb.end()));
    // A partial ECB block is the cipher of its bytes padded with zeros.
    std::memset(padded.data() + 20, 0, 12);
    // Encrypts the second block again, now with its 4 message bytes and 12 zeros. Only 4 of the 16
    // cipher bytes are compared because the partial run writes no more, so such a block could not
    // be decrypted from its output.
    ASSERT_TRUE(algo.aesEcb(kSp800Key.data(), 128, true, padded.data() + 16, whole.data() + 16, 16));
    EXPECT_EQ(toHex(whole.data() + 16, 4), toHex(ecb.data() + 16, 4));

    Bytes feedback = hex("000102030405060708090a0b0c0d0e0f");
    Bytes ofb(32, 0xee);
    ASSERT_TRUE(algo.aesOfb(kSp800Key.data(), 128, true, feedback.data(), plain.data(), ofb.data(), 20));
    // The first 20 bytes of the OFB cipher text in the two-block vector of the test before. A
    // keystream cut short needs no padding, so unlike ECB the partial block matches the full run.
    EXPECT_EQ("3b3fd92eb72dad20333449f8e83cfb4a7789508d", toHex(ofb.data(), 20));
    EXPECT_EQ(Bytes(12, 0xee), Bytes(ofb.begin() + 20, ofb.end()));
    // The feedback is the whole second keystream block although only 4 of its bytes were used, the
    // same value as after 32 bytes.
    EXPECT_EQ("d9a4dada0892239f6b8b3d7680e15674", toHex(feedback));
    EXPECT_TRUE(log.empty());
}

TEST_F(SarnicAlgorithms, RefusedCallsWriteNothingAndSaySo)
{
    struct Case
    {
        char const* what;
        // 320 is no AES key size (those are 128, 192 and 256), so the key set-up fails before any
        // data is processed.
        std::uint32_t keyBits;
        std::uint32_t length;
        char const* entry;
    };
    // The entries carry mbedTLS's codes in decimal: -34 is -0x22, a bad input length, here 20
    // bytes for CBC, which takes whole blocks only; -32 is -0x20, a bad key length; -24832 is
    // -0x6100, bad input to the cipher layer that CMAC goes through.
    Case const cases[] = {
        {"cbc", 128, 20, "1 aesCbc: mbedtls_aes_crypt_cbc failed. Error code -34."},
        {"cbc", 320, 32, "1 aesCbc: mbedtls_aes_setkey_enc failed. Error code -32."},
        {"ecb", 320, 32, "1 aesEcb: mbedtls_aes_setkey_enc failed. Error code -32."},
        {"ctr", 320, 32, "1 aesCtr: mbedtls_aes_setkey_enc failed. Error code -32."},
        {"ofb", 320, 32, "1 aesOfb: mbedtls_aes_setkey_enc failed. Error code -32."},
        {"cmac", 320, 32, "1 aesCmac: mbedtls_cipher_setup failed. Error code -24832."},
    };
    // 40 bytes, as long as the 320 bits claimed, so a call that did read the whole key would stay
    // inside the buffer.
    Bytes const key(40, 0x11);
    Bytes const in(32, 0x22);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entry);
        // Cleared for each case, so the count of one below means one entry from this call.
        log.clear();
        // Fill values that differ from each other and from the input, so a write to either buffer
        // shows.
        Bytes running(16, 0x33);
        Bytes out(32, 0xee);
        std::string const what = c.what;
        bool ok = true;
        if (what == "cbc")
            ok = algo.aesCbc(key.data(), c.keyBits, true, running.data(), in.data(), out.data(), c.length);
        else if (what == "ecb")
            ok = algo.aesEcb(key.data(), c.keyBits, true, in.data(), out.data(), c.length);
        else if (what == "ctr")
            ok = algo.aesCtr(key.data(), c.keyBits, running.data(), in.data(), out.data(), c.length);
        else if (what == "ofb")
            ok = algo.aesOfb(key.data(), c.keyBits, true, running.data(), in.data(), out.data(), c.length);
        else
            ok = algo.aesCmac(key.data(), c.keyBits, in.data(), c.length, out.data(), true, true);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Bytes(32, 0xee), out);
        // Has a meaning for CBC, CTR and OFB; ECB and CMAC are not given this buffer.
        EXPECT_EQ(Bytes(16, 0x33), running);
        // An assertion, not an expectation, because log[0] is read next and must exist.
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(c.entry, log[0]);
    }
}

TEST_F(SarnicAlgorithms, CmacOfOneRunAndOfTwoRuns)
{
    struct Case
    {
        std::uint32_t length;
        // Bytes in the first call. Equal to length means a single call that is both first and
        // last; the last case splits 40 bytes into 16 and 24 and must give the MAC of the unsplit
        // one.
        std::uint32_t firstRun;
        char const* mac;
    };
    Case const cases[] = {
        {0, 0, "bb1d6929e95937287fa37d129b756746"},
        {16, 16, "070a16b46b4d4144f79bdd9dd04a287c"},
        {40, 40, "dfa66747de9ae63030ca32611497c827"},
        {40, 16, "dfa66747de9ae63030ca32611497c827"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mac);
        Bytes mac(16, 0xee);
        std::uint8_t const* data = kSp800Plain.data();
        if (c.firstRun == c.length) {
            // The empty message passes a null pointer with length 0, which has to be accepted and
            // still give a MAC.
            ASSERT_TRUE(
                algo.aesCmac(kSp800Key.data(), 128, c.length ? data : nullptr, c.length, mac.data(), true, true));
        } else {
            ASSERT_TRUE(algo.aesCmac(kSp800Key.data(), 128, data, c.firstRun, mac.data(), true, false));
            // The first run must leave the output alone. The intermediate value is therefore held
            // by the wrapper, as no argument hands it to the second call.
            EXPECT_EQ(Bytes(16, 0xee), mac);
            ASSERT_TRUE(
                algo.aesCmac(kSp800Key.data(), 128, data + c.firstRun, c.length - c.firstRun, mac.data(), false, true));
        }
        EXPECT_EQ(c.mac, toHex(mac));
    }
}

TEST_F(SarnicAlgorithms, GhashOfAGcmVectorAndOfAZeroSubkey)
{
    // GCM test case 2: H = AES_0(0), one ciphertext block and the length
    // block; in two calls, the second without the subkey.
    Bytes const h = hex("66e94bd4ef8a2c3b884cfa59ca342b2e");
    // The second half is GCM's length block: 64 bits for the additional data, here 0, then 64 bits
    // for the cipher text, 0x80 = 128 bits.
    Bytes const blocks = hex("0388dace60b6a392f328c2b971b2fe7800000000000000000000000000000080");
    Bytes y(16, 0);
    ASSERT_TRUE(algo.ghash(blocks.data(), 16, h.data(), y.data(), true));
    Bytes const noKey(16, 0);
    // As the call is not a first one, the subkey of the call before stays in force and the one
    // passed here must not replace it. The hash so far travels in y.
    ASSERT_TRUE(algo.ghash(blocks.data() + 16, 16, noKey.data(), y.data(), false));
    EXPECT_EQ("f38cbb1ad69223dcc3457ae5b6b0f885", toHex(y));

    // A partial block is the block padded with zeros.
    Bytes padded(16, 0);
    // GCM numbers bits from the top of the first byte, so 0x80 followed by zeros is the field
    // element 1.
    padded[0] = 0x80;
    Bytes fromPartial(16, 0);
    Bytes fromWhole(16, 0);
    // Just 1 byte of the block is given, and the wrapper has to supply the other 15 as zeros.
    ASSERT_TRUE(algo.ghash(padded.data(), 1, h.data(), fromPartial.data(), true));
    ASSERT_TRUE(algo.ghash(padded.data(), 16, h.data(), fromWhole.data(), true));
    EXPECT_EQ(toHex(fromWhole), toHex(fromPartial));
    EXPECT_EQ("66e94bd4ef8a2c3b884cfa59ca342b2e", toHex(fromWhole));  // 1 times H

    Bytes zeroY = hex("0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(algo.ghash(blocks.data(), 32, noKey.data(), zeroY.data(), true));
    EXPECT_EQ(Bytes(16, 0), zeroY);
}

TEST_F(SarnicAlgorithms, ChaChaVectorAndItsContinuation)
{
    // The key is the bytes 0 to 31 in order.
    Bytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i);
    Bytes const nonce = hex("000000000000004a00000000");
    std::string const text = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                             "future, sunscreen would be it.";
    Bytes out(text.size());
    // Block counter 1, as the vector demands. The text has 114 bytes, so the run takes one whole
    // 64-byte keystream block and 50 bytes of the next.
    ASSERT_TRUE(algo.chacha20(key.data(), nonce.data(), 1, reinterpret_cast<std::uint8_t const*>(text.data()),
                              out.data(), static_cast<std::uint32_t>(text.size()), true));
    EXPECT_EQ("6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b3571639"
              "d624e65152ab8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab77937365af90bbf7"
              "4a35be6b40b8eedf2785e42874d",
              toHex(out));

    // Calls that are not first continue the keystream byte for byte, inside
    // a block too; a first call starts it again.
    Bytes const zeros(160, 0);
    // Encrypting zeros gives the keystream itself, so the comparisons below are between
    // keystreams. 160 bytes are two blocks and a half.
    Bytes one(160);
    ASSERT_TRUE(algo.chacha20(key.data(), nonce.data(), 0, zeros.data(), one.data(), 160, true));
    struct Split
    {
        char const* name;
        std::vector<std::uint32_t> runs;
    };
    // Each split adds up to 160. The odd pieces meet the block boundaries exactly, 1 + 3 + 60 = 64
    // and 64 + 1 + 63 = 128, but stop inside a block on the way, at 1, 4 and 65.
    Split const splits[] = {{"whole blocks", {64, 64, 32}},
                            {"words", std::vector<std::uint32_t>(40, 4)},
                            {"odd pieces", {1, 3, 60, 1, 63, 32}}};
    for (Split const& split : splits) {
        SCOPED_TRACE(split.name);
        Bytes two(160);
        std::uint32_t at = 0;
        for (std::uint32_t run : split.runs) {
            // Counter 0 is passed with each call but may count only in the first one, where at is
            // 0. Were it applied again, the second run of 64 bytes would repeat the first block.
            ASSERT_TRUE(algo.chacha20(key.data(), nonce.data(), 0, zeros.data(), two.data() + at, run, at == 0));
            at += run;
        }
        EXPECT_EQ(toHex(one), toHex(two));
    }
    Bytes again(32);
    // The object stands inside its third block after the last split; a first call must drop that
    // position and the unused keystream bytes.
    ASSERT_TRUE(algo.chacha20(key.data(), nonce.data(), 0, zeros.data(), again.data(), 32, true));
    EXPECT_EQ(toHex(one.data(), 32), toHex(again));
}

}  // namespace test_mbedtls_wrapper_detail
