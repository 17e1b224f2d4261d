// Recorded events on the SystemC kernel: a cluster, a microcontroller and an
// interrupt controller of the stand-in, each on its clock, with a file named
// by ZENTRA_STANDIN_EVENTS. Each event arrives once, in file order, within its
// instruction (after the INST of that instruction, before its INST_END).

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "stand-ins/zentra/ModelFactory.h"
#include "stand-ins/zentra/RecordedEvents.h"
#include "stand-ins/zentra/ZentraModel.h"

#include "tests/stand-ins/zentra/kernel/ClockLine.h"
#include "tests/stand-ins/zentra/kernel/StandInModel.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceEventRecorder.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zentra_test::make;
using zentra_test::Model;

// Notes, at each event of an ITS source, the cluster core's events so far.
struct Arrival
{
    zg_test::TraceEventRecorder* core;
    std::vector<std::string>* seen;
    static void note(void* self, RUVO::v1::EventClass* eventClass, void const*)
    {
        auto* const arrival = static_cast<Arrival*>(self);
        std::string const last = arrival->core->events.empty() ? "" : arrival->core->events.back();
        arrival->seen->push_back(std::string(eventClass->GetSource()->GetName()) + " after " +
                                 std::to_string(arrival->core->events.size()) + " events, the last " + last);
    }
};

TEST(ZentraEventsKernel, EachRecordedEventArrivesOnceInFileOrderWithinItsInstruction)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("zentra-events");
    std::string const file =
        dir.write("events.txt", "ztrace.cluster0.cpu0 150 ztrace.gic.its GICv3_CommandStart_INT DEVICE=7 ID=9\n"
                                "ztrace.cluster0.cpu0 150 ztrace.gic.its GICv3_ITS_TranslationStart START=1\n"
                                "ztrace.mcu 20 ztrace.mcu WFI_END\n"
                                "ztrace.cluster0.cpu0 733 ztrace.gic.its GICv3_CommandStart_INT DEVICE=8 ID=1\n");
    zg_test::ScopedEnv const events("ZENTRA_STANDIN_EVENTS", file.c_str());
    // What libZentra's entry point does; the models linked here read no file
    // without it.
    zentra_standin::RecordedEvents::enable();

    Model cluster = make("ORVAN_Vantel-H52x4", "ztrace.cluster0", harness.context());
    Model gic = make("QD74", "ztrace.gic", harness.context());
    Model mcu = make("ORVAN_Vantel-L11", "ztrace.mcu", harness.context());
    std::vector<std::unique_ptr<zentra_test::ClockLine>> clocks;
    for (Model* model : {&cluster, &mcu}) {
        clocks.push_back(std::make_unique<zentra_test::ClockLine>(harness.scheduler()));
        ASSERT_TRUE(zg::Port::connectToWithResult(model->component->getPort("clk_in"), &clocks.back()->port));
        clocks.back()->port.setClock(&clocks.back()->source);
    }

    std::vector<std::string> seen;
    {
        zg_test::TraceEventRecorder core(cluster.model().cores().front()->getComponentTrace());
        ASSERT_TRUE(core.attach("INST"));
        ASSERT_TRUE(core.attach("INST_END"));
        zg_test::TraceEventRecorder mcuEvents(mcu.model().view().getComponentTrace());
        ASSERT_TRUE(mcuEvents.attach("WFI_END"));
        RUVO::v1::ComponentTraceInterface* const its = gic.model().traceList().GetComponentTraceByPath("its");
        ASSERT_NE(its, nullptr);
        Arrival arrival{&core, &seen};
        std::vector<RUVO::v1::EventClass*> classes;
        for (char const* name : {"GICv3_CommandStart_INT", "GICv3_ITS_TranslationStart"}) {
            classes.push_back(its->GetTraceSource(name)->CreateEventClass(0));
            ASSERT_EQ(classes.back()->RegisterCallback(&Arrival::note, &arrival), vexal::VOKA_STATUS_OK);
        }

        harness.run(sc_core::sc_time(10, sc_core::SC_US));

        // 150 instructions of two events each had passed, the last the INST of
        // instruction 150.
        std::string const at150 = " after 299 events, the last INST PC=0x0 OPCODE=0x0 MODE=0x0 ISET=0x4 NS=0 "
                                  "SECURITY_STATE=0x0 ITSTATE=0x0 INST_COUNT=0x96 LOCAL_TIME=0x31 DISASS= SIZE=0x0 "
                                  "PADDR=0x0 NSDESC=0 PADDR2=0x0 NSDESC2=0";
        std::string const at733 = " after 1465 events, the last INST PC=0x0 OPCODE=0x0 MODE=0x0 ISET=0x4 NS=0 "
                                  "SECURITY_STATE=0x0 ITSTATE=0x0 INST_COUNT=0x2dd LOCAL_TIME=0x20 DISASS= SIZE=0x0 "
                                  "PADDR=0x0 NSDESC=0 PADDR2=0x0 NSDESC2=0";
        EXPECT_EQ(seen,
                  (std::vector<std::string>{"GICv3_CommandStart_INT" + at150, "GICv3_ITS_TranslationStart" + at150,
                                            "GICv3_CommandStart_INT" + at733}));
        EXPECT_EQ(mcuEvents.events, std::vector<std::string>{"WFI_END"});
        // Nine slices: a run leaves the expiry at its end time to the next run.
        EXPECT_EQ(core.events.size(), 1800u);
        for (RUVO::v1::EventClass* eventClass : classes)
            EXPECT_EQ(eventClass->UnregisterCallback(&Arrival::note, &arrival), vexal::VOKA_STATUS_OK);
    }
    for (auto const& clock : clocks)
        clock->port.disconnectAll();
}

}  // namespace
