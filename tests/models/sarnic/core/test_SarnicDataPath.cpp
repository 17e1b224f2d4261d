// The crypto accelerator's data path: the DIN FIFO, the SRAM and memory
// transfers to the DOUT destinations, the engine selection, completion
// interrupts with the irq and idle outputs, and the host SRAM window.

#include "tests/models/sarnic/core/CoreRig.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_sarnic_data_path_detail {

using sarnic_core_test::ByteStore;
using sarnic_core_test::CoreRig;
namespace reg = sarnic_core_test::reg;

/// A core whose engines record what they are handed: "aes", "hash" or
/// "chacha", the length and the first byte. The AES stand-in inverts its
/// input in place and leaves `aesLeaves` bytes unplaced; the hash consumes.
class EngineCore : public SarnicCore
{
public:
    struct Call
    {
        std::string engine;
        std::uint32_t length;
        std::uint8_t first;
    };

    int aesEngine(std::uint8_t* data, std::uint32_t& length) override
    {
        calls.push_back({"aes", length, data[0]});
        for (std::uint32_t i = 0; i < length; ++i)
            data[i] = static_cast<std::uint8_t>(~data[i]);
        length = aesLeaves;
        return length != 0 ? kUnplaced : kPlaced;
    }
    int hashEngine(std::uint8_t* data, std::uint32_t& length) override
    {
        calls.push_back({"hash", length, data[0]});
        length = 0;
        return kPlaced;
    }
    int chachaEngine(std::uint8_t* data, std::uint32_t& length) override
    {
        calls.push_back({"chacha", length, data[0]});
        length = 0;
        return kPlaced;
    }

    std::vector<Call> calls;
    std::uint32_t aesLeaves = 0;
};

TEST(SarnicDataPath, DinBufferWithoutDestinationHoldsFourWordsInBypassAndNoneOtherwise)
{
    struct Case
    {
        std::uint32_t mode;
        std::size_t messages;
        std::uint32_t fifoEmpty;
    };
    // Bypass offers 4, 8, 12 and 16 bytes, each refused; the fifth word is
    // dropped. A mode without engines takes every word.
    Case const cases[] = {{0, 4, 0}, {5, 0, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        CoreRig<> rig;
        rig.write(reg::cryptoCtl, c.mode);
        for (std::uint32_t word = 1; word <= 5; ++word)
            rig.write(reg::dinBuffer, word);
        EXPECT_EQ(std::vector<std::string>(c.messages, "DOUT should be configured"), rig.messages());
        for (auto const& log : rig.logs)
            EXPECT_TRUE(log.type);
        EXPECT_EQ(c.fifoEmpty, rig.read(reg::fifoInEmpty));
    }

    // Once a destination is configured, the held words go out at once, the
    // next word after them, and a pointer reset empties the FIFO.
    CoreRig<> rig;
    for (std::uint32_t word : {0x11111111u, 0x22222222u})
        rig.write(reg::dinBuffer, word);
    rig.write(reg::sramDestAddr, 0x100);
    rig.write(reg::doutSramBytesLen, 12);
    rig.write(reg::dinBuffer, 0x33333333);
    EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
    std::uint32_t const expected[] = {0x11111111, 0x22222222, 0x33333333};
    EXPECT_EQ(0, std::memcmp(expected, rig.core->sram() + 0x100, sizeof expected));
    EXPECT_EQ(0x820u, rig.read(reg::irr));
    rig.write(reg::dinBuffer, 0x44444444);
    EXPECT_EQ(0u, rig.read(reg::fifoInEmpty));
    rig.write(reg::dinFifoRstPntr, 1);
    EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
}

TEST(SarnicDataPath, ModeSelectsTheEnginesInOrder)
{
    struct Case
    {
        std::uint32_t mode;
        std::vector<std::string> engines;
        std::uint8_t hashSees;
    };
    // In mode 10 the hash sees AES's output, in mode 3 the input.
    Case const cases[] = {
        {1, {"aes"}, 0},     {3, {"hash", "aes"}, 0xA5},
        {7, {"hash"}, 0xA5}, {10, {"aes", "hash"}, 0x5A},
        {16, {"chacha"}, 0}, {2, {}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        CoreRig<EngineCore> rig;
        rig.core->sram()[0] = 0xA5;
        rig.write(reg::cryptoCtl, c.mode);
        rig.write(reg::dinSramBytesLen, 32);
        std::vector<std::string> engines;
        for (EngineCore::Call const& call : rig.core->calls) {
            engines.push_back(call.engine);
            EXPECT_EQ(32u, call.length);
            if (call.engine == "hash") {
                EXPECT_EQ(c.hashSees, call.first);
            }
        }
        EXPECT_EQ(c.engines, engines);
        EXPECT_EQ(0x810u, rig.read(reg::irr));
        EXPECT_EQ(0u, rig.read(reg::dinSramDmaBusy));
    }
}

TEST(SarnicDataPath, TheFifoHandsEachWordOnOnceWhenItsEngineCanPlaceTheOutput)
{
    struct Case
    {
        char const* name;
        std::uint32_t mode;
        std::uint32_t words;
        std::uint32_t doutFirst;  // 0: not configured
        std::vector<std::string> engines;
        std::vector<std::uint32_t> lengths;
        std::uint32_t thenLength;  // handed on once DOUT takes 64 bytes
    };
    Case const cases[] = {
        // AES takes whole blocks, and only as many as DOUT still takes.
        {"AES, three words", 1, 3, 64, {}, {}, 0},
        {"AES, a block without destination", 1, 4, 0, {}, {}, 16},
        {"AES, a block, DOUT short of one", 1, 4, 12, {}, {}, 16},
        {"AES, a block", 1, 4, 16, {"aes"}, {16}, 0},
        // ChaCha and the bypass take no more than DOUT takes, byte for byte
        // (the stand-in engine places nothing, so DOUT keeps taking 2).
        {"ChaCha, DOUT for two bytes", 16, 2, 2, {"chacha", "chacha"}, {2, 2}, 4},
        // The hash places nothing: every word goes at once.
        {"hash", 7, 3, 0, {"hash", "hash", "hash"}, {4, 4, 4}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRig<EngineCore> rig;
        for (std::uint32_t clock : {reg::aesClkEnable, reg::hashClkEnable, reg::chachaClkEnable})
            rig.write(clock, 1);
        rig.write(reg::cryptoCtl, c.mode);
        if (c.doutFirst != 0) {
            rig.write(reg::sramDestAddr, 0x400);
            rig.write(reg::doutSramBytesLen, c.doutFirst);
        }
        for (std::uint32_t word = 0; word < c.words; ++word)
            rig.write(reg::dinBuffer, 0xC3 + word);
        std::vector<std::string> engines;
        std::vector<std::uint32_t> lengths;
        for (EngineCore::Call const& call : rig.core->calls) {
            engines.push_back(call.engine);
            lengths.push_back(call.length);
        }
        EXPECT_EQ(c.engines, engines);
        EXPECT_EQ(c.lengths, lengths);
        if (!rig.core->calls.empty()) {
            EXPECT_EQ(0xC3, rig.core->calls.front().first);
        }

        // A destination that takes everything: what is held goes on once,
        // from where it stopped.
        rig.core->calls.clear();
        rig.write(reg::sramDestAddr, 0x400);
        rig.write(reg::doutSramBytesLen, 64);
        if (c.thenLength != 0) {
            ASSERT_EQ(1u, rig.core->calls.size());
            EXPECT_EQ(c.thenLength, rig.core->calls[0].length);
        } else {
            EXPECT_TRUE(rig.core->calls.empty());
        }
    }
}

TEST(SarnicDataPath, TransfersInBypassReachTheirDestinationAndComplete)
{
    enum Place
    {
        Memory,
        Sram
    };
    struct Case
    {
        char const* name;
        Place source;
        Place destination;
        std::uint32_t length;
        std::uint32_t doutLength;
        std::uint32_t irr;
        bool idle;
    };
    Case const cases[] = {
        {"memory to memory", Memory, Memory, 10000, 10000, 0x8C0, true},
        {"memory to SRAM", Memory, Sram, 1024, 1024, 0x860, true},
        {"SRAM to SRAM", Sram, Sram, 64, 64, 0x830, true},
        {"SRAM to memory", Sram, Memory, 64, 64, 0x890, true},
        {"DOUT longer than the input", Sram, Sram, 64, 100, 0x030, false},
        // The BYTES_NUM field alone counts: FIRST and LAST add nothing.
        {"flag bits in the LLI lengths", Memory, Memory, 0xC0000010, 0xC0000010, 0x8C0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRig<> rig;
        std::uint32_t const bytes = c.length & 0x3FFFFFFF;
        for (std::uint32_t i = 0; i < bytes; ++i) {
            auto const value = static_cast<std::uint8_t>(i * 7 + 1);
            (c.source == Memory ? rig.memory.bytes[0x1000 + i] : rig.core->sram()[0x40 + i]) = value;
        }
        if (c.destination == Memory) {
            rig.write(reg::dstLliWord0, 0x8000);
            rig.write(reg::dstLliWord1, c.doutLength);
        } else {
            rig.write(reg::sramDestAddr, 0x400);
            rig.write(reg::doutSramBytesLen, c.doutLength);
        }
        if (c.source == Memory) {
            rig.write(reg::srcLliWord0, 0x1000);
            rig.write(reg::srcLliWord1, c.length);
        } else {
            rig.write(reg::sramSrcAddr, 0x40);
            rig.write(reg::dinSramBytesLen, c.length);
        }
        for (std::uint32_t i = 0; i < bytes; ++i) {
            std::uint8_t const got =
                c.destination == Memory ? rig.memory.bytes[0x8000 + i] : rig.core->sram()[0x400 + i];
            ASSERT_EQ(static_cast<std::uint8_t>(i * 7 + 1), got) << i;
        }
        // Each byte crosses the bus once on each memory side, no more.
        std::uint64_t moved = 0;
        for (ByteStore::Access const& access : rig.memory.accesses)
            moved += access.length;
        EXPECT_EQ((c.source == Memory ? bytes : 0) + (c.destination == Memory ? bytes : 0), moved);
        EXPECT_EQ(c.irr, rig.read(reg::irr));
        EXPECT_EQ(0u, rig.read(reg::dinMemDmaBusy));
        EXPECT_EQ(0u, rig.read(reg::dinSramDmaBusy));
        ASSERT_FALSE(rig.idle.empty());
        EXPECT_EQ(c.idle, rig.idle.back());
        EXPECT_TRUE(rig.logs.empty());
        EXPECT_TRUE(rig.irq.empty());
    }
}

TEST(SarnicDataPath, MemoryIsReadInChunksOfTheStagingBuffer)
{
    CoreRig<> rig;
    rig.write(reg::dstLliWord0, 0x8000);
    rig.write(reg::dstLliWord1, 10000);
    rig.write(reg::srcLliWord0, 0x1000);
    rig.write(reg::srcLliWord1, 10000);
    std::vector<ByteStore::Access> reads;
    for (ByteStore::Access const& access : rig.memory.accesses)
        if (access.read)
            reads.push_back(access);
    std::vector<ByteStore::Access> const expected = {{true, 0x1000, 4096}, {true, 0x2000, 4096}, {true, 0x3000, 1808}};
    EXPECT_EQ(expected, reads);
}

TEST(SarnicDataPath, TransfersThatCannotProgressOrReadPastTheSramSayWhy)
{
    struct Case
    {
        char const* name;
        std::uint32_t mode;
        std::uint32_t source;
        std::uint32_t length;
        std::uint32_t doutLength;
        std::vector<std::string> messages;
        std::uint32_t busy;
        std::uint32_t irr;
    };
    char const* const noDout = "DOUT should be configured";
    char const* const pastSram = "Failed to read SRAM, end address is outside SRAM size";
    Case const cases[] = {
        // Bypass without a destination: stopped, busy, no completion.
        {"no destination", 0, 0, 16, 0, {noDout}, 1, 0x000},
        // The destination takes 8 bytes, then nothing can move.
        {"destination exhausted", 0, 0, 16, 8, {}, 1, 0x020},
        // A mode without engines completes at once.
        {"unsupported mode", 5, 0, 16, 0, {}, 0, 0x810},
        {"end past the SRAM", 0, 0x7F8, 16, 16, {pastSram}, 0, 0x010},
        {"start past the SRAM", 0, 0x800, 4, 16, {pastSram}, 0, 0x010},
        // The end wraps around 32 bits to a small offset.
        {"end wraps around", 0, 0xFFFFFFF0, 32, 32, {pastSram}, 0, 0x010},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRig<> rig;
        rig.write(reg::cryptoCtl, c.mode);
        if (c.doutLength != 0) {
            rig.write(reg::sramDestAddr, 0x400);
            rig.write(reg::doutSramBytesLen, c.doutLength);
        }
        rig.write(reg::sramSrcAddr, c.source);
        rig.write(reg::dinSramBytesLen, c.length);
        EXPECT_EQ(c.messages, rig.messages());
        EXPECT_EQ(c.busy, rig.read(reg::dinSramDmaBusy));
        EXPECT_EQ(c.irr, rig.read(reg::irr));
    }

    // DOUT into the SRAM past its end, also with a wrapping address: nothing
    // written, the counters advance as if it had been.
    for (std::uint32_t destination : {0x7FCu, 0xFFFFFFF8u}) {
        SCOPED_TRACE(destination);
        CoreRig<> rig;
        rig.write(reg::sramDestAddr, destination);
        rig.write(reg::doutSramBytesLen, 16);
        rig.write(reg::srcLliWord0, 0x1000);
        rig.write(reg::srcLliWord1, 16);
        EXPECT_EQ(std::vector<std::string>{"DOUT Failed to write SRAM, end address is outside SRAM size"},
                  rig.messages());
        EXPECT_EQ(0x860u, rig.read(reg::irr));
    }
}

TEST(SarnicDataPath, ABusErrorStopsTheTransferAndNothingStaleIsPlaced)
{
    struct Case
    {
        char const* name;
        std::uint64_t source;
        std::uint64_t destination;
        char const* message;
        std::uint32_t irr;
    };
    // The rig's memory ends at 0x10000.
    Case const cases[] = {
        {"read from unmapped memory", 0x20000, 0x8000, "DIN Failed to read memory, bus error in 16 bytes at 0x20000",
         0x100},
        {"write to unmapped memory", 0x1000, 0x20000, "DOUT Failed to write memory, bus error in 16 bytes at 0x20000",
         0x100},
        {"read past the end of memory", 0xFFF8, 0x8000, "DIN Failed to read memory, bus error in 16 bytes at 0xfff8",
         0x100},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRig<> rig;
        // A first bypass transfer leaves its plaintext in the staging buffer.
        for (std::uint32_t i = 0; i < 16; ++i)
            rig.memory.bytes[0x1000 + i] = static_cast<std::uint8_t>(0xA0 + i);
        rig.write(reg::dstLliWord0, 0x4000);
        rig.write(reg::dstLliWord1, 16);
        rig.write(reg::srcLliWord0, 0x1000);
        rig.write(reg::srcLliWord1, 16);
        rig.write(reg::icr, 0xFF0);
        rig.write(reg::imr, 0);
        rig.forget();

        rig.write(reg::dstLliWord0, static_cast<std::uint32_t>(c.destination));
        rig.write(reg::dstLliWord1, 16);
        rig.write(reg::srcLliWord0, static_cast<std::uint32_t>(c.source));
        rig.write(reg::srcLliWord1, 16);
        // No completion, the error bit and its interrupt, and a report.
        EXPECT_EQ(c.irr, rig.read(reg::irr));
        EXPECT_EQ(std::vector<bool>{true}, rig.irq);
        ASSERT_EQ(1u, rig.logs.size());
        EXPECT_TRUE(rig.logs[0].type);
        EXPECT_EQ(c.message, rig.logs[0].message);
        EXPECT_EQ(0u, rig.read(reg::dinMemDmaBusy));
        // The earlier plaintext reached no destination a second time.
        EXPECT_EQ(std::vector<std::uint8_t>(16, 0),
                  std::vector<std::uint8_t>(rig.memory.bytes.begin() + 0x8000, rig.memory.bytes.begin() + 0x8010));
        // The next transfer runs as usual.
        rig.write(reg::icr, 0x100);
        rig.write(reg::dstLliWord0, 0x6000);
        rig.write(reg::dstLliWord1, 16);
        rig.write(reg::srcLliWord0, 0x1000);
        rig.write(reg::srcLliWord1, 16);
        EXPECT_EQ(0x8C0u, rig.read(reg::irr));
        EXPECT_EQ(0xA0, rig.memory.bytes[0x6000]);
    }
}

TEST(SarnicDataPath, DestinationsNearTheTopOfTheAddressSpaceNeverWrap)
{
    // Three transfers of 8 bytes into a DOUT range that starts 16 bytes below
    // 2^32: each refused, the third not placed at SRAM offset 0.
    CoreRig<> rig;
    rig.write(reg::sramDestAddr, 0xFFFFFFF0);
    rig.write(reg::doutSramBytesLen, 24);
    for (int i = 0; i < 3; ++i) {
        for (std::uint32_t b = 0; b < 8; ++b)
            rig.core->sram()[0x40 + b] = static_cast<std::uint8_t>(0x11 * (b + 1));
        rig.write(reg::sramSrcAddr, 0x40);
        rig.write(reg::dinSramBytesLen, 8);
    }
    EXPECT_EQ(std::vector<std::string>(3, "DOUT Failed to write SRAM, end address is outside SRAM size"),
              rig.messages());
    EXPECT_EQ(std::vector<std::uint8_t>(8, 0), std::vector<std::uint8_t>(rig.core->sram(), rig.core->sram() + 8));
}

TEST(SarnicDataPath, AFullFifoFlowsOnceADestinationIsConfigured)
{
    for (bool sram : {true, false}) {
        SCOPED_TRACE(sram ? "to the SRAM" : "to memory");
        CoreRig<> rig;
        for (std::uint32_t word = 1; word <= 5; ++word)
            rig.write(reg::dinBuffer, 0x01010101 * word);
        EXPECT_EQ(0u, rig.read(reg::fifoInEmpty));
        if (sram) {
            rig.write(reg::sramDestAddr, 0x100);
            rig.write(reg::doutSramBytesLen, 20);
        } else {
            rig.write(reg::dstLliWord0, 0x100);
            rig.write(reg::dstLliWord1, 20);
        }
        EXPECT_EQ(1u, rig.read(reg::fifoInEmpty));
        rig.write(reg::dinBuffer, 0x06060606);
        std::uint8_t const* placed = sram ? rig.core->sram() + 0x100 : rig.memory.bytes.data() + 0x100;
        // The fifth word was dropped while the FIFO was full.
        std::uint32_t const expected[] = {0x01010101, 0x02020202, 0x03030303, 0x04040404, 0x06060606};
        EXPECT_EQ(0, std::memcmp(expected, placed, sizeof expected));
        EXPECT_EQ(sram ? 0x820u : 0x880u, rig.read(reg::irr));
    }
}

TEST(SarnicDataPath, FixedReadsAndClockStatus)
{
    CoreRig<> rig;
    for (std::uint32_t offset :
         {reg::aesClkEnable, reg::hashClkEnable, reg::pkaClkEnable, reg::dmaClkEnable, reg::chachaClkEnable})
        rig.write(offset, 1);
    rig.write(reg::cryptoCtl, 0x10);
    rig.write(reg::readAlignLast, 3);
    struct Case
    {
        std::uint32_t offset;
        std::uint32_t value;
    };
    Case const cases[] = {
        {reg::cryptoCtl, 0xBEEFBEEF}, {reg::dinBuffer, 0x00008770}, {reg::readAlignLast, 0x00008770},
        {reg::doutBuffer, 0},         {reg::doutFifoEmpty, 1},      {reg::clkStatus, 0x18D},
        {reg::dinFifoRstPntr, 1},     {reg::fifoInEmpty, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(c.value, rig.read(c.offset));
    }
    rig.write(reg::aesClkEnable, 0);
    EXPECT_EQ(0x18Cu, rig.read(reg::clkStatus));
}

TEST(SarnicDataPath, IrqFollowsRequestsUnderTheMask)
{
    CoreRig<> rig;
    rig.write(reg::cryptoCtl, 5);
    rig.write(reg::dinSramBytesLen, 4);
    EXPECT_EQ(0x810u, rig.read(reg::irr));
    EXPECT_TRUE(rig.irq.empty());
    rig.write(reg::imr, 0x7FF);
    EXPECT_EQ(std::vector<bool>{true}, rig.irq);
    // Clearing bit 4 leaves bit 11 pending; clearing 11 drops the line.
    rig.write(reg::icr, 0x010);
    EXPECT_EQ(std::vector<bool>{true}, rig.irq);
    rig.write(reg::icr, 0x800);
    EXPECT_EQ((std::vector<bool>{true, false}), rig.irq);
    EXPECT_EQ(0u, rig.read(reg::irr));
}

TEST(SarnicDataPath, HostSramWindowReadsAndWritesWholeWordsInside)
{
    CoreRig<> rig;
    rig.write(reg::sramAddr, 0x8010);
    rig.write(reg::sramData, 0x11223344);
    EXPECT_EQ(0x44, rig.core->sram()[0x10]);
    EXPECT_EQ(0x11, rig.core->sram()[0x13]);
    rig.write(reg::sramAddr, 0x10);
    EXPECT_EQ(0x11223344u, rig.read(reg::sramData));
    EXPECT_EQ(0x11223344u, rig.read(reg::sramData));

    // A word reaching past byte 2047 reads 0 and is not written.
    rig.core->sram()[0x7FE] = 0x77;
    rig.write(reg::sramAddr, 0x7FE);
    EXPECT_EQ(0u, rig.read(reg::sramData));
    rig.write(reg::sramData, 0xFFFFFFFF);
    EXPECT_EQ(0x77, rig.core->sram()[0x7FE]);
    rig.write(reg::sramAddr, 0x7FC);
    rig.write(reg::sramData, 0xA1B2C3D4);
    EXPECT_EQ(0xA1B2C3D4u, rig.read(reg::sramData));
}

}  // namespace test_sarnic_data_path_detail
