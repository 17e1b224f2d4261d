#ifndef MODELS_SARNIC_CORE_SARNICCORE_H
#define MODELS_SARNIC_CORE_SARNICCORE_H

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
    std::uint8_t* sram() { return sram_; }

protected:
    // Declared before the accelerator, which refers to them.
    std::vector<ns_Sarnic::IRegister*> pkaMemoryMap_;
    std::vector<ns_Sarnic::IRegister*> pkaLengths_;

    alignas(32) std::uint8_t sram_[kSramBytes] = {};
    alignas(32) std::uint8_t dmaBuffer_[kDmaBufferBytes] = {};
    WordFifo inFifo_;
    WordFifo outFifo_;
    SarnicPKA<ns_Sarnic::IRegister> pka_;
    /// The next GHASH block and the next ChaCha block start a message.
    bool ghashFirst_ = true;
    bool chachaFirst_ = true;
};

#endif
