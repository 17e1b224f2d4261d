/*
 * Exercises the master-side bus wrapper, and the adapter that feeds legacy port accesses into it,
 * against a fake memory. Normally init gives a wrapper its index, name, optional component and
 * optional snoop owner, the wrapper is then connected to the memory's port, and only after that
 * are accesses made. Reads and writes run from wrapper to memory, where the stored bytes and last
 * attributes are compared; snoops run the other way, from the memory's port to the owner.
 * Lifetimes are observed through probe ports connected to inner objects, which stop reaching an
 * implementation once the object is gone. The adapter tests enter through legacy calls on the
 * memory's port.
 */
#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/SnoopRequest.h"
#include "Framework/pv/mapper/LegacyMasterAdapter.h"
#include "Framework/pv/mapper/WendraLogger.h"
#include "Framework/pv/mapper/WendraMaster.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/zg/objects/Component.h"

#include "../masters/FakeMemory.h"
#include "LoggerTraceRecorder.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wendra_master_test {

using pv_test::FakeMemory;

/// Records the snoops the wrapper hands to its owner, with the index.
class SnoopOwner : public pv::wendramaster_t::snoop_owner_t
{
public:
    void aceSnoopRequest(std::uint32_t index, ACE::SnoopRequest* request) override
    {
        calls.emplace_back("ace", index);
        // The two snoop forms answer differently, 0x08 here and 0x10 in the debug form, so a test
        // can tell from the request alone which one ran last.
        request->response = 0x08;
    }
    void debugACESnoopRequest(std::uint32_t index, ACE::SnoopRequest* request) override
    {
        calls.emplace_back("debug", index);
        request->response = 0x10;
    }

    // Kept in arrival order and compared as a whole, so a missing, extra or swapped call fails the
    // test.
    std::vector<std::pair<std::string, std::uint32_t>> calls;
};

/// True while the component behind `port` (a test port connected to the
/// inner master's "control") is alive: its behaviours are implemented.
bool masterAlive(pv::TransactionMasterControl& probe)
{
    // Queries the behaviour without calling it, so probing creates no generator.
    return probe.createRandomContextTransactionGenerator.reachesImplementation();
}

TEST(WendraMaster, InnerMasterIsNamedAfterNameAndIndex)
{
    struct Case
    {
        char const* name;
        std::uint32_t index;
        bool withComponent;
        char const* expected;
    };
    // The index 4294967295 is the largest 32-bit value and must print unsigned; a signed
    // conversion would give "dma[-1]". The last case puts the component's own path in front, with
    // "top:box" appearing as "top.box".
    Case const cases[] = {
        {"cpu", 3, false, "cpu[3].wendramaster"},
        {"cpu", 0, false, "cpu[0].wendramaster"},
        {"dma", 4294967295u, false, "dma[4294967295].wendramaster"},
        {"cpu", 3, true, "top.box.cpu[3].wendramaster"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected);
        // Declared before the wrapper and therefore destroyed after it, so the component that
        // holds the inner master in the last case is still alive when the wrapper goes.
        zg::Component box("top:box", nullptr);
        pv::wendramaster_t wrapper;
        wrapper.init(c.index, c.name, c.withComponent ? &box : nullptr, nullptr);
        ASSERT_NE(wrapper.innerMaster(), nullptr);
        EXPECT_EQ(wrapper.innerMaster()->getHierarchicalName(), c.expected);
        EXPECT_EQ(wrapper.innerLogger(), nullptr);
        EXPECT_EQ(wrapper.index(), c.index);
        EXPECT_NE(wrapper.generator(), nullptr);
    }
}

// The wrapper deletes its inner master only when no component adopted it;
// an adopted one lives until its component goes.
TEST(WendraMaster, InnerMasterBelongsToTheComponentWhenOneIsGiven)
{
    {
        // The probe has to outlive the wrapper, because it is asked again after the wrapper is
        // gone.
        pv::TransactionMasterControl probe;
        auto wrapper = std::make_unique<pv::wendramaster_t>();
        wrapper->init(0, "solo", nullptr, nullptr);
        EXPECT_TRUE(wrapper->ownsInnerComponents());
        zg::Port::connectToWithResult(&probe, wrapper->innerMaster()->getPort("control"));
        EXPECT_TRUE(masterAlive(probe));
        wrapper.reset();
        EXPECT_FALSE(masterAlive(probe));
    }
    {
        pv::TransactionMasterControl probe;
        auto box = std::make_unique<zg::Component>("top:box", nullptr);
        auto wrapper = std::make_unique<pv::wendramaster_t>();
        wrapper->init(0, "owned", box.get(), nullptr);
        EXPECT_FALSE(wrapper->ownsInnerComponents());
        zg::Port::connectToWithResult(&probe, wrapper->innerMaster()->getPort("control"));
        // The order of the two resets is the point: the wrapper goes first and the master must
        // survive it, then the component goes and must take the master along.
        wrapper.reset();
        EXPECT_TRUE(masterAlive(probe));
        box.reset();
        EXPECT_FALSE(masterAlive(probe));
    }
}

TEST(WendraMaster, ReadsAndWritesReachTheBusBehindThePort)
{
    FakeMemory memory(0x4000);
    pv::wendramaster_t wrapper;
    wrapper.init(0, "cpu", nullptr, nullptr);
    zg::Port::connectToWithResult(&wrapper, &memory.port);

    pv::TransactionAttributes attributes;
    attributes.masterId = 0x1234;
    pv::RequestHead head;
    std::uint8_t out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    pv::RandomContextAccess write;
    // Two beats of 1 << 2 = 4 bytes make eight bytes, which land at 0x1100 to 0x1107.
    write.log2Size = 2;
    write.beats = 2;
    write.data = out;
    EXPECT_EQ(wrapper.write(attributes, head, 0x1100, write), pv::Tx_Result(1));
    EXPECT_EQ(std::vector<std::uint8_t>(memory.bytes.begin() + 0x1100, memory.bytes.begin() + 0x1108),
              std::vector<std::uint8_t>(out, out + 8));
    EXPECT_EQ(memory.lastAttributes.masterId, 0x1234u);

    std::uint8_t in[8] = {};
    pv::RandomContextAccess read;
    // Fetches the same eight bytes as one beat of 1 << 3, with the beat count left at its default,
    // so the data must not depend on the shape in which it was written.
    read.log2Size = 3;
    read.data = in;
    EXPECT_EQ(wrapper.read(attributes, head, 0x1100, read), pv::Tx_Result(1));
    EXPECT_EQ(std::vector<std::uint8_t>(in, in + 8), std::vector<std::uint8_t>(out, out + 8));
}

TEST(WendraMaster, SnoopsReachTheOwnerWithTheIndexOnlyWhenOneIsGiven)
{
    FakeMemory memory(0x1000);
    SnoopOwner owner;
    pv::wendramaster_t wrapper;
    // A nonzero index shows that the wrapper passes on what init received rather than a default of
    // zero.
    wrapper.init(5, "cpu", nullptr, &owner);
    zg::Port::connectToWithResult(&wrapper, &memory.port);

    ACE::SnoopRequest snoop;
    memory.port.aceSnoopRequest(&snoop);
    EXPECT_EQ(snoop.response, 0x08u);
    // Reuses the request, so the response must change from 0x08 to 0x10 for the next check to
    // pass.
    memory.port.debugACESnoopRequest(&snoop);
    EXPECT_EQ(snoop.response, 0x10u);
    std::vector<std::pair<std::string, std::uint32_t>> const expected = {{"ace", 5}, {"debug", 5}};
    EXPECT_EQ(owner.calls, expected);

    FakeMemory other(0x1000);
    pv::wendramaster_t unowned;
    unowned.init(0, "cpu", nullptr, nullptr);
    zg::Port::connectToWithResult(&unowned, &other.port);
    // Without an owner the snoop behaviours stay unimplemented, which a peer can detect, instead
    // of forwarding to a null owner.
    EXPECT_FALSE(unowned.aceSnoopRequest.reachesImplementation());
    EXPECT_FALSE(unowned.debugACESnoopRequest.reachesImplementation());
}

TEST(WendraMaster, AccessesBeforeInitReachNothing)
{
    // Neither init nor a connection happens here, so there is no inner master to carry an access.
    // Status 0 marks that, in contrast to the 1 of a completed access.
    pv::wendramaster_t wrapper;
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    std::uint8_t data[4] = {};
    pv::RandomContextAccess access;
    access.log2Size = 2;
    access.data = data;
    // The hint must also be accepted without an inner master; the test only requires that the call
    // returns.
    wrapper.setAccessHint(1000);
    EXPECT_EQ(wrapper.read(attributes, head, 0, access), pv::Tx_Result(0));
    EXPECT_EQ(wrapper.write(attributes, head, 0, access), pv::Tx_Result(0));
}

// With a logger the wrapper's accesses pass it: master → logger → port. The
// logger goes with the wrapper when no component owns it.
TEST(WendraMaster, WithLoggerAccessesArePassedAndReportedByIt)
{
    zg_test::TestSimulationContext context;
    FakeMemory memory(0x2000);
    // Lives outside the inner block so that it can still be queried after the wrapper and its
    // logger are destroyed.
    pv::Bus probe;
    {
        pv::wendramaster_t wrapper;
        // The final true asks for a logger. The component is null, so the wrapper owns the logger
        // and the closing check can expect it to disappear with the wrapper.
        wrapper.init(2, "dma", nullptr, &context, nullptr, true);
        auto* logger = dynamic_cast<pv::WendraLogger*>(wrapper.innerLogger());
        ASSERT_NE(logger, nullptr);
        EXPECT_EQ(logger->getHierarchicalName(), "dma[2].wendramaster");
        zg::Port::connectToWithResult(&wrapper, &memory.port);
        zg::Port::connectToWithResult(&probe, &logger->wendra_s);
        // Declared after the wrapper, so it is destroyed before the logger it refers to.
        logger_test::LoggerTraceRecorder recorder(*logger);
        recorder.attach("WRITE_ACCESS");

        pv::TransactionAttributes attributes;
        pv::RequestHead head;
        std::uint8_t data[4] = {0xA, 0xB, 0xC, 0xD};
        pv::RandomContextAccess access;
        access.log2Size = 2;
        access.data = data;
        EXPECT_EQ(wrapper.write(attributes, head, 0x1004, access), pv::Tx_Result(1));
        // The four bytes start at 0x1004, so the last one, 0xD, lies at 0x1007.
        EXPECT_EQ(memory.bytes[0x1007], 0xD);
        ASSERT_EQ(recorder.events.size(), 1u);
        EXPECT_EQ(recorder.events[0].paddr, 0x1004u);
        EXPECT_EQ(recorder.events[0].data, std::vector<std::uint8_t>(data, data + 4));
        EXPECT_TRUE(probe.read.reachesImplementation());
    }
    EXPECT_FALSE(probe.read.reachesImplementation());
}

// Legacy accesses on a port become random-context accesses of a wrapper the
// adapter makes on first use.
class LegacyMasterAdapterTest : public ::testing::Test
{
protected:
    LegacyMasterAdapterTest() : memory(0x4000), owner("top:mapper", nullptr)
    {
        adapter.attach(memory.port, "mapper", &owner);
    }

    FakeMemory memory;
    zg::Component owner;
    // Declared last and so destroyed first, while the port it is attached to and the owning
    // component still exist.
    pv::LegacyMasterAdapter adapter;
};

TEST_F(LegacyMasterAdapterTest, MakesItsWrapperOnFirstUseUnderItsComponent)
{
    // Attaching alone builds no wrapper; the write below triggers it.
    EXPECT_EQ(adapter.master(), nullptr);
    std::uint8_t byte = 0x5A;
    pv::WriteTransaction write;
    write.address = 0x10;
    write.widthLog2 = 0;
    write.data = &byte;
    EXPECT_EQ(memory.port.write(write), pv::Tx_Result(1));
    ASSERT_NE(adapter.master(), nullptr);
    EXPECT_FALSE(adapter.master()->ownsInnerComponents());
    // "mapper" appears twice because the component's path, top.mapper, is followed by the name
    // given to attach, with index 0.
    EXPECT_EQ(adapter.master()->innerMaster()->getHierarchicalName(), "top.mapper.mapper[0].wendramaster");
    EXPECT_EQ(memory.bytes[0x10], 0x5A);
}

TEST_F(LegacyMasterAdapterTest, DebugFormsAloneCarryTheDebugBit)
{
    struct Case
    {
        char const* label;
        bool debug;
        bool write;
        std::uint32_t givenAttributes;
    };
    // The form of the call decides the debug bit, whatever the caller put in the attributes: a
    // plain write given kDebug must arrive without it, and debugWrite given 0 must arrive with it.
    // The 0x800 bit is unrelated and must pass through unchanged in both directions.
    Case const cases[] = {
        {"read", false, false, 0},
        {"read clears a given debug bit", false, false, pv::TransactionAttributes::kDebug | 0x800},
        {"debugRead", true, false, 0x800},
        {"write", false, true, pv::TransactionAttributes::kDebug},
        {"debugWrite", true, true, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        pv::TransactionAttributes attributes;
        attributes.attributes = c.givenAttributes;
        attributes.masterId = 0x77;
        std::uint8_t data[8] = {9, 8, 7, 6, 5, 4, 3, 2};
        // Starts at zero so that the ones checked below must have been written by the access, one
        // status byte per beat.
        std::uint8_t status[2] = {};
        pv::Tx_Result result;
        if (c.write) {
            pv::WriteTransaction t;
            t.address = 0x200;
            t.widthLog2 = 2;
            t.data = data;
            t.attributes = &attributes;
            t.beats = 2;
            t.beatStatus = status;
            result = c.debug ? memory.port.debugWrite(t) : memory.port.write(t);
        } else {
            pv::ReadTransaction t;
            t.address = 0x200;
            t.widthLog2 = 2;
            t.data = data;
            t.attributes = &attributes;
            t.beats = 2;
            t.beatStatus = status;
            result = c.debug ? memory.port.debugRead(t) : memory.port.read(t);
        }
        EXPECT_EQ(result, pv::Tx_Result(1));
        EXPECT_EQ(memory.lastAttributes.isDebug(), c.debug);
        EXPECT_EQ(memory.lastAttributes.attributes & 0x800, c.givenAttributes & 0x800);
        EXPECT_EQ(memory.lastAttributes.masterId, 0x77u);
        // Both beats must arrive as a single access of two beats, not as two separate accesses.
        EXPECT_EQ(memory.lastRecord.beats, 2u);
        EXPECT_EQ(status[0], 1);
        EXPECT_EQ(status[1], 1);
    }
}

TEST_F(LegacyMasterAdapterTest, ReadWithoutAttributesUsesTheDefaultBlock)
{
    memory.bytes[0x300] = 0xC3;
    std::uint8_t value = 0;
    // The attributes pointer is left unset, so the adapter has to supply a block: master id all
    // ones and no attribute bits.
    pv::ReadTransaction t;
    t.address = 0x300;
    t.widthLog2 = 0;
    t.data = &value;
    EXPECT_EQ(memory.port.read(t), pv::Tx_Result(1));
    EXPECT_EQ(value, 0xC3);
    EXPECT_EQ(memory.lastAttributes.masterId, 0xFFFFFFFFu);
    EXPECT_EQ(memory.lastAttributes.attributes, 0u);
}

}  // namespace wendra_master_test
