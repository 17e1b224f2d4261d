// The bus mapper between a test master, recording endpoints and a test
// controller: where the controller's answers send a transaction, the mapper
// without a controller, the ports the four factories' mappers publish, the
// reset rules, bus-map changes passed upstream, the trace sources and bus
// topology discovery through the outputs.

#include "Framework/components/VOKATraceStub.h"
#include "Framework/pv/core/SnoopRequest.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "Framework/pv/routing/BusMapSingleton.h"

#include "MapperTestSupport.h"
#include "RemapTestSupport.h"
#include "tests/Framework/pv/core/ChannelTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSimulationContext.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace mapper_test {
namespace {

using Notice = std::pair<std::uint64_t, std::uint64_t>;

TEST(WendraMapperRoute, TheControllersAnswerChoosesTheOutputOrAnInternalSlave)
{
    struct Case
    {
        char const* label;
        unsigned answer;
        bool write;
        bool intermediary;
        std::uint32_t status;
        int reachedOutput;  // -1: no endpoint
    };
    Case const cases[] = {
        {"first output", 0, false, false, pv::TxStatusOK, 0},
        {"last output", 63, false, false, pv::TxStatusOK, 63},
        {"last output, write", 63, true, false, pv::TxStatusOK, 63},
        {"last output, through an intermediary", 63, false, true, pv::TxStatusOK, 63},
        {"one past the last output", 64, false, false, pv::TxStatusAbort, -1},
        {"one past the last output, write", 64, true, false, pv::TxStatusAbort, -1},
        {"an output with nothing connected", 5, false, false, pv::TxStatusAbort, -1},
        {"an output with nothing connected, through an intermediary", 5, false, true, pv::TxStatusAbort, -1},
        {"abort", 0xFFFFFFFF, false, false, pv::TxStatusAbort, -1},
        {"abort, write", 0xFFFFFFFF, true, false, pv::TxStatusAbort, -1},
        {"complete without effect", 0xFFFFFFFE, false, false, pv::TxStatusOK, -1},
        {"complete without effect, write", 0xFFFFFFFE, true, false, pv::TxStatusOK, -1},
        {"complete without effect, through an intermediary", 0xFFFFFFFE, false, true, pv::TxStatusOK, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        MapperRig<64> rig;
        rig.attach(0);
        rig.attach(63);
        CountingIntermediary intermediary;
        rig.controller.answerWith([&c, &intermediary](pv::RemapRequest& request) {
            if (c.intermediary)
                request.intermediary = &intermediary;
            return c.answer;
        });
        rig.master.buffer.assign(1, 0xDEADBEEF);
        pv::Tx_Result const result = c.write ? rig.master.write(0x1234) : rig.master.read(0x1234);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(1, rig.controller.remaps);
        EXPECT_EQ(c.intermediary ? 1 : 0, intermediary.reads + intermediary.writes);
        if (c.reachedOutput < 0) {
            EXPECT_EQ(0u, rig.arrivals());
        } else {
            TestEndpoint& endpoint = *rig.endpoints[static_cast<std::uint32_t>(c.reachedOutput)];
            ASSERT_EQ(1u, c.write ? endpoint.writes.size() : endpoint.reads.size());
            EXPECT_EQ(0x1234u, c.write ? endpoint.writes[0].address : endpoint.reads[0].address);
        }
        // The slave that completes without effect reads zeros.
        if (c.answer == 0xFFFFFFFE && !c.write) {
            EXPECT_EQ(0u, rig.master.buffer[0]);
        }
    }
}

TEST(WendraMapperRoute, WithoutAControllerEveryTransactionGoesToTheFirstOutput)
{
    MapperRig<64> rig;
    TestEndpoint& first = rig.attach(0);
    rig.attach(1);
    EXPECT_EQ(pv::TxStatusOK, rig.master.read(0x5010).status);
    EXPECT_EQ(pv::TxStatusOK, rig.master.write(0x6020).status);
    ASSERT_EQ(1u, first.reads.size());
    ASSERT_EQ(1u, first.writes.size());
    EXPECT_EQ(0x5010u, first.reads[0].address);
    EXPECT_EQ(0x6020u, first.writes[0].address);
    EXPECT_EQ(2u, rig.arrivals());

    // The modifier, the one-output mapper, the same.
    MapperRig<1> modifier;
    TestEndpoint& only = modifier.attach(0);
    EXPECT_EQ(pv::TxStatusOK, modifier.master.read(0x10).status);
    EXPECT_EQ(1u, only.reads.size());
}

// A controller whose answer holds for every access is asked once; the held
// answer routes later accesses as its own did (output, windows, filing in
// its group) until its group is invalidated or reset, the controller
// announces a whole change, or the mapper is reset. An answer that cannot
// be given again as it stands is asked for on every access.
TEST(WendraMapperRoute, AnAnswerHeldForEveryAccessIsAskedAgainOnlyWhenItMayHaveChanged)
{
    enum class Twist
    {
        None,
        NoTranslation,
        NoGroup,
        Intermediary,
        EditsAttributes,
        MovesThePage,
        TwoGroups,
        Completes,
    };
    struct Case
    {
        char const* label;
        Twist twist;
        bool held;
    };
    Case const cases[] = {
        {"output 5, narrowing to the page", Twist::None, true},
        {"output 5, no translation", Twist::NoTranslation, true},
        {"output 5, no group", Twist::NoGroup, true},
        {"through an intermediary", Twist::Intermediary, false},
        {"editing the attributes", Twist::EditsAttributes, false},
        {"moving the page", Twist::MovesThePage, false},
        {"recording two groups", Twist::TwoGroups, false},
        {"completing", Twist::Completes, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        MapperRig<64> rig;
        MessageRecorder recorder(rig.mapper);
        TestEndpoint& endpoint = rig.attach(5);
        pv_test::CountingGroup group;
        pv_test::CountingGroup other;
        CountingIntermediary intermediary;
        rig.controller.answerWith([&](pv::RemapRequest& request) -> unsigned {
            request.sameForEveryAccess = 1;
            if (c.twist != Twist::NoGroup)
                request.addDecisionGroup(group);
            switch (c.twist) {
            case Twist::NoTranslation:
                request.noTranslation = 1;
                break;
            case Twist::Intermediary:
                request.intermediary = &intermediary;
                break;
            case Twist::EditsAttributes:
                request.liveAttributes->setMasterId16(7);
                break;
            case Twist::MovesThePage:
                request.pageBase = 0x9000;
                break;
            case Twist::TwoGroups:
                request.addDecisionGroup(other);
                break;
            case Twist::Completes:
                request.complete(pv::TxStatusOK);
                break;
            default:
                break;
            }
            return 5;
        });
        int expectedRemaps = 0;
        auto access = [&](std::uint64_t address, bool write) {
            expectedRemaps += c.held && expectedRemaps != 0 ? 0 : 1;
            pv::Tx_Result const result = write ? rig.master.write(address) : rig.master.read(address);
            EXPECT_EQ(pv::TxStatusOK, result.status);
            EXPECT_EQ(expectedRemaps, rig.controller.remaps);
        };
        access(0x1234, false);
        access(0x7FF8, true);
        access(0x2468, false);
        if (c.twist == Twist::Completes) {
            EXPECT_EQ(0u, rig.arrivals());
            continue;
        }
        ASSERT_EQ(2u, endpoint.reads.size());
        ASSERT_EQ(1u, endpoint.writes.size());
        if (c.twist == Twist::None || c.twist == Twist::NoGroup) {
            EXPECT_EQ(0x2468u, endpoint.reads[1].address);
            EXPECT_EQ((pv::AddressRange{0x2000, 0x2FFF}), endpoint.reads[1].valid);
            EXPECT_EQ((pv::AddressRange{0x7000, 0x7FFF}), endpoint.writes[0].valid);
            EXPECT_TRUE(rig.mapper.forwardedSinceBusMapChange());
        }
        if (c.twist == Twist::NoTranslation) {
            EXPECT_EQ(pv::kWholeRange, endpoint.reads[1].valid);
        }
        // Every access was filed in the group: it became idle as each
        // access's channel went.
        if (c.twist == Twist::None || c.twist == Twist::NoTranslation) {
            EXPECT_EQ(3, group.idles);
        }
        if (!c.held)
            continue;

        // Each of these makes the next access ask the controller again.
        // After the mapper's reset its own group is filed too.
        std::vector<std::pair<char const*, std::function<void()>>> const changes = {
            {"mapper reset",
             [&] {
                 rig.mapper.setReset(true);
                 rig.mapper.setReset(false);
             }},
            {"group invalidated", [&] { group.invalidate(); }},
            {"group reset", [&] { group.reset(); }},
            {"whole change announced", [&] { rig.controller.port.allBusMapChanging(); }},
        };
        for (auto const& change : changes) {
            SCOPED_TRACE(change.first);
            change.second();
            bool const asks = c.twist != Twist::NoGroup || (std::strcmp(change.first, "group invalidated") != 0 &&
                                                            std::strcmp(change.first, "group reset") != 0);
            int const before = rig.controller.remaps;
            EXPECT_EQ(pv::TxStatusOK, rig.master.read(0x3000).status);
            EXPECT_EQ(pv::TxStatusOK, rig.master.read(0x4000).status);
            EXPECT_EQ(before + (asks ? 1 : 0), rig.controller.remaps);
        }
    }
}

// Someone observing the windows hears of the narrowing of a held answer as
// of the controller's own.
TEST(WendraMapperRoute, AWindowObserverHearsOfAHeldAnswer)
{
    MapperRig<64> rig;
    TestEndpoint& endpoint = rig.attach(5);
    rig.controller.answerWith([](pv::RemapRequest& request) -> unsigned {
        request.sameForEveryAccess = 1;
        return 5;
    });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pv_test::RecordingObserver<pv::AccessRead> observer;
        EXPECT_EQ(pv::TxStatusOK, rig.master.send<pv::AccessRead>(0x2468, 1, 0, 0, &observer).status);
        EXPECT_EQ(1, rig.controller.remaps);
        ASSERT_EQ(1u, observer.changes.size());
        EXPECT_EQ(pv::kWholeRange, observer.changes[0].valid);
        ASSERT_EQ(static_cast<std::size_t>(round + 1), endpoint.reads.size());
        EXPECT_EQ((pv::AddressRange{0x2000, 0x2FFF}), endpoint.reads.back().valid);
    }
}

// A controller whose answer holds for accesses with equal attributes is
// asked again for another direction or other attributes; its attribute edit
// is made again on every access it is not asked for. An answer that is not
// held for those other accesses leaves the held one in place; one that
// changes the attributes' coherence is never held.
TEST(WendraMapperRoute, AnAnswerHeldForEqualAttributesIsGivenAgainOnlyToThem)
{
    constexpr std::uint32_t kPlain = 0;
    constexpr std::uint32_t kPrivileged = 1u << 10;
    struct Step
    {
        bool write;
        std::uint32_t attributeWord;
        int remaps;  // after the step
    };
    struct Case
    {
        char const* label;
        bool privilegedThroughAnIntermediary;
        bool makesCoherent;
        std::vector<Step> steps;
    };
    Case const cases[] = {
        {"held per direction and attributes",
         false,
         false,
         {{false, kPlain, 1},
          {false, kPlain, 1},
          {true, kPlain, 2},
          {true, kPlain, 2},
          {false, kPlain, 3},
          {false, kPrivileged, 4},
          {false, kPrivileged, 4}}},
        {"an answer not held leaves the held one",
         true,
         false,
         {{false, kPlain, 1}, {false, kPrivileged, 2}, {false, kPlain, 2}, {false, kPrivileged, 3}}},
        {"a change of coherence is never held", false, true, {{false, kPlain, 1}, {false, kPlain, 2}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        MapperRig<64> rig;
        TestEndpoint& endpoint = rig.attach(5);
        CountingIntermediary intermediary;
        rig.controller.answerWith([&](pv::RemapRequest& request) -> unsigned {
            request.sameForEqualAttributes = 1;
            request.liveAttributes->setMasterId16(0x2A);
            if (c.makesCoherent)
                request.liveAttributes->attributes |= 0x1CC;
            if (c.privilegedThroughAnIntermediary && (request.attributes.attributes & kPrivileged) != 0)
                request.intermediary = &intermediary;
            return 5;
        });
        std::uint64_t address = 0x1000;
        for (Step const& step : c.steps) {
            address += 0x1004;
            pv::Tx_Result const result = step.write ? rig.master.send<pv::AccessWrite>(address, 1, step.attributeWord)
                                                    : rig.master.send<pv::AccessRead>(address, 1, step.attributeWord);
            EXPECT_EQ(pv::TxStatusOK, result.status);
            EXPECT_EQ(step.remaps, rig.controller.remaps);
            std::vector<routing_test::Arrival> const& arrivals = step.write ? endpoint.writes : endpoint.reads;
            ASSERT_FALSE(arrivals.empty());
            EXPECT_EQ(address, arrivals.back().address);
            EXPECT_EQ(0x2Au, arrivals.back().attributes.masterId16());
            EXPECT_EQ(step.attributeWord, arrivals.back().attributes.attributes & kPrivileged);
            // An intermediary's accesses arrive on a channel of their own.
            if (!c.privilegedThroughAnIntermediary || step.attributeWord != kPrivileged) {
                EXPECT_EQ((pv::AddressRange{address & ~0xFFFull, address | 0xFFF}), arrivals.back().valid);
            }
        }
    }
}

// The four factories each make the mapper of their size, with its ports
// published under the names a platform connects.
TEST(WendraMapperFactories, EachMakesItsMapperWithItsPorts)
{
    struct Case
    {
        char const* label;
        zg::ComponentFactory* (*create)();
        std::uint32_t outputs;
    };
    Case const cases[] = {
        {"modifier", [] { return static_cast<zg::ComponentFactory*>(pv::WendraModifierFactory::create()); }, 1},
        {"64", [] { return static_cast<zg::ComponentFactory*>(pv::WendraMapperFactory::create()); }, 64},
        {"128", [] { return static_cast<zg::ComponentFactory*>(pv::WendraMapper128Factory::create()); }, 128},
        {"256", [] { return static_cast<zg::ComponentFactory*>(pv::WendraMapper256Factory::create()); }, 256},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        zg::ComponentFactory* factory = c.create();
        EXPECT_EQ(0u, factory->getNumberOfTargetInfos());
        std::unique_ptr<zg::ComponentBase> component(factory->instantiate("top:bus", nullptr, zg::Params()));
        factory->dereference();
        auto* mapper = dynamic_cast<pv::WendraMapperBase*>(component.get());
        ASSERT_NE(nullptr, mapper);
        EXPECT_EQ(c.outputs, mapper->getOutputCount());
        EXPECT_EQ(&mapper->getInput(), component->findPort("wendra_s"));
        EXPECT_EQ(&mapper->getControl(), component->findPort("control"));
        EXPECT_EQ(&mapper->getResetPort(), component->findPort("reset"));
        if (c.outputs == 1) {
            EXPECT_EQ(&mapper->getOutput(0), component->findPort("wendra_m"));
            EXPECT_EQ(nullptr, component->findPort("wendra_m[0]"));
        } else {
            EXPECT_EQ(nullptr, component->findPort("wendra_m"));
            EXPECT_EQ(&mapper->getOutput(0), component->findPort("wendra_m[0]"));
            std::string const last = "wendra_m[" + std::to_string(c.outputs - 1) + "]";
            EXPECT_EQ(&mapper->getOutput(c.outputs - 1), component->findPort(last));
            EXPECT_EQ("top.bus." + last, mapper->getOutput(c.outputs - 1).getHierarchicalName());
            EXPECT_EQ(nullptr, component->findPort("wendra_m[" + std::to_string(c.outputs) + "]"));
        }
    }
}

// Accepted values are taken; "handle" for snoops although its help text
// does not list it.
TEST(WendraMapperParameters, AcceptedValuesReachTheModes)
{
    zg::Params params;
    params["handling_of_dvm_messages_from_upstream"] = "terminate";
    params["handling_of_dvm_messages_from_downstream"] = "handle";
    params["handling_of_upstream_snoop_requests"] = "handle";
    params["handling_of_upstream_busmapchanged"] = "use_remapdecisiongroup";
    pv::WendraMapper<1, 1> mapper("top:mapper", nullptr, params);
    EXPECT_EQ(pv::MapperModeTerminate, mapper.modes().dvmFromUpstream);
    EXPECT_EQ(pv::MapperModeHandle, mapper.modes().dvmFromDownstream);
    EXPECT_EQ(pv::MapperModeHandle, mapper.modes().upstreamSnoopHandling);
    EXPECT_EQ(pv::MapperBusMapChangedUseRemapDecisionGroup, mapper.modes().upstreamBusMapChangedHandling);

    pv::WendraMapper<1, 1> defaults("top:plain", nullptr, zg::Params());
    EXPECT_EQ(pv::MapperModeForward, defaults.modes().dvmFromUpstream);
    EXPECT_EQ(pv::MapperModeForward, defaults.modes().dvmFromDownstream);
    EXPECT_EQ(pv::MapperModeForward, defaults.modes().upstreamSnoopHandling);
    EXPECT_EQ(pv::MapperBusMapChangedForward, defaults.modes().upstreamBusMapChangedHandling);
}

// Snoop requests from below: forwarded straight to the master, handed to the
// controller with their debug flag, or stopped at the mapper (nothing is
// bound on the outputs, so a slave that asks sees nobody to call).
TEST(WendraMapperParameters, UpstreamSnoopsFollowTheirHandling)
{
    struct Case
    {
        char const* handling;
        int atMaster;
        std::vector<bool> atController;
        bool bound;
    };
    Case const cases[] = {
        {"forward", 2, {}, true},
        {"handle", 0, {false, true}, true},
        {"terminate", 0, {}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.handling);
        zg::Params params;
        params["handling_of_upstream_snoop_requests"] = c.handling;
        MapperRig<64> rig(params);
        int atMaster = 0;
        auto const count = [](void* self, ACE::SnoopRequest*) { ++*static_cast<int*>(self); };
        rig.master.port.aceSnoopRequest.bind(&atMaster, count);
        rig.master.port.debugACESnoopRequest.bind(&atMaster, count);
        std::vector<bool> atController;
        rig.controller.port.handleSnoopRequest.bind(&atController, [](void* self, ACE::SnoopRequest*, bool debug) {
            static_cast<std::vector<bool>*>(self)->push_back(debug);
        });
        pv::Bus slave;
        zg::Port::connectToWithResult(&rig.mapper.getOutput(9), &slave);
        ACE::SnoopRequest snoop;
        EXPECT_EQ(c.bound, slave.aceSnoopRequest.reachesImplementation());
        EXPECT_EQ(c.bound, slave.debugACESnoopRequest.reachesImplementation());
        if (c.bound) {
            slave.aceSnoopRequest(&snoop);
            slave.debugACESnoopRequest(&snoop);
        }
        EXPECT_EQ(c.atMaster, atMaster);
        EXPECT_EQ(c.atController, atController);
    }
}

// ---------------------------------------------------------------------------
// Reset.

enum class Step
{
    Read,
    DebugRead,
    DebugWrite,
    LegacyRead,
    LegacyDebugRead,
    Assert,
    Release,
    Pulse,
};

void run(MapperRig<1>& rig, Step step)
{
    switch (step) {
    case Step::Read:
        rig.master.send<pv::AccessRead>(0x100);
        break;
    case Step::DebugRead:
        rig.master.send<pv::AccessRead>(0x100, 1, kDebugAttribute);
        break;
    case Step::DebugWrite:
        rig.master.send<pv::AccessWrite>(0x100, 1, kDebugAttribute);
        break;
    case Step::LegacyRead:
    case Step::LegacyDebugRead: {
        std::uint32_t word = 0;
        pv::ReadTransaction transaction;
        transaction.address = 0x100;
        transaction.widthLog2 = 2;
        transaction.data = reinterpret_cast<std::uint8_t*>(&word);
        if (step == Step::LegacyRead)
            rig.master.port.read(transaction);
        else
            rig.master.port.debugRead(transaction);
        break;
    }
    case Step::Assert:
        rig.mapper.getResetPort().setValue(zg::Signal::Set);
        break;
    case Step::Release:
        rig.mapper.getResetPort().setValue(zg::Signal::Clear);
        break;
    case Step::Pulse:
        rig.controller.port.reset();
        break;
    }
}

// Only the first reset event may complain, and only when traffic came
// before it; a debugger's accesses are no traffic.
TEST(WendraMapperReset, TheFirstResetAfterTrafficIsReportedOnce)
{
    std::string const complaint =
        "top.mapper - Initial reset is after bus transactions have been observed at the slave port.\n";
    struct Case
    {
        char const* label;
        std::vector<Step> steps;
        int complaints;
    };
    Case const cases[] = {
        {"reset, traffic, reset", {Step::Assert, Step::Release, Step::Read, Step::Pulse, Step::Assert}, 0},
        {"traffic, then the reset signal", {Step::Read, Step::Assert, Step::Release, Step::Pulse}, 1},
        {"traffic, then the control pulse", {Step::Read, Step::Pulse, Step::Read, Step::Pulse}, 1},
        {"debug reads and writes, then reset", {Step::DebugRead, Step::DebugWrite, Step::Pulse}, 0},
        {"debug read, read, reset", {Step::DebugRead, Step::Read, Step::Assert}, 1},
        {"a debugger's legacy read, then reset", {Step::LegacyDebugRead, Step::Pulse}, 0},
        {"a legacy read, then reset", {Step::LegacyRead, Step::Pulse}, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        MapperRig<1> rig;
        rig.attach(0);
        MessageRecorder recorder(rig.mapper);
        for (Step step : c.steps)
            run(rig, step);
        std::vector<std::pair<std::string, int>> const expected(static_cast<std::size_t>(c.complaints),
                                                                {complaint, -2});
        EXPECT_EQ(expected, recorder.messages);
        EXPECT_TRUE(rig.mapper.resetSeen());
    }
}

// Without a receiver the complaint is printed and ends the process.
TEST(WendraMapperReset, AnUnreceivedComplaintStopsTheProcess)
{
    ChildSplitResult const result = runInChildSplit([] {
        MapperRig<1> rig;
        rig.attach(0);
        rig.master.read(0x100);
        rig.controller.port.reset();
        return 0;
    });
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(SIGABRT, result.status);
    EXPECT_EQ("FATAL ERROR: top.mapper - Initial reset is after bus transactions have been observed at the slave "
              "port.\n\n",
              result.out);
}

// Entering reset resets the decision group and tells the listeners once;
// the control pulse while the reset is asserted enters nothing, and always
// leaves the mapper out of reset.
TEST(WendraMapperReset, EnteringResetTellsTheListenersOnce)
{
    struct Case
    {
        char const* label;
        std::vector<Step> steps;
        int resets;
        bool inReset;
    };
    Case const cases[] = {
        {"pulse while released", {Step::Pulse}, 1, false},
        {"two pulses", {Step::Pulse, Step::Pulse}, 2, false},
        {"asserted", {Step::Assert}, 1, true},
        {"asserted twice", {Step::Assert, Step::Assert}, 1, true},
        {"pulse while asserted", {Step::Assert, Step::Pulse}, 1, false},
        {"asserted, released, asserted", {Step::Assert, Step::Release, Step::Assert}, 2, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        MapperRig<1> rig;
        CountingListener listener(rig.mapper);
        std::uint64_t const before = rig.mapper.getDecisionGroup().impl().resetCount();
        for (Step step : c.steps)
            run(rig, step);
        EXPECT_EQ(c.resets, listener.resets);
        EXPECT_EQ(before + static_cast<std::uint64_t>(c.resets), rig.mapper.getDecisionGroup().impl().resetCount());
        EXPECT_EQ(c.inReset, rig.mapper.inReset());
    }
}

/// Counts the events of a source without fields.
struct EventCounter
{
    static void callback(void* self, RUVO::v1::EventClass*, void const*) { ++static_cast<EventCounter*>(self)->events; }
    int events = 0;
};

// Traffic during reset is routed all the same and reported, unless it is a
// debugger's.
TEST(WendraMapperReset, TrafficDuringResetIsReportedUnlessItIsDebug)
{
    zg_test::TestSimulationContext context;
    MapperRig<1> rig(zg::Params(), &context);
    TestEndpoint& endpoint = rig.attach(0);
    auto& source = rig.mapper.getBusActiveDuringResetTrace();
    EventCounter counter;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, source.CreateEventClass(0)->RegisterCallback(&EventCounter::callback, &counter));

    struct Case
    {
        char const* label;
        Step step;
        bool inReset;
        int events;
    };
    Case const cases[] = {
        {"read before reset", Step::Read, false, 0},
        {"read during reset", Step::Read, true, 1},
        {"debug read during reset", Step::DebugRead, true, 0},
        {"debug write during reset", Step::DebugWrite, true, 0},
        {"read after reset", Step::Read, false, 0},
    };
    rig.mapper.getResetPort().setValue(zg::Signal::Set);
    rig.mapper.getResetPort().setValue(zg::Signal::Clear);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        rig.mapper.getResetPort().setValue(c.inReset ? zg::Signal::Set : zg::Signal::Clear);
        std::size_t const before = endpoint.reads.size() + endpoint.writes.size();
        counter.events = 0;
        run(rig, c.step);
        EXPECT_EQ(c.events, counter.events);
        EXPECT_EQ(before + 1, endpoint.reads.size() + endpoint.writes.size());
    }
    source.UnregisterAll();
}

// ---------------------------------------------------------------------------
// Bus-map changes from downstream.

TEST(WendraMapperBusMap, ChangesArePassedUpstreamAsGivenUntilATransactionWasForwarded)
{
    struct Case
    {
        char const* label;
        char const* handling;  // null: the default
        bool forwardFirst;
        std::vector<Notice> upstream;
        std::uint64_t invalidations;
    };
    Case const cases[] = {
        {"forward, nothing forwarded", nullptr, false, {{0x3000, 0x1000}, {0x8000, 0x10}}, 0},
        {"forward, after a transaction", "forward", true, {{0, kAllOnes}, {0x8000, 0x10}}, 0},
        {"decision group, nothing forwarded", "use_remapdecisiongroup", false, {}, 2},
        {"decision group, after a transaction", "use_remapdecisiongroup", true, {}, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        zg::Params params;
        if (c.handling != nullptr)
            params["handling_of_upstream_busmapchanged"] = c.handling;
        MapperRig<64> rig(params);
        rig.attach(0);
        CountingListener listener(rig.mapper);
        rig.controller.answerWith(0);
        if (c.forwardFirst) {
            ASSERT_EQ(pv::TxStatusOK, rig.master.read(0x3010).status);
        }
        std::uint64_t const generation = rig.mapper.getDecisionGroup().impl().generation();
        // Which output reports the change plays no part.
        rig.mapper.getOutput(17).busMapChanged(0x3000, 0x1000);
        rig.mapper.getOutput(0).busMapChanged(0x8000, 0x10);
        EXPECT_EQ(c.upstream, rig.notices);
        EXPECT_EQ(generation + c.invalidations, rig.mapper.getDecisionGroup().impl().generation());
        EXPECT_EQ((std::vector<Notice>{{0x3000, 0x1000}, {0x8000, 0x10}}), listener.changes);
        EXPECT_FALSE(rig.mapper.forwardedSinceBusMapChange());
    }
}

TEST(WendraMapperBusMap, TheControllerCanAnnounceAWholeChangeUpstream)
{
    MapperRig<64> rig;
    CountingListener listener(rig.mapper);
    rig.controller.port.allBusMapChanging();
    rig.controller.port.sendAllBusMapChangingToUpstreamPort(1);
    rig.controller.port.sendAllBusMapChangingToUpstreamPort(0);
    // allBusMapChanging is a change from downstream: the listeners hear it;
    // the upstream announcement is for the master only.
    EXPECT_EQ((std::vector<Notice>{{0, kAllOnes}, {0, kAllOnes}}), rig.notices);
    EXPECT_EQ((std::vector<Notice>{{0, kAllOnes}}), listener.changes);

    // Nobody listening upstream: nothing is sent, nothing fails.
    pv::WendraMapper<1, 1> alone("top:alone", nullptr, zg::Params());
    pv::WendraMapperControl control;
    zg::Port::connectToWithResult(alone.getPort("control"), &control);
    control.sendAllBusMapChangingToUpstreamPort(0);
    control.allBusMapChanging();
}

// ---------------------------------------------------------------------------
// Trace sources.

TEST(WendraMapperTrace, SourcesAreNamedAndListedOnlyWithASimulationContext)
{
    pv::WendraMapper<1, 1> bare("top:bare", nullptr, zg::Params());
    EXPECT_EQ(nullptr, bare.getTraceStub());
    EXPECT_STREQ("", bare.getBusDeadlockTrace().getName());
    EXPECT_STREQ("", bare.getBusActiveDuringResetTrace().getName());
    // Firing without consumers does nothing.
    bare.onPotentialDeadlock(true, true, true);

    zg_test::TestSimulationContext context;
    pv::WendraMapper<1, 1> mapper("top:mapper", &context, zg::Params());
    ASSERT_NE(nullptr, mapper.getTraceStub());
    auto& deadlock = mapper.getBusDeadlockTrace();
    EXPECT_STREQ("Ravlen.Warning.BusDeadlockDetected", deadlock.getName());
    EXPECT_STREQ("A potential bus deadlock has been detected", deadlock.getDescription());
    ASSERT_EQ(3u, deadlock.GetNumFields());
    EXPECT_STREQ("INTERMEDIARY_RESET", deadlock.GetFieldByIndex(0)->GetName());
    EXPECT_STREQ("Bus mapper intermediary reset", deadlock.GetFieldByIndex(0)->GetDescription());
    EXPECT_STREQ("INTERCONNECT_RESET", deadlock.GetFieldByIndex(1)->GetName());
    EXPECT_STREQ("Downstream bus interconnect reset", deadlock.GetFieldByIndex(1)->GetDescription());
    EXPECT_STREQ("SLAVE_RESET", deadlock.GetFieldByIndex(2)->GetName());
    EXPECT_STREQ("Downstream bus slave reset", deadlock.GetFieldByIndex(2)->GetDescription());
    auto& active = mapper.getBusActiveDuringResetTrace();
    EXPECT_STREQ("Ravlen.Error.BusActiveDuringReset", active.getName());
    EXPECT_STREQ("Transactions recieved at the bus slave port whilst reset was asserted", active.getDescription());
    EXPECT_EQ(0u, active.GetNumFields());
    EXPECT_LE(0, mapper.getTraceStub()->getComponentTrace().indexOfSource(&deadlock));
    EXPECT_LE(0, mapper.getTraceStub()->getComponentTrace().indexOfSource(&active));

    DeadlockEvents log;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, deadlock.CreateEventClass(0x7)->RegisterCallback(&DeadlockEvents::callback, &log));
    mapper.onPotentialDeadlock(true, false, false);
    mapper.onPotentialDeadlock(false, true, true);
    deadlock.UnregisterAll();
    EXPECT_EQ((std::vector<std::array<std::uint8_t, 3>>{{1, 0, 0}, {0, 1, 1}}), log.events);
}

// ---------------------------------------------------------------------------
// Bus topology discovery.

TEST(WendraMapperDiscovery, TheProbeWalksEveryOutputAndNamesTheNode)
{
    MapperRig<64> rig;
    TestEndpoint& first = rig.attach(0);
    TestEndpoint& last = rig.attach(63);
    rig.controller.answerWith(0xFFFFFFFF);
    pv::BusMapSingleton::instance().raise(pv::BusMapSingleton::kRunDiscoveryOnce, nullptr);
    ASSERT_NE(nullptr, rig.master.link);
    EXPECT_EQ(&rig.mapper.getNode(), rig.master.link->target);
    EXPECT_EQ(4u, rig.mapper.getNode().getNodeType());
    // The unconnected outputs in between lead nowhere.
    std::vector<pv::BusNode*> targets;
    for (pv::BusLink const* link : rig.mapper.getNode().getRecord().outgoing)
        targets.push_back(link->target);
    EXPECT_EQ((std::vector<pv::BusNode*>{&first.node, nullptr, &last.node}), targets);
    EXPECT_EQ("top", rig.mapper.getNode().getName());
    // The probe is no transaction: the controller was not asked and the
    // first reset is no complaint.
    EXPECT_EQ(0, rig.controller.remaps);
    EXPECT_FALSE(rig.mapper.transactionsObserved());
}

}  // namespace
}  // namespace mapper_test
