// A bus master reads and writes two memory slaves through an address decoder
// with each kind of generator, and every kind sees the same bytes.

#include "Framework/pv/masters/BusMaster.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/pv/masters/StreamingTransactionGenerator.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/BusDecoder.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test_end_to_end_detail {

// Master -> decoder -> RAM at [0, 0xFFFF] and a second RAM at
// [0x20000, 0x20FFF] (its own addresses 0 to 0xFFF).
struct Platform
{
    Platform()
        : master(std::make_unique<pv::BusMasterImpl>("top:cpu", nullptr)),
          decoder(std::make_unique<pv::BusDecoder>("top:bus", nullptr)),
          ram(pv::createBusSlave("top:ram", nullptr, 0x10000, 3)),
          sram(pv::createBusSlave("top:sram", nullptr, 0x1000, 2))
    {
        // Both slaves are opened over their whole address space, for reads and writes in memory
        // mode, before anything is connected to them.
        for (pv::BusSlave* slave : {ram.get(), sram.get()})
            slave->setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        zg::Port::connectToWithResult(&master->wendra_m, &decoder->getInput());
        zg::Port::connectToWithResult(decoder->getMapControl().mapRange(0x0, 0xFFFF, 0, 0), &ram->wendra_s);
        // The last two arguments give the slave's own range, so bus address 0x20010 arrives as
        // 0x10, the pair that the test's target table expects.
        zg::Port::connectToWithResult(decoder->getMapControl().mapRange(0x20000, 0x20FFF, 0x0, 0xFFF), &sram->wendra_s);
        // The test creates its generators through this control port, so it has to be connected
        // first.
        zg::Port::connectToWithResult(&control, &master->control);
    }

    std::unique_ptr<pv::BusMasterImpl> master;
    std::unique_ptr<pv::BusDecoder> decoder;
    std::unique_ptr<pv::BusSlave> ram;
    std::unique_ptr<pv::BusSlave> sram;
    pv::TransactionMasterControl control;
};

// Reads eight bytes past the decoder and the generators, in host byte order. The address must have
// storage behind it, contiguous for all eight bytes; memcpy spares it any alignment need.
std::uint64_t storedAt(pv::BusSlave& slave, std::uint64_t address)
{
    std::uint64_t value = 0;
    std::memcpy(&value, slave.getReadStorage(address, nullptr), sizeof value);
    return value;
}

// Two values pass through each target. The plain generator writes the first and the random-context
// one reads it; then the random-context one writes the second and the plain and streaming ones
// read it. Because the second overwrites the first, a reader that returned old data would be
// caught. Each write is checked in the slave's storage before a generator reads it back.
TEST(BusEndToEnd, EveryGeneratorKindSeesTheSameBytes)
{
    Platform platform;
    pv::TransactionGenerator* const plain = platform.control.createTransactionGenerator();
    pv::RandomContextTransactionGenerator* const random = platform.control.createRandomContextTransactionGenerator();
    pv::StreamingTransactionGenerator* const stream = platform.control.createStreamingTransactionGenerator();
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, random);
    ASSERT_NE(nullptr, stream);

    struct Target
    {
        char const* label;
        std::uint64_t address;
        pv::BusSlave* slave;
        std::uint64_t slaveAddress;
    } const targets[] = {
        {"RAM", 0x1008, platform.ram.get(), 0x1008},
        {"second RAM behind a translated window", 0x20010, platform.sram.get(), 0x10},
    };
    for (auto const& target : targets) {
        SCOPED_TRACE(target.label);
        std::uint8_t status = 0;
        // All eight bytes differ, so a misplaced byte shows in the comparison with the storage.
        std::uint64_t const first = 0x1122334455667788ull;
        ASSERT_TRUE(plain->write(target.address, 3, &first, false, &status));
        EXPECT_EQ(first, storedAt(*target.slave, target.slaveAddress));

        pv::TransactionAttributes attributes;
        pv::RequestHead head;
        std::uint64_t value = 0;
        pv::RandomContextAccess read;
        read.log2Size = 3;
        read.data = reinterpret_cast<std::uint8_t*>(&value);
        // 1 is the value of pv::TxStatusOK.
        EXPECT_EQ(1u, random->read(attributes, head, target.address, read).status);
        EXPECT_EQ(first, value);

        std::uint64_t const second = 0xA5A5A5A55A5A5A5Aull;
        pv::RandomContextAccess write;
        write.log2Size = 3;
        write.data = const_cast<std::uint8_t*>(reinterpret_cast<std::uint8_t const*>(&second));
        EXPECT_EQ(1u, random->write(attributes, head, target.address, write).status);
        EXPECT_EQ(second, storedAt(*target.slave, target.slaveAddress));

        std::uint64_t plainValue = 0;
        ASSERT_TRUE(plain->read(target.address, 3, &plainValue, false, &status));
        EXPECT_EQ(second, plainValue);

        // The range is the whole 4 KiB page around the target: 0x20010 gives 0x20000 to 0x20FFF,
        // exactly the second RAM's window. seek then moves to the target inside it.
        stream->setRange(target.address & ~0xFFFull, 0x1000);
        stream->seek(target.address);
        std::uint8_t const* data = nullptr;
        // On entry the bytes wanted, on return the bytes available at data. The check for 8 has to
        // come before the memcpy, which reads that many.
        std::uint32_t count = 8;
        ASSERT_TRUE(stream->next(data, count));
        ASSERT_EQ(8u, count);
        std::uint64_t streamed = 0;
        std::memcpy(&streamed, data, 8);
        EXPECT_EQ(second, streamed);
    }
}

}  // namespace test_end_to_end_detail
