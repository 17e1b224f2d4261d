#ifndef MODELS_SMSC_PACKETMEMORY_H
#define MODELS_SMSC_PACKETMEMORY_H

#include <cstddef>
#include <cstdint>
#include <memory>

class SMSCcore;

/// A FIFO of packet numbers, 64 deep. push does not check for a full FIFO
/// nor pop for an empty one: callers do.
class PacketFIFO
{
public:
    static constexpr std::uint32_t kDepth = 64;

    PacketFIFO() { clear(); }
    virtual ~PacketFIFO() = default;

    void push(std::uint32_t value)
    {
        entries_[write_] = value;
        ++count_;
        write_ = (write_ + 1) & 0x3F;
    }
    void pop()
    {
        read_ = (read_ + 1) & 0x3F;
        --count_;
    }
    std::uint32_t front() const { return entries_[read_]; }
    bool isEmpty() const { return count_ == 0; }
    bool isFull() const { return count_ == kDepth; }
    std::uint32_t count() const { return count_; }
    void clear();

private:
    std::uint32_t entries_[kDepth];
    std::uint32_t read_ = 0;
    std::uint32_t write_ = 0;
    std::uint32_t count_ = 0;
};

/// The controller's packet memory: 256-byte pages, 64 packet numbers with up
/// to 8 pages each, the MMU commands, the data port, and the paths between
/// packet memory and the host interface. Commands complete inside the
/// register write that issues them. Everything is allocated at construction:
/// transmitting and receiving allocate nothing. Simulation thread only.
class MMU
{
public:
    static constexpr std::uint32_t kPacketCount = 64;
    static constexpr std::uint32_t kPagesPerPacket = 8;
    static constexpr std::uint32_t kPageSize = 256;
    static constexpr std::uint32_t kPacketSize = kPagesPerPacket * kPageSize;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    static constexpr std::uint8_t kNoPacket = 0x80;
    /// The longest frame one packet holds.
    static constexpr std::uint32_t kLargestFrame = kPacketSize - 5;
    static constexpr std::uint32_t kDefaultMemorySize = 8192;
    static constexpr std::uint32_t kLargestMemorySize = 0x20000;

    /// The memory a cache_size gives: rounded up to 2048, at least 2048, at
    /// most 0x20000 bytes.
    static std::uint32_t memorySizeFor(std::uint32_t cacheSize);

    MMU(SMSCcore& core, std::uint32_t cacheSize);
    MMU(MMU const&) = delete;
    MMU& operator=(MMU const&) = delete;
    ~MMU();

    /// Takes the command from MMU_COMMAND; false for command 0 (nothing to do).
    bool decodeCommand();
    void execute();
    std::uint8_t readData();
    void writeData(std::uint8_t byte);
    /// count data-port writes in a row, as writeData each; one copy when
    /// they stay within one page.
    void writeDataBytes(std::uint8_t const* bytes, std::uint32_t count);
    void acknowledgeTransmit();
    void flushPendingTransmits();
    void refreshInterruptBits();
    bool hasRoomFor(std::uint32_t length) const;
    /// Stores a frame of at most kLargestFrame bytes; hasRoomFor first.
    void receiveFrame(std::uint32_t length, std::uint16_t status, std::uint8_t const* data);
    void reset();

    std::uint8_t memorySizeUnits() const { return static_cast<std::uint8_t>(memorySize_ / 2048); }
    std::uint8_t freeMemoryUnits() const { return static_cast<std::uint8_t>(freePages_ * kPageSize / 2048); }
    std::uint8_t txDoneHead() const;
    std::uint8_t rxHead() const;
    std::uint8_t lastDataByte() const { return lastDataByte_; }
    std::uint32_t memorySize() const { return memorySize_; }
    std::uint32_t freePages() const { return freePages_; }
    bool allocated(std::uint32_t packet) const { return tables_[packet & 0x3F][0] < pageCount_; }
    std::uint32_t page(std::uint32_t packet, std::uint32_t entry) const { return tables_[packet & 0x3F][entry]; }
    /// The packet memory bytes of a packet, for tests and the debug view.
    std::uint8_t const* pageBytes(std::uint32_t page) const { return memory_.get() + std::size_t{page} * kPageSize; }
    std::uint32_t pendingTransmits() const { return pendingTx_.count(); }

private:
    void release(std::uint32_t packet);
    void transmit(std::uint32_t packet);
    /// The byte of the data port's packet and pointer, or null with the
    /// failure reported.
    std::uint8_t* dataPortByte(bool write);
    void advancePointer();

    SMSCcore& core_;
    std::uint32_t memorySize_;
    std::uint32_t pageCount_;
    std::unique_ptr<std::uint32_t[]> pageLinks_;
    std::unique_ptr<std::uint8_t[]> memory_;
    std::uint32_t packetLinks_[kPacketCount];
    std::uint32_t tables_[kPacketCount][kPagesPerPacket];
    PacketFIFO pendingTx_;
    PacketFIFO txDone_;
    PacketFIFO rx_;
    std::uint32_t command_ = 0;
    std::uint32_t freePages_ = 0;
    std::uint32_t freePageHead_ = kNone;
    std::uint32_t freePacketHead_ = kNone;
    std::uint8_t lastDataByte_ = 0;
    std::unique_ptr<std::uint8_t[]> staging_;
};

/// The internal PHY and its MII management interface, which software drives
/// by toggling bits of MGMT. Simulation thread only.
class PHY
{
public:
    explicit PHY(SMSCcore& core);
    virtual ~PHY() = default;

    void writeManagement(std::uint8_t byte);
    std::uint8_t readManagement() const { return static_cast<std::uint8_t>((lastWrite_ & 0xFD) | dataOutput_); }
    bool loopback() const { return (registers_[0] & 0x4000) != 0; }
    void reset();
    std::uint16_t reg(std::uint32_t index) const { return registers_[index & 31]; }

private:
    void clockEdge(std::uint32_t data);

    SMSCcore& core_;
    std::uint32_t state_ = 0;
    std::uint32_t bitCounter_ = 32;
    std::uint8_t readFlag_ = 0;
    std::uint8_t writeFlag_ = 0;
    std::uint8_t registerAddress_ = 0;
    std::uint16_t readValue_ = 0;
    std::uint16_t shiftValue_ = 0;
    std::uint8_t dataOutput_ = 0;
    std::uint8_t lastWrite_ = 0;
    std::uint16_t registers_[32] = {};
};

#endif
