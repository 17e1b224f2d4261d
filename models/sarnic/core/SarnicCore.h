#ifndef MODELS_SARNIC_CORE_SARNICCORE_H
#define MODELS_SARNIC_CORE_SARNICCORE_H

#include "models/sarnic/core/CryptoAlgoInterface.h"
#include "models/sarnic/core/Register.h"
#include "models/sarnic/core/SarnicPKA.h"
#include "models/sarnic/core/Sarnic_core.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The crypto accelerator's core: the register file and the state of the
/// engines behind it (the host SRAM, the DMA staging buffer, the input and
/// output word FIFOs and the public-key accelerator). The component makes one
/// with create while it is built, installs the callbacks and the
/// configuration, and deletes it with itself. Simulation thread.
class SarnicCore : public Sarnic_core
{
public:
    static constexpr std::size_t kSramBytes = 2048;
    static constexpr std::size_t kDmaBufferBytes = 4096;
    static constexpr std::size_t kFifoWords = 4;
    static constexpr std::size_t kFifoBytes = 4 * kFifoWords;
    /// The AES block, the unit in which the FIFO hands data to AES and GHASH.
    static constexpr std::uint32_t kAesBlockBytes = 16;

    /// Four words and how many of them are held.
    struct WordFifo
    {
        std::uint32_t words[kFifoWords] = {};
        std::uint32_t count = 0;
    };

    static std::unique_ptr<SarnicCore> create();

    SarnicCore();
    ~SarnicCore() override;

    /// The base pass, then NVM_OTP_ADDR_WIDTH_DEF from the configuration.
    void resetRegisters() override;
    /// Writes through the code port always fail.
    bool onCodeWrite(std::uint64_t address, std::uint8_t const* data, std::uint32_t size, bool secure, bool privileged,
                     bool debug) override;

    SarnicPKA<ns_Sarnic::IRegister>& pka() { return pka_; }

    // The public-key accelerator's registers (SarnicCorePKA.cpp).
    /// Runs the command unless the PKA clock is off, then stores its status.
    void set_OPCODE(std::uint32_t value) override;
    void set_N_NP_T0_T1_ADDR(std::uint32_t value) override;
    void set_PKA_SW_RESET(std::uint32_t value) override;
    /// The SRAM data port; each access inside the SRAM advances its address.
    void set_PKA_SRAM_WDATA(std::uint32_t value) override;
    std::uint32_t get_PKA_SRAM_RDATA() override;
    /// The algorithms the engines compute with; owned by the core.
    CryptoAlgoInterface& algorithms() { return *algorithms_; }
    std::uint8_t* sram() { return sram_; }

    // ---- Data path, OTP and lifecycle, resets and debug control, random
    // numbers (SarnicDataPath.cpp, SarnicOtp.cpp, SarnicResets.cpp,
    // SarnicRng.cpp).

    /// What an engine and the DOUT stage answer: all output placed, or some
    /// left unplaced (the length left says how much).
    static constexpr int kPlaced = 0;
    static constexpr int kUnplaced = 2;
    /// The lifecycle states.
    static constexpr std::uint32_t kLcsChipManufacture = 0;
    static constexpr std::uint32_t kLcsDeviceManufacture = 1;
    static constexpr std::uint32_t kLcsSecure = 5;
    static constexpr std::uint32_t kLcsReturnMerchandise = 7;

    /// A 128-bit value as four words, word n holding bits 32n+31..32n.
    using Word128 = std::array<std::uint32_t, 4>;
    /// The hexadecimal digits of `text` from the last one up, every other
    /// character skipped, modulo 2^128 (digits past the 32 least significant
    /// add nothing).
    static Word128 parseHex128(std::string const& text);

    /// The OTP copies of the keys (Kdr words 0-7, the others 0-3).
    struct OtpKeys
    {
        std::uint32_t kdr[8] = {};
        std::uint32_t kpicv[4] = {};
        std::uint32_t kceicv[4] = {};
        std::uint32_t kcp[4] = {};
        std::uint32_t kce[4] = {};
    };

    void resetCore(int level) override;
    void onSystemReset(bool asserted) override;
    void onPowerOnReset(bool asserted) override;
    bool onBusRead(std::uint64_t address, std::uint8_t* data, std::uint32_t size, bool secure, bool privileged,
                   bool debug) override;
    bool onBusWrite(std::uint64_t address, std::uint8_t const* data, std::uint32_t size, bool secure, bool privileged,
                    bool debug) override;
    bool onCodeRead(std::uint64_t address, std::uint8_t* data, std::uint32_t size, bool secure, bool privileged,
                    bool debug) override;

    std::uint32_t lifecycleState() const { return lcs_; }
    OtpKeys const& otpKeys() const { return keys_; }
    Word128 const& krtl() const { return krtl_; }
    /// While set, every key the ciphers sample is zero.
    bool fatalError() const { return fatalError_; }
    std::uint32_t otpSize() const { return otpSize_; }

    // Replaced accessors of the data path.
    std::uint32_t get_CLK_STATUS() override;
    std::uint32_t get_CRYPTO_CTL() override;
    void set_HOST_RGF_IMR(std::uint32_t value) override;
    void set_HOST_RGF_ICR(std::uint32_t value) override;
    std::uint32_t get_DIN_BUFFER() override;
    void set_DIN_BUFFER(std::uint32_t value) override;
    void set_SRC_LLI_WORD1(std::uint32_t value) override;
    void set_DIN_SRAM_BYTES_LEN(std::uint32_t value) override;
    std::uint32_t get_FIFO_IN_EMPTY() override;
    std::uint32_t get_DIN_FIFO_RST_PNTR() override;
    void set_DIN_FIFO_RST_PNTR(std::uint32_t value) override;
    std::uint32_t get_DOUT_BUFFER() override;
    void set_DST_LLI_WORD1(std::uint32_t value) override;
    void set_DOUT_SRAM_BYTES_LEN(std::uint32_t value) override;
    std::uint32_t get_READ_ALIGN_LAST() override;
    std::uint32_t get_DOUT_FIFO_EMPTY() override;
    std::uint32_t get_SRAM_DATA() override;
    void set_SRAM_DATA(std::uint32_t value) override;

    // Replaced accessors of the OTP registers and key shadows.
    std::uint32_t get_AIB_FUSE_PROG_COMPLETED() override;
    std::uint32_t get_NVM_DEBUG_STATUS() override;
    void set_HOST_SHADOW_KDR_REG(std::uint32_t value) override;
    void set_HOST_SHADOW_KCP_REG(std::uint32_t value) override;
    void set_HOST_SHADOW_KCE_REG(std::uint32_t value) override;
    void set_HOST_SHADOW_KPICV_REG(std::uint32_t value) override;
    void set_HOST_SHADOW_KCEICV_REG(std::uint32_t value) override;

    // Replaced accessors of debug control, lock bits and the soft reset.
    void set_HOST_DCU_EN0(std::uint32_t value) override;
    void set_HOST_DCU_EN1(std::uint32_t value) override;
    void set_HOST_DCU_EN2(std::uint32_t value) override;
    void set_HOST_DCU_EN3(std::uint32_t value) override;
    void set_HOST_DCU_LOCK0(std::uint32_t value) override;
    void set_HOST_DCU_LOCK1(std::uint32_t value) override;
    void set_HOST_DCU_LOCK2(std::uint32_t value) override;
    void set_HOST_DCU_LOCK3(std::uint32_t value) override;
    void set_HOST_AO_LOCK_BITS(std::uint32_t value) override;
    void set_AO_APB_FILTERING(std::uint32_t value) override;
    void set_HOST_RGF_CC_SW_RST(std::uint32_t value) override;

    // Replaced accessors of the symmetric engines (SarnicEngines.cpp).
    /// Load a hardware key, chosen by HOST_CRYPTOKEY_SEL, into AES key 0
    /// or 1; the written value is not kept.
    void set_AES_SK(std::uint32_t value) override;
    void set_AES_SK1(std::uint32_t value) override;
    /// Any write sets the bit.
    void set_AES_DFA_IS_ON(std::uint32_t value) override;
    /// DO_PAD finishes the digest into HASH_H0..8 and clears itself.
    void set_HASH_PAD_CFG(std::uint32_t value) override;
    /// Bit 0 decides whether the next GHASH step takes the subkey afresh;
    /// not stored.
    void set_GHASH_INIT(std::uint32_t value) override;

    // Replaced accessors of the random number generator.
    void set_RNG_IMR(std::uint32_t value) override;
    void set_RNG_ICR(std::uint32_t value) override;
    std::uint32_t get_EHR_DATA_5() override;
    void set_RND_SOURCE_ENABLE(std::uint32_t value) override;
    void set_TRNG_DEBUG_CONTROL(std::uint32_t value) override;
    void set_RNG_SW_RESET(std::uint32_t value) override;
    void set_RNG_DMA_ENABLE(std::uint32_t value) override;

protected:
    static std::unique_ptr<CryptoAlgoInterface> makeAlgorithms(RunLog const& log);

    // Declared before the accelerator, which refers to them.
    std::vector<ns_Sarnic::IRegister*> pkaMemoryMap_;
    std::vector<ns_Sarnic::IRegister*> pkaLengths_;

    alignas(32) std::uint8_t sram_[kSramBytes] = {};
    alignas(32) std::uint8_t dmaBuffer_[kDmaBufferBytes] = {};
    /// The DIN FIFO: bytes written to DIN_BUFFER that no engine has taken
    /// yet, oldest first (whole words, but for the rest of a word that a
    /// DOUT destination took in part).
    alignas(4) std::uint8_t inFifo_[kFifoBytes] = {};
    std::uint32_t inFifoBytes_ = 0;
    WordFifo outFifo_;
    SarnicPKA<ns_Sarnic::IRegister> pka_;
    /// Reports on runLog, which it holds by reference.
    std::unique_ptr<CryptoAlgoInterface> algorithms_ = makeAlgorithms(runLog);
    /// The next GHASH block starts a message.
    bool ghashFirst_ = true;
    /// The next ChaCha run starts the keystream from the key, nonce and
    /// counter registers: after a reset and after any write of them;
    /// otherwise a run continues the stream where the last one stopped.
    bool chachaFirst_ = true;
    /// The chunk the engines run on ends its transfer (a FIFO hand-off ends
    /// its own): only then is a hash step with AUTO_HW_PADDING the last.
    bool finalChunk_ = true;
    /// A bus access of the DMA master failed during the engines' run; the
    /// transfer that ran them stops.
    bool busError_ = false;
    /// Hardware keys loaded by AES_SK (stage 0) and AES_SK1 (stage 1). The key
    /// registers hold 0 for them, so that no read, trace or debugger shows
    /// them; bit i of the mask says that word i of the stage's key is the
    /// hardware word, until software writes that key register.
    std::uint32_t hardwareKey_[2][8] = {};
    std::uint32_t hardwareKeyWords_[2] = {};
    /// A CMAC over several runs has started; every reset ends it.
    bool cmacInProgress_ = false;
    /// The AES engine's private copies of one run: the padded input, the
    /// stage output and the output of the first tunnel stage. A run is at
    /// most one DMA chunk long.
    alignas(16) std::uint8_t aesWork_[kDmaBufferBytes] = {};
    alignas(16) std::uint8_t aesOut_[kDmaBufferBytes] = {};
    alignas(16) std::uint8_t aesMid_[kDmaBufferBytes] = {};

    // ---- Data path, OTP and lifecycle, resets and debug control, random
    // numbers.

    /// The symmetric engines behind the data path, each handed `length`
    /// bytes of `data`: an engine may write its output over `data`, places
    /// it through writeDout and leaves in `length` the bytes it could not
    /// place; kUnplaced when that is not 0. The hash engine consumes its
    /// input and sets `length` to 0. `length` is at most kDmaBufferBytes.
    virtual int aesEngine(std::uint8_t* data, std::uint32_t& length);
    virtual int hashEngine(std::uint8_t* data, std::uint32_t& length);
    virtual int chachaEngine(std::uint8_t* data, std::uint32_t& length);
    /// The 32 bytes of the key of AES stage `stage`: the key registers, with
    /// hardware-loaded words in place of the registers' zeros.
    void aesKeyBytes(std::uint32_t stage, std::uint8_t* bytes) const;
    /// Whether the engines that `mode` (CRYPTO_CTL) selects place output at
    /// DOUT with the registers as they are, and whether they take their
    /// input in whole 16-byte blocks.
    bool modePlacesOutput(std::uint32_t mode) const;
    bool modeTakesBlocks(std::uint32_t mode) const;
    /// The bytes left of the AES message that AES_REMAINING_BYTES marks, when
    /// `mode` (CRYPTO_CTL) runs AES; 0 when no end is marked.
    std::uint32_t aesMessageEnd(std::uint32_t mode) const;
    /// Hands what the DIN FIFO holds to the engines, as far as they can take
    /// it: AES and GHASH whole blocks, or the rest of an AES message once the
    /// FIFO holds it all; engines that place output no more than the DOUT
    /// destination takes. The rest stays held.
    void drainFifo();
    /// A failed access of the DMA master: AHB_ERR_INT, the interrupt output
    /// and a run-log report.
    void reportBusError(bool read, std::uint64_t address, std::uint32_t length);
    /// The words of `count` registers from `offset` up as bytes, each word
    /// little-endian; and back.
    void registerBytes(std::uint32_t offset, std::uint32_t count, std::uint8_t* bytes) const;
    void setRegisterBytes(std::uint32_t offset, std::uint32_t count, std::uint8_t const* bytes);
    /// Writes the hardware key chosen by HOST_CRYPTOKEY_SEL into the eight
    /// key registers from `offset`.
    void sampleKey(std::uint32_t offset);
    /// One digest step (no input when `length` is 0) over the algorithm
    /// HASH_CONTROL selects, on HASH_H0..8; false when none is selected or
    /// the algorithm refused. `name` receives the algorithm's run-log name.
    bool digestStep(std::uint8_t const* data, std::uint32_t length, bool first, bool last, char const*& name);
    /// The engines that CRYPTO_CTL's MODE selects, on `length` bytes of
    /// `data` (in place); kPlaced also for a mode that selects none.
    int runEngines(std::uint8_t* data, std::uint32_t& length);
    /// Places up to `length` bytes at the DOUT destination; `length` keeps
    /// the bytes left.
    int writeDout(std::uint8_t const* data, std::uint32_t& length);
    /// The largest chunk a transfer hands on: doutRemaining in bypass mode.
    std::uint32_t dmaChunkLimit() const;
    /// A DIN transfer of `length` bytes from the SRAM or from memory, run
    /// inside the write that starts it.
    void dinTransfer(bool fromMemory, std::uint32_t length);
    void updateIdle();
    void updateIrq();
    void raiseInterrupt(std::uint32_t bit);
    void log(char const* message);

    void loadOtp();
    bool otpAccess(bool read, std::uint32_t offset, std::uint8_t* data, std::uint32_t length, std::uint32_t mode);
    bool otpAccessAllowed(std::uint32_t offset, bool read, bool bypass) const;
    /// A write through a key shadow register: key word, OTP offset, count.
    void shadowWrite(std::uint32_t* key, std::uint32_t otpOffset, std::uint32_t words, std::uint32_t& index,
                     bool allowed, std::uint32_t value);
    /// Whether the register-port filter bits refuse the access.
    bool filterRefuses(bool secure, bool privileged) const;

    /// HOST_DCU_EN<n> or HOST_DCU_LOCK<n>, n 0 to 3.
    ns_Sarnic::IRegister& dcuRegister(bool lock, std::uint32_t n);
    void applyDefaultDcu(std::string const& text);
    void writeDcuEnable(std::uint32_t n, std::uint32_t value);
    void writeDcuLock(std::uint32_t n, std::uint32_t value);

    void rngSample();
    void updateRngIrq();
    void seedRandom() override;

    /// After every register write by offset: writes of the ChaCha key, nonce,
    /// counter or control restart its keystream; a write of an AES key
    /// register replaces a hardware-loaded word; a write that sets up a
    /// message drops what the DIN FIFO holds.
    void registerWritten(std::uint32_t offset) override;

    // The DOUT destination: kept across transfers and resets. The address is
    // tracked past 2^32, so that a range that ends there is never taken as
    // one at the bottom.
    std::uint64_t doutAddress_ = 0;
    std::uint32_t doutRemaining_ = 0;
    std::uint32_t doutMode_ = 0;
    bool irqLevel_ = false;

    /// Secure until the first power-on reset reads the OTP.
    std::uint32_t lcs_ = kLcsSecure;
    std::uint32_t manufacturerFlags_ = 0;
    std::uint32_t oemFlags_ = 0;
    std::uint32_t word39_ = 0;
    OtpKeys keys_;
    std::uint32_t otpSize_ = 0;
    std::uint32_t kdrIndex_ = 0;
    std::uint32_t kcpIndex_ = 0;
    std::uint32_t kceIndex_ = 0;
    std::uint32_t kpicvIndex_ = 0;
    std::uint32_t kceicvIndex_ = 0;

    Word128 krtl_ = {};
    Word128 permanentDisableMask_ = {};
    Word128 dcuEnable_ = {};
    Word128 dcuLock_ = {};
    /// The level last driven on each dcu_en output, bit i of word n for
    /// output 32n + i.
    Word128 dcuDriven_ = {};
    bool fatalError_ = false;
    bool kpicvLock_ = false;
    bool kceicvLock_ = false;
    bool kcpLock_ = false;
    bool kceLock_ = false;
    bool icvRmaLock_ = false;
    bool dfaLock_ = false;
};

#endif
