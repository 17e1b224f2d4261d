/*
 * Computes digests, AES modes, CMAC and ChaCha20 through Mbed TLS and GHASH by its own arithmetic,
 * with state kept so that a message can span several calls. The digests share one template step
 * that takes the running state and byte count from the caller, while the context supplies only the
 * bytes of an unfinished block. The AES block modes load their key into one shared context on
 * every call, and CTR and OFB then share a keystream loop. CMAC, GHASH and ChaCha20 rely on an
 * opening call whose setup later calls reuse. A refused library call is reported and makes the
 * method return false.
 */
#include "models/sarnic/core/MbedtlsWrapper.h"

#include <cstdio>
#include <cstring>
#include <mbedtls/cmac.h>

namespace {

// The library functions of each digest, with the names its failures carry.
struct Md5Calls
{
    static constexpr char const* kOperation = "md5";
    static constexpr std::size_t kWords = 4;
    static void init(mbedtls_md5_context* c) { mbedtls_md5_init(c); }
    static int update(mbedtls_md5_context* c, unsigned char const* in, std::size_t n)
    {
        return mbedtls_md5_update_ret(c, in, n);
    }
    static int finish(mbedtls_md5_context* c, unsigned char* out) { return mbedtls_md5_finish_ret(c, out); }
    static constexpr char const* kUpdate = "mbedtls_md5_update";
    static constexpr char const* kFinish = "mbedtls_md5_finish";
};

struct Sha1Calls
{
    static constexpr char const* kOperation = "sha1";
    static constexpr std::size_t kWords = 5;
    static void init(mbedtls_sha1_context* c) { mbedtls_sha1_init(c); }
    static int update(mbedtls_sha1_context* c, unsigned char const* in, std::size_t n)
    {
        return mbedtls_sha1_update_ret(c, in, n);
    }
    static int finish(mbedtls_sha1_context* c, unsigned char* out) { return mbedtls_sha1_finish_ret(c, out); }
    static constexpr char const* kUpdate = "mbedtls_sha1_update";
    static constexpr char const* kFinish = "mbedtls_sha1_finish";
};

template <bool Is224>
struct Sha2Calls
{
    static constexpr char const* kOperation = Is224 ? "sha224" : "sha256";
    // Eight for SHA-224 too: its running state is as wide as that of SHA-256, and only the digest
    // is cut to 28 bytes.
    static constexpr std::size_t kWords = 8;
    static void init(mbedtls_sha256_context* c) { mbedtls_sha256_init(c); }
    static int update(mbedtls_sha256_context* c, unsigned char const* in, std::size_t n)
    {
        return mbedtls_sha256_update_ret(c, in, n);
    }
    static int finish(mbedtls_sha256_context* c, unsigned char* out) { return mbedtls_sha256_finish_ret(c, out); }
    static constexpr char const* kUpdate = "mbedtls_sha256_update";
    static constexpr char const* kFinish = "mbedtls_sha256_finish";
};

// The overload is picked by context type, so digestStep can set the mark without knowing its
// algorithm; the MD5 and SHA-1 contexts have no such field.
void mark224(mbedtls_md5_context&, int) {}
void mark224(mbedtls_sha1_context&, int) {}
void mark224(mbedtls_sha256_context& c, int is224)
{
    c.is224 = is224;
}

std::uint32_t byteSwap(std::uint32_t w)
{
    return __builtin_bswap32(w);
}

// Both inputs are read at i before out is written at i, so out may be the same buffer as a or b.
void xorBytes(std::uint8_t* out, std::uint8_t const* a, std::uint8_t const* b, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
}

constexpr std::uint32_t kBlock = 16;
/// MD5, SHA-1 and SHA-2 take their input in blocks of 64 bytes.
constexpr std::uint64_t kDigestBlock = 64;

}  // namespace

// Every context is initialised here so that the destructor can free it even when its algorithm
// never ran.
MbedtlsWrapper::MbedtlsWrapper(ns_Sarnic::CryptoRunLog const& log) : log_(log)
{
    mbedtls_md5_init(&md5_);
    mbedtls_sha1_init(&sha1_);
    mbedtls_sha256_init(&sha256_);
    mbedtls_aes_init(&aes_);
    mbedtls_cipher_init(&cmac_);
    mbedtls_chacha20_init(&chacha_);
}

MbedtlsWrapper::~MbedtlsWrapper()
{
    mbedtls_md5_free(&md5_);
    mbedtls_sha1_free(&sha1_);
    mbedtls_sha256_free(&sha256_);
    mbedtls_aes_free(&aes_);
    mbedtls_cipher_free(&cmac_);
    mbedtls_chacha20_free(&chacha_);
}

// log_ is a reference tested at each report, so a run log that is empty at construction and filled
// later is still used.
void MbedtlsWrapper::reportLostBlock(char const* operation) const
{
    if (!log_)
        return;
    char text[128];
    std::snprintf(text, sizeof text, ns_Sarnic::msg::kHashBlockLost, operation);
    log_(true, text);
}

// Returns false in every case, so that a caller can report and leave in one return statement. A
// name longer than 95 characters is cut, not overrun.
bool MbedtlsWrapper::fail(char const* operation, char const* function, int code) const
{
    char name[96];
    std::snprintf(name, sizeof name, ns_Sarnic::msg::kLibraryCall, operation, function);
    ns_Sarnic::reportLibraryFailure(log_, name, code);
    return false;
}

// Runs update, and finish on the last step, over a state that lives with the caller. The state is
// written back only at the end, so a refused update or finish leaves the caller's words as they
// were. After a last step they hold the digest and can no longer be continued.
template <class Calls, class Context>
bool MbedtlsWrapper::digestStep(Context& context, std::uint8_t const* input, std::uint32_t length, std::uint32_t* state,
                                std::uint64_t before, bool first, bool last, int is224)
{
    if (first) {
        // Clears the count and the buffered bytes, so `before` plays no part in a first step.
        Calls::init(&context);
    } else {
        // The count comes from the caller, whose registers may hold a state
        // saved from another message; the context's buffered bytes are this
        // message's only if the context last counted the same bytes.
        std::uint64_t const counted = std::uint64_t{context.total[1]} << 32 | context.total[0];
        // With before = 128 nothing is buffered and any state can resume; with before = 70 the
        // context must still hold 6 bytes of the open block. The report does not stop the step.
        if (before % kDigestBlock != 0 && counted != before)
            reportLostBlock(Calls::kOperation);
        // The library derives its fill level and the length in the final padding from this count.
        // For before = 0x100000064 the words are 0x64 and 1, and 100 % 64 = 36 bytes count as
        // buffered.
        context.total[0] = static_cast<std::uint32_t>(before);
        context.total[1] = static_cast<std::uint32_t>(before >> 32);
    }
    // SHA-224 and SHA-256 share one context: each step says which it is.
    mark224(context, is224);
    // Needed on a first step as well: the library's starts functions are not called, so the
    // caller's words must already hold the algorithm's initial values. It follows init, which
    // would clear them.
    std::memcpy(context.state, state, Calls::kWords * 4);
    if (int const rc = Calls::update(&context, input, length); rc != 0)
        return fail(Calls::kOperation, Calls::kUpdate, rc);
    std::uint32_t words[Calls::kWords];
    std::memcpy(words, context.state, sizeof words);
    if (last) {
        // The digest bytes land over the state words; a SHA-224 digest
        // leaves the eighth word as the state left it.
        if (int const rc = Calls::finish(&context, reinterpret_cast<unsigned char*>(words)); rc != 0)
            return fail(Calls::kOperation, Calls::kFinish, rc);
        // The digest is a byte string, and its first byte becomes the top byte of word 0: on a
        // little-endian host the bytes 01 23 45 67 load as 0x67452301 and swap to 0x01234567.
        for (std::uint32_t& word : words)
            word = byteSwap(word);
    }
    std::memcpy(state, words, sizeof words);
    return true;
}

bool MbedtlsWrapper::md5(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before,
                         bool first, bool last)
{
    return digestStep<Md5Calls>(md5_, input, length, state, before, first, last, 0);
}

bool MbedtlsWrapper::sha1(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before,
                          bool first, bool last)
{
    return digestStep<Sha1Calls>(sha1_, input, length, state, before, first, last, 0);
}

bool MbedtlsWrapper::sha256(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before,
                            bool first, bool last)
{
    return digestStep<Sha2Calls<false>>(sha256_, input, length, state, before, first, last, 0);
}

// Works on the same sha256_ context as sha256, so a message of one must not be interleaved with
// the other in the middle of a block.
bool MbedtlsWrapper::sha224(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before,
                            bool first, bool last)
{
    return digestStep<Sha2Calls<true>>(sha256_, input, length, state, before, first, last, 1);
}

// Folds each block into y by XOR and multiplies the sum by the subkey through ghashTable_. The
// subkey is read only when `first` is set; later calls use the table built then. With length 0, y
// keeps its value.
bool MbedtlsWrapper::ghash(std::uint8_t const* input, std::uint32_t length, std::uint8_t const* subkey, std::uint8_t* y,
                           bool first)
{
    // Reads 16 bytes big-endian, so that bytes[0] ends up at the top of hi, where the field's bit
    // 0 lies.
    auto load = [](std::uint8_t const* bytes) {
        Block128 v{0, 0};
        for (int i = 0; i < 8; ++i) {
            v.hi = (v.hi << 8) | bytes[i];
            v.lo = (v.lo << 8) | bytes[8 + i];
        }
        return v;
    };
    if (first) {
        // ghashTable_[j] = H times x^j in the field's reflected bit order.
        Block128 v = load(subkey);
        for (Block128& entry : ghashTable_) {
            entry = v;
            // The lowest bit of lo is the coefficient of x^127. Shifting it out yields x^128,
            // which reduces to 1 + x + x^2 + x^7: bits 0, 1, 2 and 7 from the top, or 0xE1 in the
            // top byte.
            bool const out = (v.lo & 1) != 0;
            // lo must be shifted first, because it takes over the lowest bit of hi, which the next
            // line discards.
            v.lo = (v.lo >> 1) | (v.hi << 63);
            v.hi >>= 1;
            if (out)
                v.hi ^= 0xE100000000000000ULL;
        }
    }
    Block128 acc = load(y);
    for (std::uint32_t at = 0; at < length; at += kBlock) {
        std::uint8_t block[kBlock] = {};
        // A short last block is padded with zeros, so a message split over calls must be split at
        // multiples of 16 bytes.
        std::memcpy(block, input + at, length - at < kBlock ? length - at : kBlock);
        Block128 const x = load(block);
        Block128 const a{acc.hi ^ x.hi, acc.lo ^ x.lo};
        Block128 z{0, 0};
        for (int j = 0; j < 128; ++j) {
            // Bit j of the sum selects H times x^j. For j = 70 the word is lo and the shift is 63
            // - 6 = 57.
            std::uint64_t const word = j < 64 ? a.hi : a.lo;
            if ((word >> (63 - (j & 63))) & 1) {
                z.hi ^= ghashTable_[j].hi;
                z.lo ^= ghashTable_[j].lo;
            }
        }
        acc = z;
    }
    for (int i = 0; i < 8; ++i) {
        y[i] = static_cast<std::uint8_t>(acc.hi >> (56 - 8 * i));
        y[8 + i] = static_cast<std::uint8_t>(acc.lo >> (56 - 8 * i));
    }
    return true;
}

// The context holds one key schedule at a time, and encryption and decryption schedules differ, so
// each block mode loads its own before touching data.
bool MbedtlsWrapper::loadKey(char const* operation, std::uint8_t const* key, std::uint32_t keyBits, bool encrypt)
{
    int const rc = encrypt ? mbedtls_aes_setkey_enc(&aes_, key, keyBits) : mbedtls_aes_setkey_dec(&aes_, key, keyBits);
    return rc == 0 || fail(operation, encrypt ? "mbedtls_aes_setkey_enc" : "mbedtls_aes_setkey_dec", rc);
}

// Each block goes through a local copy, so input and output may be the same buffer. If a block is
// refused, the blocks before it have already been written.
bool MbedtlsWrapper::aesEcb(std::uint8_t const* key, std::uint32_t keyBits, bool encrypt, std::uint8_t const* input,
                            std::uint8_t* output, std::uint32_t length)
{
    if (!loadKey("aesEcb", key, keyBits, encrypt))
        return false;
    int const mode = encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;
    for (std::uint32_t at = 0; at < length; at += kBlock) {
        // A partial last block is enciphered in a buffer of our own, so that
        // no byte past `length` is written.
        std::uint32_t const n = length - at < kBlock ? length - at : kBlock;
        std::uint8_t block[kBlock] = {};
        std::memcpy(block, input + at, n);
        if (int const rc = mbedtls_aes_crypt_ecb(&aes_, mode, block, block); rc != 0)
            return fail("aesEcb", "mbedtls_aes_crypt_ecb", rc);
        std::memcpy(output + at, block, n);
    }
    return true;
}

// The library advances iv in place, so passing the same iv to the next call continues the chain.
bool MbedtlsWrapper::aesCbc(std::uint8_t const* key, std::uint32_t keyBits, bool encrypt, std::uint8_t* iv,
                            std::uint8_t const* input, std::uint8_t* output, std::uint32_t length)
{
    if (!loadKey("aesCbc", key, keyBits, encrypt))
        return false;
    // The library refuses a partial block before it writes anything.
    int const rc =
        mbedtls_aes_crypt_cbc(&aes_, encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT, length, iv, input, output);
    return rc == 0 || fail("aesCbc", "mbedtls_aes_crypt_cbc", rc);
}

// Encrypts `running` block by block and XORs the result onto the input. The key must already be
// loaded for encryption, whichever way the data goes.
bool MbedtlsWrapper::streamMode(char const* operation, std::uint8_t* running, bool counterMode,
                                std::uint8_t const* input, std::uint8_t* output, std::uint32_t length)
{
    std::uint8_t value[kBlock];
    std::memcpy(value, running, kBlock);
    for (std::uint32_t at = 0; at < length; at += kBlock) {
        std::uint8_t stream[kBlock];
        if (int const rc = mbedtls_aes_crypt_ecb(&aes_, MBEDTLS_AES_ENCRYPT, value, stream); rc != 0)
            return fail(operation, "mbedtls_aes_crypt_ecb", rc);
        if (counterMode) {
            // Adds one to a 16-byte big-endian number, moving left only while a byte wraps to 0: a
            // tail of 00 FF becomes 01 00, and sixteen FF bytes become all zeros.
            for (int i = kBlock - 1; i >= 0 && ++value[i] == 0; --i) {
            }
        } else {
            std::memcpy(value, stream, kBlock);
        }
        // The unused rest of a partial block's keystream is dropped although the counter has moved
        // on: 20 bytes advance it by 2. Only the last call of a message may therefore have a
        // partial block.
        xorBytes(output + at, input + at, stream, length - at < kBlock ? length - at : kBlock);
    }
    // Reached only when every block succeeded; after a failure the caller's counter or feedback is
    // unchanged.
    std::memcpy(running, value, kBlock);
    return true;
}

bool MbedtlsWrapper::aesCtr(std::uint8_t const* key, std::uint32_t keyBits, std::uint8_t* counter,
                            std::uint8_t const* input, std::uint8_t* output, std::uint32_t length)
{
    return loadKey("aesCtr", key, keyBits, true) && streamMode("aesCtr", counter, true, input, output, length);
}

// The direction is ignored because OFB encrypts and decrypts with the same keystream.
bool MbedtlsWrapper::aesOfb(std::uint8_t const* key, std::uint32_t keyBits, bool, std::uint8_t* feedback,
                            std::uint8_t const* input, std::uint8_t* output, std::uint32_t length)
{
    return loadKey("aesOfb", key, keyBits, true) && streamMode("aesOfb", feedback, false, input, output, length);
}

// One call may start, feed and finish a message, or these may be spread over several calls; the
// key is read only at the start.
bool MbedtlsWrapper::aesCmac(std::uint8_t const* key, std::uint32_t keyBits, std::uint8_t const* input,
                             std::uint32_t length, std::uint8_t* mac, bool start, bool finish)
{
    if (start) {
        // CMAC is built on the bare block cipher, hence the ECB types. Any other key size gives
        // NONE, which has no cipher info, so the setup below fails and is reported.
        mbedtls_cipher_type_t const type = keyBits == 128   ? MBEDTLS_CIPHER_AES_128_ECB
                                           : keyBits == 192 ? MBEDTLS_CIPHER_AES_192_ECB
                                           : keyBits == 256 ? MBEDTLS_CIPHER_AES_256_ECB
                                                            : MBEDTLS_CIPHER_NONE;
        // A fresh context per message; the previous one is released.
        mbedtls_cipher_free(&cmac_);
        mbedtls_cipher_init(&cmac_);
        if (int const rc = mbedtls_cipher_setup(&cmac_, mbedtls_cipher_info_from_type(type)); rc != 0)
            return fail("aesCmac", "mbedtls_cipher_setup", rc);
        if (int const rc = mbedtls_cipher_cmac_starts(&cmac_, key, keyBits); rc != 0)
            return fail("aesCmac", "mbedtls_cipher_cmac_starts", rc);
    }
    // A null input skips the update, which allows a call that only starts or only finishes.
    if (input != nullptr) {
        if (int const rc = mbedtls_cipher_cmac_update(&cmac_, input, length); rc != 0)
            return fail("aesCmac", "mbedtls_cipher_cmac_update", rc);
    }
    if (finish) {
        // The local result keeps mac untouched if finishing fails.
        std::uint8_t result[kBlock];
        if (int const rc = mbedtls_cipher_cmac_finish(&cmac_, result); rc != 0)
            return fail("aesCmac", "mbedtls_cipher_cmac_finish", rc);
        std::memcpy(mac, result, kBlock);
    }
    return true;
}

// On a continuing call key, nonce and counter are not read; the stream goes on from the context.
bool MbedtlsWrapper::chacha20(std::uint8_t const* key, std::uint8_t const* nonce, std::uint32_t counter,
                              std::uint8_t const* input, std::uint8_t* output, std::uint32_t length, bool first)
{
    if (first || !chachaStarted_) {
        // Cleared before the setup, so that after a refused key or start the next call sets up
        // again even if it is not marked first.
        chachaStarted_ = false;
        mbedtls_chacha20_init(&chacha_);
        if (int const rc = mbedtls_chacha20_setkey(&chacha_, key); rc != 0)
            return fail("chacha20", "mbedtls_chacha20_setkey", rc);
        if (int const rc = mbedtls_chacha20_starts(&chacha_, nonce, counter); rc != 0)
            return fail("chacha20", "mbedtls_chacha20_starts", rc);
        chachaStarted_ = true;
    }
    // The context keeps the unused rest of a block's keystream, so that a
    // call of any length continues the stream where the last one stopped.
    if (int const rc = mbedtls_chacha20_update(&chacha_, length, input, output); rc != 0)
        return fail("chacha20", "mbedtls_chacha20_update", rc);
    return true;
}
