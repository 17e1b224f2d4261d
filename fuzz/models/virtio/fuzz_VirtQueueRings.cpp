// Fuzz target of the split virtqueue: rings, descriptors, indirect tables
// and event words written by a driver from the input, taken by pop and
// answered by pushUsed and flushAndNotify.
//
// Input: a flags byte (bit 0 EVENT_IDX, bit 1 INDIRECT_DESC, bit 2
// NOTIFY_ON_EMPTY, bit 3 notifications off, bits 6:4 log2 of the ring size,
// bit 7 the legacy transport), a rounds byte (low two bits + 1), then the
// guest memory from the descriptor table on (at most 12 KiB): the
// descriptor table, the available ring with its used-event word, the used
// ring with its available-event word, and whatever the descriptors point
// at. Guest memory is 2 MiB and aborts above; the device must read and write
// nothing else and never loop. One device per transport serves every input:
// a Status write of 0 resets it between inputs.

#include "tests/models/virtio/VirtioRig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace virtio_test;
    if (size < 2)
        return 0;
    std::uint8_t const flags = data[0];
    bool const legacy = (flags & 0x80) != 0;
    std::uint64_t features = 0;
    if ((flags & 1) != 0)
        features |= kEventIdx;
    if ((flags & 2) != 0)
        features |= kIndirectDesc;
    if ((flags & 4) != 0)
        features |= kNotifyOnEmpty;
    auto const ringSize = static_cast<std::uint16_t>(1u << ((flags >> 4) & 7));
    int const rounds = (data[1] & 3) + 1;

    static Rig* const modernRig = new Rig(zg::Params{{"enabled", "true"}, {"transport", "modern"}},
                                          kVersion1 | kEventIdx | kIndirectDesc | kNotifyOnEmpty);
    static Rig* const legacyRig =
        new Rig(zg::Params{{"enabled", "true"}, {"transport", "legacy"}}, kEventIdx | kIndirectDesc | kNotifyOnEmpty);
    // Kept to the end of the process: never destroyed after the framework.
    Rig& rig = legacy ? *legacyRig : *modernRig;
    rig.scripted->popOnNotify = false;
    rig.scripted->log.clear();
    rig.takeMessages();
    std::fill(rig.memory.begin() + 0x10000, rig.memory.begin() + 0x14000, 0);
    rig.negotiate(legacy ? features : features | kVersion1);
    Ring const& ring = rig.setupQueue(0, ringSize);
    rig.driverOk();
    std::size_t const image = std::min<std::size_t>(size - 2, 0x3000);
    std::copy(data + 2, data + 2 + image, rig.memory.begin() + static_cast<std::ptrdiff_t>(ring.desc));

    virtio_v1::VirtQueue& queue = *rig.device().queues()[0];
    if ((flags & 8) != 0)
        queue.setNotification(false);
    virtio_v1::DescriptorChain chain;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 3 * ringSize && queue.pop(chain); ++i) {
            std::uint64_t total = 0;
            for (auto const& segment : chain.readable)
                total += segment.length;
            if (total != chain.readableLength)
                std::abort();
            chain.usedLength = chain.writableLength;
            queue.pushUsed(chain);
            if (i % 5 == 4)
                queue.unpop();
        }
        queue.flushAndNotify();
        queue.isEmpty(true);
        queue.setNotification(round % 2 == 0);
    }
    return 0;
}
