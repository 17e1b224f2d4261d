// The power-channel listener: its factory, what it answers and reports for
// each request, and its trace sources as a trace consumer sees them.

#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/PChannel.h"
#include "models/pchannel_listener/PChannelListener.h"
#include "models/pchannel_listener/PChannelListenerFactory.h"

#include "tests/support/TestSimulationContext.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_pchannel_listener_detail {

using PChannelListener_Component::PChannelListener;
using PChannelListener_Component::PChannelListenerFactory;

/// A listener named "top.pcl" made by its factory, a power policy unit's end
/// of the channel, and a parent that receives the listener's messages.
struct Rig
{
    explicit Rig(zg::Params const& params)
    {
        auto* const factory = new PChannelListenerFactory();
        listener.reset(static_cast<PChannelListener*>(factory->instantiate("top:pcl", &context, params)));
        factory->dereference();
        zg::Port::connectToWithResult(&master, listener->getPort("dev_pchannel_s"));
        zg::Port::connectToWithResult(&parent, listener->getPort("$control"));
        parent.message.bind(this, [](void* self, std::string const& text, int severity) {
            static_cast<Rig*>(self)->messages.emplace_back(text, severity);
        });
        trace = std::make_unique<zg_test::TraceEventRecorder>(listener->view().getComponentTrace());
        trace->attachAll();
    }
    ~Rig()
    {
        trace.reset();
        listener.reset();
    }

    zg_test::TestSimulationContext context;
    std::unique_ptr<PChannelListener> listener;
    zg::PChannel master;
    zg::ZGControlProtocol parent;
    std::vector<std::pair<std::string, int>> messages;
    std::unique_ptr<zg_test::TraceEventRecorder> trace;
};

TEST(PChannelListener, FactoryDescribesTheListenerAndItsOneParameter)
{
    auto* const factory = new PChannelListenerFactory();
    ASSERT_EQ(1u, factory->getNumberOfTargetInfos());
    zg::TargetInfoEntry const* const entry = factory->getTargetInfo(0);
    EXPECT_EQ(entry, factory->findTargetInfo(""));
    EXPECT_STREQ("PChannelListener", entry->targetInfo->targetName);
    EXPECT_STREQ("", entry->targetInfo->instanceName);
    EXPECT_STREQ("unreleased", entry->targetInfo->version);
    EXPECT_STREQ("Provides a dummy PChannel device to accept all request", entry->targetInfo->description);
    EXPECT_STREQ("Peripheral", entry->targetInfo->componentType);
    ASSERT_EQ(1u, entry->parameterCount);
    vexal::VOKAParameterInfo_t const& diagnostics = entry->parameterInfos[0];
    EXPECT_STREQ("diagnostics", diagnostics.name);
    EXPECT_STREQ("Diagnostics.", diagnostics.description);
    EXPECT_EQ(vexal::VOKA_PARAM_INT, diagnostics.dataType);
    EXPECT_EQ(0, diagnostics.minValue);
    EXPECT_EQ(4, diagnostics.maxValue);
    EXPECT_EQ(0, diagnostics.defaultValue);
    EXPECT_EQ(0u, diagnostics.isRunTime);
    factory->dereference();
}

// Every request is accepted and reported with the name of its state.
TEST(PChannelListener, EveryRequestIsAcceptedAndReportedWithItsStateName)
{
    struct Case
    {
        std::uint32_t state;
        char const* message;
    };
    Case const cases[] = {
        {0x8, "top.pcl: Got PREQ with PSTATE: 0x8: ON - Executing Static transition\n"},
        {0x1A, "top.pcl: Got PREQ with PSTATE: 0x1a: <unknown> - Executing Static transition\n"},
        {0x9, "top.pcl: Got PREQ with PSTATE: 0x9: WARM_RST - Executing Static transition\n"},
        {0x0, "top.pcl: Got PREQ with PSTATE: 0x0: OFF - Executing Static transition\n"},
        {0xA, "top.pcl: Got PREQ with PSTATE: 0xa: DBG_RECOV - Executing Static transition\n"},
        {0xB, "top.pcl: Got PREQ with PSTATE: 0xb: <unknown> - Executing Static transition\n"},
    };
    Rig rig(zg::Params{{"diagnostics", "1"}});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.state);
        rig.messages.clear();
        EXPECT_EQ(zg::PChannel::Accept, rig.master.prequest(c.state));
        ASSERT_EQ(1u, rig.messages.size());
        EXPECT_EQ(c.message, rig.messages[0].first);
        EXPECT_EQ(1, rig.messages[0].second);
        EXPECT_EQ(c.state, rig.listener->powerState());
    }
}

TEST(PChannelListener, WithoutDiagnosticsItIsSilentButStillTraces)
{
    Rig rig{zg::Params()};
    EXPECT_EQ(zg::PChannel::Accept, rig.master.prequest(0x8));
    EXPECT_EQ(zg::PChannel::Accept, rig.master.prequest(0x0));
    EXPECT_TRUE(rig.messages.empty());
    std::vector<std::string> const expected = {
        "PSTATE_STATIC_POWER_TRANSITION OLD_STATE=OFF NEW_STATE=ON",
        "PSTATE_STATIC_POWER_TRANSITION OLD_STATE=ON NEW_STATE=OFF",
    };
    EXPECT_EQ(expected, rig.trace->events);
}

TEST(PChannelListener, BothSourcesAreListedWithTheirFieldsAndStateNames)
{
    Rig rig{zg::Params()};
    EXPECT_EQ((std::vector<std::string>{"PSTATE_PACTIVE_POWER_TRANSITION", "PSTATE_STATIC_POWER_TRANSITION"}),
              rig.trace->sourceNames());
    zg::ComponentTrace& trace = rig.listener->view().getComponentTrace();
    RUVO::v1::TraceSource* const transition = trace.GetTraceSource("PSTATE_STATIC_POWER_TRANSITION");
    EXPECT_STREQ("Trace Static power mode transitions on PChannel", transition->GetDescription());
    ASSERT_EQ(2u, transition->GetNumFields());
    EXPECT_STREQ("POWER mode before the transition", transition->GetFieldByIndex(0)->GetDescription());
    EXPECT_STREQ("POWER mode after the transition", transition->GetFieldByIndex(1)->GetDescription());
    RUVO::v1::EventFieldType* const newState = transition->GetFieldByIndex(1);
    EXPECT_EQ(RUVO::v1::kFieldEnum, newState->GetType());
    EXPECT_EQ(4u, newState->GetSize());
    EXPECT_EQ(11u, newState->GetNumEnumElements());
    EXPECT_STREQ("MEM_RET_EMU", newState->LookupEnum(3));
    EXPECT_STREQ("DBG_RECOV", newState->LookupEnum(10));
    RUVO::v1::TraceSource* const pactive = trace.GetTraceSource("PSTATE_PACTIVE_POWER_TRANSITION");
    EXPECT_STREQ("Trace pactive and power mode transitions on PChannel", pactive->GetDescription());
    ASSERT_EQ(3u, pactive->GetNumFields());
    EXPECT_STREQ("Power mode before the transition", pactive->GetFieldByIndex(0)->GetDescription());
    EXPECT_STREQ("Integer representation of DEVPACTIVE[] signals", pactive->GetFieldByIndex(2)->GetDescription());
    EXPECT_EQ(RUVO::v1::kFieldUnsigned, pactive->GetFieldByIndex(2)->GetType());
    // The dynamic source stays silent whatever is requested.
    rig.master.prequest(0x8);
    EXPECT_EQ((std::vector<std::string>{"PSTATE_STATIC_POWER_TRANSITION OLD_STATE=OFF NEW_STATE=ON"}),
              rig.trace->events);
}

TEST(PChannelListener, SeveralMastersShareOneListener)
{
    Rig rig{zg::Params()};
    zg::PChannel second;
    zg::Port::connectToWithResult(&second, rig.listener->getPort("dev_pchannel_s"));
    EXPECT_EQ(zg::PChannel::Accept, rig.master.prequest(0x8));
    EXPECT_EQ(zg::PChannel::Accept, second.prequest(0x2));
    EXPECT_EQ(2u, rig.listener->powerState());
    EXPECT_EQ("PSTATE_STATIC_POWER_TRANSITION OLD_STATE=ON NEW_STATE=MEM_RET", rig.trace->events.back());
}

}  // namespace test_pchannel_listener_detail
