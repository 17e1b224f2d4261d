#ifndef MODELS_SARNIC_CORE_CRYPTOALGOINTERFACE_H
#define MODELS_SARNIC_CORE_CRYPTOALGOINTERFACE_H

#include <cstdint>

/// The algorithms behind the crypto accelerator's engines. The engines
/// compute nothing themselves: they hand their buffers and the registers that
/// hold running values (digest state words, IV, counter, GHASH value) to one
/// object of this interface.
///
/// Conventions shared by every operation: lengths are in bytes; a stateful
/// algorithm starts afresh only when its first/start flag says so; an
/// operation writes exactly `length` output bytes and nothing else. A call
/// that the algorithm refuses (a key size it lacks, a CBC length that is not
/// whole blocks) is reported on the owner's run log and returns false: it
/// then writes no output and leaves the running values as they were.
/// Input and output may be the same buffer. Simulation thread.
class CryptoAlgoInterface
{
public:
    /// A digest step over `state` (4, 5, 8 and 8 words), which lives outside
    /// the object: between a first and a last step it holds the algorithm's
    /// native state words, after a last step the digest as big-endian words.
    /// `before` is the number of message bytes hashed before this step, taken
    /// from the caller (ignored by a first step, which starts at 0): the
    /// padding counts from it, so that a state saved and restored between
    /// messages finishes right. The bytes of an unfinished block stay in the
    /// object between steps; a state restored inside a block finds them only
    /// when the object's last step was of the same message, and reports it
    /// otherwise.
    virtual bool md5(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before,
                     bool first, bool last) = 0;
    virtual bool sha1(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before,
                      bool first, bool last) = 0;
    virtual bool sha256(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before,
                        bool first, bool last) = 0;
    virtual bool sha224(std::uint8_t const* input, std::uint32_t length, std::uint32_t* state, std::uint64_t before,
                        bool first, bool last) = 0;
    /// GHASH of whole 16-byte blocks (a partial last block is zero-padded)
    /// into the running value `y` (16 bytes); `first` takes the subkey
    /// (16 bytes), otherwise the subkey of the last first call holds.
    virtual bool ghash(std::uint8_t const* input, std::uint32_t length, std::uint8_t const* subkey, std::uint8_t* y,
                       bool first) = 0;
    virtual bool aesEcb(std::uint8_t const* key, std::uint32_t keyBits, bool encrypt, std::uint8_t const* input,
                        std::uint8_t* output, std::uint32_t length) = 0;
    /// `iv` (16 bytes) ends as the last ciphertext block.
    virtual bool aesCbc(std::uint8_t const* key, std::uint32_t keyBits, bool encrypt, std::uint8_t* iv,
                        std::uint8_t const* input, std::uint8_t* output, std::uint32_t length) = 0;
    /// `counter` (16 bytes, one big-endian number) advances by one per block
    /// started.
    virtual bool aesCtr(std::uint8_t const* key, std::uint32_t keyBits, std::uint8_t* counter,
                        std::uint8_t const* input, std::uint8_t* output, std::uint32_t length) = 0;
    /// `input` may be null (no data this call); `mac` (16 bytes) is written
    /// only by a finishing call.
    virtual bool aesCmac(std::uint8_t const* key, std::uint32_t keyBits, std::uint8_t const* input,
                         std::uint32_t length, std::uint8_t* mac, bool start, bool finish) = 0;
    /// `feedback` (16 bytes) ends as the last keystream block; `encrypt` plays
    /// no part (OFB is its own inverse).
    virtual bool aesOfb(std::uint8_t const* key, std::uint32_t keyBits, bool encrypt, std::uint8_t* feedback,
                        std::uint8_t const* input, std::uint8_t* output, std::uint32_t length) = 0;
    /// `key` 32 bytes, `nonce` 12 bytes. A first call starts the keystream at
    /// block `counter`; every other call continues it byte for byte where the
    /// previous call stopped, also inside a block (key, nonce and counter are
    /// then not looked at).
    virtual bool chacha20(std::uint8_t const* key, std::uint8_t const* nonce, std::uint32_t counter,
                          std::uint8_t const* input, std::uint8_t* output, std::uint32_t length, bool first) = 0;
    virtual ~CryptoAlgoInterface() = default;
};

#endif
