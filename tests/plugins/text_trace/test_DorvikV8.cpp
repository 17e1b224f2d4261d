// The 64-bit level's five options as the instantiation values set them, and
// which attach operations they select for each interrupt-controller kind.
#include "plugins/text_trace/DorvikV8.h"

#include "DorvikTestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_dorvik_v8 {

using dorvik_test::value;

struct DeleteV8
{
    void operator()(DorvikV8* instance) const { instance->Release(); }
};

std::unique_ptr<DorvikV8, DeleteV8> instantiate(std::vector<vexal::VOKAParameterValue_t> values)
{
    values.insert(values.begin(), dorvik_test::text(0, "/dev/null"));
    return std::unique_ptr<DorvikV8, DeleteV8>(
        new DorvikV8("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
}

TEST(DorvikV8Options, SetFromTheInstantiationValues)
{
    struct Case
    {
        char const* what;
        std::vector<vexal::VOKAParameterValue_t> values;
        DorvikV8::GicOptions options;
        char const* genericSources;
    };
    Case const cases[] = {
        {"defaults", {}, {true, false, 0, false, true}, "INFO_EXCEPTION_REASON,SIGNAL"},
        {"all changed",
         {value(201, 0), value(202, 1), value(203, 3), value(204, 7), value(205, 0)},
         {false, true, 3, true, false},
         ""},
        {"comms keeps its three low bits", {value(203, 13)}, {true, false, 5, false, true},
         "INFO_EXCEPTION_REASON,SIGNAL"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const instance = instantiate(c.values);
        DorvikV8::GicOptions const& options = instance->gicOptions();
        EXPECT_EQ(options.traceGicv3, c.options.traceGicv3);
        EXPECT_EQ(options.traceGicv3Reads, c.options.traceGicv3Reads);
        EXPECT_EQ(options.traceGicv3Comms, c.options.traceGicv3Comms);
        EXPECT_EQ(options.traceGicv3Its, c.options.traceGicv3Its);
        EXPECT_EQ(options.traceExceptionReasons, c.options.traceExceptionReasons);
        EXPECT_EQ(instance->genericSources(), c.genericSources);
    }
}

TEST(DorvikV8Options, SelectTheAttachOperationsOfEachInterruptControllerKind)
{
    constexpr unsigned W = DorvikV8::kRegisterWrites;
    constexpr unsigned R = DorvikV8::kRegisterReads;
    constexpr unsigned C = DorvikV8::kCpuInterfaceComms;
    constexpr unsigned D = DorvikV8::kRedistributorComms;
    constexpr unsigned L = DorvikV8::kLpiPending;
    constexpr unsigned I = DorvikV8::kItsCommands;
    DorvikV8::GicOptions const defaults;
    auto with = [](bool gicv3, bool reads, uint32_t comms, bool its) {
        return DorvikV8::GicOptions{gicv3, reads, comms, its, true};
    };
    struct Case
    {
        DorvikV8::GicOptions options;
        char const* type;
        unsigned attachments;
    };
    Case const cases[] = {
        {defaults, "GICv3Distributor", W},
        {defaults, "GICv3Redistributor", W | L},
        {defaults, "GICv4Redistributor", W | L},
        {defaults, "GICv3RedistributorInternal", W},
        {defaults, "GICv3CPUInterface", W},
        {defaults, "GICv3InterruptTranslationService", W},
        {with(false, true, 7, true), "GICv3InterruptTranslationService", 0},
        {with(false, true, 7, true), "GICv3Redistributor", 0},
        {with(true, true, 0, false), "GICv4RedistributorInternal", W | R},
        {with(true, false, 5, false), "GICv3Distributor", W | D},
        {with(true, false, 5, false), "GICv3CPUInterface", W | C},
        {with(true, false, 4, false), "GICv3Redistributor", W | L},
        {with(true, false, 2, false), "GICv3Redistributor", W | L | D},
        {with(true, false, 2, false), "GICv4RedistributorInternal", W},
        {with(true, false, 4, false), "GICv3RedistributorInternal", W | D},
        {with(true, false, 4, false), "GICv4RedistributorInternal", W | D},
        {with(true, false, 1, false), "GICv3Distributor", W},
        {with(true, false, 0, true), "GICv4InterruptTranslationService", W | I},
        {with(true, false, 0, true), "GICv3Distributor", W},
        {defaults, "TLB", 0},
        {defaults, "gicv3distributor", 0},
        {defaults, nullptr, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type != nullptr ? c.type : "null");
        EXPECT_EQ(DorvikV8::gicAttachments(c.options, DorvikV8::gicKindOf(c.type)), c.attachments);
    }
}

}  // namespace test_dorvik_v8
