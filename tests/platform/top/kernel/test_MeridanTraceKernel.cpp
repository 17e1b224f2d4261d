// The stand-in's trace sources as the whole platform publishes them, on the
// real scheduler mapping: a trace manager over the platform's debug views
// reaches the cluster's core and the interrupt controller's ITS by their
// platform paths, and a file of recorded events named by
// ZENTRA_STANDIN_EVENTS (read by libZentra.so, which the platform loads)
// fires each event once, in file order, within its instruction: after the
// INST of that instruction, before its INST_END.

#include "Framework/trace/sources/ZGTraceManager.h"

#include "tests/platform/top/kernel/PlatformKernelRig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace test_meridan_trace_kernel {

// Notes, at each event of an ITS source, the cluster core's events so far
// and the last of them.
struct Arrival
{
    zg_test::TraceEventRecorder* core;
    std::vector<std::string>* seen;
    static void note(void* self, RUVO::v1::EventClass* eventClass, void const* /*record*/)
    {
        auto* const arrival = static_cast<Arrival*>(self);
        std::string const last = arrival->core->events.empty() ? "" : arrival->core->events.back();
        // The last event's source and count, up to the count's end.
        std::size_t const count = last.find("INST_COUNT=");
        std::string const which = count == std::string::npos ? last
                                                             : last.substr(0, last.find(' ')) + " " +
                                                                   last.substr(count, last.find(' ', count) - count);
        arrival->seen->push_back(std::string(eventClass->GetSource()->GetName()) + " after " + which);
    }
};

TEST(MeridanTraceKernel, RecordedEventsArriveOnceInFileOrderWithinTheirInstruction)
{
    zg_test::TempDir dir("meridan-events");
    std::string const file = dir.write(
        "events.txt", "Meridan.host.cluster0.cpu0 150 Meridan.host.gic.its GICv3_CommandStart_INT DEVICE=7 ID=9\n"
                      "Meridan.host.cluster0.cpu0 150 Meridan.host.gic.its GICv3_ITS_TranslationStart START=1\n"
                      "Meridan.se.cpu 20 Meridan.se.cpu WFI_END\n"
                      "Meridan.host.cluster0.cpu0 733 Meridan.host.gic.its GICv3_CommandStart_INT DEVICE=8 ID=1\n");
    zg_test::ScopedEnv const events("ZENTRA_STANDIN_EVENTS", file.c_str());
    meridan_kernel_test::PlatformOnKernel rig;

    std::map<std::string, vexal::Plexon*> views;
    for (auto const& [path, view] : rig.views())
        views[path] = view;
    ZGTraceManager manager(views);
    RUVO::v1::ComponentTraceInterface* const core = manager.GetComponentTraceByPath("Meridan.host.cluster0.cpu0");
    RUVO::v1::ComponentTraceInterface* const its = manager.GetComponentTraceByPath("Meridan.host.gic.its");
    RUVO::v1::ComponentTraceInterface* const enclave = manager.GetComponentTraceByPath("Meridan.se.cpu");
    ASSERT_NE(core, nullptr);
    ASSERT_NE(its, nullptr);
    ASSERT_NE(enclave, nullptr);
    EXPECT_STREQ(its->GetComponentType(), "GICv3InterruptTranslationService");

    std::vector<std::string> seen;
    {
        zg_test::TraceEventRecorder instructions(*core);
        ASSERT_TRUE(instructions.attach("INST"));
        ASSERT_TRUE(instructions.attach("INST_END"));
        zg_test::TraceEventRecorder enclaveEvents(*enclave);
        ASSERT_TRUE(enclaveEvents.attach("WFI_END"));
        Arrival arrival{&instructions, &seen};
        std::vector<RUVO::v1::EventClass*> classes;
        for (char const* name : {"GICv3_CommandStart_INT", "GICv3_ITS_TranslationStart"}) {
            classes.push_back(its->GetTraceSource(name)->CreateEventClass(0));
            ASSERT_EQ(classes.back()->RegisterCallback(&Arrival::note, &arrival), vexal::VOKA_STATUS_OK);
        }

        // 1,000 cycles of the cluster's 50 MHz clock.
        rig.harness.run(sc_core::sc_time(20, sc_core::SC_US));

        EXPECT_EQ(seen, (std::vector<std::string>{"GICv3_CommandStart_INT after INST INST_COUNT=0x96",
                                                  "GICv3_ITS_TranslationStart after INST INST_COUNT=0x96",
                                                  "GICv3_CommandStart_INT after INST INST_COUNT=0x2dd"}));
        EXPECT_EQ(enclaveEvents.events, std::vector<std::string>{"WFI_END"});
        for (RUVO::v1::EventClass* eventClass : classes)
            EXPECT_EQ(eventClass->UnregisterCallback(&Arrival::note, &arrival), vexal::VOKA_STATUS_OK);
    }
}

}  // namespace test_meridan_trace_kernel
