#ifndef DEBUG_VOKA_SERVER_FRAMEASSEMBLER_H
#define DEBUG_VOKA_SERVER_FRAMEASSEMBLER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexal {

/// Assembles the frames of one connection (a 32-bit little-endian length,
/// then that many payload bytes) from bytes in pieces of any size. Storage
/// grows only with the bytes that have arrived, never from a claimed length
/// alone, and a claim above kMaxFrameLength is refused before any payload is
/// held. Not thread-safe: the receiver thread alone feeds a connection.
class FrameAssembler
{
public:
    static constexpr uint32_t kMaxFrameLength = 64u << 20;

    enum class Result
    {
        ok,
        tooLong,  ///< a length above kMaxFrameLength; the stream cannot go on
        stopped,  ///< the frame callback asked to stop
    };

    /// Feeds bytes; for each frame completed calls onFrame(payload, length),
    /// the payload valid during the call only; onFrame returns false to stop.
    /// On tooLong, *claimed holds the length that was refused. *used (when
    /// given) tells how many bytes were taken: all but those after the frame
    /// that stopped the feed, which the caller may feed again later.
    template <typename OnFrame>
    Result feed(uint8_t const* bytes, size_t count, OnFrame&& onFrame, uint32_t* claimed = nullptr,
                size_t* used = nullptr);

    /// Whether part of a frame (a length byte or more) is held.
    bool inFrame() const { return headerHeld_ != 0; }
    /// Frames delivered so far.
    uint64_t framesCompleted() const { return framesCompleted_; }
    /// Bytes of storage held, for the memory bound.
    size_t capacity() const { return payload_.capacity(); }

private:
    /// Storage above this size is freed once its frame is delivered.
    static constexpr size_t kKeptCapacity = size_t(1) << 20;

    void append(uint8_t const* bytes, size_t count);
    void frameDone();

    uint8_t header_[4] = {0, 0, 0, 0};
    size_t headerHeld_ = 0;
    uint32_t length_ = 0;
    std::vector<uint8_t> payload_;
    uint64_t framesCompleted_ = 0;
};

template <typename OnFrame>
FrameAssembler::Result FrameAssembler::feed(uint8_t const* bytes, size_t count, OnFrame&& onFrame, uint32_t* claimed,
                                            size_t* used)
{
    size_t const given = count;
    if (used != nullptr)
        *used = given;
    while (count != 0) {
        if (headerHeld_ < 4) {
            size_t const take = count < 4 - headerHeld_ ? count : 4 - headerHeld_;
            for (size_t i = 0; i < take; ++i)
                header_[headerHeld_ + i] = bytes[i];
            headerHeld_ += take;
            bytes += take;
            count -= take;
            if (headerHeld_ < 4)
                break;
            length_ = uint32_t(header_[0]) | uint32_t(header_[1]) << 8 | uint32_t(header_[2]) << 16 |
                      uint32_t(header_[3]) << 24;
            if (length_ > kMaxFrameLength) {
                if (claimed != nullptr)
                    *claimed = length_;
                return Result::tooLong;
            }
            payload_.clear();
        }
        size_t const missing = length_ - payload_.size();
        size_t const take = count < missing ? count : missing;
        if (payload_.empty() && take == length_) {
            // The whole payload is at hand: delivered where it lies.
            bytes += take;
            count -= take;
            frameDone();
            if (!onFrame(bytes - take, uint32_t(take))) {
                if (used != nullptr)
                    *used = given - count;
                return Result::stopped;
            }
            continue;
        }
        append(bytes, take);
        bytes += take;
        count -= take;
        if (payload_.size() == length_) {
            frameDone();
            bool const goOn = onFrame(payload_.data(), length_);
            if (payload_.capacity() > kKeptCapacity)
                std::vector<uint8_t>().swap(payload_);
            if (!goOn) {
                if (used != nullptr)
                    *used = given - count;
                return Result::stopped;
            }
        }
    }
    return Result::ok;
}

}  // namespace vexal

#endif
