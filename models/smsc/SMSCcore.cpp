#include "models/smsc/SMSCcore.h"

#include "models/smsc/HSIF.h"
#include "models/smsc/Messages.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace {

/// A feature the model accepts but does not model: reported the first time
/// a 1 is written to its bit, once per process.
struct Unsupported
{
    std::uint32_t index;
    std::uint8_t mask;
    char const* text;
};

constexpr Unsupported kUnsupported[] = {
    {0, 0x80, "LAN91C111 simulation does not support TCR_LO_PAD_EN"},
    {0, 0x04, "LAN91C111 simulation does not support TCR_LO_FORCOL"},
    {0, 0x02, "LAN91C111 simulation does not support TCR_LO_LOOP"},
    {1, 0x80, "LAN91C111 simulation does not support TCR_HI_SWFDUP"},
    {1, 0x10, "LAN91C111 simulation does not support TCR_HI_STP_SQET"},
    {1, 0x04, "LAN91C111 simulation does not support TCR_HI_MON_CSN"},
    {1, 0x01, "LAN91C111 simulation does not support TCR_HI_NOCRC"},
    {4, 0x01, "LAN91C111 simulation does not support RCR_LO_RX_ABORT"},
    {5, 0x40, "LAN91C111 simulation does not support RCR_HI_FILT_CAR"},
    {5, 0x20, "LAN91C111 simulation does not support RCR_HI_ABORT_ENB"},
    {5, 0x02, "LAN91C111 simulation does not support RCR_HI_STRIP_CRC"},
    {17, 0x80, "LAN91C111 simulation does not support CR_HI_EPH_POWER_EN"},
    {17, 0x10, "LAN91C111 simulation does not support CR_HI_NO_WAIT"},
    {17, 0x04, "LAN91C111 simulation does not support CR_HI_GPCNTRL"},
    {17, 0x02, "LAN91C111 simulation does not support CR_HI_EXT_PHY"},
    {28, 0x80, "LAN91C111 simulation does not support CTR_LO_LE_ENABLE"},
    {28, 0x40, "LAN91C111 simulation does not support CTR_LO_CR_ENABLE"},
    {28, 0x20, "LAN91C111 simulation does not support CTR_LO_TE_ENABLE"},
    {29, 0x40, "LAN91C111 simulation does not support CTR_HI_RCV_BAD"},
    {39, 0x10, "LAN91C111 simulation does not support PTR_HI_ETEN"},
    {57, 0x40, "LAN91C111 simulation does not support MGMT_HI_MSK_CRS100"},
};

std::atomic<bool> unsupportedReported[std::size(kUnsupported)];

/// The register-file indexes that have an entry above: every other write
/// skips the table.
constexpr std::uint64_t unsupportedIndexes()
{
    std::uint64_t mask = 0;
    for (Unsupported const& u : kUnsupported)
        mask |= std::uint64_t{1} << u.index;
    return mask;
}

constexpr std::uint8_t kEphLoop = 0x20;   // TCR high
constexpr std::uint8_t kPrms = 0x02;      // RCR low
constexpr std::uint8_t kAlmul = 0x04;     // RCR low
constexpr std::uint8_t kSoftRst = 0x80;   // RCR high
constexpr std::uint8_t kRxEn = 0x01;      // RCR high
constexpr std::uint8_t kStore = 0x01;     // CONTROL low
constexpr std::uint8_t kReload = 0x02;    // CONTROL low
constexpr std::uint8_t kMmuBusy = 0x01;   // MMU_COMMAND low
constexpr std::uint8_t kNotEmpty = 0x08;  // POINTER high
/// INTERRUPT bits software can clear by writing 1.
constexpr std::uint8_t kAcknowledgeable = 0xD6;
constexpr std::uint8_t kBankHigh = 0x33;

bool isBankSelect(std::uint32_t index)
{
    return (index & 15) == 14;
}

bool isBankSelectHigh(std::uint32_t index)
{
    return (index & 15) == 15;
}

}  // namespace

SMSCcoreOwner::~SMSCcoreOwner() = default;

SMSCcore::SMSCcore(SMSCcoreOwner& owner, HSIF& hsif, std::uint32_t cacheSize) : owner_(owner), hsif_(hsif)
{
    mmu_ = std::make_unique<MMU>(*this, cacheSize);
    phy_ = std::make_unique<PHY>(*this);
}

SMSCcore::~SMSCcore()
{
    phy_.reset();
    mmu_.reset();
}

void SMSCcore::report(char const* format, ...)
{
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    owner_.message(text);
}

bool SMSCcore::busRead(std::uint32_t offset, std::uint32_t* value, std::uint32_t size)
{
    if (size != 1 && size != 2 && size != 4)
        return false;
    if (offset == kQuietOffset)
        return true;
    if (offset + size > 16)
        return false;
    std::uint32_t const bank = registers_[kBank];
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        std::uint32_t const at = offset + i;
        std::uint8_t byte = 0;
        if (bank < 4)
            byte = readRegister(bank * 16 + at);
        else if (isBankSelect(at))
            byte = registers_[kBank];
        else if (isBankSelectHigh(at))
            byte = kBankHigh;
        result |= static_cast<std::uint32_t>(byte) << (8 * i);
    }
    *value = result;
    return true;
}

bool SMSCcore::busWrite(std::uint32_t offset, std::uint32_t value, std::uint32_t size)
{
    if ((size != 1 && size != 2 && size != 4) || offset + size > 16)
        return false;
    std::uint32_t const bank = registers_[kBank];
    if (bank >= 4) {
        // No registers beyond bank 3; the bank select is in every bank.
        if (size == 4 && offset == 12)
            registers_[kBank] = static_cast<std::uint8_t>(value >> 16);
        else if (offset <= 14 && offset + size > 14)
            registers_[kBank] = static_cast<std::uint8_t>(value >> (8 * (14 - offset)));
        return true;
    }
    switch (size) {
    case 1:
        writeRegister(bank * 16 + offset, static_cast<std::uint8_t>(value));
        break;
    case 2:
        write16(bank, offset, value);
        break;
    default:
        write32(bank, offset, value);
        break;
    }
    return true;
}

void SMSCcore::write16(std::uint32_t bank, std::uint32_t offset, std::uint32_t value)
{
    writeIndex16(bank * 16 + offset, value);
}

void SMSCcore::write32(std::uint32_t bank, std::uint32_t offset, std::uint32_t value)
{
    writeIndex32(bank * 16 + offset, value);
}

void SMSCcore::writeIndex16(std::uint32_t index, std::uint32_t value)
{
    if (index == kRevision)
        return;
    if (index == kData || index == kData + 2) {
        std::uint8_t const bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
        mmu_->writeDataBytes(bytes, 2);
        return;
    }
    writeRegister(index, static_cast<std::uint8_t>(value));
    writeRegister(index + 1, static_cast<std::uint8_t>(value >> 8));
}

void SMSCcore::writeIndex32(std::uint32_t index, std::uint32_t value)
{
    if ((index & 15) == 12) {
        registers_[kBank] = static_cast<std::uint8_t>(value >> 16);
        return;
    }
    if (index == kData) {
        std::uint8_t const bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        mmu_->writeDataBytes(bytes, 4);
        return;
    }
    writeIndex16(index, value & 0xFFFF);
    writeIndex16(index + 2, value >> 16);
}

std::uint8_t SMSCcore::debugByte(std::uint32_t index)
{
    if (index >= kData && index < kData + 4)
        return mmu_->lastDataByte();
    return readRegister(index);
}

std::uint16_t SMSCcore::read16(std::uint32_t index)
{
    return static_cast<std::uint16_t>(debugByte(index) | debugByte(index + 1) << 8);
}

bool SMSCcore::debugRead(std::uint32_t index, std::uint32_t* value, std::uint32_t size)
{
    if (index + size > 64)
        return false;
    switch (size) {
    case 1:
        *value = debugByte(index);
        return true;
    case 2:
        *value = read16(index);
        return true;
    case 4:
        *value = static_cast<std::uint32_t>(read16(index + 2)) << 16 | read16(index);
        return true;
    default:
        return false;
    }
}

bool SMSCcore::debugWrite(std::uint32_t index, std::uint32_t value, std::uint32_t size)
{
    if (index + size > 64)
        return false;
    switch (size) {
    case 1:
        writeRegister(index, static_cast<std::uint8_t>(value));
        return true;
    case 2:
        writeIndex16(index, value);
        return true;
    case 4:
        writeIndex32(index, value);
        return true;
    default:
        return false;
    }
}

void SMSCcore::updateInterrupt()
{
    mmu_->refreshInterruptBits();
    bool const line = (registers_[kInterrupt] & registers_[kInterruptMask]) != 0;
    if (line == line_)
        return;
    line_ = line;
    owner_.setInterruptLine(line);
}

std::uint8_t SMSCcore::readRegister(std::uint32_t index)
{
    index &= 63;
    if (isBankSelect(index))
        return registers_[kBank];
    if (isBankSelectHigh(index) || index == kRevision + 1)
        return kBankHigh;
    switch (index) {
    case kMIR:
        return mmu_->memorySizeUnits();
    case kMIR + 1:
        return mmu_->freeMemoryUnits();
    case kMMUCommand:
        return registers_[index] & static_cast<std::uint8_t>(~kMmuBusy);
    case kFifoPorts:
        return mmu_->txDoneHead();
    case kFifoPorts + 1:
        return mmu_->rxHead();
    case kPointer + 1:
        return registers_[index] & static_cast<std::uint8_t>(~kNotEmpty);
    case kData:
    case kData + 1:
    case kData + 2:
    case kData + 3:
        return mmu_->readData();
    case kInterrupt:
        mmu_->refreshInterruptBits();
        return registers_[index];
    case kMgmt:
        return phy_->readManagement();
    case kRevision:
        return 0x91;
    default:
        return registers_[index];
    }
}

void SMSCcore::unsupported(std::uint32_t index, std::uint8_t byte)
{
    if ((unsupportedIndexes() >> index & 1) == 0 || byte == 0)
        return;
    for (std::size_t i = 0; i < std::size(kUnsupported); ++i) {
        Unsupported const& u = kUnsupported[i];
        if (u.index == index && (byte & u.mask) != 0 && !unsupportedReported[i].exchange(true))
            owner_.message(u.text);
    }
}

void SMSCcore::writeRegister(std::uint32_t index, std::uint8_t byte)
{
    index &= 63;
    if (isBankSelect(index)) {
        registers_[kBank] = byte;
        return;
    }
    if (isBankSelectHigh(index))
        return;
    std::uint8_t const old = registers_[index];
    unsupported(index, byte);
    switch (index) {
    case kTCR:
        registers_[index] = byte;
        if ((old & SMSCcore::kTxEna) == 0 && (byte & SMSCcore::kTxEna) != 0)
            mmu_->flushPendingTransmits();
        return;
    case kTCR + 1:
        registers_[index] = byte;
        if (((old ^ byte) & kEphLoop) != 0)
            hsif_.setLoopback((byte & kEphLoop) != 0 || phy_->loopback());
        return;
    case 2:
    case 6:
    case kMIR:
    case kAllocated:
    case kFifoPorts:
    case kFifoPorts + 1:
    case kRevision:
    case kRevision + 1:
        return;
    case kRCR:
        registers_[index] = byte;
        if (((old ^ byte) & kPrms) != 0)
            hsif_.setFiltering((byte & kPrms) == 0);
        if (((old ^ byte) & kAlmul) != 0)
            hsif_.setAllMulticast((byte & kAlmul) != 0);
        return;
    case kRCR + 1:
        registers_[index] = byte;
        if ((old & kSoftRst) == 0 && (byte & kSoftRst) != 0)
            owner_.coreCommand(1, 0);
        if (((old ^ byte) & kRxEn) != 0)
            hsif_.setReceiveEnable((byte & kRxEn) != 0);
        return;
    case kControl:
        registers_[index] = byte & static_cast<std::uint8_t>(~(kStore | kReload));
        if (((byte & kStore) != 0) != ((byte & kReload) != 0)) {
            report(smsc::msg::kEepromOp, byte);
            owner_.endEepromBusy();
        }
        return;
    case kMMUCommand:
        registers_[index] = byte;
        owner_.coreCommand(2, 0);
        return;
    case kData:
    case kData + 1:
    case kData + 2:
    case kData + 3:
        mmu_->writeData(byte);
        return;
    case kInterrupt:
        if ((old & kTxInt) != 0 && (byte & kTxInt) != 0)
            mmu_->acknowledgeTransmit();
        registers_[index] &= static_cast<std::uint8_t>(~(byte & kAcknowledgeable));
        return;
    case kMgmt:
        phy_->writeManagement(byte);
        return;
    default:
        registers_[index] = byte;
        if (index >= kMT && index < kMT + 8)
            owner_.coreCommand(3, 0);
        return;
    }
}

void SMSCcore::resetRegisters()
{
    std::uint8_t const keep12 = registers_[12];
    std::uint8_t const keep13 = registers_[13];
    for (std::uint8_t& byte : registers_)
        byte = 0;
    registers_[12] = keep12;
    registers_[13] = keep13;
    registers_[kMIR] = 0x04;
    registers_[kMIR + 1] = 0x04;
    poke16(16, 0xA0B1);
    poke16(kBase, 0x1800);
    poke16(kControl, 0x1210);
    registers_[kAllocated] = MMU::kNoPacket;
    registers_[kFifoPorts] = MMU::kNoPacket;
    registers_[kFifoPorts + 1] = MMU::kNoPacket;
    registers_[kInterrupt] = kTxEmptyInt;
    poke16(kMgmt, 0x3330);
    poke16(kRevision, 0x3391);
    poke16(60, 0x001F);
    for (std::uint32_t bank = 0; bank < 4; ++bank)
        registers_[bank * 16 + 15] = kBankHigh;
}

void SMSCcore::resetInterruptAndBank()
{
    line_ = false;
    owner_.setInterruptLine(false);
    poke16(kBase, 0x1800);
    registers_[kBank] = 0;
}

void SMSCcore::softReset()
{
    phy_->reset();
    mmu_->reset();
}

void SMSCcore::executeMMUCommand()
{
    if (mmu_->decodeCommand())
        mmu_->execute();
}

void SMSCcore::performCommand(int command)
{
    switch (command) {
    case 1:
        softReset();
        break;
    case 2:
        executeMMUCommand();
        break;
    case 3: {
        std::uint64_t const table = getMulticastTable();
        std::uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<std::uint8_t>(table >> (8 * i));
        hsif_.setMulticastTable(bytes);
        break;
    }
    default:
        break;
    }
}

std::uint64_t SMSCcore::getMulticastTable() const
{
    std::uint64_t table = 0;
    for (int i = 7; i >= 0; --i)
        table = table << 8 | registers_[kMT + static_cast<std::uint32_t>(i)];
    return table;
}

void SMSCcore::deliverReceivedPackets(bool dropWhenFull)
{
    while (hsif_.hasPacket()) {
        std::uint32_t const length = hsif_.peekLength();
        bool const fits = length <= MMU::kLargestFrame;
        if (fits && !mmu_->hasRoomFor(length)) {
            if (dropWhenFull)
                hsif_.freePacket(hsif_.popPacket());
            break;
        }
        PktInterface::Packet* const packet = hsif_.popPacket();
        if (packet == nullptr)
            break;
        if (fits)
            mmu_->receiveFrame(packet->length, packet->status, packet->data);
        hsif_.freePacket(packet);
    }
    updateInterrupt();
}

void SMSCcore::phyLoopbackChanged()
{
    hsif_.setLoopback((registers_[kTCR + 1] & kEphLoop) != 0 || phy_->loopback());
}
