#ifndef MODELS_SARNIC_CORE_MBEDTLSWRAPPER_H
#define MODELS_SARNIC_CORE_MBEDTLSWRAPPER_H

#include "models/sarnic/core/CryptoAlgoInterface.h"
#include "models/sarnic/core/CryptoMessages.h"

#include <cstdint>
#include <mbedtls/aes.h>
#include <mbedtls/chacha20.h>
#include <mbedtls/cipher.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

/// The algorithms on Mbed TLS: the digests, the AES block functions, CMAC and
/// ChaCha20 from the library; CTR, OFB and GHASH computed here. Each
/// algorithm keeps its own context between calls (one SHA-256 context serves
/// SHA-224 too, one AES context the four block modes); the first/start flags
/// of the calls alone reset them. Refused library calls are reported on the
/// run log given at construction, which must outlive the object.
/// Simulation thread.
class MbedtlsWrapper final : public CryptoAlgoInterface
{
public:
    explicit MbedtlsWrapper(ns_Sarnic::CryptoRunLog const& log);
    ~MbedtlsWrapper() override;
    MbedtlsWrapper(MbedtlsWrapper const&) = delete;
    MbedtlsWrapper& operator=(MbedtlsWrapper const&) = delete;

    bool md5(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before, bool first,
             bool last) override;
    bool sha1(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before, bool first,
              bool last) override;
    bool sha256(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before, bool first,
                bool last) override;
    bool sha224(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before, bool first,
                bool last) override;
    bool ghash(std::uint8_t const* input, std::uint32_t length, std::uint8_t const* subkey, std::uint8_t* y,
               bool first) override;
    bool aesEcb(std::uint8_t const* key, std::uint32_t keyBits, bool encrypt, std::uint8_t const* input,
                std::uint8_t* output, std::uint32_t length) override;
    bool aesCbc(std::uint8_t const* key, std::uint32_t keyBits, bool encrypt, std::uint8_t* iv,
                std::uint8_t const* input, std::uint8_t* output, std::uint32_t length) override;
    bool aesCtr(std::uint8_t const* key, std::uint32_t keyBits, std::uint8_t* counter, std::uint8_t const* input,
                std::uint8_t* output, std::uint32_t length) override;
    bool aesCmac(std::uint8_t const* key, std::uint32_t keyBits, std::uint8_t const* input, std::uint32_t length,
                 std::uint8_t* mac, bool start, bool finish) override;
    bool aesOfb(std::uint8_t const* key, std::uint32_t keyBits, bool encrypt, std::uint8_t* feedback,
                std::uint8_t const* input, std::uint8_t* output, std::uint32_t length) override;
    bool chacha20(std::uint8_t const* key, std::uint8_t const* nonce, std::uint32_t counter, std::uint8_t const* input,
                  std::uint8_t* output, std::uint32_t length, bool first) override;

private:
    /// A 128-bit GHASH value, bit 0 of the field being the top bit of hi.
    struct Block128
    {
        std::uint64_t hi;
        std::uint64_t lo;
    };

    /// Reports "<operation>: <function> failed. Error code <code>." and
    /// returns false.
    bool fail(char const* operation, char const* function, int code) const;
    /// Reports (TYPE 1) that a digest step resumes inside a block whose first
    /// bytes the context does not hold.
    void reportLostBlock(char const* operation) const;
    /// Loads the key for `encrypt`; false (reported) when refused.
    bool loadKey(char const* operation, std::uint8_t const* key, std::uint32_t keyBits, bool encrypt);
    /// The keystream loop of CTR (advancing `counter`) and OFB (feeding back).
    bool streamMode(char const* operation, std::uint8_t* running, bool counterMode, std::uint8_t const* input,
                    std::uint8_t* output, std::uint32_t length);
    /// One digest step on `context`; `Calls` names the library functions.
    template <class Calls, class Context>
    bool digestStep(Context& context, std::uint8_t const* input, std::uint32_t length, std::uint32_t* state,
                    std::uint64_t before, bool first, bool last, int is224);

    ns_Sarnic::CryptoRunLog const& log_;
    mbedtls_md5_context md5_;
    mbedtls_sha1_context sha1_;
    mbedtls_sha256_context sha256_;
    mbedtls_aes_context aes_;
    mbedtls_cipher_context_t cmac_;
    mbedtls_chacha20_context chacha_;
    Block128 ghashTable_[128] = {};
    /// A ChaCha20 keystream has been started: a call that is not first
    /// continues it.
    bool chachaStarted_ = false;
};

#endif
