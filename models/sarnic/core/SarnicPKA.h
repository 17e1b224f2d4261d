#ifndef MODELS_SARNIC_CORE_SARNICPKA_H
#define MODELS_SARNIC_CORE_SARNICPKA_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ns_Sarnic {
class IRegister;
}

struct mbedtls_mpi;

/// The public-key accelerator: its SRAM of 1536 words, the operand register
/// numbers N, NP, T0 and T1, the status flags, and the commands that compute
/// on SRAM windows. Operands are read through the two register lists (the 32
/// memory-map registers and the 8 length registers, in number order) over the
/// register interface R. The lists and the run log belong to the core that
/// owns the accelerator and must outlive it.
///
/// A command runs whole inside pka_execute. Before it computes it checks that
/// every register number it uses as it stands is 0 to 31 and that every
/// window it reads or writes lies inside the SRAM; otherwise it reports
/// "PKA operand outside PKA SRAM" and changes nothing. A refused library call
/// is reported and stores nothing. Simulation thread.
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

    /// The status flags, each 0 or 1 except the two 4-bit fields.
    struct Flags
    {
        std::uint32_t ALU_MSB_4BITS = 0;
        std::uint32_t ALU_LSB_4BITS = 0;
        std::uint32_t ALU_SIGN_OUT = 0;
        std::uint32_t ALU_CARRY = 0;
        std::uint32_t ALU_CARRY_MOD = 0;
        std::uint32_t ALU_SUB_IS_ZERO = 0;
        std::uint32_t ALU_OUT_ZERO = 0;
        std::uint32_t ALU_MODOVRFLW = 0;
        std::uint32_t DIV_BY_ZERO = 0;
        std::uint32_t MODINV_OF_ZERO = 0;
        std::uint32_t lastOpcode = 0;
    };

    using RunLog = std::function<void(bool, char const*)>;

    /// `runLog` and `runLogArmed` are the owner's, which outlive the object.
    SarnicPKA(std::vector<R*> const& memoryMap, std::vector<R*> const& lengths, RunLog const& runLog,
              std::function<bool()> const& runLogArmed)
        : memoryMap_(memoryMap), lengths_(lengths), runLog_(runLog), runLogArmed_(runLogArmed)
    {
    }
    virtual ~SarnicPKA() = default;
    SarnicPKA(SarnicPKA const&) = delete;
    SarnicPKA& operator=(SarnicPKA const&) = delete;

    OperandNumbers const& numbers() const { return numbers_; }
    void setNumbers(OperandNumbers const& numbers) { numbers_ = numbers; }
    Flags const& flags() const { return flags_; }

    std::uint32_t* sram() { return sram_; }
    std::uint32_t const* sram() const { return sram_; }
    std::vector<R*> const& memoryMap() const { return memoryMap_; }
    std::vector<R*> const& lengths() const { return lengths_; }

    /// Runs one command with the fields of the command word and returns the
    /// status word built from the flags and `opcode`.
    std::uint32_t pka_execute(std::uint32_t opcode, std::uint32_t len, std::uint32_t regA, std::uint32_t regB,
                              std::uint32_t regR, std::uint32_t tag);
    /// Clears the flags and the last opcode; the SRAM and numbers stay.
    void softwareReset() { flags_ = Flags{}; }
    /// The data port: one word at `address`, reported on the run log. False
    /// (nothing done, nothing reported) for an address past the SRAM.
    bool portWrite(std::uint32_t address, std::uint32_t value);
    bool portRead(std::uint32_t address, std::uint32_t& value);

protected:
    RunLog const& runLog() const { return runLog_; }

    /// Copies the high half of product `x` (limbs from (len + 63) / 64 on) to
    /// R's window at SRAM word `first`, at most the operation's bytes.
    virtual void pka_store_high(mbedtls_mpi const& x, std::uint32_t first, std::uint32_t len);
    /// Copies the low bytes of product `x` to R's window, exactly the
    /// operation's bytes.
    virtual void pka_store_low(mbedtls_mpi const& x, std::uint32_t first, std::uint32_t len);

private:
    class Operands;

    void pka_add_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len, bool modular);
    void pka_sub_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len, bool modular);
    void pka_mullow_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t tag, std::uint32_t regR, std::uint32_t len,
                       bool accumulate, bool modular, bool high, bool nVariant);
    void pka_division_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len);
    void pka_modexp_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len);
    void pka_modinv_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len);
    void pka_reduction_op(std::uint32_t regA, std::uint32_t regR, std::uint32_t len);
    void pka_and_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len);
    void pka_or_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len);
    void pka_xor_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len);
    void pka_shift_op(std::uint32_t opcode, std::uint32_t regA, std::uint32_t regB, std::uint32_t regR,
                      std::uint32_t tag, std::uint32_t len);
    void pka_report_error(char const* name, int code) const;
    void report(char const* text) const;
    /// The operation size in bits that `len` selects.
    std::uint32_t sizeBits(std::uint32_t len) const;
    /// Sets the c bytes at `first` to zero, then copies the significant
    /// bytes of `x`, at most `limit`.
    void store(mbedtls_mpi const& x, std::uint32_t first, std::uint32_t clear, std::uint32_t limit);

    std::vector<R*> const& memoryMap_;
    std::vector<R*> const& lengths_;
    alignas(32) std::uint32_t sram_[kSramWords] = {};
    RunLog const& runLog_;
    std::function<bool()> const& runLogArmed_;
    Flags flags_;
    // The numbers that the reset value of PKA_N_NP_T0_T1_ADDR encodes.
    OperandNumbers numbers_{0, 1, 30, 31};
};

extern template class SarnicPKA<ns_Sarnic::IRegister>;

#endif
