#include "models/ethernet_backend/FrameRing.h"

#include <cstdlib>
#include <cstring>

namespace FrameRing_cpp {

// Header words are little-endian whatever the host.
std::uint32_t toLittle(std::uint32_t value)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(value);
#else
    return value;
#endif
}

void putLittle32(std::uint8_t* at, std::uint32_t value)
{
    value = toLittle(value);
    std::memcpy(at, &value, 4);
}

std::uint32_t getLittle32(std::uint8_t const* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return toLittle(value);
}

}  // namespace FrameRing_cpp

FrameRing::~FrameRing()
{
    clear();
}

void FrameRing::writeHeader(std::uint8_t* record, std::uint32_t offset, std::uint32_t length, bool skip)
{
    std::uint8_t header[kHeaderSize] = {};
    FrameRing_cpp::putLittle32(header, kMarker);
    FrameRing_cpp::putLittle32(header + 4, offset + kHeaderSize);
    FrameRing_cpp::putLittle32(header + 8, length);
    header[12] = skip ? 1 : 0;
    std::memcpy(record, header, kHeaderSize);
}

bool FrameRing::provideBlock(std::uint32_t slot, std::uint32_t readSlot)
{
    std::uint32_t const g = allocated_;
    if (g == kSlots)
        return true;
    if (g == (slot + kSlots - readSlot) % kSlots) {
        // The run of blocks starts at the reader's slot: none is free to move.
        void* block = std::aligned_alloc(16, kBlockSize);
        if (block == nullptr)
            return false;
        blocks_[slot] = static_cast<std::uint8_t*>(block);
        ++allocated_;
        return true;
    }
    std::uint32_t const oldest = (slot + kSlots - g) % kSlots;
    blocks_[slot] = blocks_[oldest];
    blocks_[oldest] = nullptr;
    return true;
}

std::uint8_t* FrameRing::reserve(std::uint32_t length)
{
    if (length > kLargestPayload)
        return nullptr;  // it could only be written past the end of its block
    std::uint32_t const size = recordSize(length);
    std::uint32_t w = write_.load(std::memory_order_relaxed);
    std::uint32_t const r = read_.load(std::memory_order_acquire);
    std::uint32_t wb = w / kBlockSize;
    std::uint32_t wo = w % kBlockSize;
    std::uint32_t const rb = r / kBlockSize;
    std::uint32_t const ro = r % kBlockSize;
    if (wb != rb || wo >= ro) {
        std::uint32_t const next = (wb + 1) % kSlots;
        if (wo + size == kBlockSize) {
            if (next == rb && ro == 0)
                return nullptr;
        } else if (wo + size > kBlockSize) {
            if (next == rb && size >= ro)
                return nullptr;
            // A record filling the whole next block would end on a reader
            // waiting at the start of the block after.
            if (size == kBlockSize && (next + 1) % kSlots == rb && ro == 0)
                return nullptr;
            // wo > 0 here: the block of this slot holds earlier records.
            writeHeader(blocks_[wb] + wo, wo, kBlockSize - wo - kHeaderSize, true);
            wb = next;
            wo = 0;
            w = wb * kBlockSize;
        }
    } else if (wo + size >= ro) {
        return nullptr;
    }
    if (wo == 0 && !provideBlock(wb, rb))
        return nullptr;
    pendingPosition_ = w;
    pendingLength_ = length;
    return blocks_[wb] + wo + kHeaderSize;
}

void FrameRing::commit()
{
    std::uint32_t const w = pendingPosition_;
    std::uint32_t const wo = w % kBlockSize;
    writeHeader(blocks_[w / kBlockSize] + wo, wo, pendingLength_, pendingLength_ == 0);
    write_.store((w + recordSize(pendingLength_)) % kSize, std::memory_order_release);
}

bool FrameRing::push(std::uint8_t const* data, std::uint32_t length)
{
    std::uint8_t* payload = reserve(length);
    if (payload == nullptr)
        return false;
    if (length != 0)
        std::memcpy(payload, data, length);
    commit();
    return true;
}

void FrameRing::releaseAt(std::uint32_t position, std::uint8_t* record, std::uint32_t size)
{
    std::memset(record, 0, kHeaderSize);
    read_.store((position + size) % kSize, std::memory_order_release);
}

bool FrameRing::front(std::uint8_t** data, std::uint32_t* length)
{
    for (;;) {
        std::uint32_t const r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire))
            return false;
        std::uint8_t* record = blocks_[r / kBlockSize] + r % kBlockSize;
        std::uint32_t const payloadLength = FrameRing_cpp::getLittle32(record + 8);
        if (record[12] != 0) {
            // A skip record of a frame that went to the next block, or of an
            // empty frame: its length reaches the block's end or is 0.
            releaseAt(r, record, kHeaderSize + payloadLength);
            continue;
        }
        *data = record + kHeaderSize;
        *length = payloadLength;
        frontSize_ = recordSize(payloadLength);
        return true;
    }
}

void FrameRing::pop()
{
    std::uint32_t const r = read_.load(std::memory_order_relaxed);
    releaseAt(r, blocks_[r / kBlockSize] + r % kBlockSize, frontSize_);
}

bool FrameRing::empty() const
{
    return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
}

void FrameRing::clear()
{
    for (std::uint8_t*& block : blocks_) {
        std::free(block);
        block = nullptr;
    }
    allocated_ = 0;
    write_.store(0, std::memory_order_relaxed);
    read_.store(0, std::memory_order_relaxed);
}
