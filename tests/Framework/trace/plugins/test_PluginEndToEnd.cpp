// A trace plug-in library loaded from its path, given its parameters through
// the plug-in list, registered in the simulation's phases, and receiving the
// events of a component's trace source through the system trace manager. The
// plug-in reads the records with its own idea of their layout and writes
// what it decoded to its trace file, which is what these tests read.
#include "Framework/trace/plugins/TracePluginInstancesManager.h"
#include "Framework/trace/plugins/TracePluginManagerImpl.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include "TracePluginTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_plugin_end_to_end {

using namespace trace_plugin_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A component with one trace source of every kind of field a record packs:
// fixed sizes 4, 4, 1 and 1, a text and a byte array.
struct Core : vexal::Plexon
{
    Core()
    {
        core.addField("PC", "program counter", RUVO::v1::kFieldUnsigned, 4, 0);
        core.addField("DELTA", "signed step", RUVO::v1::kFieldSigned, 4, 0);
        core.addField("TAKEN", "branch taken", RUVO::v1::kFieldBool, 1, 0);
        uint32_t const mode = core.addField("MODE", "processor mode", RUVO::v1::kFieldEnum, 1, 0);
        core.addEnumElement(mode, 0x13, "SVC");
        core.addField("TEXT", "disassembly", RUVO::v1::kFieldString, 0, 16);
        core.addField("DATA", "opcode bytes", RUVO::v1::kFieldUnsigned, 0, 4);
        trace.addTraceSource(&core);
    }
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override
    {
        return trace.ObtainInterface(name, minRevision, actualRevision);
    }

    zg::ComponentTrace trace;
    zg::EventSource<uint32_t, int32_t, bool, uint8_t, char const*, zg::TraceBytes> core{"CORE",
                                                                                        "executed instructions"};
};

// The simulation's interface registry as the engine offers it: the component
// registry, holding "ruvoRegistry", in whose registry the system trace
// manager enters itself.
struct Simulation
{
    Simulation()
    {
        registry.RegisterInterface(zg::ComponentRegistry::IFNAME(), zg::ComponentRegistry::IFREVISION(), &components);
        components.registerComponent("ruvoRegistry", &ruvoRegistry);
    }

    vexal::PlexonRegistry registry{"simulation", false};
    zg::SimpleComponentRegistry components;
    vexal::PlexonRegistry ruvoRegistry{"ruvoRegistry", true};
};

std::string readFile(std::string const& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class PluginEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        settleProcessObjects();
        unsetenv("VLM_TRACE_PLUGINS");
        traceFile = testing::TempDir() + "plugin_end_to_end_" + std::to_string(getpid()) + ".txt";
        std::remove(traceFile.c_str());
    }
    void TearDown() override
    {
        unsetenv("VLM_PLUGINS");
        std::remove(traceFile.c_str());
    }

    /// Loads the tracing plug-in with `groups` before its path through a new
    /// manager, instantiates it with the engine's defaults and returns its
    /// instances. The instances of an earlier call must have been released.
    std::vector<RUVO::v1::PluginInstance*> loadTracer(std::string const& groups)
    {
        setenv("VLM_PLUGINS", (groups + pluginPath("tracer", "trace_test_plugin")).c_str(), 1);
        manager = std::make_unique<TracePluginManagerImpl>();
        CaptureStderr();
        EXPECT_TRUE(manager->loadPlugins());
        std::vector<vexal::VOKAParameterInfo_t> infos;
        manager->getParameterInfos(infos);
        std::vector<RUVO::v1::PluginInstance*> instances;
        manager->instantiatePlugins(instances, defaultValues(infos));
        EXPECT_EQ("", GetCapturedStderr());
        std::vector<std::string> const expected{
            "TRACE.trace_test_plugin.trace-file", "TRACE.trace_test_plugin.verbose", "TRACE.trace_test_plugin.limit",
            "TRACE.trace_test_plugin.component",  "TRACE.trace_test_plugin.source",
        };
        EXPECT_EQ(expected, names(infos));
        return instances;
    }

    std::string traceFile;
    Core cpu;
    Simulation simulation;
    std::unique_ptr<TracePluginManagerImpl> manager;
};

TEST_F(PluginEndToEnd, EventsReachALoadedPlugin)
{
    std::vector<RUVO::v1::PluginInstance*> instances =
        loadTracer("|trace-file=" + traceFile + "||component=cpu0||source=CORE||limit=4|");
    ASSERT_EQ(1u, instances.size());
    EXPECT_STREQ("TRACE.trace_test_plugin", instances[0]->GetName());

    TracePluginInstancesManager registration(instances);
    {
        ZGTraceManager traceManager({{"cpu0", &cpu}, {"ruvoRegistry", &simulation.ruvoRegistry}});
        CaptureStderr();
        EXPECT_TRUE(registration.AddInterface(&simulation.registry, 0));
        EXPECT_TRUE(registration.AddInterface(&simulation.registry, 1));
        EXPECT_TRUE(registration.RegisterInstances(&simulation.registry));
        EXPECT_EQ("", GetCapturedStderr());
        EXPECT_TRUE(cpu.core.isEnabled());

        uint8_t const opcode[] = {0x01, 0xab, 0xff, 0x7e};
        cpu.core.fire(0x8000, -2, true, 0x13, "mov r0, r1", zg::TraceBytes{opcode, 3});
        cpu.core.fire(0xfffffffc, 7, false, 0x10, "a text longer than its field", zg::TraceBytes{opcode, 0});
        cpu.core.fire(0, -2147483647 - 1, true, 0, "", zg::TraceBytes{opcode, 4});
    }
    // The trace manager has detached the plug-in, which would still take a
    // fourth line.
    uint8_t const nop = 0;
    cpu.core.fire(1, 1, true, 1, "x", zg::TraceBytes{&nop, 1});
    registration.releaseInstances();

    EXPECT_EQ("phases: 0 1 8\n"
              "layout: PC@2 DELTA@6 TAKEN@10 MODE@11 TEXT@14 DATA@32 size 36\n"
              "cpu0.CORE: PC=0x8000 DELTA=-2 TAKEN=true MODE=SVC TEXT=\"mov r0, r1\" DATA=[3] 01:ab:ff\n"
              "cpu0.CORE: PC=0xfffffffc DELTA=7 TAKEN=false MODE=0x10 TEXT=\"a text longer t\" DATA=[0]\n"
              "cpu0.CORE: PC=0x0 DELTA=-2147483648 TAKEN=true MODE=0x0 TEXT=\"\" DATA=[4] 01:ab:ff:7e\n",
              readFile(traceFile));
}

// A plug-in that cannot find what its parameters name fails its
// registration; the engine is told to abort.
TEST_F(PluginEndToEnd, PluginThatFindsNoSourceFailsItsRegistration)
{
    struct Case
    {
        char const* component;
        char const* source;
        char const* written;
    };
    Case const cases[] = {
        {"gpu0", "CORE", "phases: 0 1 8\nno component gpu0\n"},
        {"cpu0", "core", "phases: 0 1 8\nno source core in cpu0\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.component + std::string(".") + c.source);
        std::vector<RUVO::v1::PluginInstance*> instances =
            loadTracer("|trace-file=" + traceFile + "||component=" + c.component + "||source=" + c.source + "|");
        ASSERT_EQ(1u, instances.size());
        TracePluginInstancesManager registration(instances);
        ZGTraceManager traceManager({{"cpu0", &cpu}, {"ruvoRegistry", &simulation.ruvoRegistry}});
        EXPECT_TRUE(registration.AddInterface(&simulation.registry, 0));
        EXPECT_TRUE(registration.AddInterface(&simulation.registry, 1));
        CaptureStderr();
        EXPECT_FALSE(registration.RegisterInstances(&simulation.registry));
        EXPECT_EQ("RegisterSimulation() call of plugin instance \"TRACE.trace_test_plugin\" returned error "
                  "VOKA_STATUS_GeneralError.\n"
                  "Error in plugin detected, aborting.\n",
                  GetCapturedStderr());
        EXPECT_FALSE(cpu.core.isEnabled());
        registration.releaseInstances();
        EXPECT_EQ(c.written, readFile(traceFile));
    }
}

}  // namespace test_plugin_end_to_end
