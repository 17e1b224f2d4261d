#ifndef MODELS_SARNIC_CORE_SARNICCORE_H
#define MODELS_SARNIC_CORE_SARNICCORE_H

#include "models/sarnic/core/CryptoAlgoInterface.h"
#include "models/sarnic/core/Register.h"
#include "models/sarnic/core/SarnicPKA.h"
#include "models/sarnic/core/Sarnic_core.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

protected:
    static std::unique_ptr<CryptoAlgoInterface> makeAlgorithms(RunLog const& log);

    // Declared before the accelerator, which refers to them.
    std::vector<ns_Sarnic::IRegister*> pkaMemoryMap_;
    std::vector<ns_Sarnic::IRegister*> pkaLengths_;

    alignas(32) std::uint8_t sram_[kSramBytes] = {};
    alignas(32) std::uint8_t dmaBuffer_[kDmaBufferBytes] = {};
    WordFifo inFifo_;
    WordFifo outFifo_;
    SarnicPKA<ns_Sarnic::IRegister> pka_;
    /// Reports on runLog, which it holds by reference.
    std::unique_ptr<CryptoAlgoInterface> algorithms_ = makeAlgorithms(runLog);
    /// The next GHASH block and the next ChaCha block start a message.
    bool ghashFirst_ = true;
    bool chachaFirst_ = true;
};

#endif
