// The 64-bit level's five options as the instantiation values set them, and
// the interrupt-controller components it traces beside a core.
#include "plugins/text_trace/DorvikV8.h"
#include "plugins/text_trace/PerComponentGICv3.h"
#include "stand-ins/zentra/TraceTables.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "V8TestCore.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test_dorvik_v8 {

using dorvik_test::value;

// Lets a unique_ptr hand the instance back through Release(), where the default deleter would call
// delete on it.
struct DeleteV8
{
    void operator()(DorvikV8* instance) const { instance->Release(); }
};

// Takes the values by copy because it adds to them. The vector is local, so the pointer given to
// the constructor is good only until this function returns.
std::unique_ptr<DorvikV8, DeleteV8> instantiate(std::vector<vexal::VOKAParameterValue_t> values)
{
    // Parameter 0 goes in before size() and data() are read, since an insert can move the
    // elements. The defaults case therefore still passes one value.
    values.insert(values.begin(), dorvik_test::text(0, "/dev/null"));
    return std::unique_ptr<DorvikV8, DeleteV8>(
        new DorvikV8("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
}

TEST(DorvikV8Options, SetFromTheInstantiationValues)
{
    struct Case
    {
        char const* what;
        // Holds the options alone; an id that is left out must show its default.
        std::vector<vexal::VOKAParameterValue_t> values;
        dorvik::GICv3Options options;
        char const* genericSources;
    };
    // 13 is 1101 in binary, and its three low bits 101 make 5. Id 204 is given 7 and expected as
    // plain true, so it is a switch where 203 is a mask.
    Case const cases[] = {
        {"defaults", {}, {true, false, 0, false}, "INFO_EXCEPTION_REASON,SIGNAL"},
        {"all changed",
         {value(201, 0), value(202, 1), value(203, 3), value(204, 7), value(205, 0)},
         {false, true, 3, true},
         ""},
        {"comms keeps its three low bits", {value(203, 13)}, {true, false, 5, false}, "INFO_EXCEPTION_REASON,SIGNAL"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each case, so no option carries over; the options reference below is
        // good only while it lives.
        auto const instance = instantiate(c.values);
        dorvik::GICv3Options const& options = instance->gicOptions();
        EXPECT_EQ(options.traceGicv3, c.options.traceGicv3);
        EXPECT_EQ(options.traceGicv3Reads, c.options.traceGicv3Reads);
        EXPECT_EQ(options.traceGicv3Comms, c.options.traceGicv3Comms);
        EXPECT_EQ(options.traceGicv3Its, c.options.traceGicv3Its);
        EXPECT_EQ(instance->genericSources(), c.genericSources);
    }
}

/// The stand-in's sources of an interrupt-controller kind.
std::vector<pellam_test::TraceSourceRow const*> rowsOf(zentra_standin::TraceKind kind)
{
    std::vector<pellam_test::TraceSourceRow const*> rows;
    for (std::size_t i = 0; i < zentra_standin::traceSourceCount(); ++i) {
        // kinds is a bit mask with one bit per kind, so a source shared by several kinds is
        // returned for each of them.
        if ((zentra_standin::traceSources()[i].kinds & (1U << kind)) != 0)
            rows.push_back(&zentra_standin::traceSources()[i]);
    }
    return rows;
}

TEST(DorvikV8Components, EachInterruptControllerComponentGetsAnObjectUnlessTraceGicv3IsOff)
{
    struct Kind
    {
        char const* path;
        char const* type;
        zentra_standin::TraceKind kind;
    };
    // The distributor must stay first: the event below is fired on components[0], and the label
    // searched for is the last part of its path, gicd.
    Kind const kinds[] = {
        {"sys.gic.gicd", "GICv3Distributor", zentra_standin::kTraceGicDistributor},
        {"sys.gic.gicr0", "GICv3Redistributor", zentra_standin::kTraceGicv3Redistributor},
        {"sys.gic.gicr1", "GICv4Redistributor", zentra_standin::kTraceGicv4Redistributor},
        {"sys.gic.gicr0i", "GICv3RedistributorInternal", zentra_standin::kTraceGicv3RedistributorInternal},
        {"sys.gic.gicr1i", "GICv4RedistributorInternal", zentra_standin::kTraceGicv4RedistributorInternal},
        {"sys.gic.gicc0", "GICv3CPUInterface", zentra_standin::kTraceGicCpuInterface},
        {"sys.gic.its", "GICv3InterruptTranslationService", zentra_standin::kTraceGicv3Its},
        {"sys.gic.its4", "GICv4InterruptTranslationService", zentra_standin::kTraceGicv4Its},
    };
    struct Case
    {
        char const* what;
        std::vector<vexal::VOKAParameterValue_t> values;
        std::size_t objects;
    };
    Case const cases[] = {
        {"defaults", {}, 8},
        {"every option", {value(202, 1), value(203, 7), value(204, 1)}, 8},
        {"trace_gicv3 off, the others on", {value(201, 0), value(202, 1), value(203, 7), value(204, 1)}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Owns the components to which setup holds bare pointers. It is declared before setup and
        // traced, so it is destroyed after both.
        std::vector<std::unique_ptr<pellam_test::TestComponent>> components;
        v8_test::V8Setup setup;
        setup.values = c.values;
        for (Kind const& kind : kinds) {
            components.push_back(std::make_unique<pellam_test::TestComponent>(kind.type, rowsOf(kind.kind)));
            setup.components.emplace_back(kind.path, components.back().get());
        }
        v8_test::V8Traced traced(setup);
        // Stops here on failure, before the instance is dereferenced below.
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        std::size_t objects = 0;
        // The cast picks out the interrupt-controller objects, so an object of another type in the
        // list would not disturb the count.
        for (auto const& object : traced.instance->perComponents())
            objects += dynamic_cast<DorvikV8::PerComponentGICv3 const*>(object.get()) != nullptr ? 1 : 0;
        EXPECT_EQ(objects, c.objects);
        // A distributor register write in the core's step, labelled with the
        // component's name.
        std::string const trace = traced.oneStep([&] {
            components[0]->fire("GICv3_Distributor.MemoryMapped_Write", {{"VALUE", 0x12}});
        });
        std::size_t labelled = 0;
        std::istringstream lines(trace);
        // A line counts once at most, and the blanks around the label keep a longer name such as
        // gicd0 from matching.
        for (std::string line; std::getline(lines, line);)
            labelled += line.find(" clk gicd ") != std::string::npos ? 1 : 0;
        // One event gives one line however many options are on, and none when no object was made.
        EXPECT_EQ(labelled, c.objects == 0 ? 0U : 1U) << trace;
    }
}

}  // namespace test_dorvik_v8
