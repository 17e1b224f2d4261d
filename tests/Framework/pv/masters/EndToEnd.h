/*
 * Fills each given range of a MemoryBus with a byte pattern through one generator, compares the
 * slave's own storage with it, then reads the block back through a generator of each kind in turn
 * and compares again. The look at the storage in between tells a failed write from a failed read.
 * One set of generators serves all passes, so a pass runs on whatever state the earlier ones left
 * in them.
 */
#ifndef TESTS_FRAMEWORK_PV_MASTERS_ENDTOEND_H
#define TESTS_FRAMEWORK_PV_MASTERS_ENDTOEND_H

// Every generator kind writes and reads memory slaves through a decoder and
// must see the same bytes, whatever path (channel, direct pointer, Zolvar
// slab) carried them. Shared by the programs with and without Zolvar.

#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/pv/masters/StreamingTransactionGenerator.h"

#include "MemoryBus.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace pv_test {

enum class GeneratorKind
{
    Plain,
    RandomContext,
    Streaming,
};

inline char const* kindName(GeneratorKind kind)
{
    switch (kind) {
    case GeneratorKind::Plain:
        return "plain";
    case GeneratorKind::RandomContext:
        return "random-context";
    case GeneratorKind::Streaming:
        return "streaming";
    }
    return "";
}

/// The generators of one bus master, one of each kind, owned by the master.
struct Generators
{
    // The bus's control port must already be connected to its master, as the MemoryBus constructor
    // leaves it. The pointers end with that master, so they must not be used after the bus is
    // gone.
    explicit Generators(MemoryBus& bus)
        : plain(bus.control.createTransactionGenerator()),
          randomContext(bus.control.createRandomContextTransactionGenerator()),
          streaming(bus.control.createStreamingTransactionGenerator())
    {
    }

    /// Writes `bytes` at `address` in 8-byte beats; the plain generator one
    /// burst per 4 KiB page, the random-context one in one access.
    bool write(GeneratorKind kind, std::uint64_t address, std::vector<std::uint8_t> const& bytes)
    {
        // Any other kind, Streaming included, takes the burst loop below.
        if (kind == GeneratorKind::RandomContext) {
            pv::RandomContextAccess access;
            access.log2Size = 3;
            access.data = const_cast<std::uint8_t*>(bytes.data());
            access.beats = static_cast<std::uint32_t>(bytes.size() / 8);
            pv::RequestHead head;
            return randomContext->write(pv::TransactionAttributes(), head, address, access).isOK();
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            // The burst stops at the next page boundary. At address 0xFC0 with 0x3040 bytes the
            // first piece is 4096 - 0xFC0 = 64 bytes, or 8 beats, and three pieces of 512 beats
            // follow. Address and length have to be multiples of 8, because piece / 8 drops a
            // remainder.
            std::size_t const piece = std::min<std::size_t>(bytes.size() - done, 4096 - ((address + done) & 0xFFF));
            if (!plain->writeBurst(address + done, bytes.data() + done, 3, static_cast<std::uint32_t>(piece / 8), false,
                                   nullptr))
                return false;
            done += piece;
        }
        return true;
    }

    std::vector<std::uint8_t> read(GeneratorKind kind, std::uint64_t address, std::size_t length)
    {
        // The filler makes bytes that were not delivered stand out in the caller's comparison.
        // Failures below are recorded without returning, since gtest's ASSERT macros need a void
        // function.
        std::vector<std::uint8_t> bytes(length, 0xEE);
        switch (kind) {
        case GeneratorKind::Plain: {
            std::size_t done = 0;
            while (done < length) {
                std::size_t const piece = std::min<std::size_t>(length - done, 4096 - ((address + done) & 0xFFF));
                EXPECT_TRUE(plain->readBurst(address + done, bytes.data() + done, 3,
                                             static_cast<std::uint32_t>(piece / 8), false, nullptr));
                done += piece;
            }
            break;
        }
        case GeneratorKind::RandomContext: {
            pv::RandomContextAccess access;
            access.log2Size = 3;
            access.data = bytes.data();
            access.beats = static_cast<std::uint32_t>(length / 8);
            pv::RequestHead head;
            EXPECT_TRUE(randomContext->read(pv::TransactionAttributes(), head, address, access).isOK());
            break;
        }
        case GeneratorKind::Streaming: {
            streaming->setRange(address, length);
            streaming->seek(address);
            std::size_t done = 0;
            while (done < length) {
                std::uint8_t const* data = nullptr;
                // count goes in as the bytes still wanted and comes back as the bytes found at
                // data; if that is fewer, the loop asks again. A count of zero has to end it, as
                // done would no longer advance.
                std::uint32_t count = static_cast<std::uint32_t>(length - done);
                if (!streaming->next(data, count) || count == 0) {
                    ADD_FAILURE() << "stream ended after " << done << " bytes";
                    break;
                }
                std::memcpy(bytes.data() + done, data, count);
                done += count;
            }
            break;
        }
        }
        return bytes;
    }

    pv::TransactionGenerator* plain;
    pv::RandomContextTransactionGenerator* randomContext;
    pv::StreamingTransactionGenerator* streaming;
};

/// A block of `length` bytes whose values depend on `seed`.
inline std::vector<std::uint8_t> pattern(std::size_t length, unsigned seed)
{
    std::vector<std::uint8_t> bytes(length);
    // index * 7 alone repeats after 256 bytes; adding index >> 8 makes swapped pages show. With
    // seed 1, byte 0 is 13, byte 256 is 14 and byte 4096 is 29.
    for (std::size_t index = 0; index < length; ++index)
        bytes[index] = static_cast<std::uint8_t>(index * 7 + seed * 13 + (index >> 8));
    return bytes;
}

/// The bytes the slave holds, read from its storage directly.
inline std::vector<std::uint8_t> stored(pv::BusSlave& slave, std::uint64_t offset, std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    // Storage is looked up anew for each byte, so the block need not be contiguous in host memory.
    // offset counts from the slave's start, not in bus addresses.
    for (std::size_t index = 0; index < length; ++index) {
        unsigned char const* byte = slave.getReadStorage(offset + index, nullptr);
        bytes[index] = byte != nullptr ? *byte : 0xEE;
    }
    return bytes;
}

/// Every writer kind against every reader kind, at an address that crosses
/// 4 KiB pages, in each range of the bus.
inline void writeAndReadEveryKind(MemoryBus& bus, std::vector<MemoryRange> const& ranges)
{
    Generators generators(bus);
    unsigned seed = 0;
    constexpr std::size_t kLength = 3 * 4096 + 0x40;
    for (std::size_t slave = 0; slave < ranges.size(); ++slave) {
        // The block ends at 0xFC0 + 0x3040 = 0x4000, so a range needs at least 16 KiB.
        std::uint64_t const offset = 0xFC0;
        std::uint64_t const address = ranges[slave].base + offset;
        for (GeneratorKind writer : {GeneratorKind::Plain, GeneratorKind::RandomContext}) {
            for (GeneratorKind reader :
                 {GeneratorKind::Plain, GeneratorKind::RandomContext, GeneratorKind::Streaming}) {
                SCOPED_TRACE(testing::Message() << "slave " << slave << ", " << kindName(writer) << " writes, "
                                                << kindName(reader) << " reads");
                // Consecutive seeds shift every byte by 13, so data left by the previous pass
                // cannot match.
                std::vector<std::uint8_t> const bytes = pattern(kLength, ++seed);
                ASSERT_TRUE(generators.write(writer, address, bytes));
                // Slaves and ranges pair up by index, so ranges must be the list the bus was built
                // from.
                EXPECT_EQ(stored(*bus.slaves[slave], offset, kLength), bytes);
                EXPECT_EQ(generators.read(reader, address, kLength), bytes);
            }
        }
    }
}

}  // namespace pv_test

#endif
