#ifndef MODELS_SARNIC_CORE_SARNICPKA_H
#define MODELS_SARNIC_CORE_SARNICPKA_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// The public-key accelerator's state: its SRAM of 1536 words, the operand
/// register numbers N, NP, T0 and T1, and the two register lists it reads the
/// operand windows and sizes from (the 32 memory-map registers and the 8
/// length registers, in number order), over the register interface R. The
/// lists and the run log belong to the core that owns the accelerator and
/// must outlive it. Simulation thread.
template <class R>
class SarnicPKA
{
public:
    static constexpr std::size_t kSramWords = 1536;

    /// The virtual register numbers of the operands (5 bits each).
    struct OperandNumbers
    {
        std::uint32_t N;
        std::uint32_t NP;
        std::uint32_t T0;
        std::uint32_t T1;
    };

    using RunLog = std::function<void(bool, char const*)>;

    SarnicPKA(std::vector<R*> const& memoryMap, std::vector<R*> const& lengths, RunLog const& runLog)
        : memoryMap_(memoryMap), lengths_(lengths), runLog_(runLog)
    {
    }
    virtual ~SarnicPKA() = default;
    SarnicPKA(SarnicPKA const&) = delete;
    SarnicPKA& operator=(SarnicPKA const&) = delete;

    OperandNumbers const& numbers() const { return numbers_; }
    void setNumbers(OperandNumbers const& numbers) { numbers_ = numbers; }

    std::uint32_t* sram() { return sram_; }
    std::uint32_t const* sram() const { return sram_; }
    std::vector<R*> const& memoryMap() const { return memoryMap_; }
    std::vector<R*> const& lengths() const { return lengths_; }

protected:
    RunLog const& runLog() const { return runLog_; }

private:
    std::vector<R*> const& memoryMap_;
    std::vector<R*> const& lengths_;
    alignas(32) std::uint32_t sram_[kSramWords] = {};
    RunLog const& runLog_;
    // The numbers that the reset value of PKA_N_NP_T0_T1_ADDR encodes.
    OperandNumbers numbers_{0, 1, 30, 31};
};

#endif
