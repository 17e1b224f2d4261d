// libDorvik.so loaded from its plug-in list entry by the plug-in manager,
// registered in the simulation's phases, tracing a top of our own (a
// four-core cluster and a microcontroller of the Zentra stand-in, each on its
// clock) while the SystemC kernel runs it. The cores report every
// instruction; a ZENTRA_STANDIN_EVENTS script adds events to chosen
// instructions, whose lines are typed here as the trace writes them.

#include "Framework/trace/plugins/TracePluginInstancesManager.h"
#include "Framework/trace/plugins/TracePluginManagerImpl.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/GlobalData.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "stand-ins/zentra/ModelFactory.h"
#include "stand-ins/zentra/RecordedEvents.h"
#include "stand-ins/zentra/ZentraModel.h"

#include "tests/stand-ins/zentra/kernel/ClockLine.h"
#include "tests/stand-ins/zentra/kernel/StandInModel.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

using zentra_test::make;
using zentra_test::Model;

std::vector<std::string> lines(std::string const& path)
{
    std::ifstream in(path);
    std::vector<std::string> read;
    std::string line;
    while (std::getline(in, line))
        read.push_back(line);
    return read;
}

// A line's prefix "<time> <unit> <core> ", its parts, and the text after it.
struct Line
{
    uint64_t time = 0;
    std::string unit;
    std::string core;
    std::string prefix;
    std::string body;
};

Line split(std::string const& text)
{
    Line line;
    std::istringstream in(text);
    in >> line.time >> line.unit >> line.core;
    std::size_t const end = in.fail() ? std::string::npos : static_cast<std::size_t>(in.tellg());
    if (end == std::string::npos || end >= text.size())
        return line;
    line.prefix = text.substr(0, end + 1);
    line.body = text.substr(end + 1);
    return line;
}

// One scripted event: the core, its instruction, and the line it gives.
struct Scripted
{
    char const* core;
    uint64_t count;
    char const* line;
};

TEST(DorvikZentraKernel, TracesEveryCoreWithItsScriptedEvents)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("dorvik-kernel");
    std::string const trace = dir.path() + "/trace.log";
    std::string const script =
        dir.write("events.txt", "dtop.cluster0.cpu0 5 dtop.cluster0.cpu0 CORE_REGS PHYS_ID=R0_usr VALUE=3\n"
                                "dtop.cluster0.cpu0 5 dtop.cluster0.cpu0 CORE_LOADS VADDR=0x2000 RESPONSE=1 SIZE=4 "
                                "ELEMENT_SIZE=4 DATA=#78563412\n"
                                "dtop.cluster0.cpu1 7 dtop.cluster0.cpu1 EXCEPTION PC=0x8004 VECTOR=SupervisorCall\n"
                                "dtop.cluster0.cpu2 11 dtop.cluster0.cpu2 BRA_DIR PC=0x8008 TARGET_PC=0x8100 "
                                "TARGET_ISET=1 INST_COUNT=11\n"
                                "dtop.mcu 3 dtop.mcu EVENT MESSAGE=\"hello\"\n"
                                "dtop.mcu 9 dtop.mcu MODE_CHANGE MODE=svc\n"
                                "dtop.mcu 150 dtop.mcu XPSR VALUE=0x01000000\n");
    zg_test::ScopedEnv const events("ZENTRA_STANDIN_EVENTS", script.c_str());
    zentra_standin::RecordedEvents::enable();
    Scripted const scripted[] = {
        {"cpu0", 5, "R r0 00000003"},
        // A core with a memory-management unit writes an address of 32 bits
        // in 8 digits, A64 code or not; no translation covers these.
        {"cpu0", 5, "MR4 00002000 12345678"},
        {"cpu1", 7, "E 00008004 00000002 CoreEvent_SupervisorCall"},
        {"cpu2", 11, "FD (11) 00008008 00008100 T"},
        {"mcu", 3, "EV hello"},
        {"mcu", 9, "E 00000000 svc 00000019 CoreEvent_ModeChange"},
        {"mcu", 150, "R cpsr 01000000"},
    };

    Model cluster = make("ORVAN_Vantel-H52x4", "dtop.cluster0", harness.context());
    Model mcu = make("ORVAN_Vantel-L11", "dtop.mcu", harness.context());
    std::vector<std::unique_ptr<zentra_test::ClockLine>> clocks;
    for (Model* model : {&cluster, &mcu}) {
        clocks.push_back(std::make_unique<zentra_test::ClockLine>(harness.scheduler()));
        ASSERT_TRUE(zg::Port::connectToWithResult(model->component->getPort("clk_in"), &clocks.back()->port));
        clocks.back()->port.setClock(&clocks.back()->source);
    }

    // The engine's side: the plug-in list, the parameter defaults handed
    // back, and the simulation's registries.
    CaptureStderr();
    zg::GlobalData::instance();
    (void)GetCapturedStderr();
    zg_test::ScopedEnv const plugins(
        "VLM_PLUGINS",
        ("|trace-file=" + trace + "||trace_generic_events=1||trace_branches=1|" DORVIK_PLUGIN_ENTRY).c_str());
    TracePluginManagerImpl manager;
    ASSERT_TRUE(manager.loadPlugins());
    std::vector<vexal::VOKAParameterInfo_t> infos;
    manager.getParameterInfos(infos);
    std::vector<vexal::VOKAParameterValue_t> values;
    for (auto const& info : infos)
        values.emplace_back(info.id, info.dataType, info.defaultValue, info.defaultString);
    std::vector<RUVO::v1::PluginInstance*> instances;
    manager.instantiatePlugins(instances, values);
    ASSERT_EQ(instances.size(), 1u);

    vexal::PlexonRegistry simulation{"simulation", false};
    zg::SimpleComponentRegistry components;
    vexal::PlexonRegistry ruvoRegistry{"ruvoRegistry", true};
    simulation.RegisterInterface(zg::ComponentRegistry::IFNAME(), zg::ComponentRegistry::IFREVISION(), &components);
    components.registerComponent("ruvoRegistry", &ruvoRegistry);
    components.registerComponent("scheduler", harness.scheduler());
    std::map<std::string, vexal::Plexon*> views{
        {"dtop.cluster0", &cluster.model().view()}, {"dtop.mcu", &mcu.model().view()}, {"ruvoRegistry", &ruvoRegistry}};
    for (std::size_t i = 0; i < cluster.model().cores().size(); ++i)
        views["dtop.cluster0.cpu" + std::to_string(i)] = cluster.model().cores()[i].get();
    {
        ZGTraceManager traceManager(views);
        TracePluginInstancesManager registration(instances);
        CaptureStdout();
        CaptureStderr();
        EXPECT_TRUE(registration.AddInterface(&simulation, 0));
        EXPECT_TRUE(registration.AddInterface(&simulation, 1));
        EXPECT_TRUE(registration.RegisterInstances(&simulation));
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(GetCapturedStdout(), "Attaching the Pellam trace to component dtop.cluster0.cpu0.\n"
                                       "Attaching the Pellam trace to component dtop.cluster0.cpu1.\n"
                                       "Attaching the Pellam trace to component dtop.cluster0.cpu2.\n"
                                       "Attaching the Pellam trace to component dtop.cluster0.cpu3.\n"
                                       "Attaching the Pellam trace to component dtop.mcu.\n");

        // Two slices of 100 cycles at 100 MHz.
        harness.run(sc_core::sc_time(3, sc_core::SC_US));
        registration.releaseInstances();
    }
    for (auto const& clock : clocks)
        clock->port.disconnectAll();

    std::vector<std::string> const written = lines(trace);
    // One IT line per instruction per core, counted from 1, in order; the
    // simulation time in picoseconds.
    std::map<std::string, uint64_t> lastCount;
    std::map<std::string, std::size_t> itLine;  // "core count" -> line index
    for (std::size_t i = 0; i < written.size(); ++i) {
        Line const line = split(written[i]);
        ASSERT_EQ(line.unit, "ps") << written[i];
        if (line.body.compare(0, 4, "IT (") != 0)
            continue;
        uint64_t const count = std::stoull(line.body.substr(4));
        EXPECT_EQ(count, lastCount[line.core] + 1) << written[i];
        lastCount[line.core] = count;
        itLine[line.core + " " + std::to_string(count)] = i;
        // A cluster core runs A64 code: 'O' and eight opcode digits.
        if (line.core != "mcu") {
            EXPECT_EQ(line.body, "IT (" + std::to_string(count) + ") 00000000 00000000 O mode_00_s : ") << written[i];
        }
    }
    EXPECT_EQ(lastCount, (std::map<std::string, uint64_t>{
                             {"cpu0", 200}, {"cpu1", 200}, {"cpu2", 200}, {"cpu3", 200}, {"mcu", 200}}));

    // Each scripted event's line stands in its instruction's step: after the
    // IT line, with the same prefix.
    for (Scripted const& event : scripted) {
        SCOPED_TRACE(event.line);
        auto const it = itLine.find(std::string(event.core) + " " + std::to_string(event.count));
        ASSERT_NE(it, itLine.end());
        Line const instruction = split(written[it->second]);
        bool found = false;
        for (std::size_t i = it->second + 1; i < written.size() && !found; ++i) {
            Line const line = split(written[i]);
            if (line.core != instruction.core)
                continue;
            if (line.body.compare(0, 4, "IT (") == 0)
                break;  // the core's next step
            found = line.body == event.line;
            if (found) {
                EXPECT_EQ(line.prefix, instruction.prefix);
            }
        }
        EXPECT_TRUE(found);
    }

    // A reader sharing no code with the plug-in accepts every line.
    std::string const command = "python3 " PELLAM_READER " --expect-unit ps '" + trace + "' 2>&1";
    FILE* const pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        printed += buffer;
    EXPECT_EQ(pclose(pipe), 0) << printed;
    EXPECT_NE(printed.find("IT 1000\n"), std::string::npos) << printed;
}

}  // namespace
