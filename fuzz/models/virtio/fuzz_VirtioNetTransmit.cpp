// Fuzz target of the network device's transmit path: chains of guest
// buffers with headers and lengths a driver chose, through transmitChain and
// its checksum fix-up.
//
// Input: a mode byte (bit 0 the 12-byte header, bit 1 legacy, bits 7:4 the
// number of segments, at most 8), then per segment a 4-byte little-endian
// guest address (taken modulo 2.25 MiB, so some land in the aborting
// region) and a 2-byte length, then the guest memory image from 0x100000
// (at most 64 KiB).

#include "tests/models/virtio/VirtioRig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace virtio_test;
    if (size < 1)
        return 0;
    std::uint8_t const mode = data[0];
    std::size_t const segments = std::min<std::size_t>(mode >> 4, 8);
    std::size_t at = 1;
    if (size < at + 6 * segments)
        return 0;
    // One device per transport serves every input; a reset takes the
    // checksum setting, negotiating version 1 or mergeable buffers makes the
    // header 12 bytes.
    static Rig* const modernRig = new Rig(zg::Params{{"checksum", "tx"}, {"transport", "modern"}});
    static Rig* const legacyRig = new Rig(zg::Params{{"checksum", "tx"}, {"transport", "legacy"}});
    // Kept to the end of the process: never destroyed after the framework.
    Rig& rig = (mode & 2) != 0 ? *legacyRig : *modernRig;
    rig.write(kStatus, 0);
    rig.takeMessages();
    rig.write(kStatus, 3);
    if ((mode & 1) != 0) {
        if ((mode & 2) == 0) {
            rig.write(kDriverFeaturesSel, 1);
            rig.write(kDriverFeatures, 1);
            rig.write(kDriverFeaturesSel, 0);
        }
        rig.write(kDriverFeatures, 1u << 15);
        if ((mode & 2) == 0)
            rig.write(kStatus, 0xB);
    }
    virtio_v1::DescriptorChain chain;
    for (std::size_t i = 0; i < segments; ++i, at += 6) {
        std::uint32_t address = 0;
        std::uint16_t length = 0;
        std::copy(data + at, data + at + 4, reinterpret_cast<std::uint8_t*>(&address));
        std::copy(data + at + 4, data + at + 6, reinterpret_cast<std::uint8_t*>(&length));
        address %= static_cast<std::uint32_t>(kMemorySize + kMemorySize / 8);
        if (length != 0) {
            chain.readable.push_back({address, length});
            chain.readableLength += length;
        }
    }
    std::size_t const image = std::min<std::size_t>(size - at, 0x10000);
    std::fill(rig.memory.begin() + static_cast<std::ptrdiff_t>(kBufferBase),
              rig.memory.begin() + static_cast<std::ptrdiff_t>(kBufferBase + 0x10000), 0);
    std::copy(data + at, data + at + image, rig.memory.begin() + static_cast<std::ptrdiff_t>(kBufferBase));
    rig.net().transmitChain(chain);
    return 0;
}
