#ifndef MODELS_SARNIC_CORE_SARNIC_CORE_H
#define MODELS_SARNIC_CORE_SARNIC_CORE_H

#include "models/sarnic/core/Register.h"
#include "models/sarnic/core/SarnicRegisterTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The values the component hands to the register file once, right after it
/// has built it, each under the name of its parameter. The texts are
/// hexadecimal numbers that the model's reset interprets; the setters only
/// store.
struct SarnicConfiguration
{
    std::string DEFAULT_DCU_VAL_LCS_CM;
    std::string DEFAULT_DCU_VAL_LCS_DM;
    std::string DEFAULT_DCU_VAL_LCS_RMA;
    std::string DEFAULT_DCU_VAL_LCS_SECURE;
    std::string DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM;
    std::string DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM;
    std::string DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA;
    std::string DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE;
    std::string DCU_BITS_IN_SDE_SYNC;
    /// Key material: never printed.
    std::string KRTL_VAL;
    std::string ICV_DCU_RESTRICTION_MASK;
    bool DISABLE_DEVICE = false;
    std::uint32_t RNG_SEED = 0;
    std::uint32_t OTP_READ_MODIFY_WRITE = 0;
    bool REMOVE_GHASH_ENGINE = false;
    bool USER_OTP_FILTERING_DISABLE = false;
    std::uint32_t OTP_ADDR_WIDTH_DEF = 0;
};

/// The register file of the crypto accelerator: the 271 registers of
/// SarnicRegisters.def as members (named "<GROUP>_<REG>"), one read accessor
/// get_<REG> and one write accessor set_<REG> per register with the storage
/// behaviour of its map row, the offset index, the callbacks through which the
/// model reaches the outside, and the configuration.
///
/// Every accessor is virtual: a derived core replaces the read or write of a
/// register whose access acts on the engines and may still call the base
/// accessor (Sarnic_core::set_<REG>) to store with the register's masking.
/// readRegister and writeRegister reach the accessors through the virtual
/// table, so a replacement takes effect for every access by offset. The
/// accessors never look at the filter flags and never trace.
///
/// The hooks of the bus ports and reset inputs answer true and do nothing
/// here; the model's core replaces them. Simulation thread; no locks.
class Sarnic_core
{
public:
    /// (read, address, data, length): one transfer of `length` bytes between
    /// `data` and the bus; false when it failed (bytes moved before the
    /// failure stay moved).
    using MemoryAccess = std::function<bool(bool, std::uint64_t, std::uint8_t*, std::uint32_t)>;
    /// (type, message): type true for failure and ignored-operation reports,
    /// false for operation logs. The message is only read during the call.
    using RunLog = std::function<void(bool, char const*)>;

    /// One entry of the offset index. The register is a member of the file.
    struct IndexEntry
    {
        std::uint32_t offset;
        ns_Sarnic::IRegister* reg;
    };

    /// Registers in ascending offset order; k is the index in this order.
    static constexpr std::size_t kRegisterCount = 271;
    /// The register window ends here; the OTP window follows.
    static constexpr std::uint32_t kRegisterSpaceEnd = 0x2000;

    Sarnic_core();
    virtual ~Sarnic_core();
    Sarnic_core(Sarnic_core const&) = delete;
    Sarnic_core& operator=(Sarnic_core const&) = delete;

    // The callbacks, empty until the component installs them right after
    // construction; nothing calls them during construction.
    MemoryAccess dmaAccess;
    MemoryAccess nvmAccess;
    std::function<void(bool)> irqOutput;
    std::function<void(bool)> idleOutput;
    /// (index 0 to 127, level): one debug-control enable bit changed.
    std::function<void(std::uint32_t, bool)> dcuEnableOutput;
    /// The lifecycle state reported.
    std::function<void(std::uint32_t)> lcsOutput;
    RunLog runLog;
    /// Whether the run log's consumer records operation logs (type false)
    /// now; empty for always. Their texts are built only while it holds.
    std::function<bool()> runLogArmed;

    void setNvmAccess(MemoryAccess access) { nvmAccess = std::move(access); }
    void setIrqOutput(std::function<void(bool)> output) { irqOutput = std::move(output); }
    void setIdleOutput(std::function<void(bool)> output) { idleOutput = std::move(output); }
    void setDcuEnableOutput(std::function<void(std::uint32_t, bool)> output) { dcuEnableOutput = std::move(output); }
    void setLcsOutput(std::function<void(std::uint32_t)> output) { lcsOutput = std::move(output); }
    void setRunLog(RunLog log) { runLog = std::move(log); }
    void setRunLogArmed(std::function<bool()> armed) { runLogArmed = std::move(armed); }

    // The registers, in declaration (= offset) order.
#define SARNIC_REGISTER(at, GROUP, REG, ...)                                                                           \
    ns_Sarnic::Register<ns_Sarnic::GROUP::REG##_t_tmpl_namespace::REG##_t_with_accessors> GROUP##_##REG;
#define SARNIC_REGISTER_WITHOUT_FIELDS SARNIC_REGISTER
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
#undef SARNIC_REGISTER_WITHOUT_FIELDS

    /// The read accessor of the register at `offset`, through the virtual
    /// table; 0 when no register sits there.
    std::uint32_t readRegister(std::uint32_t offset);
    /// The write accessor of the register at `offset`; nothing when none sits
    /// there.
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    /// The base read accessor of the register at `offset` (the stored bits
    /// its map row lets a read see), without any replacement and so without
    /// side effects; 0 when no register sits there.
    std::uint32_t peekRegister(std::uint32_t offset);

    /// The register entered under exactly `offset`, or null. Allocates
    /// nothing.
    ns_Sarnic::IRegister* findRegister(std::uint64_t offset) const;
    /// Every register, ascending offsets; fixed after construction.
    std::vector<IndexEntry> const& offsetIndex() const
    {
        return index_;
    }

    // The accessors, two per register.
#define SARNIC_REGISTER(at, GROUP, REG, ...)                                                                           \
    virtual std::uint32_t get_##REG();                                                                                 \
    virtual void set_##REG(std::uint32_t value);
#define SARNIC_REGISTER_WITHOUT_FIELDS SARNIC_REGISTER
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
#undef SARNIC_REGISTER_WITHOUT_FIELDS

    /// Every register's value becomes its reset value, unmasked; the filter
    /// flags stay and no accessor runs.
    virtual void resetRegisters();

    /// The main slave port's hooks, before the register access of a bus
    /// access (`size` bytes at `address`): whether the access may go on. For
    /// addresses of the OTP window the hook moves the data itself.
    virtual bool onBusRead(std::uint64_t address, std::uint8_t* data, std::uint32_t size, bool secure, bool privileged,
                           bool debug);
    virtual bool onBusWrite(std::uint64_t address, std::uint8_t const* data, std::uint32_t size, bool secure,
                            bool privileged, bool debug);
    /// The code port: a read fills `data`; the result is its success.
    virtual bool onCodeRead(std::uint64_t address, std::uint8_t* data, std::uint32_t size, bool secure, bool privileged,
                            bool debug);
    virtual bool onCodeWrite(std::uint64_t address, std::uint8_t const* data, std::uint32_t size, bool secure,
                             bool privileged, bool debug);
    /// The reset inputs, `asserted` true while they are driven Set.
    virtual void onSystemReset(bool asserted);
    virtual void onPowerOnReset(bool asserted);
    /// The model's reset (0 power-on, 1 the others); here the value reset.
    virtual void resetCore(int level);

    void configure_DEFAULT_DCU_VAL_LCS_CM(std::string value);
    void configure_DEFAULT_DCU_VAL_LCS_DM(std::string value);
    void configure_DEFAULT_DCU_VAL_LCS_RMA(std::string value);
    void configure_DEFAULT_DCU_VAL_LCS_SECURE(std::string value);
    void configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM(std::string value);
    void configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM(std::string value);
    void configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA(std::string value);
    void configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE(std::string value);
    void configure_DCU_BITS_IN_SDE_SYNC(std::string value);
    void configure_KRTL_VAL(std::string value);
    void configure_ICV_DCU_RESTRICTION_MASK(std::string value);
    void configure_DISABLE_DEVICE(bool value);
    void configure_RNG_SEED(std::uint32_t value);
    void configure_OTP_READ_MODIFY_WRITE(std::uint32_t value);
    void configure_REMOVE_GHASH_ENGINE(bool value);
    void configure_USER_OTP_FILTERING_DISABLE(bool value);
    /// Reaches NVM_OTP_ADDR_WIDTH_DEF only at the next reset of the model.
    void configure_OTP_ADDR_WIDTH_DEF(std::uint32_t value);

    SarnicConfiguration const& configuration() const
    {
        return config_;
    }

protected:
    /// Called once RNG_SEED has been handed over: a model with a random
    /// number generator seeds it here. Nothing in the base.
    virtual void seedRandom() {}
    /// Called by writeRegister after the write accessor of the register at
    /// `offset` ran, for a model whose state follows writes of plain
    /// registers. Nothing in the base.
    virtual void registerWritten(std::uint32_t /*offset*/) {}
    /// Enters `reg` under `offset` unless the offset is taken (then nothing
    /// changes); whether it was entered.
    bool addRegisterAtOffset(std::uint32_t offset, ns_Sarnic::IRegister& reg);

private:
    std::vector<IndexEntry> index_;
    SarnicConfiguration config_;
};

#endif
