// The Pellam lines a traced core writes: each line kind's text to the byte,
// the order of a step, the prefixes, and the core-dependent attach rules.
// Events come from table sources on a component trace listed by a trace
// manager, as a core model publishes them; the plug-in writes to a file.
#include "Framework/trace/plugins/ToggleRUVOControl.h"
#include "plugins/text_trace/DebugCallback.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PellamParts.h"
#include "plugins/text_trace/PerComponent.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "PellamReader.h"
#include "tests/support/FakeVOKA.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_dorvik_lines {

using namespace dorvik_test;
using namespace pellam_test;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// One core traced to a file. The core waits for a start count of 1 with a
// quantum of 0, so `begin` sets the instruction counter through a PERIODIC
// event: the next instruction is then counted `count`.
struct Traced
{
    // Registers the plug-in with the core in the constructor, so a test checks result before it
    // fires events. The parameters in extra are added after the trace file and the start count.
    explicit Traced(CoreShape shape = {}, std::vector<vexal::VOKAParameterValue_t> extra = {})
        : core(std::move(shape)), simulation({{"sys.cpu0", &core}})
    {
        std::vector<vexal::VOKAParameterValue_t> values = {text(0, path), value(14, 1)};
        values.insert(values.end(), extra.begin(), extra.end());
        instance = instantiate(values);
        // Registration prints an attach message. The capture must be ended before another begins,
        // because googletest allows one capture of a stream at a time.
        CaptureStdout();
        result = instance->RegisterSimulation(&simulation.registry);
        (void)GetCapturedStdout();
    }

    // begin(1234) reports 1233, and the next instruction brings the counter to 1234, the number
    // its line starts with. The count must be at least 1, since 0 would wrap around to the largest
    // unsigned value.
    void begin(uint64_t count) { core.fire("PERIODIC", {{"INST_COUNT", count - 1}}); }

    /// Releases the instance (its last step written) and reads the file.
    std::string finish()
    {
        // The last step is still pending until the instance goes, so reading the file first would
        // lose its lines.
        instance.reset();
        return readFile(path);
    }

    // The member order matters. path is built from dir, and as members are destroyed in reverse,
    // the instance goes before the simulation, the core and the directory it writes to.
    zg_test::TempDir dir;
    std::string path = dir.path() + "/trace.log";
    TestCore core;
    PellamSimulation simulation;
    Instance instance;
    vexal::VOKAReturn_t result = vexal::VOKA_STATUS_GeneralError;
};

// Two cores of a cluster traced to one file, without a start count.
struct TwoCoresTraced
{
    // With no start count the trace runs from the first event and the counter starts at 0, so the
    // first instruction is written as 1 clk.
    TwoCoresTraced() : simulation({{"sys.cluster.cpu0", &cpu0}, {"sys.cluster.cpu1", &cpu1}})
    {
        instance = instantiate({text(0, path)});
        CaptureStdout();
        result = instance->RegisterSimulation(&simulation.registry);
        // The attach messages are kept, unlike in Traced, because a test compares them, including
        // their order.
        attached = GetCapturedStdout();
    }

    /// Releases the instance (its last step written) and reads the file.
    std::string finish()
    {
        instance.reset();
        return readFile(path);
    }

    zg_test::TempDir dir;
    std::string path = dir.path() + "/trace.log";
    TestCore cpu0;
    TestCore cpu1;
    // As in Traced, the instance is declared after the cores and the simulation it is registered
    // with, so it is destroyed before them.
    PellamSimulation simulation;
    Instance instance;
    vexal::VOKAReturn_t result = vexal::VOKA_STATUS_GeneralError;
    std::string attached;
};

// Each case traces a single instruction and compares the whole file. The number at the start of a
// line is the trace's own counter, set by begin, and the one in brackets is the event's
// INST_COUNT, so the two may differ, as in "1234 clk IT (7)".
TEST(DorvikLines, InstructionLines)
{
    struct Case
    {
        char const* what;
        std::vector<Field> inst;
        // CCFAIL arrives after INST but inside the same step. The line is still held back then, so
        // its letter can change from IT to IS.
        bool ccfail;
        // Decides whether the core's INST source has a MODE field. Without one the mode name is
        // left out, together with its security suffix, even when NS is given.
        bool instMode;
        char const* expected;
    };
    // A 32-bit opcode of ISET 1 is shown with its halves swapped: 0xf000f8df reads f8dff000, and
    // with SIZE 0 just the low half f8df. A mode without a name is printed in hex, as mode_1a.
    // SECURITY_STATE goes before NS: state 2 with NS 1 gives _rt, not _n. An address above 32 bits
    // widens from 8 to 16 digits.
    Case const cases[] = {
        {"executed",
         {{"PC", 0x8000}, {"OPCODE", 0xe3a00001}, {"MODE", 0x13}, {"DISASS", "MOV r0,#1"}, {"INST_COUNT", 1234}},
         false,
         true,
         "1234 clk IT (1234) 00008000 e3a00001 A svc_s : MOV r0,#1\n"},
        {"failed its condition",
         {{"PC", 0x8000}, {"OPCODE", 0xe3a00001}, {"MODE", 0x13}, {"DISASS", "MOV r0,#1"}, {"INST_COUNT", 1234}},
         true,
         true,
         "1234 clk IS (1234) 00008000 e3a00001 A svc_s : MOV r0,#1\n"},
        {"16-bit, no MODE field",
         {{"PC", 0x8004},
          {"OPCODE", 0x2001},
          {"ISET", 1},
          {"SIZE", 2},
          {"NS", 1},
          {"DISASS", "MOVS r0,#1"},
          {"INST_COUNT", 1235}},
         false,
         false,
         "1234 clk IT (1235) 00008004 2001 T : MOVS r0,#1\n"},
        {"32-bit of ISET 1",
         {{"PC", 0x8004}, {"OPCODE", 0xf000f8df}, {"ISET", 1}, {"SIZE", 4}, {"MODE", 0x13}, {"INST_COUNT", 7}},
         false,
         true,
         "1234 clk IT (7) 00008004 f8dff000 T svc_s : \n"},
        {"ISET 1 with SIZE 0 shows four digits",
         {{"PC", 0x8004}, {"OPCODE", 0xf000f8df}, {"ISET", 1}, {"INST_COUNT", 7}},
         false,
         false,
         "1234 clk IT (7) 00008004 f8df T : \n"},
        {"unnamed mode in realm state",
         {{"PC", 0x8000}, {"OPCODE", 1}, {"MODE", 0x1a}, {"SECURITY_STATE", 3}, {"INST_COUNT", 1}},
         false,
         true,
         "1234 clk IT (1) 00008000 00000001 A mode_1a_rl : \n"},
        {"root state, non-secure",
         {{"PC", 0x8000}, {"OPCODE", 1}, {"MODE", 0x10}, {"SECURITY_STATE", 2}, {"NS", 1}, {"INST_COUNT", 1}},
         false,
         true,
         "1234 clk IT (1) 00008000 00000001 A usr_rt : \n"},
        {"ISET 2",
         {{"PC", 0x8000}, {"OPCODE", 0x12}, {"ISET", 2}, {"MODE", 0x13}, {"NS", 1}, {"INST_COUNT", 2}},
         false,
         true,
         "1234 clk IT (2) 00008000 ? J svc_n : \n"},
        {"A64 at this level",
         {{"PC", 0x123456789a}, {"OPCODE", 0xd503201f}, {"ISET", 4}, {"DISASS", "NOP"}, {"INST_COUNT", 3}},
         false,
         false,
         "1234 clk IT (3) 000000123456789a d503201f ? : NOP\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The shape is set before registration, so every case needs a core and an instance of its
        // own.
        CoreShape shape;
        shape.instMode = c.instMode;
        Traced traced(shape);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
        traced.begin(1234);
        traced.core.instruction(c.inst, [&] {
            if (c.ccfail)
                traced.core.fire("CCFAIL");
        });
        EXPECT_EQ(traced.finish(), c.expected);
    }
}

// In unbuffered mode the line is written as INST arrives, before CCFAIL: a
// Thumb instruction whose condition fails on the last CPSR is an IS line.
TEST(DorvikLines, UnbufferedConditionTest)
{
    struct Case
    {
        char const* what;
        // The flags come from the CPSR event of the previous instruction. Bit 31 is N, bit 30 is Z
        // and bit 28 is V, so 0x40000010 has Z set and 0x90000010 has N equal to V.
        uint64_t cpsr;
        uint64_t opcode;
        uint64_t size;
        char letter;
    };
    // A 16-bit conditional branch holds its condition in bits 8 to 11: 0xd001 has 0, equal, and
    // 0xd101 has 1, not equal. In 0x810 bit 11 belongs to the IT state, which then reads 0x08:
    // condition 0 for one last instruction. With Z clear, 0x2001 is therefore an IS line, although
    // the opcode itself has no condition.
    Case const cases[] = {
        {"BEQ with Z clear", 0x10, 0xd001, 2, 'S'},
        {"BEQ with Z set", 0x40000010, 0xd001, 2, 'T'},
        {"BNE with Z set", 0x40000010, 0xd101, 2, 'S'},
        {"32-bit BGE with N != V", 0x80000010, 0xe2808000, 4, 'S'},
        {"32-bit BGE with N == V", 0x90000010, 0xe2808000, 4, 'T'},
        {"in an IT block of EQ with Z clear", 0x810, 0x2001, 2, 'S'},
        {"plain 16-bit instruction", 0x10, 0x2001, 2, 'T'},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Parameter 20 selects unbuffered mode. In buffered mode the letter would come from
        // CCFAIL, which this test does not fire.
        Traced traced({}, {value(20, 1)});
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
        traced.begin(10);
        // This instruction just delivers the CPSR. It has to come first, since the instruction
        // under test is judged when its INST arrives.
        traced.core.instruction({{"PC", 0x100}, {"INST_COUNT", 10}}, [&] {
            traced.core.fire("CPSR", {{"VALUE", c.cpsr}});
        });
        traced.core.instruction(
            {{"PC", 0x102}, {"OPCODE", c.opcode}, {"ISET", 1}, {"SIZE", c.size}, {"INST_COUNT", 11}});
        std::string const trace = traced.finish();
        // The text stops after the address, because the trace also holds the first instruction and
        // its cpsr line. The counter reads 11 since begin(10) makes the first instruction number
        // 10.
        std::string const line = std::string("11 clk I") + c.letter + " (11) 00000102 ";
        EXPECT_NE(trace.find(line), std::string::npos) << trace;
    }
}

// One step's lines of each kind, each typed as the line reads.
struct StepCase
{
    char const* what;
    std::vector<vexal::VOKAParameterValue_t> params;
    // Fired between INST and INST_END of one instruction, so the lines belong to a single step
    // unless an event ends the step itself.
    std::function<void(TestCore&)> events;
    // Does not include the instruction's own line, which linesAfterFirst removes. An empty list
    // means that the events write no line.
    std::vector<std::string> expected;
};

// Drops the first line and returns the others without their line ends. A trace of one line and an
// empty trace both give an empty list.
std::vector<std::string> linesAfterFirst(std::string const& trace)
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!first)
            lines.push_back(line);
        first = false;
    }
    return lines;
}

// Runs each case on a fresh core and instance, so no register, flag or parameter carries over to
// the next. The shape applies to the whole list, while parameters are given per case. Expected
// lines start with "100 clk" because of begin(100).
void runSteps(std::vector<StepCase> const& cases, CoreShape const& shape = {})
{
    for (StepCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Traced traced(shape, c.params);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
        traced.begin(100);
        // The first line is the instruction's; the lines after it are the
        // events' (within the step, after it, as the step orders them).
        traced.core.instruction({{"PC", 0x8000}, {"INST_COUNT", 100}}, [&] { c.events(traced.core); });
        EXPECT_EQ(linesAfterFirst(traced.finish()), c.expected);
    }
}

// Bytes in memory order, lowest address first. As a little-endian word they read 12345678, the
// value seen in the expected lines.
std::vector<uint8_t> const kWord = {0x78, 0x56, 0x34, 0x12};
std::vector<uint8_t> const kEight = {1, 2, 3, 4, 5, 6, 7, 8};

// Covers how register events of one step are merged, named and ordered. Lines are grouped by kind,
// so the order in which events are fired and the order of the expected lines often differ.
TEST(DorvikLines, RegisterLines)
{
    runSteps({
        {"last value of a register at its first place",
         {},
         [](TestCore& core) {
             // Three writes to register 0 leave one line. It keeps the place of the first write,
             // ahead of r1, and shows the last value, 3.
             core.fire("CORE_REGS", {{"PHYS_ID", 0}, {"VALUE", 1}});
             core.fire("CORE_REGS", {{"PHYS_ID", 0}, {"VALUE", 2}});
             core.fire("CORE_REGS", {{"PHYS_ID", 1}, {"VALUE", 9}});
             core.fire("CORE_REGS", {{"PHYS_ID", 0}, {"VALUE", 3}});
             core.fire("CORE_REGS", {{"PHYS_ID", 13}, {"VALUE", 0x8ff0}});
         },
         {"100 clk R r0 00000003", "100 clk R r1 00000009", "100 clk R r13_svc 00008ff0"}},
        {"names as the enumeration spells them",
         {},
         [](TestCore& core) {
             core.fire("CORE_REGS", {{"PHYS_ID", 8}, {"VALUE", 1}});
             core.fire("CORE_REGS", {{"PHYS_ID", 14}, {"VALUE", 2}});
             core.fire("CORE_REGS", {{"PHYS_ID", 15}, {"VALUE", 3}});
             // PHYS_ID 3 has an empty name in the enumeration, so the line has two spaces where
             // the name would stand. The column is not dropped.
             core.fire("CORE_REGS", {{"PHYS_ID", 3}, {"VALUE", 5}});
         },
         {"100 clk R r8_fiq 00000001", "100 clk R r14 00000002", "100 clk R pc 00000003", "100 clk R  00000005"}},
        {"CPSR and SPSR after the core registers",
         {},
         [](TestCore& core) {
             // The events are fired in the reverse of the order written: the core register leads,
             // then cpsr, then spsr.
             core.fire("SPSR", {{"VALUE", 0x1d3}, {"MODE", 0x13}});
             core.fire("CPSR", {{"VALUE", 0x600001d3}});
             core.fire("CORE_REGS", {{"PHYS_ID", 0}, {"VALUE", 1}});
         },
         {"100 clk R r0 00000001", "100 clk R cpsr 600001d3", "100 clk R spsr_svc 000001d3"}},
        {"wide CPSR and an unnamed SPSR mode",
         {},
         [](TestCore& core) {
             // The value is 2^32 + 5. It needs nine hex digits and gets nine, without padding to
             // sixteen.
             core.fire("CPSR", {{"VALUE", (uint64_t{1} << 32) + 5}});
             core.fire("SPSR", {{"VALUE", 0x1d3}, {"MODE", 0x1a}});
         },
         {"100 clk R cpsr 100000005", "100 clk R spsr_1a 000001d3"}},
        {"floating point in arrival order, then FPSCR and FPEXC",
         {},
         [](TestCore& core) {
             // FPEXC and FPSCR arrive first, in that order, but are written after the S, D and Q
             // registers and with fpscr in front.
             core.fire("VFP_SYS_REGS", {{"ID", 8}, {"VALUE", 0x40000000}});
             core.fire("VFP_SYS_REGS", {{"ID", 1}, {"VALUE", 0x03000000}});
             // The mask has no effect here, since parameter 6 is off by default. The next case
             // fires the same event with the parameter on.
             core.fire("VFP_S_REGS", {{"ID", 5}, {"VALUE", 0x3f800000}, {"ALIASING", 1}, {"MASK", 0xffff0000}});
             core.fire("VFP_D_REGS", {{"ID", 2}, {"VALUE", 0x3ff0000000000000}, {"ALIASING", 1}});
             // The first VALUE word is the low half of the register, so it ends up on the right of
             // the 32 digits.
             core.fire("VFP_Q_REGS", {{"ID", 1}, {"VALUE", 0x3ff0000000000000, 0}, {"ALIASING", 1}});
         },
         {"100 clk R s5 3f800000", "100 clk R d2 3ff0000000000000", "100 clk R q1 00000000000000003ff0000000000000",
          "100 clk R fpscr 03000000", "100 clk R fpexc 40000000"}},
        {"masked S register",
         {value(6, 1)},
         [](TestCore& core) {
             // Digits under zero bits of the mask become dashes: 3f800000 with mask ffff0000 gives
             // 3f80----.
             core.fire("VFP_S_REGS", {{"ID", 5}, {"VALUE", 0x3f800000}, {"ALIASING", 1}, {"MASK", 0xffff0000}});
         },
         {"100 clk R s5 3f80----"}},
        {"full width",
         {value(21, 1)},
         [](TestCore& core) {
             // With parameter 21 and ALIASING 0, register 3 is written as q3 with its value
             // extended by zeros to 32 digits.
             core.fire("VFP_S_REGS", {{"ID", 3}, {"VALUE", 0x40490fdb}, {"ALIASING", 0}, {"MASK", ~0u}});
         },
         {"100 clk R q3 00000000000000000000000040490fdb"}},
        {"system registers",
         {},
         [](TestCore& core) {
             // The same register encoding is written twice with a different NS. The two count as
             // different registers, sctlr_ns and sctlr_s, and both lines stay.
             core.fire("CP15_WRITE",
                       {{"CRn", 1}, {"opc1", 0}, {"CRm", 0}, {"opc2", 0}, {"NS", 1}, {"VALUE", 0xc50878}});
             core.fire("CP15_WRITE", {{"CRn", 1}, {"opc1", 0}, {"CRm", 0}, {"opc2", 0}, {"NS", 0}, {"VALUE", 1}});
             // A register without a known name is spelled from its numbers in the order CRn, opc1,
             // CRm, opc2, here c9_0_c13_0. With no VALUE field the value reads as zero.
             core.fire("CP15_WRITE", {{"CRn", 9}, {"opc1", 0}, {"CRm", 13}, {"opc2", 0}});
             // REG_NAME, when the event has one, is used instead of a name made from the numbers.
             core.fire("CP15_WRITE", {{"CRn", 9}, {"CRm", 12}, {"REG_NAME", "PMCR"}, {"VALUE", 0x41}});
             // An event with UNDEF set writes no line, which is why ten events give eight lines.
             // The same holds for CP14_WRITE below.
             core.fire("CP15_WRITE", {{"CRn", 1}, {"UNDEF", 1}});
             core.fire("CP14_WRITE", {{"CRn", 0}, {"opc1", 0}, {"CRm", 2}, {"opc2", 2}});
             core.fire("CP14_WRITE", {{"CRn", 0}, {"UNDEF", 1}});
             // Without a REG_NAME a memory-mapped debug register is named by its address, and the
             // line has no value. EXT in the next event changes the prefix from memmap to ext.
             core.fire("MEMMAP_DEBUG_WRITE", {{"ADDR", 0x88}});
             core.fire("MEMMAP_DEBUG_WRITE", {{"ADDR", 0x90}, {"EXT", 1}});
             core.fire("MEMMAP_DEBUG_WRITE", {{"ADDR", 0x90}, {"REG_NAME", "DBGBVR0"}, {"VALUE", 0x1000}});
         },
         {"100 clk R sctlr_ns 00c50878", "100 clk R sctlr_s 00000001", "100 clk R c9_0_c13_0 00000000",
          "100 clk R PMCR 00000041", "100 clk R p14c0_0_c2_2 00000000", "100 clk R memmap_debug_0x88",
          "100 clk R ext_debug_0x90", "100 clk R DBGBVR0 00001000"}},
        {"updated value of a system register",
         {value(18, 1)},
         [](TestCore& core) {
             // Parameter 18 selects UPDATED_VALUE, so the line shows 2 and not the written 1.
             core.fire("CP15_WRITE",
                       {{"CRn", 12}, {"opc1", 0}, {"CRm", 0}, {"opc2", 1}, {"VALUE", 1}, {"UPDATED_VALUE", 2}});
         },
         {"100 clk R mvbar 00000002"}},
    });
}

TEST(DorvikLines, RegisterLinesOfMemoryArchitecture1)
{
    CoreShape shape;
    shape.memArch = 1;
    runSteps({{"no ttbr0 there",
               {},
               [](TestCore& core) {
                   // On memory architecture 1 this encoding has no name and falls back to
                   // c2_0_c0_0, while c6 with CRm 2 is rgnr. The names therefore depend on the
                   // core's architecture, not on the numbers alone.
                   core.fire("CP15_WRITE", {{"CRn", 2}, {"opc1", 0}, {"CRm", 0}, {"opc2", 0}, {"VALUE", 4}});
                   core.fire("CP15_WRITE", {{"CRn", 6}, {"opc1", 0}, {"CRm", 2}, {"opc2", 0}, {"VALUE", 3}});
               },
               {"100 clk R c2_0_c0_0 00000004", "100 clk R rgnr 00000003"}}},
             shape);
}

// Covers the size, lock and response parts of an access line and the way long accesses are split.
// Where a case sets no width, accesses are cut into pieces of four bytes.
TEST(DorvikLines, MemoryLines)
{
    // Returns a function that fires one access on the core it is given. The fields are captured by
    // value, because the function runs after this call has returned.
    auto access = [](char const* source, uint64_t address, std::vector<uint8_t> const& data, uint64_t size,
                     uint64_t element, std::initializer_list<Field> more = {}) {
        // Later fields of the same name win: `more` overrides RESPONSE.
        std::vector<Field> fields = {
            {"VADDR", address}, {"RESPONSE", 1}, {"SIZE", size}, {"ELEMENT_SIZE", element}, {"DATA", data}};
        // Added at the end on purpose: as the later field of a name wins, a case can replace
        // RESPONSE without rebuilding the list.
        fields.insert(fields.end(), more.begin(), more.end());
        return [=](TestCore& core) { core.fire(source, fields); };
    };
    std::vector<uint8_t> const none;
    std::vector<uint8_t> sixteen(16);
    for (std::size_t i = 0; i < sixteen.size(); ++i)
        sixteen[i] = static_cast<uint8_t>(i);
    // With 80 bytes the data is longer than the 64 bytes a line shows.
    std::vector<uint8_t> big(80, 0xab);
    // LOCK and TRANS share one suffix, and LOCK goes first: TRANS 1 with LOCK 1 gives X, not T.
    // LOCK values with a name are spelled out, as 3 gives _ADD and 24 gives _RCWSCASd, while 30
    // gives a question mark. Eight bytes make two MW4 lines at 0x3000 and 0x3004; width 0 switches
    // the splitting off and leaves one MW8 line.
    runSteps({
        {"a word", {}, access("CORE_LOADS", 0x2000, kWord, 4, 4), {"100 clk MR4 00002000 12345678"}},
        {"exclusive", {}, access("CORE_LOADS", 0x2000, kWord, 4, 4, {{"LOCK", 1}}), {"100 clk MR4X 00002000 12345678"}},
        {"locked", {}, access("CORE_LOADS", 0x2000, kWord, 4, 4, {{"LOCK", 2}}), {"100 clk MR4L 00002000 12345678"}},
        {"unprivileged",
         {},
         access("CORE_LOADS", 0x2000, kWord, 4, 4, {{"TRANS", 1}}),
         {"100 clk MR4T 00002000 12345678"}},
        {"unprivileged exclusive",
         {},
         access("CORE_LOADS", 0x2000, kWord, 4, 4, {{"TRANS", 1}, {"LOCK", 1}}),
         {"100 clk MR4X 00002000 12345678"}},
        {"atomic",
         {},
         access("CORE_STORES", 0x2000, kWord, 4, 4, {{"LOCK", 3}}),
         {"100 clk MW4_ADD 00002000 12345678"}},
        {"last atomic",
         {},
         access("CORE_STORES", 0x2000, kWord, 4, 4, {{"LOCK", 24}}),
         {"100 clk MW4_RCWSCASd 00002000 12345678"}},
        {"unnamed lock",
         {},
         access("CORE_STORES", 0x2000, kWord, 4, 4, {{"LOCK", 30}}),
         {"100 clk MW4? 00002000 12345678"}},
        {"eight bytes in pieces",
         {},
         access("CORE_STORES", 0x3000, kEight, 8, 8),
         {"100 clk MW4 00003000 04030201", "100 clk MW4 00003004 08070605"}},
        {"eight bytes whole",
         {value(17, 0)},
         access("CORE_STORES", 0x3000, kEight, 8, 8),
         {"100 clk MW8 00003000 08070605_04030201"}},
        {"guarded control stack",
         {value(17, 0)},
         access("CORE_STORES", 0x3000, kEight, 8, 8, {{"ACCESS_TYPE", 5}}),
         {"100 clk MW_GCS8 00003000 08070605_04030201"}},
        {"aborted without data",
         {},
         access("CORE_LOADS", 0x2000, none, 2, 2, {{"RESPONSE", 0}}),
         {"100 clk MR2 00002000 (ABORTED)"}},
        {"failed and unsupported",
         {},
         [&](TestCore& core) {
             // RESPONSE 2 and 3 add a suffix and keep the data. In the case above, RESPONSE 0
             // without any data puts the suffix where the data would stand.
             access("CORE_STORES", 0x2000, kWord, 4, 4, {{"RESPONSE", 2}})(core);
             access("CORE_STORES", 0x2004, kWord, 4, 4, {{"RESPONSE", 3}})(core);
         },
         {"100 clk MW4 00002000 12345678 (FAILED)", "100 clk MW4 00002004 12345678 (UNSUPPORTED)"}},
        {"tag checked",
         {},
         access("CORE_LOADS", 0x2000, kWord, 4, 4, {{"TAG_CHECKED", 1}, {"PADDR_TAG", 0x13}}),
         {"100 clk MT 00002000 3", "100 clk MR4 00002000 12345678"}},
        {"a 16-byte element",
         {},
         access("CORE_LOADS", 0x4000, sixteen, 16, 16),
         {"100 clk MR4 00004000 03020100", "100 clk MR4 00004004 07060504", "100 clk MR4 00004008 0b0a0908",
          "100 clk MR4 0000400c 0f0e0d0c"}},
        {"no more than 64 bytes of data",
         {value(17, 0)},
         access("CORE_LOADS", 0x4000, big, 80, 80),
         {"100 clk MR80 00004000 " +
          [] {
              // Builds the expected data: 64 bytes in groups of four, joined by an underscore
              // before every fourth byte except the first. The line still reports the real size,
              // MR80.
              std::string bytes;
              for (int i = 0; i < 64; ++i)
                  bytes += std::string(i != 0 && i % 4 == 0 ? "_" : "") + "ab";
              return bytes;
          }()}},
        {"an element of 0 bytes writes no line", {}, access("CORE_LOADS", 0x2000, kWord, 4, 0), {}},
        {"cache zeroing",
         {value(17, 8)},
         [](TestCore& core) {
             // The event has no data, and the line shows the zeros that were written. Sixteen
             // bytes at a width of 8 give two lines. RESPONSE 3 adds no suffix here, unlike on
             // loads and stores.
             core.fire("DATA_CACHE_ZERO", {{"VADDR", 0x4000}, {"RESPONSE", 3}, {"SIZE", 16}});
         },
         {"100 clk MW8 00004000 00000000_00000000", "100 clk MW8 00004008 00000000_00000000"}},
        {"tags set",
         {},
         [](TestCore& core) {
             // One line is written per 16 bytes, so a SIZE of 32 gives the addresses 0x5000 and
             // 0x5010 with the same tag.
             core.fire("DATA_CACHE_SET_ALLOC_TAGS", {{"VADDR", 0x5000}, {"RESPONSE", 1}, {"SIZE", 32}, {"TAG", 5}});
         },
         {"100 clk TW1 00005000 0x05", "100 clk TW1 00005010 0x05"}},
        {"tag loads and stores",
         {},
         [](TestCore& core) {
             // One tag takes one hex digit and the tag of the highest address comes first, so 05
             // then 0a reads a5.
             std::vector<uint8_t> const two = {0x05, 0x0a};
             std::vector<uint8_t> sixteenTags(16);
             for (std::size_t i = 0; i < 16; ++i)
                 sixteenTags[i] = static_cast<uint8_t>(i);
             core.fire("MEMTAG_LOADS", {{"VADDR", 0x6000}, {"RESPONSE", 1}, {"NUM_GRANULES", 2}, {"TAGS", two}});
             core.fire("MEMTAG_STORES",
                       {{"VADDR", 0x7000}, {"RESPONSE", 1}, {"NUM_GRANULES", 16}, {"TAGS", sixteenTags}});
             // Without NUM_GRANULES and TAGS the line shows a count of 0 and an empty tag text,
             // which leaves two spaces before the suffix.
             core.fire("MEMTAG_LOADS", {{"VADDR", 0x6000}, {"RESPONSE", 0}});
         },
         {"100 clk TR2 00006000 a5", "100 clk TW16 00007000 fedcba9_876543210", "100 clk TR0 00006000  (ABORTED)"}},
    });
}

TEST(DorvikLines, BigEndianPiecesTakeDataFromTheOtherEnd)
{
    Traced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
    traced.begin(100);
    traced.core.instruction({{"PC", 0x8000}, {"INST_COUNT", 100}}, [&] {
        // The byte order has to be known before the store is split, so this event is fired first.
        traced.core.fire("CORE_ENDIAN", {{"BE8", 1}});
        traced.core.fire("CORE_STORES",
                         {{"VADDR", 0x3000}, {"RESPONSE", 1}, {"SIZE", 8}, {"ELEMENT_SIZE", 8}, {"DATA", kEight}});
    });
    // In little-endian order address 0x3000 would get bytes 1 to 4, written 04030201. With BE8 set
    // the lower address takes the other half of the data, and within each piece the digits are
    // formed as before.
    EXPECT_EQ(linesAfterFirst(traced.finish()),
              (std::vector<std::string>{"100 clk MW4 00003000 08070605", "100 clk MW4 00003004 04030201"}));
}

TEST(DorvikLines, EventAndBranchLines)
{
    runSteps({
        {"supervisor call with its immediate, mode change first",
         {},
         [](TestCore& core) {
             // Three events make two lines. The mode change is fired last and written first, and
             // it takes its address 00008004 from the exception. The call's value holds the
             // immediate 0x12 in the upper 32 bits and the event number 3 in the lower 32.
             core.fire("SYSCALL", {{"IMM", 0x12}});
             core.fire("EXCEPTION", {{"PC", 0x8004}, {"VECTOR", 8}});
             core.fire("MODE_CHANGE", {{"MODE", 0x13}});
         },
         {"100 clk E 00008004 svc 00000019 CoreEvent_ModeChange", "100 clk E 00008004 0000001200000003 CoreEvent_SVC"}},
        {"hypervisor call keeps the last immediate",
         {},
         [](TestCore& core) {
             core.fire("SYSCALL", {{"IMM", 0x7}});
             // Vector 0x14 is the hypervisor call, event number 6. It takes its immediate from the
             // SYSCALL event fired just before.
             core.fire("EXCEPTION", {{"PC", 0x8004}, {"VECTOR", 0x14}});
         },
         {"100 clk E 00008004 0000000700000006 CoreEvent_HVC"}},
        {"IRQ",
         {},
         [](TestCore& core) {
             // An interrupt has no immediate, so its value is the plain event number in 8 digits
             // instead of 16.
             core.fire("EXCEPTION", {{"PC", 0x9000}, {"VECTOR", 0x18}});
         },
         {"100 clk E 00009000 00000007 CoreEvent_IRQ"}},
        {"unnamed vector",
         {},
         [](TestCore& core) {
             // A vector without a name is written as IntInvoke. On this profile vector 4 prints as
             // 02, while MProfileCore expects 04 for the same number.
             core.fire("EXCEPTION", {{"PC", 0x9000}, {"VECTOR", 4}});
         },
         {"100 clk E 00009000 IntInvoke 02"}},
        {"mode change alone, unnamed",
         {},
         [](TestCore& core) {
             // Without an exception in the step there is no address to take over, so it reads
             // 00000000. The mode has no name either and is shown as mode_1b.
             core.fire("MODE_CHANGE", {{"MODE", 0x1b}});
         },
         {"100 clk E 00000000 mode_1b 00000019 CoreEvent_ModeChange"}},
        {"direct branch, last of the step",
         {value(12, 1)},
         [](TestCore& core) {
             // A step keeps one branch. The direct one comes later and replaces this one, so just
             // the FD line is written.
             core.fire("BRA_INDIR", {{"PC", 0x8000}, {"TARGET_PC", 0x9000}, {"TARGET_ISET", 0}, {"INST_COUNT", 1}});
             core.fire("BRA_DIR", {{"PC", 0x8008}, {"TARGET_PC", 0x8100}, {"TARGET_ISET", 1}, {"INST_COUNT", 1236}});
         },
         {"100 clk FD (1236) 00008008 00008100 T"}},
        {"indirect branch to an unknown instruction set",
         {value(12, 1)},
         [](TestCore& core) {
             // An instruction set number without a letter is shown as a question mark.
             core.fire("BRA_INDIR", {{"PC", 0x8000}, {"TARGET_PC", 0x9000}, {"TARGET_ISET", 9}, {"INST_COUNT", 5}});
         },
         {"100 clk FI (5) 00008000 00009000 ?"}},
        {"exception return without a target",
         {value(12, 1)},
         [](TestCore& core) {
             // With no target in the event the line repeats the PC as the target, and the letter
             // comes from ISET.
             core.fire("EXCEPTION_RETURN", {{"PC", 0x8200}, {"ISET", 0}, {"INST_COUNT", 1240}});
         },
         {"100 clk FR (1240) 00008200 00008200 A"}},
        {"generic event",
         {value(13, 1)},
         [](TestCore& core) {
             core.fire("EVENT", {{"MESSAGE", "hello"}});
         },
         {"100 clk EV hello"}},
        {"empty generic event",
         {value(13, 1)},
         [](TestCore& core) {
             // An empty message leaves no line at all, not even the bare EV prefix.
             core.fire("EVENT", {{"MESSAGE", ""}});
         },
         {}},
    });
}

// On this profile the status register arrives as XPSR and is still written as cpsr. Exceptions
// without a name show their vector number in hex, so 15 gives 0f.
TEST(DorvikLines, MProfileCore)
{
    CoreShape shape;
    shape.profile = 1;
    shape.wideAddresses = false;
    Traced traced(shape);
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
    traced.begin(100);
    traced.core.instruction({{"PC", 0x1f0}, {"INST_COUNT", 100}}, [&] {
        traced.core.fire("XPSR", {{"VALUE", 0x01000000}});
        // This exception closes the step that holds the cpsr line, and the next one closes the
        // step holding this line. Without that rule the second exception would replace the first,
        // as a later branch does. All three lines read 100 clk since no instruction comes between.
        traced.core.fire("EXCEPTION", {{"PC", 0x1f4}, {"VECTOR", 15}});
        traced.core.fire("EXCEPTION", {{"PC", 0x1f4}, {"VECTOR", 4}});
    });
    // Each exception writes the step before it: the first one's line stands
    // in a step of its own.
    EXPECT_EQ(linesAfterFirst(traced.finish()),
              (std::vector<std::string>{"100 clk R cpsr 01000000", "100 clk E 000001f4 IntInvoke 0f",
                                        "100 clk E 000001f4 IntInvoke 04"}));
}

// What a core lacks decides what registration says and whether it goes on.
TEST(DorvikLines, MissingSourcesAtAttach)
{
    struct Case
    {
        char const* what;
        std::set<std::string> without;
        uint8_t profile;
        // Tells whether a source is required: registration ends with an error without CCFAIL,
        // CORE_INFO or PERIODIC, while the other sources listed here at most cost a message.
        vexal::VOKAReturn_t result;
        char const* printed;
    };
    // Profile 1 removes the need for CP15_WRITE, CP14_WRITE, MEMMAP_DEBUG_WRITE and SPSR, so no
    // message is expected. The same gap on profile 0 gives one warning for each of SPSR and
    // CP15_WRITE. Sources that are not in every core, such as EVENT, are passed over in silence.
    Case const cases[] = {
        {"no CCFAIL", {"CCFAIL"}, 0, vexal::VOKA_STATUS_GeneralError, "Error: Could not find CCFAIL source\n"},
        {"no CORE_INFO", {"CORE_INFO"}, 0, vexal::VOKA_STATUS_GeneralError, "Error: Could not find CORE_INFO source\n"},
        {"no CORE_REGS", {"CORE_REGS"}, 0, vexal::VOKA_STATUS_OK, "Warning: Could not find CORE_REGS source\n"},
        {"no SYSCALL",
         {"SYSCALL"},
         0,
         vexal::VOKA_STATUS_OK,
         "Error: Could not find SYSCALL source\n"
         "SYSCALL trace not available. Exception value field will be incomplete.\n"},
        {"no VFP_D_REGS, MEMTAG_LOADS or EVENT", {"VFP_D_REGS", "MEMTAG_LOADS", "EVENT"}, 0, vexal::VOKA_STATUS_OK, ""},
        {"an M-profile core needs neither CP15 nor SPSR",
         {"CP15_WRITE", "CP14_WRITE", "MEMMAP_DEBUG_WRITE", "SPSR"},
         1,
         vexal::VOKA_STATUS_OK,
         ""},
        {"an A/R core warns without them",
         {"CP15_WRITE", "SPSR"},
         0,
         vexal::VOKA_STATUS_OK,
         "Warning: Could not find SPSR source\nWarning: Could not find CP15_WRITE source\n"},
        {"no PERIODIC", {"PERIODIC"}, 0, vexal::VOKA_STATUS_GeneralError, "Error: Could not find PERIODIC source\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CoreShape shape;
        shape.without = c.without;
        shape.profile = c.profile;
        TestCore core(shape);
        PellamSimulation simulation({{"sys.cpu0", &core}});
        Instance instance = instantiate({text(0, "STDOUT")});
        // The messages under test go to stderr, the attach message to stdout. Both are captured,
        // but stdout is thrown away.
        CaptureStderr();
        CaptureStdout();
        // EXPECT is used and not ASSERT, because an early return would leave both captures open
        // and disturb the tests after this one.
        EXPECT_EQ(instance->RegisterSimulation(&simulation.registry), c.result);
        (void)GetCapturedStdout();
        EXPECT_EQ(GetCapturedStderr(), c.printed);
    }
}

TEST(DorvikLines, MissingFieldAndUnsupportedMemoryArchitecture)
{
    CoreShape shape;
    // The core has no MODE field and no SYNC source either. Neither may cause a message, so the
    // text below consists of the architecture error alone.
    shape.instMode = false;
    shape.memArch = 7;
    shape.without = {"SYNC"};
    TestCore core(shape);
    PellamSimulation simulation({{"sys.cpu0", &core}});
    Instance instance = instantiate({text(0, "STDOUT")});
    CaptureStderr();
    CaptureStdout();
    EXPECT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    EXPECT_EQ(GetCapturedStderr(), "Error: Memory architecture 0x7 not supported (for cp15)\n");
    // An unsupported architecture is reported but does not stop registration. The value falls back
    // to 0, so register names are looked up as for architecture 0.
    EXPECT_EQ(instance->perComponents().front()->memoryArchitecture(), 0);
}

// A step writes the instruction, then its memory access, then its register.
TEST(DorvikLines, StepOrderAndPrefixes)
{
    TwoCoresTraced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
    EXPECT_EQ(traced.attached, "Attaching the Pellam trace to component sys.cluster.cpu0.\n"
                               "Attaching the Pellam trace to component sys.cluster.cpu1.\n");
    TestCore& cpu0 = traced.cpu0;
    TestCore& cpu1 = traced.cpu1;
    // Both cores have a step pending when cpu0's instruction ends: cpu0's
    // whole step comes first (the order the cores were made in), although
    // cpu1's event came before cpu0's access and register write.
    cpu0.fire("INST_START");
    cpu0.fire("INST", {{"PC", 0x100}, {"INST_COUNT", 1}, {"DISASS", "LDR r0,[r1]"}});
    // cpu1 has no instruction of its own in this test. Its register forms a step that is written
    // when cpu0 reaches a boundary, with the same time as cpu0's lines.
    cpu1.fire("CORE_REGS", {{"PHYS_ID", 1}, {"VALUE", 7}});
    // Fired before the load but written after it, because the lines of a step are ordered by kind.
    cpu0.fire("CORE_REGS", {{"PHYS_ID", 0}, {"VALUE", 0x12345678}});
    cpu0.fire("CORE_LOADS", {{"VADDR", 0x2000}, {"RESPONSE", 1}, {"SIZE", 4}, {"ELEMENT_SIZE", 4}, {"DATA", kWord}});
    cpu0.fire("INST_END");
    EXPECT_EQ(traced.finish(), "1 clk cpu0 IT (1) 00000100 00000000 A : LDR r0,[r1]\n"
                               "1 clk cpu0 MR4 00002000 12345678\n"
                               "1 clk cpu0 R r0 12345678\n"
                               "1 clk cpu1 R r1 00000007\n");
}

// Every instruction boundary writes what was filled since the last one, and
// only that: a register written between INST_START and INST is a step of its
// own before the instruction's, and a boundary with nothing filled since
// writes nothing, also for a core whose events fill nothing in between.
TEST(DorvikLines, EachBoundaryWritesWhatWasFilledSinceTheLast)
{
    TwoCoresTraced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
    TestCore& cpu0 = traced.cpu0;
    TestCore& cpu1 = traced.cpu1;
    cpu0.fire("INST_START");
    // This step is written when INST arrives. The counter has advanced by then, so the line
    // already reads 1 clk, the same as the instruction after it.
    cpu0.fire("CORE_REGS", {{"PHYS_ID", 0}, {"VALUE", 1}});
    cpu0.fire("INST", {{"PC", 0x100}, {"INST_COUNT", 1}, {"DISASS", "one"}});
    cpu0.fire("INST_END");
    // A pair without an INST fills nothing and does not advance the counter. The instruction that
    // follows is therefore number 2, not 3.
    cpu1.fire("INST_START");
    cpu1.fire("INST_END");
    cpu1.fire("INST_START");
    cpu1.fire("INST", {{"PC", 0x200}, {"INST_COUNT", 1}, {"DISASS", "two"}});
    // Still pending when cpu1 ends its instruction, so that boundary writes it too. cpu0 comes
    // first in the output although its event was later than cpu1's INST.
    cpu0.fire("CORE_REGS", {{"PHYS_ID", 1}, {"VALUE", 2}});
    cpu1.fire("INST_END");
    cpu0.fire("INST_START");
    cpu0.fire("INST_END");
    EXPECT_EQ(traced.finish(), "1 clk cpu0 R r0 00000001\n"
                               "1 clk cpu0 IT (1) 00000100 00000000 A : one\n"
                               "2 clk cpu0 R r1 00000002\n"
                               "2 clk cpu1 IT (1) 00000200 00000000 A : two\n");
}

// The time and unit text is kept between lines: a line written after a
// change of either carries the new text, also when the unit changes in place
// (the instance's unit string keeps its storage at a new registration).
TEST(DorvikLines, LinePrefixFollowsTimeAndUnit)
{
    struct Case
    {
        uint64_t time;
        char const* unit;
        char const* expected;
    };
    // Forty characters are more than the prefix keeps, so this unit takes the path that writes the
    // text directly.
    std::string const longUnit(40, 'u');
    // The order of the cases matters, since one prefix object serves them all and each line meets
    // the text kept from the line before. The steps change nothing, then the time, then the unit,
    // then both the length and the time. The largest time has 20 digits. The last case returns to
    // the short unit and must not find leftovers of the long one.
    Case const cases[] = {
        {0, "clk", "0 clk "},
        {0, "clk", "0 clk "},
        {7, "clk", "7 clk "},
        {7, "ps", "7 ps "},
        {7, "ns", "7 ns "},
        {UINT64_MAX, "ns", "18446744073709551615 ns "},
        {10, "ns", "10 ns "},
        // Too long to keep: written as it is, every time.
        {10, longUnit.c_str(), nullptr},
        {10, "ns", "10 ns "},
    };
    dorvik::LinePrefix prefix;
    std::string unit;
    for (Case const& line : cases) {
        // The same string object is reused, so its address stays while its text changes. From "ps"
        // to "ns" not even the length changes, so a check of the address or the size alone would
        // keep the old unit.
        unit.assign(line.unit);
        std::string const expected = line.expected != nullptr ? line.expected : "10 " + unit + " ";
        SCOPED_TRACE(expected);
        zg::TextBuffer text(1);
        prefix.append(text, line.time, unit);
        EXPECT_EQ(text.view(), expected);
    }
}

// Inside a step the lines of the step's unit string skip the comparison of
// the unit: a line of another time or unit meanwhile, and a change of the
// string once the step is over, still give their own text.
TEST(DorvikLines, LinePrefixOfAStepFollowsOtherLines)
{
    // The prefix is shared by the step and by the lines written around it, which is the situation
    // the test plays through with one object.
    dorvik::LinePrefix prefix;
    std::string unit = "ps";
    std::string const other = "ns";
    zg::TextBuffer text(1);
    {
        // While the scope is alive, the unit string it was given must not change, because lines
        // using that string are not compared by text. The braces end the scope before the
        // assignment below.
        dorvik::LinePrefix::StepScope const scope(prefix, 5, unit);
        prefix.append(text, 5, unit);
        // Another string object, so the shortcut does not apply and the text must switch to ns,
        // then back to ps for the next line.
        prefix.append(text, 5, other);
        prefix.append(text, 5, unit);
        prefix.append(text, 6, unit);
        prefix.append(text, 5, unit);
    }
    // The same object with a text of the same length: if the shortcut outlived its scope, the last
    // line would still say ps.
    unit.assign("us");
    prefix.append(text, 5, unit);
    EXPECT_EQ(text.view(), "5 ps 5 ns 5 ps 6 ps 5 ps 5 us ");
}

TEST(DorvikLines, LineListGrowsAndKeepsItsRoom)
{
    dorvik::FBL lines;
    // Ten lines fit at first. The eleventh doubles the room to 20, and clear() drops the lines but
    // not the room, which is what lets later steps of the same size do without new memory.
    EXPECT_EQ(lines.capacity(), 10U);
    for (int i = 0; i < 11; ++i) {
        lines.text().append("x\n");
        lines.endLine();
    }
    EXPECT_EQ(lines.capacity(), 20U);
    lines.clear();
    EXPECT_EQ(lines.lineCount(), 0U);
    EXPECT_EQ(lines.capacity(), 20U);
}

// Twenty-five lines are more than the 20 places a line list has after growing once, so growth must
// keep the earlier lines and their order. The addresses run from 0x1000 to 0x1000 + 4 * 24 =
// 0x1060.
TEST(DorvikLines, ManyLinesOfOneStep)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 25; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "100 clk MW4 %08x 12345678", 0x1000 + 4 * i);
        expected.push_back(line);
    }
    runSteps({{"25 stores",
               {},
               [](TestCore& core) {
                   for (int i = 0; i < 25; ++i)
                       core.fire("CORE_STORES", {{"VADDR", uint64_t{0x1000} + 4 * i},
                                                 {"RESPONSE", 1},
                                                 {"SIZE", 4},
                                                 {"ELEMENT_SIZE", 4},
                                                 {"DATA", kWord}});
               },
               expected}});
}

// The trace window: a core starts one quantum before its start count and
// stops at its end count; what lies outside is not written.
TEST(DorvikLines, TraceWindow)
{
    CoreShape shape;
    shape.quantum = 100;
    zg_test::TempDir dir;
    std::string const path = dir.path() + "/trace.log";
    TestCore core(shape);
    PellamSimulation simulation({{"sys.cpu0", &core}});
    // Start is 1000 and end is 2000. With a quantum of 100 the core is enabled from 1000 - 100 =
    // 900 on, so that no line from 1000 on is lost between two PERIODIC events.
    Instance instance = instantiate({text(0, path), value(14, 1000), value(15, 2000)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    Dorvik::PerComponent const& perCore = *instance->perComponents().front();
    EXPECT_FALSE(perCore.enabled());
    // One short of 900, so the core keeps waiting.
    core.fire("PERIODIC", {{"INST_COUNT", 899}});
    EXPECT_FALSE(perCore.enabled());
    core.fire("PERIODIC", {{"INST_COUNT", 900}});
    EXPECT_TRUE(perCore.enabled());
    // The PERIODIC event that enables the core also sets the trace's counter, which then advances
    // with each instruction.
    EXPECT_EQ(instance->instructionCounter(), 900U);
    // The core is enabled throughout this loop, yet the counts 901 to 999 and 2001 must not be
    // written.
    for (uint64_t count = 901; count <= 2001; ++count)
        core.instruction({{"INST_COUNT", count}});
    // The end is tested against the reported count: 1999 leaves the core enabled and 2000, the end
    // count itself, disables it.
    core.fire("PERIODIC", {{"INST_COUNT", 1999}});
    EXPECT_TRUE(perCore.enabled());
    core.fire("PERIODIC", {{"INST_COUNT", 2000}});
    EXPECT_FALSE(perCore.enabled());
    instance.reset();
    std::string const trace = readFile(path);
    EXPECT_EQ(trace.find("(999)"), std::string::npos);
    EXPECT_EQ(trace.find("1000 clk IT (1000) "), 0U);
    EXPECT_NE(trace.find("2000 clk IT (2000) "), std::string::npos);
    EXPECT_EQ(trace.find("(2001)"), std::string::npos);
    // Both ends are included, 2000 - 1000 + 1 = 1001 lines.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1001);
}

// A core waiting for its start count is enabled by the first PERIODIC at or
// past start - quantum, with the core's own quantum and the start count as
// they are then, and one toggled on early is disabled again by the next
// PERIODIC before it.
TEST(DorvikLines, WaitingForTheStartCount)
{
    struct Case
    {
        char const* title;
        uint64_t quantum;
        int64_t start;
        // Runs after registration and before the PERIODIC event, so it changes a trace that is
        // already waiting. An empty function means no change.
        std::function<void(Dorvik&)> change;
        uint64_t count;
        bool enabled;
    };
    // Returns a function that sets the start count. The count is captured by value because the
    // function is called later, from the case list.
    auto setStart = [](int64_t start) {
        return [start](Dorvik& instance) {
            vexal::VOKAParameterValue_t record = value(14, start);
            ASSERT_EQ(instance.SetParameterValues(1, &record, nullptr), vexal::VOKA_STATUS_OK);
        };
    };
    // In the third case the core's quantum of 20000 gives 50000 - 20000 = 30000; the parameter's
    // default of 10000 would put it at 40000 and leave the core disabled. In the fourth the start
    // falls from 2^50 to 1000, so 900 is enough. The toggled cases are enabled early, and a count
    // of 20 is below 900, so the event disables them again.
    Case const cases[] = {
        {"before start - quantum", 100, 1000, nullptr, 899, false},
        {"at start - quantum", 100, 1000, nullptr, 900, true},
        {"the core's quantum, larger than the parameter's", 20000, 50000, nullptr, 30000, true},
        {"start count lowered at run time", 100, int64_t{1} << 50, setStart(1000), 900, true},
        {"toggled on", 100, 1000, [](Dorvik& instance) { instance.Enable(); }, 20, false},
        {"toggled off and on", 100, 1000,
         [](Dorvik& instance) {
             instance.Disable();
             instance.Enable();
         },
         20, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        CoreShape shape;
        shape.quantum = c.quantum;
        TestCore core(shape);
        PellamSimulation simulation({{"sys.cpu0", &core}});
        Instance instance = instantiate({text(0, "/dev/null"), value(14, c.start)});
        CaptureStdout();
        ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
        (void)GetCapturedStdout();
        if (c.change)
            c.change(*instance);
        core.fire("PERIODIC", {{"INST_COUNT", c.count}});
        EXPECT_EQ(instance->perComponents().front()->enabled(), c.enabled);
    }
}

// An untraced step costs one byte test per source it fires: while the trace
// waits for its start count, and once it is toggled off, no source of a step
// is armed; toggled off, not even PERIODIC, whose count starts nothing then,
// until the trace is toggled on again.
TEST(DorvikLines, AWaitingOrDisabledTraceArmsNoSourceOfAStep)
{
    TestCore core;
    PellamSimulation simulation({{"sys.cpu0", &core}});
    // A start count of 2^50 keeps the trace waiting until the test reports that count itself.
    uint64_t const start = uint64_t{1} << 50;
    Instance instance = instantiate({text(0, "/dev/null"), value(14, static_cast<int64_t>(start))});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    char const* const stepSources[] = {"INST_START", "INST", "INST_END", "CORE_REGS", "CORE_LOADS", "CORE_STORES"};
    // A source is armed until its first event decides whether it has a
    // bypass consumer: each fires once while the trace waits.
    for (char const* name : stepSources) {
        ASSERT_NE(core.source(name), nullptr) << name;
        core.fire(name);
    }
    // Collects the names in the order of stepSources, so the result can be compared directly with
    // the full list or with an empty one.
    auto armed = [&]() {
        std::vector<std::string> names;
        for (char const* name : stepSources) {
            if (core.source(name)->isArmed())
                names.emplace_back(name);
        }
        return names;
    };
    EXPECT_EQ(armed(), std::vector<std::string>{});
    // The count reaches the start, the core is enabled and the sources of a step are armed
    // together.
    core.fire("PERIODIC", {{"INST_COUNT", start}});
    ASSERT_TRUE(instance->perComponents().front()->enabled());
    EXPECT_EQ(armed(), std::vector<std::string>(std::begin(stepSources), std::end(stepSources)));
    instance->Disable();
    EXPECT_EQ(armed(), std::vector<std::string>{});
    // While the trace merely waits, PERIODIC must stay armed, since it is what starts the trace.
    // Toggled off, it has nothing to start and is disarmed too.
    EXPECT_FALSE(core.source("PERIODIC")->isArmed());
    // A second Disable, then a single Enable: the toggle is a state and not a count, so one Enable
    // is enough to arm everything again.
    instance->Disable();
    instance->Enable();
    EXPECT_TRUE(core.source("PERIODIC")->isArmed());
    EXPECT_EQ(armed(), std::vector<std::string>(std::begin(stepSources), std::end(stepSources)));
    instance->Disable();
    EXPECT_FALSE(core.source("PERIODIC")->isArmed());
}

TEST(DorvikLines, WithoutAnEndCountTracingNeverStops)
{
    CoreShape shape;
    shape.quantum = 100;
    TestCore core(shape);
    PellamSimulation simulation({{"sys.cpu0", &core}});
    // The end count equals the start count. An end that does not lie above the start counts as no
    // end, so the event at 5000000 leaves the core enabled, unlike in TraceWindow.
    Instance instance = instantiate({text(0, "/dev/null"), value(14, 1000), value(15, 1000)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    core.fire("PERIODIC", {{"INST_COUNT", 950}});
    core.fire("PERIODIC", {{"INST_COUNT", 5000000}});
    EXPECT_TRUE(instance->perComponents().front()->enabled());
}

// Without per-target counts the highest count any core reported decides.
TEST(DorvikLines, GlobalInstructionCount)
{
    CoreShape shape;
    shape.quantum = 100;
    TestCore cpu0(shape);
    TestCore cpu1(shape);
    PellamSimulation simulation({{"sys.cpu0", &cpu0}, {"sys.cpu1", &cpu1}});
    // Parameter 22 set to 0 turns per-target counts off.
    Instance instance = instantiate({text(0, "/dev/null"), value(14, 1000), value(22, 0)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    cpu0.fire("PERIODIC", {{"INST_COUNT", 1500}});
    // On its own a count of 10 is below 1000 - 100 = 900 and would leave cpu1 waiting. The 1500
    // reported by cpu0 is the highest so far and decides for both cores.
    cpu1.fire("PERIODIC", {{"INST_COUNT", 10}});
    EXPECT_TRUE(instance->perComponents()[0]->enabled());
    EXPECT_TRUE(instance->perComponents()[1]->enabled());
}

// Disable stops the lines and the periodic start; Enable registers every
// handler again, once.
TEST(DorvikLines, ToggleOffAndOnAgain)
{
    Traced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
    traced.begin(10);
    traced.instance->Disable();
    // With a start count of 1 this would enable a waiting core. Toggled off, the core must stay
    // disabled.
    traced.core.fire("PERIODIC", {{"INST_COUNT", 20}});
    EXPECT_FALSE(traced.instance->perComponents().front()->enabled());
    traced.core.instruction({{"INST_COUNT", 21}});
    // The toggles end with two Enables in a row. A second registration of the handlers would
    // handle each event twice.
    traced.instance->Enable();
    traced.instance->Disable();
    traced.instance->Enable();
    traced.instance->Enable();
    traced.core.instruction({{"INST_COUNT", 22}, {"DISASS", "once"}});
    // The counter shows a double registration even if the lines do not: one instruction must raise
    // it by exactly 1.
    uint64_t const counter = traced.instance->instructionCounter();
    traced.core.instruction({{"INST_COUNT", 23}, {"DISASS", "once"}});
    EXPECT_EQ(traced.instance->instructionCounter(), counter + 1);
    std::string const trace = traced.finish();
    EXPECT_EQ(trace.find("(21)"), std::string::npos);
    // Two lines, for the counts 22 and 23. The instruction 21 ran while the trace was off.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
}

// With LOCAL_TIME the simulation time is written: read from the scheduler
// at the first line after each SYNC, the local time added after that.
TEST(DorvikLines, SimulationTimeStamps)
{
    CoreShape shape;
    shape.localTime = true;
    zg_test::TempDir dir;
    std::string const path = dir.path() + "/trace.log";
    TestCore core(shape);
    PellamSimulation simulation({{"sys.cpu0", &core}});
    // The clock is moved before registration, so the first line has a time other than zero to
    // show.
    simulation.scheduler.advanceTo(5000);
    Instance instance = instantiate({text(0, path)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    EXPECT_EQ(instance->timeUnit(), "ps");
    // The first line reads the scheduler and ignores its local time of 7, giving 5000. The second
    // adds its own to the time read before, 5000 + 9 = 5009.
    core.instruction({{"INST_COUNT", 1}, {"LOCAL_TIME", 7}});
    core.instruction({{"INST_COUNT", 2}, {"LOCAL_TIME", 9}});
    // Moving the clock is not noticed by itself. After SYNC the next line reads 6000, and the one
    // after it gives 6000 + 4 = 6004.
    simulation.scheduler.advanceTo(6000);
    core.fire("SYNC");
    core.instruction({{"INST_COUNT", 3}, {"LOCAL_TIME", 3}});
    core.instruction({{"INST_COUNT", 4}, {"LOCAL_TIME", 4}});
    instance.reset();
    std::string const trace = readFile(path);
    EXPECT_EQ(trace, "5000 ps IT (1) 00000000 00000000 A : \n"
                     "5009 ps IT (2) 00000000 00000000 A : \n"
                     "6000 ps IT (3) 00000000 00000000 A : \n"
                     "6004 ps IT (4) 00000000 00000000 A : \n");
}

TEST(DorvikLines, InstructionCountsAsTimestampsDespiteLocalTime)
{
    CoreShape shape;
    shape.localTime = true;
    TestCore core(shape);
    PellamSimulation simulation({{"sys.cpu0", &core}});
    // Parameter 23 asks for instruction counts as time stamps and goes before the core's
    // LOCAL_TIME field, so the unit is clk and not ps.
    Instance instance = instantiate({text(0, "/dev/null"), value(23, 1)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    EXPECT_EQ(instance->timeUnit(), "clk");
}

// A write that fails is reported once; the step is dropped with it, so the
// lines of a failed step never reach a later stream.
TEST(DorvikLines, AFailedWriteResetsTheStep)
{
    zg_test::TempDir dir;
    std::string const path = dir.path() + "/after.log";
    TestCore core;
    PellamSimulation simulation({{"sys.cpu0", &core}});
    // /dev/full can be opened, but writing to it fails for lack of space. Unbuffered mode makes
    // that failure appear at the first line instead of when the stream is closed.
    Instance instance = instantiate({text(0, "/dev/full"), value(20, 1)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    CaptureStderr();
    core.instruction({{"INST_COUNT", 1}, {"DISASS", "lost"}});
    // The second write to the same stream must stay silent, so the message is expected once for
    // two instructions.
    core.instruction({{"INST_COUNT", 2}, {"DISASS", "lost"}});
    EXPECT_EQ(GetCapturedStderr(), "Error: Failed to write trace-file '/dev/full'\n");
    vexal::VOKAParameterValue_t switchFile = text(0, path);
    ASSERT_EQ(instance->SetParameterValues(1, &switchFile, nullptr), vexal::VOKA_STATUS_OK);
    core.instruction({{"INST_COUNT", 3}, {"DISASS", "kept"}});
    instance.reset();
    // The counter went on while the lines were lost, so the new file starts with 3 clk and holds
    // nothing of the first two instructions.
    EXPECT_EQ(readFile(path), "3 clk IT (3) 00000000 00000000 A : kept\n");
}

}  // namespace test_dorvik_lines

namespace test_dorvik_lines {

using pellam_test::readWithReader;

// A reader sharing no code with the plug-in reads a trace holding every line
// kind of a core, with and without core labels.
TEST(DorvikLines, AnIndependentReaderReadsEveryLineKind)
{
    zg_test::TempDir dir;
    std::string const path = dir.path() + "/trace.log";
    CoreShape shape;
    shape.instMode = true;
    TestCore cpu0(shape);
    TestCore cpu1(shape);
    PellamSimulation simulation({{"sys.cpu0", &cpu0}, {"sys.cpu1", &cpu1}});
    // Branch and generic event lines are switched on, S registers are masked, and width 0 keeps
    // each access on one line. The last setting matters for the count of M lines.
    Instance instance = instantiate({text(0, path), value(12, 1), value(13, 1), value(6, 1), value(17, 0)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    std::vector<uint8_t> const tags = {5, 10, 3};
    // Both cores run the same events, so each total below is twice what one core writes.
    for (TestCore* core : {&cpu0, &cpu1}) {
        core->instruction({{"PC", 0x8000}, {"OPCODE", 0xe3a00001}, {"MODE", 0x13}, {"DISASS", "MOV r0,#1"}},
                          [&] { core->fire("CCFAIL"); });
        core->instruction({{"PC", 0x8004}, {"OPCODE", 0x2001}, {"ISET", 1}, {"SIZE", 2}}, [&] {
            core->fire("CORE_REGS", {{"PHYS_ID", 3}, {"VALUE", 5}});
            core->fire("CPSR", {{"VALUE", (uint64_t{1} << 32) + 5}});
            core->fire("SPSR", {{"VALUE", 1}, {"MODE", 0x13}});
            core->fire("VFP_S_REGS", {{"ID", 5}, {"VALUE", 0x3f800000}, {"ALIASING", 1}, {"MASK", 0xffff0000}});
            core->fire("VFP_D_REGS", {{"ID", 2}, {"VALUE", 1}, {"ALIASING", 1}});
            core->fire("VFP_Q_REGS", {{"ID", 1}, {"VALUE", 1, 2}, {"ALIASING", 1}});
            core->fire("VFP_SYS_REGS", {{"ID", 1}, {"VALUE", 3}});
            core->fire("CP15_WRITE", {{"CRn", 1}, {"opc1", 0}, {"CRm", 0}, {"opc2", 0}, {"NS", 1}});
            core->fire("CP14_WRITE", {{"CRn", 0}, {"CRm", 2}, {"opc2", 2}});
            core->fire("MEMMAP_DEBUG_WRITE", {{"ADDR", 0x88}});
            // Gives two lines, the tag check as MT and the load itself as an M line.
            core->fire("CORE_LOADS", {{"VADDR", 0x2000},
                                      {"RESPONSE", 1},
                                      {"LOCK", 1},
                                      {"SIZE", 4},
                                      {"ELEMENT_SIZE", 4},
                                      {"DATA", kWord},
                                      {"TAG_CHECKED", 1},
                                      {"PADDR_TAG", 3}});
            // Combines a lock name, the guarded control stack and an abort with data, so the
            // reader meets several suffixes on one line.
            core->fire("CORE_STORES", {{"VADDR", 0x3000},
                                       {"RESPONSE", 0},
                                       {"LOCK", 5},
                                       {"SIZE", 8},
                                       {"ELEMENT_SIZE", 8},
                                       {"DATA", kEight},
                                       {"ACCESS_TYPE", 5}});
            core->fire("DATA_CACHE_ZERO", {{"VADDR", 0x4000}, {"RESPONSE", 1}, {"SIZE", 16}});
            core->fire("DATA_CACHE_SET_ALLOC_TAGS", {{"VADDR", 0x5000}, {"RESPONSE", 1}, {"SIZE", 16}, {"TAG", 5}});
            core->fire("MEMTAG_LOADS", {{"VADDR", 0x6000}, {"RESPONSE", 1}, {"NUM_GRANULES", 3}, {"TAGS", tags}});
            core->fire("BRA_DIR", {{"PC", 0x8008}, {"TARGET_PC", 0x8100}, {"TARGET_ISET", 1}, {"INST_COUNT", 2}});
            core->fire("MODE_CHANGE", {{"MODE", 0x17}});
        });
        // The exception return counts as an F line, next to the BRA_DIR of the instruction before.
        core->instruction({{"PC", 0x8008}}, [&] {
            core->fire("SYSCALL", {{"IMM", 0x12}});
            core->fire("EXCEPTION", {{"PC", 0x8008}, {"VECTOR", 8}});
            core->fire("EVENT", {{"MESSAGE", "hello world"}});
            core->fire("EXCEPTION_RETURN", {{"PC", 0x8200}, {"INST_COUNT", 3}});
        });
        core->instruction({{"PC", 0x8200}}, [&] { core->fire("EXCEPTION", {{"PC", 0x8200}, {"VECTOR", 4}}); });
    }
    // The last step must be written and the file closed before the reader opens it.
    instance.reset();
    auto const [status, printed] = readWithReader(path);
    EXPECT_EQ(status, 0) << printed << readFile(path);
    // One core writes 3 E lines (a mode change and two exceptions), 1 EV, 2 F, 1 IS, 3 IT, 3 M
    // (load, store, cache zeroing), 1 MT, 10 R, 1 TR and 1 TW. A change to the events above has to
    // be carried over here, doubled.
    EXPECT_EQ(printed, "E 6\nEV 2\nF 4\nIS 2\nIT 6\nM 6\nMT 2\nR 20\nTR 2\nTW 2\n") << readFile(path);
}

// Shows that the reader does reject lines, since the test above would mean little with a reader
// that accepts anything.
TEST(DorvikLines, TheIndependentReaderRefusesAMalformedLine)
{
    zg_test::TempDir dir;
    std::string const path = dir.path() + "/trace.log";
    struct Case
    {
        char const* text;
        char const* printed;
    };
    // The first case is well formed and gives a normal summary. The others break one rule each:
    // 123456 is three bytes where MR4 asks for four, a size of 8 comes with four bytes, XY is no
    // line kind, the unit changes from clk to ps, and the final line end is left out.
    Case const cases[] = {
        {"1 clk IT (1) 00008000 e3a00001 A : x\n", "IT 1\n"},
        {"1 clk cpu0 MR4 00002000 12345678\n1 clk cpu0 MR4 00002000 123456\n",
         "line 2: 3 data bytes for a size of 4: 1 clk cpu0 MR4 00002000 123456\n"},
        {"1 clk MR8 00002000 12345678\n", "line 1: 4 data bytes for a size of 8: 1 clk MR8 00002000 12345678\n"},
        {"1 clk XY 00002000\n", "line 1: no line kind: 1 clk XY 00002000\n"},
        {"1 clk IT (1) 00008000 e3a00001 A : x\n2 ps IT (2) 00008000 e3a00001 A : x\n",
         "line 2: a second unit: 2 ps IT (2) 00008000 e3a00001 A : x\n"},
        {"1 clk IT (1) 00008000 e3a00001 A : x", "the last line has no line end\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        // The stream is a temporary that is closed at the end of this statement, so the text is in
        // the file before the reader starts. Opening it also empties the file of the previous
        // case.
        std::ofstream(path) << c.text;
        auto const [status, printed] = readWithReader(path);
        // The expected status follows from the expected text: each error message contains the word
        // "line", and the summary "IT 1" does not.
        EXPECT_EQ(status, std::string(c.printed).find("line") == std::string::npos ? 0 : 1);
        EXPECT_EQ(printed, c.printed);
    }
}

}  // namespace test_dorvik_lines

namespace test_dorvik_lines {

// A toggle profile finds the trace by its unit name and switches it by the
// text a component prints: lines only between the start and stop texts.
TEST(DorvikLines, ToggledByAProfile)
{
    Traced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
    traced.begin(10);
    ToggleInterface::ToggleRUVOControl control;
    // The unit name in the profile is matched against the component registry's name for the trace.
    // Configuring a start text also turns the trace off until that text appears, which is why the
    // first instruction below is not written.
    auto const [warnings, errors] = control.configure(
        R"({"start": "Test0", "stop": "Test Passed!", "units": ["Dorvik"]})", &traced.simulation.componentRegistry);
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(errors, "");
    traced.core.instruction({{"INST_COUNT", 10}, {"DISASS", "before"}});
    // From this line of component output on, the trace is enabled.
    control.processLine("Test0");
    traced.core.instruction({{"INST_COUNT", 11}, {"DISASS", "between"}});
    traced.core.instruction({{"INST_COUNT", 12}, {"DISASS", "between"}});
    control.processLine("Test Passed!");
    traced.core.instruction({{"INST_COUNT", 13}, {"DISASS", "after"}});
    std::string const trace = traced.finish();
    // The instruction "before" was not counted, as the trace was off: its counter goes on from 9
    // and gives 10 clk to the instruction whose own count is 11.
    EXPECT_EQ(trace, "10 clk IT (11) 00000000 00000000 A : between\n"
                     "11 clk IT (12) 00000000 00000000 A : between\n")
        << trace;
}

}  // namespace test_dorvik_lines

namespace test_dorvik_lines {

// A debug target that notes the callback added to it and taken off it.
struct RecordingVOKA : FakeVOKA
{
    // Answers for the one interface name and gives null for others. The revision is not looked at.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, "vexal.VOKA2") == 0 ? this : nullptr;
    }
    R VOKAXfaceAddCallback(vexal::VOKACallbackObj* callback, uint8_t const* enable) override
    {
        added = callback;
        // Copies the 16 flags so the test can compare them after the call. The array passed in
        // must have at least 16 entries.
        flags.assign(enable, enable + 16);
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAXfaceRemoveCallback(vexal::VOKACallbackObj* callback) override
    {
        removed = callback;
        return vexal::VOKA_STATUS_OK;
    }
    // Null until a callback is added, which is how the test recognises the target that was not
    // chosen.
    vexal::VOKACallbackObj* added = nullptr;
    vexal::VOKACallbackObj* removed = nullptr;
    std::vector<uint8_t> flags;
};

// The callback goes to the listed debug target of the shortest path, asks
// for mode changes only, and is taken off that target at release. Without
// the simulation-event-line flag (a later level's) a stop writes nothing.
TEST(DorvikLines, DebugCallbackOnTheShortestTarget)
{
    zg_test::TempDir dir;
    std::string const path = dir.path() + "/trace.log";
    TestCore longer;
    TestCore shorter;
    RecordingVOKA longerTarget;
    RecordingVOKA shorterTarget;
    // The longer path belongs to the core listed first, so a choice by order instead of by length
    // would pick the wrong target.
    std::string const longerName = "top.cluster.cpu0";
    std::string const shorterName = "top.cpu1";
    // The debug targets are set before registration, because that is when the callback is added.
    longer.trace.setDebugInterface(&longerTarget, &longerName);
    shorter.trace.setDebugInterface(&shorterTarget, &shorterName);
    PellamSimulation simulation({{longerName, &longer}, {shorterName, &shorter}});
    Instance instance = instantiate({text(0, path)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    EXPECT_EQ(longerTarget.added, nullptr);
    ASSERT_NE(shorterTarget.added, nullptr);
    EXPECT_EQ(shorterTarget.added, instance->debugCallback());
    std::vector<uint8_t> expected(16, 0);
    expected[vexal::VOKA_CB_ModeChange] = 1;
    EXPECT_EQ(shorterTarget.flags, expected);
    EXPECT_EQ(shorterTarget.added->ObtainInterface("vexal.VOKACallbackObj2", 0, nullptr), shorterTarget.added);

    // The callback belongs to the instance. The reference may be used until instance.reset() below
    // and not after it.
    dorvik::PellamVOKACallback& callback = *instance->debugCallback();
    // Five instructions are above the minimum of two for an event line, so the line can be absent
    // only because the flag is not set.
    for (int i = 0; i < 5; ++i)
        shorter.instruction({{"INST_COUNT", static_cast<uint64_t>(i)}});
    callback.modeChange(vexal::VOKA_EXECMODE_Stop, 0);
    EXPECT_EQ(callback.mode(), vexal::VOKA_EXECMODE_Stop);
    // A mode other than those the callback follows leaves the stored one as it was, so it still
    // reads Stop.
    callback.modeChange(vexal::VOKA_EXECMODE_Error, 0);
    EXPECT_EQ(callback.mode(), vexal::VOKA_EXECMODE_Stop);
    instance.reset();
    // The pointers are compared and not followed, since the instance has already been released.
    EXPECT_EQ(shorterTarget.removed, shorterTarget.added);
    std::string const trace = readFile(path);
    EXPECT_EQ(trace.find("simulation_stopped"), std::string::npos) << trace;
}

}  // namespace test_dorvik_lines

namespace test_dorvik_lines {

// The level above this one sets the simulation-event-line flag; with it set
// the callback writes a line when the simulation stops or hits a breakpoint
// after two or more counted instructions.
class WithEventLines : public Dorvik
{
public:
    WithEventLines(uint32_t count, vexal::VOKAParameterValue_t const* values) : Dorvik("TRACE.test", count, values)
    {
        // Set after the base constructor has run and before the test registers the instance.
        simulationEventLines_ = true;
    }
};

// Keeps the lines that contain " simulation_", without their line ends. Instruction lines of the
// same trace are left out this way.
std::vector<std::string> eventLines(std::string const& trace)
{
    std::vector<std::string> found;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" simulation_") != std::string::npos)
            found.push_back(line);
    }
    return found;
}

TEST(DorvikLines, SimulationEventLines)
{
    struct Case
    {
        char const* what;
        bool perCoreFile;
        std::vector<std::string> expected;
    };
    // With one stream the label is VOKA. In a file per core the core's short name takes its place,
    // and as that is empty here, two spaces remain.
    Case const cases[] = {
        {"one stream", false, {"1233 clk VOKA E simulation_stopped", "1334 clk VOKA E simulation_breakpoint_hit"}},
        // A single core has an empty short name.
        {"a file per core", true, {"1233 clk  E simulation_stopped", "1334 clk  E simulation_breakpoint_hit"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        zg_test::TempDir dir;
        std::string const path = dir.path() + "/trace.log";
        TestCore core;
        RecordingVOKA target;
        std::string const name = "sys.cpu0";
        core.trace.setDebugInterface(&target, &name);
        PellamSimulation simulation({{name, &core}});
        std::vector<vexal::VOKAParameterValue_t> const values = {text(0, path), value(14, 1), value(1, c.perCoreFile)};
        // The instance is made directly, not through instantiate, because the flag is set in the
        // derived class.
        Instance instance(new WithEventLines(static_cast<uint32_t>(values.size()), values.data()));
        CaptureStdout();
        ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
        (void)GetCapturedStdout();
        ASSERT_NE(instance->debugCallback(), nullptr);
        dorvik::PellamVOKACallback& callback = *instance->debugCallback();
        // Sets the counter to 1233 without running that many instructions, enough for the stop
        // that follows to be reported.
        core.fire("PERIODIC", {{"INST_COUNT", 1233}});
        callback.modeChange(vexal::VOKA_EXECMODE_Stop, 0);
        // One instruction, then a stop: nothing.
        core.instruction({{"INST_COUNT", 1234}});
        callback.modeChange(vexal::VOKA_EXECMODE_Stop, 0);
        // A hundred instructions bring the counter to 1334, the time shown on the breakpoint line.
        for (uint64_t count = 1235; count <= 1334; ++count)
            core.instruction({{"INST_COUNT", count}});
        callback.modeChange(vexal::VOKA_EXECMODE_Bpt, 3);
        // Running writes nothing; another mode changes nothing.
        for (uint64_t count = 1335; count <= 1340; ++count)
            core.instruction({{"INST_COUNT", count}});
        // Six more instructions have been counted, so the lines are absent because of the modes
        // and not because of the distance.
        callback.modeChange(vexal::VOKA_EXECMODE_Run, 0);
        callback.modeChange(vexal::VOKA_EXECMODE_Error, 0);
        instance.reset();
        EXPECT_EQ(eventLines(readFile(path)), c.expected);
    }
}

}  // namespace test_dorvik_lines

namespace test_dorvik_lines {

// A run-time switch closes the old file at once (every holder lets it go):
// its lines are there before the simulation ends; later lines go to the new
// stream.
TEST(DorvikLines, ARunTimeSwitchClosesTheOldFile)
{
    Traced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
    traced.begin(5);
    traced.core.instruction({{"INST_COUNT", 5}, {"DISASS", "to the file"}});
    // Parameter 0 can be set while the simulation runs; STDERR names the stream and not a file.
    vexal::VOKAParameterValue_t switchFile = text(0, "STDERR");
    ASSERT_EQ(traced.instance->SetParameterValues(1, &switchFile, nullptr), vexal::VOKA_STATUS_OK);
    // The instance is still alive here, so the line can be in the file only if the switch itself
    // wrote and closed it.
    EXPECT_EQ(readFile(traced.path), "5 clk IT (5) 00000000 00000000 A : to the file\n");
    // The capture starts after the switch and still sees the line, as googletest redirects the
    // file descriptor beneath the stream.
    CaptureStderr();
    traced.core.instruction({{"INST_COUNT", 6}, {"DISASS", "to standard error"}});
    // Pushes out what stdio may still hold before the captured text is read.
    std::fflush(stderr);
    EXPECT_EQ(GetCapturedStderr(), "6 clk IT (6) 00000000 00000000 A : to standard error\n");
    traced.instance.reset();
}

}  // namespace test_dorvik_lines
