#include "models/smsc/PacketMemory.h"

#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "models/smsc/HSIF.h"
#include "models/smsc/Messages.h"
#include "models/smsc/SMSCcore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Process-wide: chosen by the first MMU made while the variable is set, and
// used from the simulation thread only.
std::FILE* dumpStream = nullptr;
unsigned dumpSequence = 0;

void chooseDumpStream()
{
    if (dumpStream != nullptr)
        return;
    std::string value;
    if (!VLMEnvironmentVariables::get_env_if_present(smsc::msg::kDumpVariable, value, true))
        return;
    dumpStream = value == smsc::msg::kDumpToStderr ? stderr : stdout;
}

void dump(char const* label, std::uint8_t const* data, std::uint32_t length)
{
    if (dumpStream == nullptr)
        return;
    std::fprintf(dumpStream, smsc::msg::kDumpHeader, ++dumpSequence, label, length);
    for (std::uint32_t offset = 0; offset < length; offset += 16) {
        if (offset != 0)
            std::fputc('\n', dumpStream);
        std::fprintf(dumpStream, "%04x ", offset);
        for (std::uint32_t i = offset; i < length && i < offset + 16; ++i)
            std::fprintf(dumpStream, " %02x", data[i]);
    }
    std::fputc('\n', dumpStream);
    std::fflush(dumpStream);
}

constexpr std::uint8_t kPtrRcv = 0x80;       // POINTER high
constexpr std::uint8_t kPtrAutoIncr = 0x40;  // POINTER high
constexpr std::uint8_t kRxOvrnInt = 0x10;
constexpr std::uint16_t kOddFrame = 0x1000;  // receive status
constexpr std::uint8_t kControlOdd = 0x20;

}  // namespace

void PacketFIFO::clear()
{
    std::memset(entries_, 0xCC, sizeof entries_);
    read_ = write_ = count_ = 0;
}

std::uint32_t MMU::memorySizeFor(std::uint32_t cacheSize)
{
    if (cacheSize >= kLargestMemorySize)
        return kLargestMemorySize;
    std::uint32_t const size = (cacheSize + 2047) / 2048 * 2048;
    return size == 0 ? 2048 : size;
}

MMU::MMU(SMSCcore& core, std::uint32_t cacheSize)
    : core_(core), memorySize_(memorySizeFor(cacheSize)), pageCount_(memorySize_ / kPageSize),
      pageLinks_(new std::uint32_t[pageCount_]), memory_(new std::uint8_t[memorySize_]),
      staging_(new std::uint8_t[std::size_t{kPacketCount} * kPacketSize])
{
    std::memset(packetLinks_, 0xFF, sizeof packetLinks_);
    std::memset(tables_, 0xFF, sizeof tables_);
    chooseDumpStream();
}

MMU::~MMU() = default;

void MMU::reset()
{
    std::memset(memory_.get(), 0xCC, memorySize_);
    freePages_ = pageCount_;
    for (std::uint32_t i = 0; i < pageCount_; ++i)
        pageLinks_[i] = i + 1 < pageCount_ ? i + 1 : kNone;
    freePageHead_ = 0;
    for (std::uint32_t i = 0; i < kPacketCount; ++i)
        packetLinks_[i] = i + 1 < kPacketCount ? i + 1 : kNone;
    freePacketHead_ = 0;
    std::memset(tables_, 0xFF, sizeof tables_);
    pendingTx_.clear();
    txDone_.clear();
    rx_.clear();
    core_.clearInterruptBits(SMSCcore::kRcvInt | SMSCcore::kTxInt | SMSCcore::kTxEmptyInt | SMSCcore::kAllocInt |
                             kRxOvrnInt);
}

std::uint8_t MMU::txDoneHead() const
{
    return txDone_.isEmpty() ? kNoPacket : static_cast<std::uint8_t>(txDone_.front());
}

std::uint8_t MMU::rxHead() const
{
    return rx_.isEmpty() ? kNoPacket : static_cast<std::uint8_t>(rx_.front());
}

bool MMU::decodeCommand()
{
    std::uint32_t const command = core_.peek8(SMSCcore::kMMUCommand) >> 5;
    if (command == 0)
        return false;
    if (command == 1)
        core_.clearInterruptBits(SMSCcore::kAllocInt);
    command_ = command;
    return true;
}

void MMU::execute()
{
    switch (command_) {
    case 1: {
        std::uint8_t result = kNoPacket;
        if (freePages_ >= kPagesPerPacket && freePacketHead_ != kNone) {
            std::uint32_t const p = freePacketHead_;
            freePacketHead_ = packetLinks_[p];
            for (std::uint32_t entry = 0; entry < kPagesPerPacket; ++entry) {
                tables_[p][entry] = freePageHead_;
                freePageHead_ = pageLinks_[freePageHead_];
            }
            freePages_ -= kPagesPerPacket;
            result = static_cast<std::uint8_t>(p);
        }
        core_.poke8(SMSCcore::kAllocated, result);
        core_.setInterruptBits(SMSCcore::kAllocInt);
        break;
    }
    case 2:
        reset();
        break;
    case 3:
    case 4:
        if (rx_.isEmpty())
            break;
        if (command_ == 4)
            release(rx_.front());
        rx_.pop();
        core_.owner().retryPendingReceive();
        break;
    case 5:
        release(core_.peek8(SMSCcore::kPNR) & 0x3F);
        break;
    case 6: {
        std::uint32_t const p = core_.peek8(SMSCcore::kPNR) & 0x3F;
        if ((core_.peek8(SMSCcore::kTCR) & SMSCcore::kTxEna) != 0)
            transmit(p);
        else if (pendingTx_.isFull())
            core_.report("%s", smsc::msg::kPendingTxFull);
        else
            pendingTx_.push(p);
        break;
    }
    case 7:
        txDone_.clear();
        pendingTx_.clear();
        if (rx_.isEmpty())
            core_.clearInterruptBits(SMSCcore::kRcvInt);
        else
            core_.setInterruptBits(SMSCcore::kRcvInt);
        core_.setInterruptBits(SMSCcore::kTxEmptyInt);
        core_.clearInterruptBits(SMSCcore::kTxInt);
        break;
    default:
        break;
    }
}

void MMU::release(std::uint32_t packet)
{
    packet &= 0x3F;
    if (tables_[packet][0] >= pageCount_)
        return;
    for (std::uint32_t entry = 0; entry < kPagesPerPacket && tables_[packet][entry] < pageCount_; ++entry) {
        std::uint32_t const page = tables_[packet][entry];
        tables_[packet][entry] = kNone;
        pageLinks_[page] = freePageHead_;
        freePageHead_ = page;
        ++freePages_;
    }
    packetLinks_[packet] = freePacketHead_;
    freePacketHead_ = packet;
}

std::uint8_t* MMU::dataPortByte(bool write)
{
    std::uint16_t const pointer = core_.peek16(SMSCcore::kPointer);
    bool const receive = !write && (pointer >> 8 & kPtrRcv) != 0;
    if (receive && rx_.isEmpty())
        return nullptr;
    std::uint32_t const packet = receive ? rx_.front() & 0x3F : core_.peek8(SMSCcore::kPNR) & 0x3F;
    if (tables_[packet][0] >= pageCount_) {
        core_.report(write ? smsc::msg::kDataWriteUnalloc : smsc::msg::kDataReadUnalloc, packet);
        return nullptr;
    }
    std::uint32_t const page = tables_[packet][(pointer >> 8) & 7];
    if (page >= pageCount_) {
        core_.report(write ? smsc::msg::kDataWriteBeyond : smsc::msg::kDataReadBeyond, packet, pointer);
        return nullptr;
    }
    return memory_.get() + std::size_t{page} * kPageSize + (pointer & 0xFF);
}

void MMU::advancePointer()
{
    std::uint16_t const pointer = core_.peek16(SMSCcore::kPointer);
    if ((pointer >> 8 & kPtrAutoIncr) == 0)
        return;
    core_.poke16(SMSCcore::kPointer, static_cast<std::uint16_t>((pointer & 0xF800) | ((pointer + 1) & 0x7FF)));
}

std::uint8_t MMU::readData()
{
    std::uint8_t const* const byte = dataPortByte(false);
    lastDataByte_ = byte != nullptr ? *byte : 0;
    if (byte != nullptr)
        advancePointer();
    return lastDataByte_;
}

void MMU::writeData(std::uint8_t value)
{
    std::uint8_t* const byte = dataPortByte(true);
    if (byte == nullptr)
        return;
    *byte = value;
    advancePointer();
}

void MMU::writeDataBytes(std::uint8_t const* bytes, std::uint32_t count)
{
    std::uint16_t const pointer = core_.peek16(SMSCcore::kPointer);
    if ((pointer >> 8 & kPtrAutoIncr) == 0 || (pointer & 0xFF) + count > kPageSize) {
        for (std::uint32_t i = 0; i < count; ++i)
            writeData(bytes[i]);
        return;
    }
    std::uint8_t* const first = dataPortByte(true);
    if (first == nullptr) {
        // The first write has been refused and reported; the others are too.
        for (std::uint32_t i = 1; i < count; ++i)
            writeData(bytes[i]);
        return;
    }
    std::memcpy(first, bytes, count);
    core_.poke16(SMSCcore::kPointer, static_cast<std::uint16_t>((pointer & 0xF800) | ((pointer + count) & 0x7FF)));
}

void MMU::transmit(std::uint32_t packet)
{
    packet &= 0x3F;
    std::uint8_t* const staging = staging_.get() + std::size_t{packet} * kPacketSize;
    bool valid = tables_[packet][0] < pageCount_;
    if (!valid)
        core_.report(smsc::msg::kInvalidTx, packet);
    std::uint32_t byteCount = 0;
    if (valid) {
        std::memset(staging, 0xAA, kPacketSize);
        std::uint8_t const* const first = memory_.get() + std::size_t{tables_[packet][0]} * kPageSize;
        byteCount = (first[2] | first[3] << 8) & 0x7FF;
        for (std::uint32_t entry = 0; valid && entry < (byteCount + 255) / 256; ++entry) {
            std::uint32_t const page = tables_[packet][entry];
            if (page >= pageCount_) {
                core_.report(smsc::msg::kInvalidTxLength, packet, byteCount);
                valid = false;
            } else {
                std::memcpy(staging + std::size_t{entry} * kPageSize, memory_.get() + std::size_t{page} * kPageSize,
                            kPageSize);
            }
        }
    }
    if (valid) {
        int const frameLength = byteCount == 0                                ? -1
                                : (staging[byteCount - 1] & kControlOdd) != 0 ? static_cast<int>(byteCount) - 5
                                                                              : static_cast<int>(byteCount) - 6;
        if (frameLength < 0) {
            core_.report(smsc::msg::kInvalidTxLength, packet, byteCount);
        } else {
            auto const length = static_cast<std::uint32_t>(frameLength);
            bool const sent = core_.hsif().send(staging + 4, length, (byteCount + 255) / 256);
            dump(smsc::msg::kDumpSend, staging + 4, length);
            if (sent && (core_.peek8(SMSCcore::kControl + 1) & SMSCcore::kAutoRelease) != 0) {
                release(packet);
                return;
            }
        }
    }
    if (txDone_.isFull())
        core_.report("%s", smsc::msg::kTxFifoFull);
    else
        txDone_.push(packet);
    core_.setInterruptBits(SMSCcore::kTxInt);
    core_.clearInterruptBits(SMSCcore::kTxEmptyInt);
}

void MMU::flushPendingTransmits()
{
    while (!pendingTx_.isEmpty()) {
        std::uint32_t const packet = pendingTx_.front();
        pendingTx_.pop();
        transmit(packet);
    }
}

void MMU::acknowledgeTransmit()
{
    if (txDone_.isEmpty())
        return;
    txDone_.pop();
    if (txDone_.isEmpty())
        core_.setInterruptBits(SMSCcore::kTxEmptyInt);
}

void MMU::refreshInterruptBits()
{
    if (rx_.isEmpty())
        core_.clearInterruptBits(SMSCcore::kRcvInt);
    else
        core_.setInterruptBits(SMSCcore::kRcvInt);
    if (!txDone_.isEmpty()) {
        core_.clearInterruptBits(SMSCcore::kTxEmptyInt);
    } else {
        core_.setInterruptBits(SMSCcore::kTxEmptyInt);
        core_.clearInterruptBits(SMSCcore::kTxInt);
    }
}

bool MMU::hasRoomFor(std::uint32_t length) const
{
    return freePages_ >= (length + 261) / 256 + kPagesPerPacket && freePacketHead_ != kNone;
}

void MMU::receiveFrame(std::uint32_t length, std::uint16_t status, std::uint8_t const* data)
{
    std::uint32_t const pages = ((length & ~1u) + 261) / 256;
    if (length > kLargestFrame || pages > freePages_ || freePacketHead_ == kNone)
        return;
    if (rx_.isFull()) {
        core_.report("%s", smsc::msg::kRxFifoFull);
        return;
    }
    std::uint32_t const p = freePacketHead_;
    freePacketHead_ = packetLinks_[p];
    for (std::uint32_t entry = 0; entry < pages; ++entry) {
        tables_[p][entry] = freePageHead_;
        freePageHead_ = pageLinks_[freePageHead_];
    }
    freePages_ -= pages;
    // Assembled in the packet's staging buffer, then copied page by page.
    std::uint8_t* const bytes = staging_.get() + std::size_t{p} * kPacketSize;
    bool const odd = (length & 1) != 0;
    std::uint16_t const stored = odd ? static_cast<std::uint16_t>(status | kOddFrame) : status;
    std::uint16_t const byteCount = static_cast<std::uint16_t>((length + 6) & ~1u);
    bytes[0] = static_cast<std::uint8_t>(stored);
    bytes[1] = static_cast<std::uint8_t>(stored >> 8);
    bytes[2] = static_cast<std::uint8_t>(byteCount);
    bytes[3] = static_cast<std::uint8_t>(byteCount >> 8);
    if (length != 0)
        std::memcpy(bytes + 4, data, length);
    if (odd) {
        bytes[4 + length] = 0x60;
    } else {
        bytes[4 + length] = 0;
        bytes[5 + length] = 0x40;
    }
    for (std::uint32_t entry = 0; entry < pages; ++entry) {
        std::uint32_t const used = std::min<std::uint32_t>(kPageSize, byteCount - entry * kPageSize);
        std::memcpy(memory_.get() + std::size_t{tables_[p][entry]} * kPageSize, bytes + std::size_t{entry} * kPageSize,
                    used);
    }
    dump(smsc::msg::kDumpRecv, data, length);
    rx_.push(p);
    core_.setInterruptBits(SMSCcore::kRcvInt);
}

PHY::PHY(SMSCcore& core) : core_(core) {}

void PHY::reset()
{
    dataOutput_ = 0;
    lastWrite_ = 0;
    for (std::uint16_t& r : registers_)
        r = 0;
    registers_[0] = 0x3000;
    registers_[1] = 0x782D;
    registers_[2] = 0x0016;
    registers_[3] = 0xF840;
    registers_[4] = 0x01E1;
    registers_[16] = 0x0022;
    registers_[17] = 0xFF00;
    registers_[18] = 0x0080;
    registers_[19] = 0xFFC0;
    registers_[20] = 0x00A0;
    bitCounter_ = 32;
    state_ = 0;
}

void PHY::writeManagement(std::uint8_t byte)
{
    std::uint8_t const old = lastWrite_;
    lastWrite_ = byte;
    constexpr std::uint8_t kClock = 0x04;
    if ((old & kClock) == 0 && (byte & kClock) != 0)
        clockEdge(byte & 1u);
}

void PHY::clockEdge(std::uint32_t data)
{
    switch (state_) {
    case 0:
        if (data == 0) {
            bitCounter_ = 32;
        } else if (--bitCounter_ == 0) {
            state_ = 1;
        }
        break;
    case 1:
        if (data == 0)
            state_ = 2;
        break;
    case 2:
        if (data == 1)
            state_ = 3;
        break;
    case 3:
        readFlag_ = static_cast<std::uint8_t>(data);
        state_ = 4;
        break;
    case 4:
        writeFlag_ = static_cast<std::uint8_t>(data);
        shiftValue_ = 0;
        bitCounter_ = 5;
        state_ = 5;
        break;
    case 5:
        shiftValue_ = static_cast<std::uint16_t>(shiftValue_ * 2 + data);
        if (--bitCounter_ == 0) {
            if (shiftValue_ != 0) {
                state_ = 0;
                bitCounter_ = 32;
            } else {
                state_ = 6;
                bitCounter_ = 5;
                registerAddress_ = 0;
            }
        }
        break;
    case 6:
        registerAddress_ = static_cast<std::uint8_t>((registerAddress_ * 2 + data) & 31);
        if (--bitCounter_ == 0)
            state_ = 7;
        break;
    case 7:
        if (readFlag_ != 0)
            dataOutput_ = 0;
        state_ = 8;
        break;
    case 8:
        state_ = 9;
        bitCounter_ = 16;
        if (readFlag_ != 0) {
            readValue_ = registers_[registerAddress_];
            dataOutput_ = (readValue_ & 0x8000) != 0 ? 2 : 0;
        }
        break;
    default: {
        std::uint32_t const c = --bitCounter_;
        if (readFlag_ != 0)
            dataOutput_ = c != 0 && (readValue_ >> (c - 1) & 1) != 0 ? 2 : 0;
        if (writeFlag_ != 0)
            shiftValue_ = static_cast<std::uint16_t>(shiftValue_ * 2 + data);
        if (c == 0) {
            if (writeFlag_ != 0) {
                if (registerAddress_ == 0) {
                    std::uint16_t const old = registers_[0];
                    registers_[0] = shiftValue_ & 0x7FFF;
                    if (((old ^ registers_[0]) & 0x4000) != 0)
                        core_.phyLoopbackChanged();
                } else {
                    registers_[registerAddress_] = shiftValue_;
                }
            }
            state_ = 0;
            bitCounter_ = 32;
        }
        break;
    }
    }
}
