// The 64-bit level's five options as the instantiation values set them.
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
        dorvik::GICv3Options options;
        char const* genericSources;
    };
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
        auto const instance = instantiate(c.values);
        dorvik::GICv3Options const& options = instance->gicOptions();
        EXPECT_EQ(options.traceGicv3, c.options.traceGicv3);
        EXPECT_EQ(options.traceGicv3Reads, c.options.traceGicv3Reads);
        EXPECT_EQ(options.traceGicv3Comms, c.options.traceGicv3Comms);
        EXPECT_EQ(options.traceGicv3Its, c.options.traceGicv3Its);
        EXPECT_EQ(instance->genericSources(), c.genericSources);
    }
}

}  // namespace test_dorvik_v8
