// A steady trace allocates nothing per event: once the step buffers have
// grown to the largest step, steps of every line kind reuse them. A program
// of its own (it replaces the global operator new).
#include "plugins/text_trace/Dorvik.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "V8TestCore.h"
#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_dorvik_allocations {

using namespace dorvik_test;
using namespace pellam_test;

// The test warms the trace up with two steps, opens the allocation count, runs 100 more and
// expects a count of zero. One step touches registers, memory, status, system register, exception,
// branch and message lines, so a line kind that builds a temporary on the heap fails here.
TEST(DorvikAllocations, ASteadyTraceAllocatesNothingPerEvent)
{
    CoreShape shape;
    shape.instMode = true;
    // With a local time the line prefix carries simulation time instead of an instruction count,
    // so that path and the SYNC below are measured as well.
    shape.localTime = true;
    TestCore core(shape);
    PellamSimulation simulation({{"sys.cpu0", &core}});
    // Parameters 12 and 13 switch on branch and generic event lines. Both are off by default, and
    // without them BRA_DIR and EVENT would write nothing and prove nothing.
    Instance instance = instantiate({text(0, "/dev/null"), value(12, 1), value(13, 1)});
    testing::internal::CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)testing::internal::GetCapturedStdout();
    std::vector<uint8_t> const data = {1, 2, 3, 4, 5, 6, 7, 8};
    // The fields are made once: building them is the test's work, not the
    // trace's.
    std::vector<Field> const inst = {{"PC", 0x8000}, {"OPCODE", 0xe3a00001}, {"MODE", 0x13}, {"DISASS", "MOV r0,#1"}};
    std::vector<Field> const r0 = {{"PHYS_ID", 0}, {"VALUE", 1}};
    std::vector<Field> const r13 = {{"PHYS_ID", 13}, {"VALUE", 2}};
    std::vector<Field> const load = {
        {"VADDR", 0x2000}, {"RESPONSE", 1}, {"SIZE", 8}, {"ELEMENT_SIZE", 8}, {"DATA", data}};
    std::vector<Field> const cpsr = {{"VALUE", 0x600001d3}};
    std::vector<Field> const s5 = {{"ID", 5}, {"VALUE", 0x3f800000}, {"ALIASING", 1}};
    std::vector<Field> const cp15 = {{"CRn", 1}, {"opc1", 0}, {"CRm", 0}, {"opc2", 0}};
    std::vector<Field> const exception = {{"PC", 0x8004}, {"VECTOR", 8}};
    std::vector<Field> const mode = {{"MODE", 0x13}};
    std::vector<Field> const branch = {{"PC", 0x8008}, {"TARGET_PC", 0x8100}, {"TARGET_ISET", 1}};
    std::vector<Field> const message = {{"MESSAGE", "hello"}};
    auto step = [&] {
        core.instruction(inst, [&] {
            core.fire("CORE_REGS", r0);
            core.fire("CORE_REGS", r13);
            core.fire("CORE_LOADS", load);
            core.fire("CPSR", cpsr);
            core.fire("VFP_S_REGS", s5);
            core.fire("CP15_WRITE", cp15);
            core.fire("SYSCALL");
            core.fire("EXCEPTION", exception);
            core.fire("MODE_CHANGE", mode);
            core.fire("BRA_DIR", branch);
            core.fire("EVENT", message);
        });
        // SYNC makes the next line read the scheduler's time again, so each round also covers that
        // read.
        core.fire("SYNC");
    };
    // The warm-up has to finish before AllocationCount is constructed, since the growth of the
    // step buffers would otherwise be counted.
    step();
    step();
    AllocationCount count;
    for (int i = 0; i < 100; ++i)
        step();
    EXPECT_EQ(count.stop(), 0u);
}

TEST(DorvikAllocations, The64BitLinesAllocateNothingPerEventOnceWarm)
{
    v8_test::V8Traced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::vector<uint8_t> const wide(16, 0x5a);
    std::vector<Field> const inst = {{"PC", 0x8000}, {"OPCODE", 0xd503201f}, {"ISET", 4}, {"DISASS", "NOP"}};
    std::vector<Field> const reg64 = {{"ID", 0}, {"VALUE", 1}};
    std::vector<Field> const vector = {{"ID", 1}, {"VALUE", wide}};
    std::vector<Field> const matrix = {{"ID", 5}, {"VALUE", wide}};
    std::vector<Field> const sysreg64 = {{"REGNUM", 0x5a8}, {"VALUE", 2}};
    // The two numbers after VALUE are the two 64-bit words of one 128-bit register.
    std::vector<Field> const sysreg128 = {{"REGNUM", 0x480}, {"VALUE", 1, 2}};
    std::vector<Field> const signal = {{"NUMBER", 1}, {"ASSERTED", 1}, {"DESCRIPTION", "edge"}};
    std::vector<Field> const reason = {{"CODE", 3}};
    traced.begin(5);
    auto step = [&] {
        traced.core.instruction(inst, [&] {
            traced.fire("CORE_REGS64", reg64);
            traced.fire("SVE_REG_WRITE", vector);
            traced.fire("SVE_REG_UPDATE", vector);
            traced.fire("SME_REG_WRITE", matrix);
            traced.fire("SYSREG_WRITE64", sysreg64);
            traced.fire("SYSREG_WRITE128", sysreg128);
            traced.fire("SIGNAL", signal);
            traced.fire("INFO_EXCEPTION_REASON", reason);
        });
    };
    step();
    step();
    // Counting starts here. The field vectors and the lambda already exist, so what is counted
    // comes from firing the events and writing the steps.
    AllocationCount count;
    for (int i = 0; i < 100; ++i)
        step();
    EXPECT_EQ(count.stop(), 0u);
    // A trace that wrote nothing would also allocate nothing, so a SIGNAL line must be present in
    // the output. finish() runs after count.stop() because collecting the text is not part of the
    // steady state.
    EXPECT_NE(traced.finish().find("SIGNAL: NUMBER=0x00000001"), std::string::npos);
}

}  // namespace test_dorvik_allocations
