#ifndef MODELS_SMSC_SMSCCORE_H
#define MODELS_SMSC_SMSCCORE_H

#include "models/smsc/PacketMemory.h"

#include <cstdint>
#include <memory>
#include <string>

class HSIF;

/// What the register core asks of the component around it.
class SMSCcoreOwner
{
public:
    virtual ~SMSCcoreOwner();
    /// Drives the interrupt output (true: asserted).
    virtual void setInterruptLine(bool level) = 0;
    /// 1 soft reset, 2 the MMU command just written, 3 the multicast table to
    /// the host interface: the owner runs SMSCcore::performCommand.
    virtual void coreCommand(int command, int flags) = 0;
    /// An EEPROM reload or store started; the owner ends it at once.
    virtual void endEepromBusy() = 0;
    /// After commands that free the receive FIFO's head: move waiting frames
    /// from the host interface into packet memory.
    virtual void retryPendingReceive() = 0;
    /// A diagnostic of the core or its packet memory.
    virtual void message(std::string const& text) = 0;
};

/// The controller's registers: four banks of 16 bytes (one bank select for
/// all), the packet memory unit and the PHY behind them, and the host
/// interface they feed. The register file is the state: 64 bytes, byte
/// index = bank * 16 + offset, little-endian. Simulation thread only.
class SMSCcore
{
public:
    // Register-file indexes.
    static constexpr std::uint32_t kTCR = 0;
    static constexpr std::uint32_t kRCR = 4;
    static constexpr std::uint32_t kMIR = 8;
    static constexpr std::uint32_t kBank = 14;
    static constexpr std::uint32_t kBase = 18;
    static constexpr std::uint32_t kIA0 = 20;
    static constexpr std::uint32_t kControl = 28;
    static constexpr std::uint32_t kMMUCommand = 32;
    static constexpr std::uint32_t kPNR = 34;
    static constexpr std::uint32_t kAllocated = 35;
    static constexpr std::uint32_t kFifoPorts = 36;
    static constexpr std::uint32_t kPointer = 38;
    static constexpr std::uint32_t kData = 40;
    static constexpr std::uint32_t kInterrupt = 44;
    static constexpr std::uint32_t kInterruptMask = 45;
    static constexpr std::uint32_t kMT = 48;
    static constexpr std::uint32_t kMgmt = 56;
    static constexpr std::uint32_t kRevision = 58;
    /// The one bus offset outside the banks that reads (as 0).
    static constexpr std::uint32_t kQuietOffset = 0x50;

    /// TCR_LO_TXENA, in TCR's low byte.
    static constexpr std::uint8_t kTxEna = 0x01;
    /// CTR_HI_AUTO_RELEASE, in CONTROL's high byte.
    static constexpr std::uint8_t kAutoRelease = 0x08;

    // INTERRUPT bits.
    static constexpr std::uint8_t kRcvInt = 0x01;
    static constexpr std::uint8_t kTxInt = 0x02;
    static constexpr std::uint8_t kTxEmptyInt = 0x04;
    static constexpr std::uint8_t kAllocInt = 0x08;

    SMSCcore(SMSCcoreOwner& owner, HSIF& hsif, std::uint32_t cacheSize);
    SMSCcore(SMSCcore const&) = delete;
    SMSCcore& operator=(SMSCcore const&) = delete;
    virtual ~SMSCcore();

    /// A bus access at offset within the window, size 1, 2 or 4 bytes.
    bool busRead(std::uint32_t offset, std::uint32_t* value, std::uint32_t size);
    bool busWrite(std::uint32_t offset, std::uint32_t value, std::uint32_t size);
    /// The debug view's access by register-file index (0 to 63).
    bool debugRead(std::uint32_t index, std::uint32_t* value, std::uint32_t size);
    bool debugWrite(std::uint32_t index, std::uint32_t value, std::uint32_t size);
    void updateInterrupt();

    void resetRegisters();
    void resetInterruptAndBank();
    void softReset();
    void executeMMUCommand();
    /// What the owner runs for coreCommand.
    void performCommand(int command);
    std::uint64_t getMulticastTable() const;
    bool hasRoomFor(std::uint32_t length) const { return mmu_->hasRoomFor(length); }
    void receiveFrame(std::uint32_t length, std::uint16_t status, std::uint8_t const* data)
    {
        mmu_->receiveFrame(length, status, data);
    }
    /// Moves frames from the host interface into packet memory while they
    /// fit, in order. A frame longer than a packet holds is taken and dropped;
    /// one that does not fit is dropped when dropWhenFull (synchronous
    /// delivery) and otherwise stays queued. Then updates the interrupt line.
    void deliverReceivedPackets(bool dropWhenFull);
    void phyLoopbackChanged();

    std::uint8_t readRegister(std::uint32_t index);
    void writeRegister(std::uint32_t index, std::uint8_t byte);
    void write16(std::uint32_t bank, std::uint32_t offset, std::uint32_t value);
    void write32(std::uint32_t bank, std::uint32_t offset, std::uint32_t value);

    // Raw access without side effects.
    std::uint8_t peek8(std::uint32_t index) const { return registers_[index & 63]; }
    std::uint16_t peek16(std::uint32_t index) const
    {
        return static_cast<std::uint16_t>(registers_[index & 63] | registers_[(index + 1) & 63] << 8);
    }
    void poke8(std::uint32_t index, std::uint8_t byte) { registers_[index & 63] = byte; }
    void poke16(std::uint32_t index, std::uint16_t value)
    {
        registers_[index & 63] = static_cast<std::uint8_t>(value);
        registers_[(index + 1) & 63] = static_cast<std::uint8_t>(value >> 8);
    }
    void setInterruptBits(std::uint8_t mask) { registers_[kInterrupt] |= mask; }
    void clearInterruptBits(std::uint8_t mask) { registers_[kInterrupt] &= static_cast<std::uint8_t>(~mask); }

    std::uint8_t bank() const { return registers_[kBank]; }
    bool interruptLine() const { return line_; }
    MMU& mmu() { return *mmu_; }
    PHY& phy() { return *phy_; }
    HSIF& hsif() { return hsif_; }
    SMSCcoreOwner& owner() { return owner_; }
    /// A diagnostic, formatted as printf does.
    void report(char const* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::uint8_t debugByte(std::uint32_t index);
    std::uint16_t read16(std::uint32_t index);
    void writeIndex16(std::uint32_t index, std::uint32_t value);
    void writeIndex32(std::uint32_t index, std::uint32_t value);
    void unsupported(std::uint32_t index, std::uint8_t byte);

    SMSCcoreOwner& owner_;
    HSIF& hsif_;
    std::unique_ptr<MMU> mmu_;
    std::unique_ptr<PHY> phy_;
    bool line_ = false;
    std::uint8_t registers_[64] = {};
};

#endif
