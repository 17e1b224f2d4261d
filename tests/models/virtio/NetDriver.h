/*
 * Plays the guest's side of a network device on top of a Rig, so that a test handles whole frames
 * instead of descriptors. Construction negotiates and starts both queues; after that a caller
 * offers receive buffers, sends frames and collects what came in. Receiving depends on offering:
 * the address of each offered buffer is kept under its descriptor head, and the used ring returns
 * that head as the id to look up. The header length fixed at construction applies in both
 * directions.
 */
#ifndef TESTS_MODELS_VIRTIO_NETDRIVER_H
#define TESTS_MODELS_VIRTIO_NETDRIVER_H

// A virtio network driver over the rig: receive buffers in queue 0, frames
// with their virtio header sent through queue 1, received frames read back
// with their headers. Buffers live from kBufferBase: receive slots of
// `slotSize` bytes, then 64 KiB transmit slots.

#include "tests/models/virtio/VirtioRig.h"

#include <cstdint>
#include <vector>

namespace virtio_test {

constexpr std::uint64_t kNetVersion1 = 1ull << 32;
constexpr std::uint64_t kNetCsum = 1ull << 0;
constexpr std::uint64_t kNetGuestCsum = 1ull << 1;
constexpr std::uint64_t kNetMac = 1ull << 5;
constexpr std::uint64_t kNetGuestTso = (1ull << 7) | (1ull << 8) | (1ull << 9);
constexpr std::uint64_t kNetHostTso = (1ull << 11) | (1ull << 12) | (1ull << 13);
constexpr std::uint64_t kNetMrgRxbuf = 1ull << 15;
constexpr std::uint64_t kNetStatus = 1ull << 16;

/// The driver's view of a virtio network header.
struct Header
{
    std::uint8_t flags = 0;
    std::uint8_t gsoType = 0;
    std::uint16_t hdrLen = 0;
    std::uint16_t gsoSize = 0;
    std::uint16_t csumStart = 0;
    std::uint16_t csumOffset = 0;
    std::uint16_t numBuffers = 0;

    // Needs a length of at least 2. The bound in the loop drops words that do not fit: with 10
    // bytes the fifth word would end at byte 11 and is left out, with 12 it is written. Words are
    // little-endian.
    Bytes bytes(std::size_t length) const
    {
        Bytes b(length);
        b[0] = flags;
        b[1] = gsoType;
        std::uint16_t const words[] = {hdrLen, gsoSize, csumStart, csumOffset, numBuffers};
        for (std::size_t i = 0; i < 5 && 2 + 2 * i + 1 < length; ++i) {
            b[2 + 2 * i] = static_cast<std::uint8_t>(words[i]);
            b[3 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
        }
        return b;
    }
    // Needs at least 10 bytes; numBuffers stays 0 for the short header, which has no such field.
    static Header of(Bytes const& b)
    {
        Header h;
        h.flags = b[0];
        h.gsoType = b[1];
        auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
        h.hdrLen = word(2);
        h.gsoSize = word(4);
        h.csumStart = word(6);
        h.csumOffset = word(8);
        if (b.size() >= 12)
            h.numBuffers = word(10);
        return h;
    }
};

struct Received
{
    Header header;
    Bytes frame;
    // Length of the first buffer alone, header included, even when more buffers were merged into
    // the frame.
    std::uint32_t usedLength;
};

class NetDriver
{
public:
    NetDriver(Rig& rig, std::uint64_t features, std::uint16_t queueSize = 64, std::uint32_t slotSize = 1526)
        : rig_(rig), slotSize_(slotSize), headerLength_((features & (kNetVersion1 | kNetMrgRxbuf)) != 0 ? 12 : 10),
          mergeable_((features & kNetMrgRxbuf) != 0), queueSize_(queueSize)
    {
        // The order matters: features are settled before the queues are set up, and DRIVER_OK
        // comes last because a queue configured after it does not become active.
        rig.negotiate(features);
        rig.setupQueue(0, queueSize);
        rig.setupQueue(1, queueSize);
        rig.driverOk();
    }

    std::uint32_t headerLength() const { return headerLength_; }

    /// Offers `count` receive buffers of the slot size, one descriptor each.
    void offerReceiveBuffers(std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Slots are reused in a circle without a check that the device has returned them, so a
            // caller offers no more than it got back. The slots must also end before the transmit
            // area: 256 slots of 1526 bytes take 390,656 of the 524,288 bytes available.
            std::uint64_t const at = kBufferBase + std::uint64_t{slotSize_} * (nextSlot_++ % queueSize_);
            std::uint16_t const head = rig_.addChain(0, {{at, slotSize_, kWrite, 0}});
            slots_[head] = at;
            rig_.offer(0, head);
        }
    }

    /// Sends header and frame as one readable buffer, then notifies.
    void send(Header const& header, Bytes const& frame, bool notify = true)
    {
        Bytes bytes = header.bytes(headerLength_);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        // Eight slots of 0x10000 bytes end exactly at the end of guest memory. The ninth send
        // overwrites the first slot, so the device must have consumed it by then.
        std::uint64_t const at = kBufferBase + 0x80000 + 0x10000ull * (txSlot_++ % 8);
        rig_.put(at, bytes);
        rig_.offer(1, rig_.addChain(1, {{at, static_cast<std::uint32_t>(bytes.size()), 0, 0}}));
        if (notify)
            rig_.notify(1);
    }

    /// The frames the device placed, merged buffers joined.
    std::vector<Received> receive()
    {
        std::vector<Received> out;
        auto const used = rig_.takeUsed(0);
        std::size_t i = 0;
        while (i < used.size()) {
            Received r;
            Bytes first = rig_.get(slots_[static_cast<std::uint16_t>(used[i].first)], used[i].second);
            r.usedLength = used[i].second;
            // Too short to hold a header: the raw bytes are handed over as the frame and the
            // header keeps its defaults.
            if (first.size() < headerLength_) {
                r.frame = first;
                out.push_back(r);
                ++i;
                continue;
            }
            r.header = Header::of(Bytes(first.begin(), first.begin() + headerLength_));
            r.frame.assign(first.begin() + headerLength_, first.end());
            // A count of 0 is taken as 1, so the outer loop moves on. Later buffers of a merged
            // frame carry no header and are appended whole.
            std::size_t const buffers = mergeable_ ? std::max<std::size_t>(r.header.numBuffers, 1) : 1;
            for (std::size_t k = 1; k < buffers && i + k < used.size(); ++k) {
                Bytes const more = rig_.get(slots_[static_cast<std::uint16_t>(used[i + k].first)], used[i + k].second);
                r.frame.insert(r.frame.end(), more.begin(), more.end());
            }
            i += buffers;
            out.push_back(r);
        }
        return out;
    }

    /// The transmit buffers returned, as (id, used length).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent() { return rig_.takeUsed(1); }

private:
    Rig& rig_;
    std::uint32_t slotSize_;
    std::uint32_t headerLength_;
    bool mergeable_;
    std::uint16_t queueSize_;
    std::uint32_t nextSlot_ = 0;
    std::uint32_t txSlot_ = 0;
    std::map<std::uint16_t, std::uint64_t> slots_;
};

}  // namespace virtio_test

#endif
