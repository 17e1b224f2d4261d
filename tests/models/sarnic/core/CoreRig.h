/*
 * The rig wires a core's callbacks to two byte stores and to plain vectors, so a test drives the
 * core through read and write and then inspects what came out. Configuration and callbacks are set
 * once in the constructor; powerOn then loads the OTP words, resets the core and empties the
 * records, so what a test finds afterwards stems from its own steps. Contents of the stores
 * outlive forget; only the records are emptied. The reg constants name offsets for read and write,
 * and 0x2000 divides plain registers from the part that the bus hooks serve alone.
 */
#ifndef TESTS_MODELS_SARNIC_CORE_CORERIG_H
#define TESTS_MODELS_SARNIC_CORE_CORERIG_H

// A crypto accelerator core on its own, as the component configures it
// (the parameters' defaults), with its callbacks on a byte memory, an
// in-memory OTP (bytes stored as written, or ORed like fuses), and records
// of its outputs and run log.

#include "models/sarnic/core/SarnicCore.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sarnic_core_test {

/// A byte store behind a master callback: records each access, fails any
/// that is not wholly inside it.
struct ByteStore
{
    struct Access
    {
        bool read;
        std::uint64_t address;
        std::uint32_t length;
        // Compares direction, address and length, so comparing two lists of accesses also checks
        // their order and how a transfer was split.
        bool operator==(Access const& other) const
        {
            return read == other.read && address == other.address && length == other.length;
        }
    };

    explicit ByteStore(std::size_t size) : bytes(size) {}

    bool access(bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length)
    {
        // Recorded before the range check, so a refused access shows up in the list too.
        accesses.push_back({read, address, length});
        // An access may end exactly at the end: with 0x10000 bytes, 4 bytes at 0xFFFC pass and 5
        // fail. A refused access copies nothing, not even the part that would fit.
        if (address + length > bytes.size())
            return false;
        for (std::uint32_t i = 0; i < length; ++i) {
            std::uint8_t& cell = bytes[address + i];
            if (read)
                data[i] = cell;
            else
                cell = orWrites ? cell | data[i] : data[i];
        }
        return true;
    }
    // Looks at the store directly, with no entry in accesses and no range check, so four bytes
    // must exist from address on. The copy allows unaligned addresses and uses the host's byte
    // order, as setWord does.
    std::uint32_t word(std::uint64_t address) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, &bytes[address], sizeof value);
        return value;
    }
    // Replaces the four bytes even when orWrites is set, so a test can clear bits that access
    // could not.
    void setWord(std::uint64_t address, std::uint32_t value) { std::memcpy(&bytes[address], &value, sizeof value); }

    std::vector<std::uint8_t> bytes;
    std::vector<Access> accesses;
    // Applies to writes made through access only; may be switched at any time.
    bool orWrites = false;
};

// Core must be SarnicCore or a class derived from it, because the constructor applies pointers to
// SarnicCore members to it, and it must be default constructible.
template <class Core = SarnicCore>
struct CoreRig
{
    struct Log
    {
        bool type;
        // A copy of the text, so the entry stays valid after the callback has returned.
        std::string message;
    };

    CoreRig() : core(std::make_unique<Core>())
    {
        core->configure_DEFAULT_DCU_VAL_LCS_CM("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
        core->configure_DEFAULT_DCU_VAL_LCS_DM("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
        core->configure_DEFAULT_DCU_VAL_LCS_RMA("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
        core->configure_DEFAULT_DCU_VAL_LCS_SECURE("0x0");
        for (auto setter : {&SarnicCore::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM,
                            &SarnicCore::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM,
                            &SarnicCore::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA,
                            &SarnicCore::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE})
            (core.get()->*setter)("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
        core->configure_ICV_DCU_RESTRICTION_MASK("0x0000000000000000ffffffffffffffff");
        core->configure_KRTL_VAL("0x000102030405060708090a0b0c0d0e0f");
        core->configure_OTP_ADDR_WIDTH_DEF(6);
        // The callbacks capture this, so a rig must stay where it was built: after a move they
        // would still point at the old object.
        core->dmaAccess = [this](bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length) {
            return memory.access(read, address, data, length);
        };
        core->setNvmAccess([this](bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length) {
            return otp.access(read, address, data, length);
        });
        core->setIrqOutput([this](bool level) { irq.push_back(level); });
        core->setIdleOutput([this](bool level) { idle.push_back(level); });
        core->setDcuEnableOutput([this](std::uint32_t index, bool level) { dcu.emplace_back(index, level); });
        core->setLcsOutput([this](std::uint32_t value) { lcs.push_back(value); });
        core->setRunLog([this](bool type, char const* message) { logs.push_back({type, message}); });
    }

    /// A power-on reset over an OTP holding `w40` at 0x40 and `w84` at 0x84;
    /// the records start empty afterwards.
    void powerOn(std::uint32_t w40 = 0, std::uint32_t w84 = 0)
    {
        // The words must be in the OTP before the reset, which is to find them there. Only these
        // two words are replaced; the other OTP bytes keep what earlier steps left, so a second
        // powerOn does not start from a blank OTP.
        otp.setWord(0x40, w40);
        otp.setWord(0x84, w84);
        core->onPowerOnReset(true);
        // Has to follow the reset, or accesses and output changes made during it would be counted
        // as the test's own.
        forget();
    }
    // Empties the records but leaves the bytes of both stores, orWrites and the core's state
    // alone.
    void forget()
    {
        otp.accesses.clear();
        memory.accesses.clear();
        irq.clear();
        idle.clear();
        dcu.clear();
        lcs.clear();
        logs.clear();
    }
    std::vector<std::string> messages() const
    {
        // Keeps the order of the entries and drops their type flag; use logs where the flag
        // matters.
        std::vector<std::string> texts;
        for (Log const& log : logs)
            texts.push_back(log.message);
        return texts;
    }

    /// A bus read or write through the register port's hook and register,
    /// as the component does it: the result of the hook, `value` filled.
    bool read(std::uint32_t offset, std::uint32_t& value, bool secure = true, bool privileged = true,
              bool debug = false)
    {
        // The buffer starts with the caller's value, so if the hook leaves the bytes alone and
        // refuses, value comes back unchanged.
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);
        bool const ok = core->onBusRead(offset, bytes, 4, secure, privileged, debug);
        std::memcpy(&value, bytes, sizeof bytes);
        // Below 0x2000 the register's value replaces whatever the hook put in the bytes; from
        // 0x2000 on, the hook's bytes are the answer. A refused read never reaches readRegister,
        // so it cannot set off a side effect there.
        if (ok && offset < 0x2000)
            value = core->readRegister(offset);
        return ok;
    }
    std::uint32_t read(std::uint32_t offset)
    {
        // Drops the hook's result: a refused read gives 0 if the hook left the bytes alone, which
        // looks like a register holding 0. Use the other overload to tell them apart.
        std::uint32_t value = 0;
        read(offset, value);
        return value;
    }
    bool write(std::uint32_t offset, std::uint32_t value, bool secure = true, bool privileged = true,
               bool debug = false)
    {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);
        bool const ok = core->onBusWrite(offset, bytes, 4, secure, privileged, debug);
        // The register is written only after the hook has accepted the access. From 0x2000 on, the
        // hook call is the whole write.
        if (ok && offset < 0x2000)
            core->writeRegister(offset, value);
        return ok;
    }

    ByteStore memory{0x10000};
    /// The largest OTP window and the code port's last bytes.
    ByteStore otp{0x2100};
    // Declared after the two stores and therefore destroyed before them, so they outlive the core
    // whose callbacks use them.
    std::unique_ptr<Core> core;
    // One entry for each callback, repeated levels included, in the order of the calls; the same
    // holds for idle, dcu and lcs.
    std::vector<bool> irq;
    std::vector<bool> idle;
    std::vector<std::pair<std::uint32_t, bool>> dcu;
    std::vector<std::uint32_t> lcs;
    std::vector<Log> logs;
};

/// Register offsets the tests use.
namespace reg {
constexpr std::uint32_t rngImr = 0x100;
constexpr std::uint32_t rngIsr = 0x104;
constexpr std::uint32_t rngIcr = 0x108;
constexpr std::uint32_t trngValid = 0x110;
constexpr std::uint32_t ehrData0 = 0x114;
// Five words after ehrData0: 0x114 + 5 * 4 = 0x128.
constexpr std::uint32_t ehrData5 = 0x128;
constexpr std::uint32_t rndSourceEnable = 0x12C;
constexpr std::uint32_t trngDebugControl = 0x138;
constexpr std::uint32_t rngSwReset = 0x140;
constexpr std::uint32_t rngDmaEnable = 0x1C8;
constexpr std::uint32_t rngDmaSramAddr = 0x1D0;
constexpr std::uint32_t rngDmaSamplesNum = 0x1D4;
constexpr std::uint32_t rngDmaStatus = 0x1DC;
constexpr std::uint32_t aesClkEnable = 0x810;
constexpr std::uint32_t hashClkEnable = 0x818;
constexpr std::uint32_t pkaClkEnable = 0x81C;
constexpr std::uint32_t dmaClkEnable = 0x820;
constexpr std::uint32_t clkStatus = 0x824;
constexpr std::uint32_t chachaClkEnable = 0x858;
constexpr std::uint32_t cryptoCtl = 0x900;
constexpr std::uint32_t irr = 0xA00;
constexpr std::uint32_t imr = 0xA04;
constexpr std::uint32_t icr = 0xA08;
constexpr std::uint32_t dinBuffer = 0xC00;
constexpr std::uint32_t dinMemDmaBusy = 0xC20;
constexpr std::uint32_t srcLliWord0 = 0xC28;
constexpr std::uint32_t srcLliWord1 = 0xC2C;
constexpr std::uint32_t sramSrcAddr = 0xC30;
constexpr std::uint32_t dinSramBytesLen = 0xC34;
constexpr std::uint32_t dinSramDmaBusy = 0xC38;
constexpr std::uint32_t fifoInEmpty = 0xC50;
constexpr std::uint32_t dinFifoRstPntr = 0xC58;
constexpr std::uint32_t doutBuffer = 0xD00;
constexpr std::uint32_t dstLliWord0 = 0xD28;
constexpr std::uint32_t dstLliWord1 = 0xD2C;
constexpr std::uint32_t sramDestAddr = 0xD30;
constexpr std::uint32_t doutSramBytesLen = 0xD34;
constexpr std::uint32_t readAlignLast = 0xD44;
constexpr std::uint32_t doutFifoEmpty = 0xD50;
constexpr std::uint32_t sramData = 0xF00;
constexpr std::uint32_t sramAddr = 0xF04;
constexpr std::uint32_t dcuEn0 = 0x1E00;
constexpr std::uint32_t dcuLock0 = 0x1E10;
constexpr std::uint32_t icvMask0 = 0x1E20;
constexpr std::uint32_t aoLockBits = 0x1E34;
constexpr std::uint32_t apbFiltering = 0x1E38;
constexpr std::uint32_t gppc = 0x1E3C;
constexpr std::uint32_t swReset = 0x1E40;
constexpr std::uint32_t aibFuseProgCompleted = 0x1F04;
constexpr std::uint32_t nvmDebugStatus = 0x1F08;
constexpr std::uint32_t lcsIsValid = 0x1F0C;
constexpr std::uint32_t nvmIsIdle = 0x1F10;
constexpr std::uint32_t lcsReg = 0x1F14;
constexpr std::uint32_t shadowKdr = 0x1F18;
constexpr std::uint32_t shadowKcp = 0x1F1C;
// The same bound at which CoreRig's read and write stop calling readRegister and writeRegister.
constexpr std::uint32_t otpWindow = 0x2000;
}  // namespace reg

}  // namespace sarnic_core_test

#endif
