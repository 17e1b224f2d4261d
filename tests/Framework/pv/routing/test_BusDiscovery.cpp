// Bus topology discovery over real ports: masters walk through decoders to
// endpoints; links carry the decoders' ranges; placeholders, unwalked ports,
// loops and fan-outs.

#include "Framework/pv/routing/BusDecoder.h"
#include "Framework/pv/routing/BusMapSingleton.h"

#include "RegistryReset.h"
#include "TestBus.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace routing_test {
namespace {

using pv::BusMapSingleton;

std::string describe(pv::BusNode const& node)
{
    std::ostringstream out;
    node.describe(out);
    return out.str();
}

bool listed(pv::BusNode const* node)
{
    std::vector<pv::BusNode*> const& nodes = BusMapSingleton::instance().allNodes;
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

class BusDiscovery : public ::testing::Test
{
protected:
    BusDiscovery() { resetRegistry(); }
    ~BusDiscovery() override { resetRegistry(); }

    /// Connects the master to the decoder's input.
    static void wire(TestMaster& master, pv::BusDecoder& decoder)
    {
        zg::Port::connectToWithResult(&master.port, decoder.getPort("wendra_s"));
    }
    /// Maps the range on the decoder and connects its output to the endpoint.
    static zg::Port* wire(pv::BusDecoder& decoder, std::uint64_t base, std::uint64_t top, TestEndpoint& endpoint,
                          std::uint64_t targetBase = 0, std::uint64_t targetTop = 0)
    {
        pv::AddressMapControl control;
        zg::Port::connectToWithResult(&control, decoder.getPort("wendra_m_range"));
        zg::Port* output = control.mapRange(base, top, targetBase, targetTop);
        zg::Port::connectToWithResult(output, &endpoint.port);
        return output;
    }

    static void run() { BusMapSingleton::instance().raise(BusMapSingleton::kRunDiscoveryOnce, nullptr); }
};

TEST_F(BusDiscovery, ATwoOutputDecoderLinksToEachSlaveWithItsRange)
{
    TestMaster master("top.cpu");
    pv::BusDecoder decoder("top:bus", nullptr);
    TestEndpoint low("top.mem.ram0", 0x1000);
    TestEndpoint high("top.mem.rom.bus", 0x2000);
    wire(master, decoder);
    wire(decoder, 0x0, 0xfff, low);
    wire(decoder, 0x10000, 0x11fff, high, 0x4000, 0x5fff);
    run();

    ASSERT_NE(nullptr, master.link);
    EXPECT_EQ(&decoder.getNode(), master.link->target);
    std::vector<pv::BusLink*> const& links = decoder.getNode().getRecord().outgoing;
    ASSERT_EQ(2u, links.size());
    EXPECT_EQ(&low.node, links[0]->target);
    EXPECT_EQ(0x0u, links[0]->base);
    EXPECT_EQ(0x1000u, links[0]->end);
    EXPECT_EQ(0x0u, links[0]->offset);
    EXPECT_EQ(&high.node, links[1]->target);
    EXPECT_EQ(0x10000u, links[1]->base);
    EXPECT_EQ(0x12000u, links[1]->end);
    EXPECT_EQ(0x4000u, links[1]->offset);

    EXPECT_EQ("top.bus", decoder.getNode().getName());
    EXPECT_EQ("ports = 2", describe(decoder.getNode()));
    EXPECT_EQ("top.mem", low.node.getName());
    EXPECT_EQ("top.mem.rom", high.node.getName());
    EXPECT_EQ("size = 0x0000000000001000\nRange = [0x0000000000000000, 0x0000000000001000]", describe(low.node));
    EXPECT_EQ("size = 0x0000000000002000\nRange = [0x0000000000010000, 0x0000000000012000]", describe(high.node));
    EXPECT_TRUE(listed(&master.node));
    EXPECT_TRUE(listed(&decoder.getNode()));
}

TEST_F(BusDiscovery, ASlaveReachedByTwoLinksNumbersThem)
{
    TestMaster first("top.cpu0");
    TestMaster second("top.cpu1");
    pv::BusDecoder firstBus("top:bus0", nullptr);
    pv::BusDecoder secondBus("top:bus1", nullptr);
    TestEndpoint shared("top.ram", 0x4000);
    wire(first, firstBus);
    wire(second, secondBus);
    wire(firstBus, 0x80000000, 0x80003fff, shared);
    wire(secondBus, 0x4000, 0x7fff, shared);
    run();
    EXPECT_EQ("size = 0x0000000000004000"
              "\nLink-0: Range = [0x0000000080000000, 0x0000000080004000]"
              "\nLink-1: Range = [0x0000000000004000, 0x0000000000008000]",
              describe(shared.node));
}

TEST_F(BusDiscovery, APortThatNobodyAnswersLeadsToAPlaceholder)
{
    TestMaster master("top.cpu");
    pv::Bus mute;
    mute.doReadAccess.bind(nullptr, [](void*, pv::DownstreamRequest<pv::AccessRead>*) { return pv::Tx_Result(1); });
    zg::Port::connectToWithResult(&master.port, &mute);
    run();
    ASSERT_NE(nullptr, master.link);
    ASSERT_NE(nullptr, master.link->target);
    EXPECT_EQ(0u, master.link->target->getNodeType());
    std::vector<pv::BusNode*> const& placeholders = BusMapSingleton::instance().placeholders;
    EXPECT_EQ(1u, std::count(placeholders.begin(), placeholders.end(), master.link->target));
    EXPECT_TRUE(listed(&master.node));
}

TEST_F(BusDiscovery, AnUnwalkedPortKeepsALinkWithoutTargetAndTheCheckDropsItsNode)
{
    TestMaster master("top.cpu");
    run();
    ASSERT_NE(nullptr, master.link);
    EXPECT_EQ(nullptr, master.link->target);
    EXPECT_EQ(1u, master.node.getRecord().outgoing.size());
    EXPECT_FALSE(listed(&master.node));
}

TEST_F(BusDiscovery, AnOutputLeadingBackIntoItsDecoderIsALoopWarnedOnce)
{
    TestMaster master("top.cpu");
    pv::BusDecoder decoder("top:bus", nullptr);
    TestEndpoint ram("top.ram", 0x1000);
    wire(master, decoder);
    pv::AddressMapControl control;
    zg::Port::connectToWithResult(&control, decoder.getPort("wendra_m_range"));
    zg::Port::connectToWithResult(control.mapRange(0x0, 0xfff, 0, 0), decoder.getPort("wendra_s"));
    zg::Port::connectToWithResult(control.mapRange(0x1000, 0x1fff, 0, 0), decoder.getPort("wendra_s"));
    wire(decoder, 0x2000, 0x2fff, ram);
    testing::internal::CaptureStderr();
    run();
    EXPECT_EQ("WARNING: Bus loop detected near component 'top.bus'\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ("top.bus", decoder.getNode().getName());
    EXPECT_EQ("top", ram.node.getName());
}

TEST_F(BusDiscovery, AMasterPortReachingTwoSlavesIsAFanOut)
{
    TestMaster master("top.cpu");
    TestEndpoint first("top.ram.a", 0x1000);
    TestEndpoint second("top.ram.b", 0x1000);
    zg::Port::connectToWithResult(&master.port, &first.port);
    zg::Port::connectToWithResult(&master.port, &second.port);
    testing::internal::CaptureStderr();
    run();
    EXPECT_EQ("WARNING: BusDiscovery: Illegal bus fan out detected slave=top.ram\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(&first.node, master.link->target);
}

TEST_F(BusDiscovery, WithWarningsDeniedNoWarningAppearsAnywhere)
{
    BusMapSingleton::instance().denied.insert(BusMapSingleton::kWarningText);
    TestMaster master("top.cpu");
    pv::BusDecoder decoder("top:bus", nullptr);
    TestEndpoint first("top.ram.a", 0x1000);
    TestEndpoint second("top.ram.b", 0x1000);
    wire(master, decoder);
    pv::AddressMapControl control;
    zg::Port::connectToWithResult(&control, decoder.getPort("wendra_m_range"));
    zg::Port::connectToWithResult(control.mapRange(0x0, 0xfff, 0, 0), decoder.getPort("wendra_s"));
    zg::Port* fanned = control.mapRange(0x1000, 0x1fff, 0, 0);
    zg::Port::connectToWithResult(fanned, &first.port);
    zg::Port::connectToWithResult(fanned, &second.port);
    struct Listener : pv::BusNode::Handler
    {
        bool handle(std::uint32_t kind, char const*) override
        {
            warnings += kind == BusMapSingleton::kWarningText ? 1 : 0;
            return false;
        }
        int warnings = 0;
    } listener;
    testing::internal::CaptureStderr();
    run();
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, listener.warnings);
}

TEST_F(BusDiscovery, DiscoveryRunsOncePerProcess)
{
    TestMaster master("top.cpu");
    pv::BusDecoder decoder("top:bus", nullptr);
    TestEndpoint ram("top.ram", 0x1000);
    wire(master, decoder);
    wire(decoder, 0x0, 0xfff, ram);
    BusMapSingleton::discoverOnce();
    pv::BusLink* const found = master.link;
    master.link = nullptr;
    BusMapSingleton::discoverOnce();
    EXPECT_NE(nullptr, found);
    EXPECT_EQ(nullptr, master.link);
    EXPECT_EQ(1u, decoder.getNode().getRecord().outgoing.size());
}

// A node that was walked already is not walked again: a second discovery
// (another framework copy's, say) finds every node named and adds nothing.
TEST_F(BusDiscovery, NamedNodesAreNotWalkedAgain)
{
    TestMaster master("top.cpu");
    pv::BusDecoder decoder("top:bus", nullptr);
    TestEndpoint ram("top.ram", 0x1000);
    wire(master, decoder);
    wire(decoder, 0x0, 0xfff, ram);
    run();
    std::size_t const links = BusMapSingleton::instance().allLinks.size();
    BusMapSingleton::instance().raise(BusMapSingleton::kRunDiscovery, nullptr);
    EXPECT_EQ(links + 1, BusMapSingleton::instance().allLinks.size());
    EXPECT_EQ(1u, decoder.getNode().getRecord().outgoing.size());
    EXPECT_EQ(1u, ram.node.getRecord().incoming.size());
}

TEST_F(BusDiscovery, ADestroyedNodeLeavesNullInItsLinks)
{
    TestMaster master("top.cpu");
    auto* decoder = new pv::BusDecoder("top:bus", nullptr);
    TestEndpoint ram("top.ram", 0x1000);
    wire(master, *decoder);
    wire(*decoder, 0x0, 0xfff, ram);
    run();
    pv::BusNode* const node = &decoder->getNode();
    delete decoder;
    EXPECT_EQ(nullptr, master.link->target);
    ASSERT_EQ(1u, ram.node.getRecord().incoming.size());
    EXPECT_EQ(nullptr, ram.node.getRecord().incoming[0]->source);
    EXPECT_FALSE(listed(node));
}

}  // namespace
}  // namespace routing_test
