#ifndef MODELS_ETHERNET_BACKEND_FRAMERING_H
#define MODELS_ETHERNET_BACKEND_FRAMERING_H

#include <atomic>
#include <cstdint>

/// A byte ring of frames between exactly one writer thread and one reader
/// thread, without a lock: 16 block slots of 131,200 bytes, 2,099,200 bytes in
/// all. Records start at multiples of 16 inside a block and never cross its
/// end; each is a 16-byte header (marker 0x1234ABCD, payload offset in the
/// block, payload length, skip flag; little-endian) and the payload padded to
/// 16 bytes. A frame that would cross a block end leaves a skip record behind
/// and starts the next block.
///
/// Blocks are allocated lazily, only while the reader lags, and then recycled:
/// the allocated ones always form one run of slots ending at the writer's, so
/// a ring allocates at most 16 blocks and nothing once warm.
///
/// Threads: reserve and commit belong to the writer, front and pop to the
/// reader. The writer publishes its position with release after the record is
/// complete; the reader publishes its own after it cleared the record's
/// header; each reads the other's with acquire. clear() and the destructor
/// run while neither thread uses the ring.
class FrameRing
{
public:
    static constexpr std::uint32_t kSlots = 16;
    static constexpr std::uint32_t kBlockSize = 131200;
    static constexpr std::uint32_t kSize = kSlots * kBlockSize;
    static constexpr std::uint32_t kHeaderSize = 16;
    static constexpr std::uint32_t kMarker = 0x1234ABCD;
    /// The longest payload: one record filling a whole block.
    static constexpr std::uint32_t kLargestPayload = kBlockSize - kHeaderSize;

    FrameRing() = default;
    ~FrameRing();
    FrameRing(FrameRing const&) = delete;
    FrameRing& operator=(FrameRing const&) = delete;

    /// Writer: room for a payload of length bytes; its address, or null when
    /// the ring is full, a block cannot be allocated, or the record would not
    /// fit in one block. Nothing is visible to the reader before commit.
    std::uint8_t* reserve(std::uint32_t length);
    /// Writer: completes the record of the last successful reserve, whose
    /// payload the caller has written, and publishes it. A length of 0 is
    /// written as a skip record, which the reader never sees as a frame.
    void commit();
    /// Writer: reserve, copy and commit; false when reserve failed.
    bool push(std::uint8_t const* data, std::uint32_t length);

    /// Reader: passes skip records, then gives the oldest frame in place; false
    /// when none is queued. The frame stays valid until pop.
    bool front(std::uint8_t** data, std::uint32_t* length);
    /// Reader: releases the frame front gave.
    void pop();
    /// Either thread: nothing is queued (as far as the caller can see).
    bool empty() const;

    /// Both positions to 0 and every block freed. Neither thread may use the
    /// ring meanwhile.
    void clear();
    /// Blocks allocated now (0 to 16); the writer's view.
    std::uint32_t allocatedBlocks() const { return allocated_; }

private:
    static std::uint32_t recordSize(std::uint32_t length) { return kHeaderSize + ((length + 15u) & ~15u); }
    static void writeHeader(std::uint8_t* record, std::uint32_t offset, std::uint32_t length, bool skip);
    /// Gives slot f a block (writer); false when one cannot be allocated.
    bool provideBlock(std::uint32_t slot, std::uint32_t readSlot);
    /// Clears the header at the read position and moves past the record.
    void releaseAt(std::uint32_t position, std::uint8_t* record, std::uint32_t size);

    // Block pointers: the writer changes slots ahead of itself and behind the
    // reader only; the reader reads its own slot after acquiring the writer's
    // position, which was released after the pointer was set.
    std::uint8_t* blocks_[kSlots] = {};
    std::uint32_t allocated_ = 0;  // writer only
    std::atomic<std::uint32_t> write_{0};
    std::atomic<std::uint32_t> read_{0};
    // The reserved record (writer only): where it starts, its payload length.
    std::uint32_t pendingPosition_ = 0;
    std::uint32_t pendingLength_ = 0;
    // The size of the record front gave (reader only).
    std::uint32_t frontSize_ = 0;
};

#endif
