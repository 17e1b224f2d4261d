// An interrupt-controller line costs no allocation once the step's text has
// grown to its working size: every line kind writes into the part's one
// buffer of finished lines, and the component's trace object adds none on
// its way from the event to the output. A program of its own (it replaces
// the global operator new).
#include "Framework/trace/format/TextBuffer.h"
#include "plugins/text_trace/PellamGICv3Part.h"
#include "plugins/text_trace/PerComponentGICv3.h"
#include "plugins/text_trace/TraceStream.h"

#include "GICv3TestComponent.h"
#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test_gicv3_allocations {

using namespace gicv3_test;

TEST(GICv3Allocations, ASteadyTraceAllocatesNothingPerEvent)
{
    GICv3Component its(zentra_standin::kTraceGicv3Its);
    its.bindEveryFieldSet();
    GICv3Component redistributor(zentra_standin::kTraceGicv3Redistributor);
    redistributor.bindEveryFieldSet();
    ASSERT_TRUE(redistributor.bind("GICv3_Redistributor.MemoryMapped_Write", PellamGICv3Part::kRegisterWrite32));
    ASSERT_TRUE(redistributor.bind("GICv3_Redistributor.MemoryMapped_Read64", PellamGICv3Part::kRegisterRead64));
    ASSERT_TRUE(redistributor.bind("GICv3_RegUpdated64", PellamGICv3Part::kRegisterUpdate64));
    ASSERT_TRUE(redistributor.bind("GICv3_Redistributor_Comms_SendBelow", PellamGICv3Part::kRedistributorSendBelow));
    // The values are made once: building them is the test's work.
    std::vector<uint8_t> const data = {0x20, 0x05, 0x00};
    std::vector<Value> const write = {{"VALUE", 1}, {"REG_NAME", "GICR_CTLR"}, {"BANKED", 1}, {"A0", 3}};
    std::vector<Value> const decode = {{"OFFSET", 0x40}, {"VALID", 1}, {"COMMAND_NAME", "MAPD"}};
    std::vector<Value> const message = {{"COMMAND", 2}, {"DATA_LENGTH", 3}, {"DATA", data}};
    std::vector<Value> const complete = {{"COMMAND_TYPE", 0x1f}, {"ERROR", 5}};
    zg::TextBuffer step(1);
    auto events = [&] {
        redistributor.fire("GICv3_Redistributor.MemoryMapped_Write", write);
        redistributor.fire("GICv3_Redistributor.MemoryMapped_Read64", write);
        redistributor.fire("GICv3_RegUpdated64", write);
        redistributor.fire("GICv3_Redistributor_Comms_SendBelow", message);
        redistributor.fire("GICv3_VLPI_PendingUpdate");
        for (unsigned set = 0; set < PellamGICv3Part::kItsFieldSetCount; ++set)
            its.fire(PellamGICv3Part::fieldSetSource(set));
        its.fire("GICv3_CommandDecode", decode);
        its.fire("GICv3_CommandComplete", complete);
        for (GICv3Component* component : {&its, &redistributor}) {
            step.reset();
            component->part.emitStep(step, 1250, "ns");
            component->part.reset();
        }
    };
    events();
    AllocationCount count;
    for (int i = 0; i < 100; ++i)
        events();
    EXPECT_EQ(count.stop(), 0u);
    // The events did make lines: one per event of the last round.
    EXPECT_NE(step.view().find("gicd SEND 3 ACTIVATE 20:05:00\n"), std::string_view::npos);
}

// Through the trace object: its event callbacks (the window, the flush after
// a completed ITS command) and the written step, every source of the
// stand-in's components traced.
TEST(GICv3Allocations, TheTraceObjectAllocatesNothingPerEvent)
{
    dorvik_test::Instance plugin = dorvik_test::instantiate({});
    std::shared_ptr<dorvik::TraceStream> const stream = dorvik::TraceStream::openFile("/dev/null");
    ASSERT_TRUE(stream);
    dorvik::GICv3Options options;
    options.traceGicv3Reads = true;
    options.traceGicv3Comms = 7;
    options.traceGicv3Its = true;
    struct Traced
    {
        std::unique_ptr<GICv3Component> component;
        std::unique_ptr<Dorvik::PerComponent> object;
        std::vector<std::string> sources;
    };
    std::vector<Traced> traced;
    for (auto [kind, type] : {std::pair{zentra_standin::kTraceGicv4Its, "GICv4InterruptTranslationService"},
                              std::pair{zentra_standin::kTraceGicv3Redistributor, "GICv3Redistributor"},
                              std::pair{zentra_standin::kTraceGicCpuInterface, "GICv3CPUInterface"}}) {
        Traced made;
        made.component = std::make_unique<GICv3Component>(kind);
        made.object =
            dorvik::PerComponentGICv3::create(*plugin, &made.component->trace, "cpu0", "gic", stream, type, options);
        ASSERT_NE(made.object, nullptr);
        auto& object = static_cast<dorvik::PerComponentGICv3&>(*made.object);
        ASSERT_TRUE(object.attach(options));
        ASSERT_TRUE(object.enable());
        made.sources = made.component->sourceNames();
        traced.push_back(std::move(made));
    }
    std::vector<Value> const values = {{"REG_NAME", "GICR_CTLR"}, {"COMMAND_NAME", "MAPD"}, {"BANKED", 1}};
    std::size_t events = 0;
    auto round = [&] {
        for (Traced& each : traced) {
            for (std::string const& source : each.sources) {
                each.component->fire(source.c_str(), values);
                ++events;
            }
            each.object->writeStep(1250, "ns");
            each.object->resetParts();
        }
    };
    round();
    events = 0;
    AllocationCount count;
    for (int i = 0; i < 20; ++i)
        round();
    EXPECT_EQ(count.stop(), 0u);
    EXPECT_GT(events, 20u * 60u);
}

}  // namespace test_gicv3_allocations
