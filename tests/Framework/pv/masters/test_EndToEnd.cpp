/*
 * Runs the generator kinds against a bus with real memory behind it, from creation through the
 * master's control to deletion. The tests cover matching bytes, aborts on unmapped addresses and
 * the ownership of generators, which either their user or the master deletes.
 */
#include "EndToEnd.h"

namespace test_EndToEnd {

using namespace pv_test;

TEST(BusEndToEnd, EveryGeneratorKindSeesTheSameBytes)
{
    // The same list builds the bus and tells the helper where memory exists.
    std::vector<MemoryRange> const ranges{{0x0, 0x10000}, {0x80000000, 0x8000}};
    MemoryBus bus(ranges);
    writeAndReadEveryKind(bus, ranges);
}

TEST(BusEndToEnd, UnmappedAddressesAbortForEveryKind)
{
    MemoryBus bus({{0x0, 0x10000}});
    Generators generators(bus);
    std::uint64_t data = 0;
    std::uint8_t status = 0;
    // Memory ends at 0xFFFF, so no slave answers at 0x20000.
    EXPECT_FALSE(generators.plain->read(0x20000, 3, &data, false, &status));
    EXPECT_EQ(status, 2);
    pv::RandomContextAccess access;
    access.log2Size = 3;
    access.data = reinterpret_cast<std::uint8_t*>(&data);
    access.statusArray = &status;
    // Cleared so that the 2 checked below must come from this second read.
    status = 0;
    pv::RequestHead head;
    EXPECT_EQ(generators.randomContext->read(pv::TransactionAttributes(), head, 0x20000, access).status, 2u);
    EXPECT_EQ(status, 2);
}

// Each factory owns what it made: a generator its user deleted leaves the
// list, the others are deleted with the master, each exactly once (the
// sanitizer build sees a second deletion or a leak).
TEST(BusEndToEnd, TheMasterDeletesTheGeneratorsStillAlive)
{
    MemoryBus bus({{0x0, 0x10000}});
    pv::RandomContextTransactionGenerator* randomContext[2] = {bus.control.createRandomContextTransactionGenerator(),
                                                               bus.control.createRandomContextTransactionGenerator()};
    pv::StreamingTransactionGenerator* streaming[2] = {bus.control.createStreamingTransactionGenerator(),
                                                       bus.control.createStreamingTransactionGenerator()};
    pv::TransactionGenerator* plain = bus.control.createTransactionGenerator();
    // Each reference selects one factory base of the master, as each counts its own generators.
    pv::RandomContextTransactionGeneratorFactory& randomFactory = *bus.master;
    pv::StreamingTransactionGeneratorFactory& streamingFactory = *bus.master;
    pv::LegacyTransactionGeneratorFactory& plainFactory = *bus.master;
    // One list loses its first generator and the other its second, so removal is tried at both
    // positions.
    delete randomContext[0];
    delete streaming[1];
    EXPECT_EQ(randomFactory.liveGenerators(), 1u);
    EXPECT_EQ(streamingFactory.liveGenerators(), 1u);
    EXPECT_EQ(plainFactory.liveGenerators(), 1u);
    std::uint64_t data = 0;
    EXPECT_TRUE(plain->read(0x100, 3, &data, false, nullptr));
    // Destroys the master along with the three generators left, whose pointers must not be used
    // afterwards.
    bus.master.reset();
}

}  // namespace test_EndToEnd
