/*
 * Exercises a bus master with no bus attached, through its factory, its deadlock trace source and
 * its control port. Whether a simulation context is passed decides if the trace stub exists and
 * the source has a name. Events reach the tests through plain callbacks that carry a void pointer
 * to a recorder, so a recorder has to be in place, at a fixed address, while it is registered or
 * bound. Several checks compare what arrives before, during and after that time.
 */
#include "Framework/pv/masters/BusMasterFactory.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/support/TestSimulationContext.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_BusMaster {

TEST(BusMaster, FactoryBuildsAMasterWithItsThreePorts)
{
    pv::BusMasterFactory* factory = pv::BusMasterFactory::create();
    EXPECT_EQ(factory->getNumberOfTargetInfos(), 0u);
    zg::Params params;
    // The unique_ptr owns the component, which is used on after the factory reference is given
    // back.
    std::unique_ptr<zg::ComponentBase> component(factory->instantiate("top:dma", nullptr, params));
    factory->dereference();
    auto* master = dynamic_cast<pv::BusMaster*>(component.get());
    // An assertion, not an expectation, because the lines below dereference the cast result.
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->findPort("control"), &master->control);
    EXPECT_EQ(master->findPort("reset"), &master->reset);
    EXPECT_EQ(master->findPort("wendra_m"), &master->wendra_m);
    // The colon in the instance name "top:dma" comes out as a dot in the hierarchical name.
    EXPECT_EQ(master->wendra_m.getHierarchicalName(), "top.dma.wendra_m");
}

TEST(BusMaster, WithoutContextHasNoTraceStubAndAnUnnamedDeadlockSource)
{
    pv::BusMasterImpl master("top:dma", nullptr);
    EXPECT_EQ(master.traceStub(), nullptr);
    EXPECT_STREQ(master.channelMaster().deadlockTrace().getName(), "");
    // Emitting without a consumer does nothing.
    master.channelMaster().traceDeadlock(true, false, true);
}

TEST(BusMaster, WithContextPublishesTheDeadlockSource)
{
    zg_test::TestSimulationContext context;
    pv::BusMasterImpl master("top:dma", &context);
    ASSERT_NE(master.traceStub(), nullptr);
    auto& source = master.channelMaster().deadlockTrace();
    EXPECT_STREQ(source.getName(), "Ravlen.Warning.BusDeadlockDetected");
    EXPECT_STREQ(source.getDescription(), "A potential bus deadlock has been detected");
    // Stops here on a wrong count, since the fields are dereferenced by index next.
    ASSERT_EQ(source.GetNumFields(), 3u);
    EXPECT_STREQ(source.GetFieldByIndex(0)->GetName(), "MASTER_RESET");
    EXPECT_STREQ(source.GetFieldByIndex(1)->GetName(), "INTERCONNECT_RESET");
    EXPECT_STREQ(source.GetFieldByIndex(2)->GetName(), "SLAVE_RESET");
}

/// The three flags of each deadlock event (one byte each after the record's
/// two-byte header).
struct DeadlockEvents
{
    static void callback(void* self, RUVO::v1::EventClass*, void const* record)
    {
        std::array<std::uint8_t, 3> flags;
        // The flags are copied out, so the log keeps no pointer into the record.
        std::memcpy(flags.data(), static_cast<std::uint8_t const*>(record) + 2, flags.size());
        static_cast<DeadlockEvents*>(self)->events.push_back(flags);
    }
    std::vector<std::array<std::uint8_t, 3>> events;
};

// A generator's user reports a potential deadlock through the master's
// source: one event with the three flags in field order, only while someone
// listens.
TEST(BusMaster, GeneratorsTraceDeadlocksThroughTheMastersSource)
{
    zg_test::TestSimulationContext context;
    pv::BusMasterImpl master("top:dma", &context);
    pv::TransactionMasterControl control;
    // The generator is requested through this port, so the connection has to come first.
    zg::Port::connectToWithResult(&control, &master.control);
    pv::TransactionGenerator* generator = control.createTransactionGenerator();
    auto& source = master.channelMaster().deadlockTrace();

    DeadlockEvents log;
    // Nobody is registered yet, so this event must not show up in the log.
    generator->traceBusDeadlock(true, true, true);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, source.CreateEventClass(0x7)->RegisterCallback(&DeadlockEvents::callback, &log));
    generator->traceBusDeadlock(true, false, true);
    generator->traceBusDeadlock(false, true, false);
    // Ends the registration while the log still exists, as the source holds its address.
    source.UnregisterAll();
    generator->traceBusDeadlock(true, true, true);
    // Of the four calls only the middle two arrive, which shows that earlier events are not
    // replayed to a new listener.
    EXPECT_EQ(log.events, (std::vector<std::array<std::uint8_t, 3>>{{1, 0, 1}, {0, 1, 0}}));
}

/// The master's "$control" seen from above: records quit requests and
/// messages when bound.
struct ControlRecorder
{
    // Both behaviours get this object's address as self, so the recorder must not move or die
    // while the master can still call them.
    void bindAndConnect(pv::BusMaster& master)
    {
        port.quit.bind(this, [](void* self) { ++static_cast<ControlRecorder*>(self)->quits; });
        port.message.bind(this, [](void* self, std::string const& text, int severity) {
            static_cast<ControlRecorder*>(self)->messages.emplace_back(text, severity);
        });
        zg::Port::connectToWithResult(&port, &master.getControlPort());
    }
    zg::ZGControlProtocol port;
    int quits = 0;
    std::vector<std::pair<std::string, int>> messages;
};

TEST(BusMaster, DiscoveryEventsGoToTheBoundControlBehaviours)
{
    pv::BusMasterImpl master("top:dma", nullptr);
    ControlRecorder control;
    // With nothing bound, handle returns false to tell the caller that nobody took the event.
    EXPECT_FALSE(master.handle(pv::BusMapSingleton::kQuitRequest, nullptr));
    EXPECT_FALSE(master.handle(pv::BusMapSingleton::kErrorText, "lost\n"));
    EXPECT_FALSE(master.handle(pv::BusMapSingleton::kDiscoveryFinished, nullptr));

    control.bindAndConnect(master);
    EXPECT_TRUE(master.handle(pv::BusMapSingleton::kQuitRequest, nullptr));
    EXPECT_TRUE(master.handle(pv::BusMapSingleton::kErrorText, "lost\n"));
    EXPECT_TRUE(master.handle(pv::BusMapSingleton::kWarningText, "loop\n"));
    EXPECT_EQ(control.quits, 1);
    // The severity comes from the event kind: error text arrives as -1 and warning text as 0, with
    // the text unchanged, newline included.
    EXPECT_EQ(control.messages, (std::vector<std::pair<std::string, int>>{{"lost\n", -1}, {"loop\n", 0}}));
}

}  // namespace test_BusMaster
