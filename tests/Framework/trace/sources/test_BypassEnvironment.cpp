// VLM_TRACE_BYPASS and VLM_TRACE_BYPASS_FORMAT switch the process-wide bypass
// printer. The mode is read once per process, so every case runs in a child;
// this process never emits.

#include "Framework/trace/sources/EventSource.h"

#include "tests/Framework/trace/sources/support/TraceTestView.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace test_BypassEnvironment_cpp {

struct EnvironmentCase
{
    char const* bypass;  // null: unset
    char const* format;  // null: unset
    char const* expected;
};

EnvironmentCase const kCases[] = {
    {nullptr, nullptr, ""},
    {"0", nullptr, ""},
    {"0x0", nullptr, ""},
    {"", nullptr, ""},
    {"1", nullptr, "cpu0.CORE: PC: 0x8000 CYCLES: 0x3\ncpu1.CORE: PC: 0x8000 MODE: 0x1\ncpu0.RESET: \n"},
    {"0x10", nullptr, "cpu0.CORE: PC: 0x8000 CYCLES: 0x3\ncpu1.CORE: PC: 0x8000 MODE: 0x1\ncpu0.RESET: \n"},
    {"1", "1", "cpu0.CORE: PC: 0x8000 CYCLES: 0x3\ncpu1.CORE: PC: 0x8000 MODE: SVC\ncpu0.RESET: \n"},
    {"1", "0x1", "cpu0.CORE: PC: 0x8000 CYCLES: 0x3\ncpu1.CORE: PC: 0x8000 MODE: SVC\ncpu0.RESET: \n"},
};

void setOrUnset(char const* name, char const* value)
{
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(BypassEnvironment, LinesOnStandardError)
{
    for (EnvironmentCase const& test : kCases) {
        SCOPED_TRACE(std::string("VLM_TRACE_BYPASS=") + (test.bypass ? test.bypass : "(unset)") +
                     " VLM_TRACE_BYPASS_FORMAT=" + (test.format ? test.format : "(unset)"));
        ChildSplitResult const result = runInChildSplit([&test] {
            setOrUnset("VLM_TRACE_BYPASS", test.bypass);
            setOrUnset("VLM_TRACE_BYPASS_FORMAT", test.format);
            TraceTestView cpu0("cpu0", "CPU");
            TraceTestView cpu1("cpu1", "CPU");
            zg::EventSource<uint64_t, uint64_t> core0("CORE", "");
            core0.addField("PC", "", RUVO::v1::kFieldUnsigned, 8, 0);
            core0.addField("CYCLES", "", RUVO::v1::kFieldUnsigned, 8, 0);
            zg::EventSource<uint64_t, uint32_t> core1("CORE", "");
            core1.addField("PC", "", RUVO::v1::kFieldUnsigned, 8, 0);
            core1.addEnumElement(core1.addField("MODE", "", RUVO::v1::kFieldEnum, 4, 0), 1, "SVC");
            zg::EventSource<> reset("RESET", "");
            // A source with neither a name nor fields never prints.
            zg::EventSource<> anonymous;
            cpu0.trace.addTraceSource(&core0);
            cpu1.trace.addTraceSource(&core1);
            cpu0.trace.addTraceSource(&reset);
            cpu0.trace.addTraceSource(&anonymous);
            bool const active = core0.isActive();
            core0.fire(0x8000, 3);
            core1.fire(0x8000, 1);
            reset.fire();
            anonymous.fire();
            return active ? 1 : 0;
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, *test.expected != '\0' ? 1 : 0);
        EXPECT_EQ(result.err, test.expected);
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace test_BypassEnvironment_cpp
