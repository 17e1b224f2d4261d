// A core traced at the memory-system level: which sources registration
// attaches and when it fails, the walk, granule-protection, maintenance and
// event lines to the byte, the addresses annotated from the translations,
// and the order of a step. The core is the line tests' own, with the
// memory-system sources of the stand-in's 64-bit cores added.
#include "plugins/text_trace/DebugCallback.h"
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PirnCore.h"
#include "stand-ins/zentra/TraceTables.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "PellamReader.h"
#include "tests/support/FakeVOKA.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_pirn_core {

using namespace dorvik_test;
using namespace pellam_test;
using dorvik_test::text;
using dorvik_test::value;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Picks the rows PirnTraced adds to what TestCore already has. The list filters the source table
// by exact name, so the sources are attached in table order, not in this order. A name without a
// matching row of the 64-bit core kind is skipped silently, and a misspelt one shows up as a
// missing source when registration asks for it.
constexpr char const* kMemorySystemSources[] = {"MMU_TTB_READ",
                                                "MMU_TTB_WRITE",
                                                "MMU_D128_TTB_READ",
                                                "MMU_UPDATE_CONTROL_BITS",
                                                "MMU_D128_TTB_WRITE",
                                                "MMU_TRANS",
                                                "FLUSHALLMAPPINGS_END",
                                                "CACHE_MAINTENANCE_OP",
                                                "GPT_LOOKUP",
                                                "HDBSS",
                                                "CP15_WRITE64",
                                                "SYSREG_UPDATE32",
                                                "SYSREG_UPDATE64",
                                                "SYSREG_UPDATE128",
                                                "DEBUG_EVENT",
                                                "PMU_COUNTER_OVERFLOW",
                                                "PMU_SNAPSHOT",
                                                "WFI_END",
                                                "WFE_END",
                                                "SBP_SAMPLE_RECORDED",
                                                "SBP_SAMPLE_DISCARDED",
                                                "Ravlen.Why.why_branch_target_exception",
                                                "ETE_PACKETS",
                                                "MEMORY_READ_ACCESS",
                                                "MEMORY_WRITE_ACCESS"};

// Lets a unique_ptr own the plug-in through its own Release() instead of a plain delete, so
// resetting the pointer ends the plug-in the way a host would.
struct DeletePirn
{
    void operator()(DorvikPirn* instance) const { instance->Release(); }
};

/// What the traced core has and how the level is set.
struct CoreSetup
{
    // Goes to TestCore and also fills the first three values of CORE_INFO, so the core and what it
    // reports about itself agree.
    CoreShape shape;
    std::set<std::string> without;  // memory-system sources left out
    // Puts kFeatureHasRme into the fourth value of CORE_INFO. With it the plug-in asks for
    // GPT_LOOKUP and decodes the four-state fields such as NSE, AMEC and the PAS suffix.
    bool rme = false;
    // Parameters appended after the trace path and the start count, as number and value pairs, for
    // example value(105, 1) for trace_memory.
    std::vector<vexal::VOKAParameterValue_t> values;
    std::vector<TraceSourceRow> extra;  // sources of the test's own, in place of those left out
};

// One core traced to a file from instruction 1 on (start count 1, quantum 0:
// `begin` sets the counter through PERIODIC).
struct PirnTraced
{
    // Builds the whole setup in the order registration needs: sources first, then the CORE_INFO
    // state, then the plug-in with its parameters, and RegisterSimulation last. Registration looks
    // its sources up by name, so one added afterwards would be reported as missing. The outcome is
    // stored, not asserted, because some tests expect it to fail.
    explicit PirnTraced(CoreSetup const& setup = {}) : core(setup.shape), simulation({{"sys.cpu0", &core}})
    {
        for (std::size_t i = 0; i < zentra_standin::traceSourceCount(); ++i) {
            zentra_standin::TraceSourceRow const& row = zentra_standin::traceSources()[i];
            // A row is taken when the bit for the 64-bit core is set in its kinds mask and the
            // setup does not leave it out. A source on several core kinds has several bits set,
            // hence the mask test and not a comparison.
            if ((row.kinds & (1U << zentra_standin::kTraceCoreA64)) == 0 || setup.without.count(row.name) != 0)
                continue;
            for (char const* name : kMemorySystemSources) {
                if (std::strcmp(name, row.name) == 0) {
                    // `added` owns the source while the core's trace holds a raw pointer to it.
                    // Each source has its own allocation, so growth of the vector does not move
                    // it.
                    added.push_back(std::make_unique<TableSource>(row));
                    core.trace.addTraceSource(added.back().get());
                }
            }
        }
        // These rows pass neither the kind test nor `without`. To replace a table source, its name
        // must also be in `without`; otherwise two sources of one name are attached and fire()
        // reaches the table's one, which was added first.
        for (TraceSourceRow const& row : setup.extra) {
            added.push_back(std::make_unique<TableSource>(row));
            core.trace.addTraceSource(added.back().get());
        }
        // The four values stand by position: profile, memory architecture, quantum and feature
        // bits. The vector is a member, so the storage handed to setState lives as long as the
        // fixture does.
        coreInfo = {TraceValue{setup.shape.profile}, TraceValue{setup.shape.memArch}, TraceValue{setup.shape.quantum},
                    TraceValue{setup.rme ? zentra_standin::kFeatureHasRme : 0}};
        core.source("CORE_INFO")->setState(coreInfo.data());
        // Parameter 0 is the trace file and 14 the start count. The setup's values follow them, so
        // a test adds to these two and need not repeat them.
        std::vector<vexal::VOKAParameterValue_t> values = {text(0, path), value(14, 1)};
        values.insert(values.end(), setup.values.begin(), setup.values.end());
        instance.reset(new DorvikPirn("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
        // Registration writes its warnings to stderr, which the tests search through `messages`;
        // stdout is captured just to keep it out of the test log. Google Test allows one capture
        // of each stream at a time, so both must be fetched again before another fixture is built.
        CaptureStdout();
        CaptureStderr();
        result = instance->RegisterSimulation(&simulation.registry);
        (void)GetCapturedStdout();
        messages = GetCapturedStderr();
    }
    ~PirnTraced()
    {
        // The plug-in goes first, while the sources it registered with still exist. Then the added
        // sources are taken out of the core's trace before their owner `added` frees them. After
        // finish() the pointer is already null and this reset does nothing.
        instance.reset();
        for (auto& source : added)
            core.trace.removeTraceSource(source.get());
    }
    // A copy would hold a simulation pointing at the other fixture's core and a trace pointing at
    // the other fixture's sources.
    PirnTraced(PirnTraced const&) = delete;
    PirnTraced& operator=(PirnTraced const&) = delete;

    // Sends the count before the wanted one: begin(5) reports 4 instructions done, so the next
    // instruction, sent with INST_COUNT 5, continues the count. `count` must be at least 1, since
    // 0 would wrap round to the largest 64-bit value.
    void begin(uint64_t count) { core.fire("PERIODIC", {{"INST_COUNT", count - 1}}); }
    /// An instruction at `pc` located at the same physical address.
    void instruction(uint64_t pc, uint64_t count)
    {
        // PADDR and PADDR2 both equal the PC, so the instruction line carries no physical address
        // after the virtual one. Tests that want an annotated line call core.instruction with
        // fields of their own.
        core.instruction({{"PC", pc},
                          {"OPCODE", 0xd503201f},
                          {"ISET", 4},
                          {"PADDR", pc},
                          {"PADDR2", pc},
                          {"INST_COUNT", count},
                          {"DISASS", "NOP"}});
    }
    /// Fires a source of the core or one of the added ones.
    void fire(char const* name, std::vector<Field> const& fields = {})
    {
        // The added sources are searched first and the first match by name wins. Other names go on
        // to TestCore, so a test can fire CORE_LOADS and MMU_TRANS through the same call. Fields
        // that are not given read as zero in the traced lines.
        for (auto& source : added) {
            if (std::strcmp(source->row().name, name) == 0) {
                fireSource(source.get(), fields);
                return;
            }
        }
        core.fire(name, fields);
    }

    // Ends the trace and returns the whole file. The plug-in is released before the read because
    // lines it still buffers reach the file by then. `instance` is null afterwards, so nothing
    // fired later is traced; `path` can still be read until the fixture goes.
    std::string finish()
    {
        instance.reset();
        return readFile(path);
    }

    // The member order matters. `path` is built from `dir`, and `simulation` takes the address of
    // `core`, so each must follow what it uses. Destruction runs in reverse, which keeps the
    // directory until everything that writes into it is gone.
    zg_test::TempDir dir;
    std::string path = dir.path() + "/trace.log";
    TestCore core;
    std::vector<std::unique_ptr<TableSource>> added;
    std::vector<TraceValue> coreInfo;
    PellamSimulation simulation;
    std::unique_ptr<DorvikPirn, DeletePirn> instance;
    // Starts as an error, so a fixture counts as registered only after RegisterSimulation has
    // returned VOKA_STATUS_OK.
    vexal::VOKAReturn_t result = vexal::VOKA_STATUS_GeneralError;
    std::string messages;
};

/// A text field's bytes with their final zero, as a model sends them.
template <std::size_t N>
std::string_view withZero(char const (&chars)[N])
{
    // N counts the terminating zero of the literal: withZero("X") is a view of two bytes, where a
    // view made from the bare pointer would have one. The plug-in drops the final byte of a packet
    // text, so "X" sent with its zero prints as X, while StepOrder's "P" sent without one prints
    // as nothing.
    return {static_cast<char const*>(chars), N};
}

// Sets the two values that decide which sources are required and leaves the rest of the shape,
// such as the quantum, at its default.
CoreShape shapeOf(uint8_t profile, uint8_t memArch = 0)
{
    CoreShape shape;
    shape.profile = profile;
    shape.memArch = memArch;
    return shape;
}

/// A core lacking `without`, with these values, realm extension and shape.
CoreSetup lacking(std::set<std::string> without, std::vector<vexal::VOKAParameterValue_t> values = {}, bool rme = false,
                  CoreShape shape = {})
{
    // `extra` stays empty here; a test that replaces a source fills it in on the returned setup.
    CoreSetup setup;
    setup.shape = std::move(shape);
    setup.without = std::move(without);
    setup.rme = rme;
    setup.values = std::move(values);
    return setup;
}

// A 64-bit CP15 source with VALUE only, and one without any optional field.
constexpr TraceFieldRow kValueOnly[] = {zentra_standin::rows::u64("VALUE"), zentra_standin::rows::text("REG_NAME")};
// Together with kValueOnly this separates the two ways of reading the register value: each array
// has one of the two value fields and lacks the other, so registration can succeed in just one
// setting of updated-registers.
constexpr TraceFieldRow kUpdatedOnly[] = {zentra_standin::rows::u64("UPDATED_VALUE"),
                                          zentra_standin::rows::text("REG_NAME")};

TEST(PirnCoreRegistration, TheCp15ValueFieldFollowsUpdatedRegisters)
{
    struct Case
    {
        // Names the case in the failure output through SCOPED_TRACE.
        char const* what;
        TraceFieldRow const* fields;
        bool updatedRegisters;
        bool registers;
    };
    // Parameter 18, updated-registers, chooses the field that must exist: VALUE when it is 0,
    // UPDATED_VALUE when it is 1. The four cases are the full product of field and setting. In the
    // second one, for example, the source offers VALUE while UPDATED_VALUE is asked for, so
    // registration fails.
    Case const cases[] = {
        {"VALUE without updated-registers", kValueOnly, false, true},
        {"VALUE with updated-registers", kValueOnly, true, false},
        {"UPDATED_VALUE with updated-registers", kUpdatedOnly, true, true},
        {"UPDATED_VALUE without updated-registers", kUpdatedOnly, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The table's own CP15_WRITE64 has to be left out, or it would meet the requirement and
        // hide the fields under test.
        CoreSetup setup = lacking({"CP15_WRITE64"}, {value(18, c.updatedRegisters ? 1 : 0)});
        // The last number is the length of the field array. Both arrays have two rows; adding a
        // row to either one means changing this number as well.
        setup.extra = {{"CP15_WRITE64", 0, c.fields, 2}};
        PirnTraced traced(setup);
        // Compares two booleans, so any status other than VOKA_STATUS_OK counts as a refusal,
        // whichever error it is.
        EXPECT_EQ(traced.result == vexal::VOKA_STATUS_OK, c.registers) << traced.messages;
        if (!c.registers) {
            // A refusal must also tell the user which source was the reason, so the name has to
            // appear on stderr.
            EXPECT_NE(traced.messages.find("CP15_WRITE64"), std::string::npos) << traced.messages;
        }
    }
}

TEST(PirnCoreRegistration, RequiredSourcesAndOptions)
{
    struct Case
    {
        char const* what;
        CoreSetup setup;
        bool registers;
        // Null is stricter than it looks: the case then requires that stderr holds no "Could not
        // find" at all, so a new warning for an optional source breaks the silent cases.
        char const* message;  // a text stderr must hold, or null for none
    };
    // Three outcomes are told apart. A required source fails the registration and is named, as
    // with MMU_TRANS. An optional one may be missed with a warning, as with PMU_SNAPSHOT, or
    // without a word, as with ETE_PACKETS. Options and the core's shape move the boundary:
    // MMU_TRANS is no longer needed with parameter 101 at 0 or with memory architecture 1,
    // CACHE_MAINTENANCE_OP with 102 at 0, DEBUG_EVENT and WFI_END with 11 at 0, while 105 at 1
    // makes both memory access sources required.
    Case const cases[] = {
        {"every source", lacking({}), true, nullptr},
        {"no MMU_TRANS", lacking({"MMU_TRANS"}), false, "Warning: Could not find MMU_TRANS source\n"},
        {"no MMU_TTB_READ", lacking({"MMU_TTB_READ"}), false, "Warning: Could not find MMU_TTB_READ source\n"},
        {"no MMU_D128_TTB_READ", lacking({"MMU_D128_TTB_READ"}), false, "Could not find MMU_D128_TTB_READ"},
        {"no MMU_TRANS without trace_mmu", lacking({"MMU_TRANS"}, {value(101, 0)}), true, nullptr},
        {"optional MMU sources, warned", lacking({"MMU_TTB_WRITE", "MMU_D128_TTB_WRITE", "MMU_UPDATE_CONTROL_BITS"}),
         true, "Warning: Could not find MMU_UPDATE_CONTROL_BITS source\n"},
        {"MEM_ARCH 1 needs no MMU", lacking({"MMU_TRANS", "CACHE_MAINTENANCE_OP"}, {}, false, shapeOf(0, 1)), true,
         nullptr},
        {"no cache maintenance", lacking({"CACHE_MAINTENANCE_OP"}), false, "Could not find CACHE_MAINTENANCE_OP"},
        {"no cache maintenance without trace_cache", lacking({"CACHE_MAINTENANCE_OP"}, {value(102, 0)}), true, nullptr},
        {"no CP15_WRITE64", lacking({"CP15_WRITE64"}), false, "Could not find CP15_WRITE64"},
        {"M profile needs no CP15_WRITE64 and no PMU",
         lacking({"CP15_WRITE64", "PMU_COUNTER_OVERFLOW", "PMU_SNAPSHOT"}, {}, false, shapeOf(1)), true, nullptr},
        {"no SYSREG_UPDATE32", lacking({"SYSREG_UPDATE32"}), false, "Could not find SYSREG_UPDATE32"},
        {"only SYSREG_UPDATE32", lacking({"SYSREG_UPDATE64", "SYSREG_UPDATE128"}), true, nullptr},
        {"no DEBUG_EVENT", lacking({"DEBUG_EVENT"}), false, "Could not find DEBUG_EVENT"},
        {"no WFE_END", lacking({"WFE_END"}), false, "Could not find WFE_END"},
        {"no PMU, warned", lacking({"PMU_COUNTER_OVERFLOW", "PMU_SNAPSHOT"}), true,
         "Warning: Could not find PMU_SNAPSHOT source\n"},
        {"no events without trace_events", lacking({"DEBUG_EVENT", "WFI_END"}, {value(11, 0)}), true, nullptr},
        {"optional profiling and packets",
         lacking({"SBP_SAMPLE_RECORDED", "SBP_SAMPLE_DISCARDED", "Ravlen.Why.why_branch_target_exception",
                  "ETE_PACKETS", "HDBSS"}),
         true, nullptr},
        {"no GPT_LOOKUP without the realm extension", lacking({"GPT_LOOKUP"}), true, nullptr},
        {"no GPT_LOOKUP with it: warned, not failed", lacking({"GPT_LOOKUP"}, {}, true), true,
         "Warning: Could not find GPT_LOOKUP source\n"},
        {"updated-registers asks for UPDATED_VALUE", lacking({}, {value(18, 1)}), true, nullptr},
        {"trace_memory with both access sources", lacking({}, {value(105, 1)}), true, nullptr},
        {"trace_memory without MEMORY_READ_ACCESS", lacking({"MEMORY_READ_ACCESS"}, {value(105, 1)}), false,
         "Warning: Could not find MEMORY_READ_ACCESS source\n"},
        {"trace_memory without MEMORY_WRITE_ACCESS", lacking({"MEMORY_WRITE_ACCESS"}, {value(105, 1)}), false,
         "Warning: Could not find MEMORY_WRITE_ACCESS source\n"},
        {"no memory access sources without trace_memory", lacking({"MEMORY_READ_ACCESS", "MEMORY_WRITE_ACCESS"}), true,
         nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fixture of its own, since sources are looked up during registration and
        // a second try on the same core would start from the first one's state.
        PirnTraced traced(c.setup);
        EXPECT_EQ(traced.result == vexal::VOKA_STATUS_OK, c.registers) << traced.messages;
        if (c.message != nullptr) {
            EXPECT_NE(traced.messages.find(c.message), std::string::npos) << traced.messages;
        } else {
            // Checks the successful cases for silence too, so a source that is merely optional
            // cannot start to warn unnoticed.
            EXPECT_EQ(traced.messages.find("Could not find"), std::string::npos) << traced.messages;
        }
    }
}

// Walk lines as the events give them, each decoder branch once.
TEST(PirnCoreLines, WalkLines)
{
    // One walk event and the line it must give. Case texts start at the TTW or TTU keyword,
    // because linesWith drops the count and unit in front of it.
    struct Case
    {
        char const* what;
        // The source decides the keyword and part of the format: reads give TTW and writes TTU,
        // and the two MMU_D128 sources give D128 lines with the descriptor in two halves.
        char const* source;
        // DESC_KIND picks the decoder for the 64-bit sources: left out it is 0 and gives the short
        // format (VMSA), 1 gives LPAE, and 2 gives LPAE with permission indirection, where PIIndex
        // and POIndex take the place of AP or HAP. LEVEL is read as a signed byte, so 0xff prints
        // as -1.
        std::vector<Field> fields;
        // Four security states change the meaning of descriptor bits. Bit 11 of a stage 1 entry
        // prints as NSE when REGIME_EL is 3 and as nG when it is 2, and bit 63 appears as AMEC at
        // EL2 and at stage 2.
        bool rme;
        // ADDR in the LPAE and D128 lines comes from OUTADDR, not from the descriptor: the level 2
        // block has no address bits in 0x40000000000701 and still prints 0x200000. The short
        // format computes BASE from DATA instead. For the supersection 0x8f4c0de2, the top byte 8f
        // gives bits 31:24, bits 23:20 (4) give address bits 35:32 and bits 8:5 (f) give bits
        // 39:36, which makes 0xf48f000000.
        char const* expected;
    };
    // The first descriptor, 0x0060000080002743, shows the long format. Its low bits 0x743 hold
    // type 3, ATTRIDX 0, NS 0, AP 1 in bits 7:6, SH 3 in bits 9:8 and AF in bit 10; bits 53 and 54
    // are PXN and XN. Type 3 is a page at level 3, printed as BLOCK, a table at lower levels and a
    // fault above 3. Type 1 is a block at level 2 but a fault at level 3. With 128 bits the SKL
    // field is added to the level: 1 plus 2 is a block, 2 plus 2 passes level 3 and faults.
    Case const cases[] = {
        {"long format, stage 1 page",
         "MMU_TTB_READ",
         {{"SIDE", 1},
          {"DESC_KIND", 1},
          {"STAGE", 1},
          {"LEVEL", 3},
          {"PADDR", 0x80001018},
          {"DATA", 0x0060000080002743},
          {"OUTADDR", 0x80002000}},
         false,
         "TTW DTLB LPAE 1:3 000080001018 0060000080002743 : BLOCK ATTRIDX=0 NS=0 AP=1 SH=3 AF=1 nT=0 nG=0 16E=0 "
         "PXN=1 XN=1 ADDR=0x0000000080002000"},
        {"level 3 with bits 1:0 = 01 is a fault",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 1}, {"LEVEL", 3}, {"DATA", 0x40000000000701}},
         false,
         "TTW DTLB LPAE 1:3 000000000000 0040000000000701 : FAULT"},
        {"the same at level 2 is a block",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 1}, {"LEVEL", 2}, {"DATA", 0x40000000000701}, {"OUTADDR", 0x200000}},
         false,
         "TTW DTLB LPAE 1:2 000000000000 0040000000000701 : BLOCK ATTRIDX=0 NS=0 AP=0 SH=3 AF=1 nT=0 nG=0 16E=0 "
         "PXN=0 XN=1 ADDR=0x0000000000200000"},
        {"stage 1 table",
         "MMU_TTB_READ",
         {{"SIDE", 1},
          {"DESC_KIND", 1},
          {"STAGE", 1},
          {"LEVEL", 0},
          {"DATA", 0xf000000080003003},
          {"OUTADDR", 0x80003000}},
         false,
         "TTW DTLB LPAE 1:0 000000000000 f000000080003003 : TABLE PXN=0 XN=1 AP=3 NS=1 ADDR=0x0000000080003000"},
        {"a table at level -1",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 2}, {"LEVEL", 0xff}, {"DATA", 3}, {"OUTADDR", 0x1000}},
         false,
         "TTW DTLB LPAE 2:-1 000000000000 0000000000000003 : TABLE ADDR=0x0000000000001000"},
        {"a table at a level above 3",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 1}, {"LEVEL", 4}, {"DATA", 3}},
         false,
         "TTW DTLB LPAE 1:4 000000000000 0000000000000003 : FAULT"},
        {"stage 2 block",
         "MMU_TTB_READ",
         {{"SIDE", 1},
          {"DESC_KIND", 1},
          {"STAGE", 2},
          {"LEVEL", 2},
          {"DATA", 0x00600000400007fd},
          {"OUTADDR", 0x40000000}},
         false,
         "TTW DTLB LPAE 2:2 000000000000 00600000400007fd : BLOCK MEMATTR=15 HAP=3 SH=3 AF=1 nT=0 16E=0 XN=3 "
         "ADDR=0x0000000040000000"},
        {"stage 2 with four states adds AMEC",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 2}, {"LEVEL", 3}, {"DATA", 0x8000000000000403}},
         true,
         "TTW DTLB LPAE 2:3 000000000000 8000000000000403 : BLOCK MEMATTR=0 HAP=0 SH=0 AF=1 nT=0 16E=0 XN=0 AMEC=1 "
         "ADDR=0x0000000000000000"},
        {"permission indirection, stage 1",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 2}, {"STAGE", 1}, {"LEVEL", 3}, {"DATA", 0x70680000000004c3}},
         false,
         "TTW DTLB LPAE 1:3 000000000000 70680000000004c3 : BLOCK ATTRIDX=0 NS=0 SH=0 AF=1 nT=0 nG=0 16E=0 "
         "PIIndex=15 nDirty=1 POIndex=7 ADDR=0x0000000000000000"},
        {"permission indirection, stage 2",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 2}, {"STAGE", 2}, {"LEVEL", 3}, {"DATA", 0x7868000000000443}},
         false,
         "TTW DTLB LPAE 2:3 000000000000 7868000000000443 : BLOCK MEMATTR=0 SH=0 AF=1 nT=0 16E=0 PIIndex=15 "
         "POIndex=15 ADDR=0x0000000000000000"},
        {"NSE at EL3 with four states",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 1}, {"LEVEL", 3}, {"DATA", 0xc03}, {"REGIME_EL", 3}},
         true,
         "TTW DTLB LPAE 1:3 000000000000 0000000000000c03 : BLOCK ATTRIDX=0 NS=0 AP=0 SH=0 AF=1 nT=0 NSE=1 16E=0 "
         "PXN=0 XN=0 ADDR=0x0000000000000000"},
        {"AMEC at EL2 with four states",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 1}, {"LEVEL", 3}, {"DATA", 0x8000000000000c03}, {"REGIME_EL", 2}},
         true,
         "TTW DTLB LPAE 1:3 000000000000 8000000000000c03 : BLOCK ATTRIDX=0 NS=0 AP=0 SH=0 AF=1 nT=0 nG=1 16E=0 "
         "PXN=0 XN=0 AMEC=1 ADDR=0x0000000000000000"},
        {"aborted read",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 1}, {"LEVEL", 1}, {"PADDR", 0x1000000000000}, {"ABORTED", 1}},
         false,
         "TTW DTLB LPAE 1:1 0001000000000000 (ABORTED)"},
        {"an update is never aborted",
         "MMU_TTB_WRITE",
         {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 1}, {"LEVEL", 3}, {"DATA", 0}},
         false,
         "TTU DTLB LPAE 1:3 000000000000 0000000000000000 : FAULT"},
        {"short format level 1 fault",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 1}, {"LEVEL", 1}, {"DATA", 0}},
         false,
         "TTW DTLB VMSA 1:1 000000000000 0000000000000000 : FAULT"},
        {"short format page table",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 1}, {"LEVEL", 1}, {"DATA", 0x80004de9}},
         false,
         "TTW DTLB VMSA 1:1 000000000000 0000000080004de9 : PAGETABLE NS=1 DOM=15 BASE=0x80004c00"},
        {"short format section",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 1}, {"LEVEL", 1}, {"DATA", 0x80b3bdfe}},
         false,
         "TTW DTLB VMSA 1:1 000000000000 0000000080b3bdfe : SECTION TEX=3 C=1 B=1 XN=1 PXN=0 DOM=15 AP=7 S=1 nG=1 "
         "NS=0 BASE=0x80b00000"},
        {"short format supersection",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 1}, {"LEVEL", 1}, {"DATA", 0x8f4c0de2}},
         false,
         "TTW DTLB VMSA 1:1 000000000000 000000008f4c0de2 : SUPERSECTION TEX=0 C=0 B=0 XN=0 PXN=0 AP=3 S=0 nG=0 "
         "NS=1 BASE=0x000000f48f000000"},
        {"short format large page",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 1}, {"LEVEL", 2}, {"DATA", 0x1234fe3d}},
         false,
         "TTW DTLB VMSA 1:2 000000000000 000000001234fe3d : LARGEPAGE TEX=7 C=1 B=1 AP=7 S=1 nG=1 XN=1 "
         "BASE=0x12340000"},
        {"short format small page",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 1}, {"LEVEL", 2}, {"DATA", 0x12345c7f}},
         false,
         "TTW DTLB VMSA 1:2 000000000000 0000000012345c7f : SMALLPAGE TEX=1 C=1 B=1 AP=3 S=1 nG=1 XN=1 "
         "BASE=0x12345000"},
        {"short format at level 3",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 1}, {"LEVEL", 3}, {"DATA", 3}},
         false,
         "TTW DTLB VMSA 1:3 000000000000 0000000000000003 : ???"},
        {"short format at stage 2",
         "MMU_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 2}, {"LEVEL", 1}, {"DATA", 3}},
         false,
         "TTW DTLB VMSA 2:1 000000000000 0000000000000003 : ???"},
        {"128-bit, SKL 2 at level 1 is a block",
         "MMU_D128_TTB_READ",
         {{"SIDE", 1},
          {"STAGE", 1},
          {"LEVEL", 1},
          {"DATA_HIGH", 0x9e8c400000000000},
          {"DATA_LOW", 0xdc5},
          {"OUTADDR", 0x40000000}},
         false,
         "TTW DTLB D128 1:1 000000000000 9e8c400000000000 : 0000000000000dc5 : BLOCK ATTRIDX=1 NS=1 SH=1 AF=1 nT=1 "
         "nG=1 Contiguous=0 Protected=1 PIIndex=1 nDirty=1 POIndex=15 SKL=2 ADDR=0x0000000040000000"},
        {"128-bit, SKL 2 at level 2 is a fault",
         "MMU_D128_TTB_READ",
         {{"SIDE", 1}, {"STAGE", 1}, {"LEVEL", 2}, {"DATA_HIGH", 0x0000400000000000}, {"DATA_LOW", 1}},
         false,
         "TTW DTLB D128 1:2 000000000000 0000400000000000 : 0000000000000001 : FAULT SKL=2 VALID=1"},
        {"128-bit table at stage 2",
         "MMU_D128_TTB_WRITE",
         {{"SIDE", 1}, {"STAGE", 2}, {"LEVEL", 0}, {"DATA_LOW", 3}, {"OUTADDR", 0x5000}},
         false,
         "TTU DTLB D128 2:0 000000000000 0000000000000000 : 0000000000000003 : TABLE SKL=0 ADDR=0x0000000000005000"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CoreSetup setup;
        // Set before the fixture is built, because the plug-in reads the feature bits from
        // CORE_INFO while it registers.
        setup.rme = c.rme;
        PirnTraced traced(setup);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        traced.begin(5);
        traced.instruction(0x8000, 5);
        // The walk is fired between two instructions, not inside one. The following instruction
        // then shows that a walk in this place is neither lost nor written twice.
        traced.fire(c.source, c.fields);
        traced.instruction(0x8004, 6);
        // "TT" matches both TTW and TTU and nothing in the instruction lines, so exactly one line
        // must remain. The count is asserted before lines[0] is used.
        std::vector<std::string> const lines = linesWith(traced.finish(), "TT");
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_EQ(lines[0], c.expected);
    }
}

// An instruction-side walk during an instruction is stored after the
// pending step is written: it follows that instruction's line.
TEST(PirnCoreLines, InstructionSideWalkFollowsThePendingStep)
{
    PirnTraced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    traced.begin(5);
    // The callback fires the walk while instruction 5 is under way. Neither OPCODE nor DISASS is
    // given, which is why its line shows 00000000 and ends in an empty disassembly.
    traced.core.instruction({{"PC", 0x8000}, {"PADDR", 0x8000}, {"PADDR2", 0x8000}, {"ISET", 4}, {"INST_COUNT", 5}},
                            [&] {
                                // SIDE 0 makes this an ITLB walk; the descriptor is the one of the
                                // first walk case, so the two lines differ in the side alone.
                                traced.fire("MMU_TTB_READ", {{"SIDE", 0},
                                                             {"DESC_KIND", 1},
                                                             {"STAGE", 1},
                                                             {"LEVEL", 3},
                                                             {"PADDR", 0x80001018},
                                                             {"DATA", 0x0060000080002743},
                                                             {"OUTADDR", 0x80002000}});
                            });
    std::string const trace = traced.finish();
    // The complete file is compared, since the order of the two lines is the point here and a
    // search for either one would not show it.
    EXPECT_EQ(trace, "5 clk IT (5) 00008000 00000000 ? : \n"
                     "5 clk TTW ITLB LPAE 1:3 000080001018 0060000080002743 : BLOCK ATTRIDX=0 NS=0 AP=1 SH=3 AF=1 nT=0 "
                     "nG=0 16E=0 PXN=1 XN=1 ADDR=0x0000000080002000\n");
}

TEST(PirnCoreLines, GranuleProtectionLines)
{
    struct Case
    {
        char const* what;
        std::vector<Field> fields;
        char const* expected;
    };
    // TYPE is the low four bits of the entry and, for blocks and contiguous entries, GPI the next
    // four: 0x31 gives TYPE 1 and GPI 3. PAGEBITS is a power of two, so 12 prints as 4KB, 16 as
    // 64KB and 25 as 32MB; a contiguous size with no name, such as 20, leaves CRS out. The table
    // address drops the low twelve and the top bits of the entry: 0xfff0000080005ff3 gives
    // 0x80005000. ABORTED wins over the decoding and prints FAULT.
    Case const cases[] = {
        {"level 0 block",
         {{"SIDE", 1}, {"LEVEL", 0}, {"PADDR", 0x80000000}, {"DESTADDR", 0x1000}, {"DATA", 0x31}, {"PAGEBITS", 12}},
         "GPTW DSIDE L0 000080000000 0000000000001000 : 0000000000000031 BLOCK TYPE=0x01 GPI=0x03 PGS=4KB"},
        {"level 0 table",
         {{"LEVEL", 0}, {"DATA", 0xfff0000080005ff3}},
         "GPTW ISIDE L0 000000000000 0000000000000000 : fff0000080005ff3 TABLE TYPE=0x03 ADDR=0x0000000080005000"},
        {"level 1 contiguous of 32 MB",
         {{"SIDE", 1}, {"LEVEL", 1}, {"DATA", 0xf1}, {"PAGEBITS", 25}},
         "GPTW DSIDE L1 000000000000 0000000000000000 : 00000000000000f1 CONTIGUOUS TYPE=0x01 GPI=0x0f CRS=32MB"},
        {"contiguous with other page bits ends with the GPI",
         {{"SIDE", 1}, {"LEVEL", 1}, {"DATA", 0xf1}, {"PAGEBITS", 20}},
         "GPTW DSIDE L1 000000000000 0000000000000000 : 00000000000000f1 CONTIGUOUS TYPE=0x01 GPI=0x0f"},
        {"level 1 granules",
         {{"SIDE", 1}, {"LEVEL", 1}, {"DATA", 0x98}, {"GPI", 9}, {"PAGEBITS", 16}},
         "GPTW DSIDE L1 000000000000 0000000000000000 : 0000000000000098 GRANULE TYPE=0x08 GPI=0x09 PGS=64KB"},
        {"aborted",
         {{"SIDE", 1}, {"LEVEL", 1}, {"DATA", 0x31}, {"ABORTED", 1}},
         "GPTW DSIDE L1 000000000000 0000000000000000 : 0000000000000031 FAULT"},
        {"another level decodes nothing",
         {{"SIDE", 1}, {"LEVEL", 2}, {"DATA", 0x31}},
         "GPTW DSIDE L2 000000000000 0000000000000000 : 0000000000000031 "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CoreSetup setup;
        // GPT_LOOKUP is looked up only with the realm extension, so without this flag no GPTW line
        // would be written.
        setup.rme = true;
        PirnTraced traced(setup);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        traced.begin(5);
        traced.core.instruction({{"INST_COUNT", 5}}, [&] { traced.fire("GPT_LOOKUP", c.fields); });
        std::vector<std::string> const lines = linesWith(traced.finish(), "GPTW");
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_EQ(lines[0], c.expected);
    }
}

// The translations annotate the addresses of loads and of the instruction
// line; the memory type follows with trace_loads_store_memtype.
TEST(PirnCoreLines, AddressesAnnotatedFromTranslations)
{
    // A 4 KB page (2 to the 12th) from 0x1000 to 0x1fff, mapped to 0x80001000. SH 3 prints as
    // InnerShareable, and the inner type 2 with both allocation hints prints as
    // WriteBackWriteAllocate.
    std::vector<Field> const page1 = {
        {"SIDE", 1},    {"PAGESIZE", 12},       {"VADDR", 0x1000},    {"PADDR", 0x80001000}, {"NSDESC", 1},
        {"MEMTYPE", 0}, {"INNERCACHE_TYPE", 2}, {"INNERCACHE_RA", 1}, {"INNERCACHE_WA", 1},  {"OUTERCACHE_TYPE", 0},
        {"SH", 3}};
    // The page right after page1, mapped to a distant frame, so the two physical addresses of a
    // crossing load cannot come from one translation by adding the offset.
    std::vector<Field> const page2 = {{"SIDE", 1},           {"PAGESIZE", 12}, {"VADDR", 0x2000},
                                      {"PADDR", 0x90002000}, {"NSDESC", 1},    {"MEMTYPE", 1}};
    std::vector<uint8_t> const data = {0x78, 0x56, 0x34, 0x12};
    struct Case
    {
        char const* what;
        std::vector<vexal::VOKAParameterValue_t> values;
        bool rme;
        uint64_t pas;
        char const* expected;
    };
    // The load takes bytes 0x1ffe to 0x2001. The first address is 0x80001000 with offset 0xffe,
    // that is 0x80001ffe; the second belongs to the last byte, 0x90002000 with offset 1, that is
    // 0x90002001. Without the realm extension the suffix follows NSDESC and is _NS; with it PAS
    // decides, and 3 gives _RL although NSDESC is still 1.
    Case const cases[] = {
        {"a load across two pages", {}, false, 0, "00001ffe:000080001ffe_NS,000090002001_NS"},
        {"with the memory type",
         {value(104, 1)},
         false,
         0,
         "00001ffe:000080001ffe_NS Normal InnerShareable Inner=WriteBackWriteAllocate Outer=NonCacheable,"
         "000090002001_NS"},
        {"the address space with four states", {}, true, 3, "00001ffe:000080001ffe_RL,000090002001_RL"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CoreSetup setup;
        setup.values = c.values;
        setup.rme = c.rme;
        PirnTraced traced(setup);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        traced.begin(5);
        traced.core.instruction({{"INST_COUNT", 5}, {"ISET", 4}}, [&] {
            // Copies, because the shared pages are constant and PAS differs from case to case.
            std::vector<Field> first = page1;
            std::vector<Field> second = page2;
            first.push_back({"PAS", c.pas});
            second.push_back({"PAS", c.pas});
            // Both translations and the load belong to one instruction: the data-side list is
            // emptied at the end of a step, so translations from an earlier one could not annotate
            // this load.
            traced.fire("MMU_TRANS", first);
            traced.fire("MMU_TRANS", second);
            traced.fire("CORE_LOADS", {{"VADDR", 0x1ffe}, {"SIZE", 4}, {"ELEMENT_SIZE", 4}, {"DATA", data}});
        });
        std::string const trace = traced.finish();
        // Searches for a part of the line. What follows the second address, such as the memory
        // type of page2, is therefore not checked.
        EXPECT_NE(trace.find(c.expected), std::string::npos) << trace;
    }
}

// A maintenance operation on an address a data-side translation covers adds
// the physical address, state, page size and memory type.
TEST(PirnCoreLines, CacheMaintenanceLines)
{
    // Here just the write-allocate hint is set, so the inner type prints as
    // WriteBackNonReadAllocateWriteAllocate, the counterpart to page1 above, which has both hints.
    // SH 2 prints as OuterShareable.
    std::vector<Field> const page = {{"SIDE", 1},   {"PAGESIZE", 12}, {"VADDR", 0x80001000},  {"PADDR", 0x80001000},
                                     {"NSDESC", 1}, {"MEMTYPE", 0},   {"INNERCACHE_TYPE", 2}, {"INNERCACHE_WA", 1},
                                     {"SH", 2}};
    struct Case
    {
        char const* what;
        bool translated;
        uint64_t address;
        char const* expected;
    };
    // The page covers 0x80001000 to 0x80001fff. Address 0x80001040 lies in it and gets the
    // annotation, while 0x80002040 is in the next page and is printed bare, just as without a
    // translation. An address that fits in 32 bits has eight digits; 0x123456789a does not fit and
    // is widened to sixteen.
    Case const cases[] = {
        {"covered", true, 0x80001040,
         "CACHE MAINTENANCE Data cache Clean ByAddress 80001040:000080001040_NS 4K Normal OuterShareable "
         "Inner=WriteBackNonReadAllocateWriteAllocate Outer=NonCacheable"},
        {"not covered", true, 0x80002040, "CACHE MAINTENANCE Data cache Clean ByAddress 80002040"},
        {"no translation", false, 0x80001040, "CACHE MAINTENANCE Data cache Clean ByAddress 80001040"},
        {"a wide address", false, 0x123456789a, "CACHE MAINTENANCE Data cache Clean ByAddress 000000123456789a"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PirnTraced traced;
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        traced.begin(5);
        traced.core.instruction({{"INST_COUNT", 5}}, [&] {
            if (c.translated)
                traced.fire("MMU_TRANS", page);
            // FUNCTION 1 and SCOPE 1 print as Clean and ByAddress. Left at 0, as in StepOrder,
            // they print as Invalidate and All.
            traced.fire("CACHE_MAINTENANCE_OP", {{"SIDE", 1}, {"FUNCTION", 1}, {"SCOPE", 1}, {"DATA", c.address}});
        });
        // Compares the whole list, so a second CACHE line for the same operation would fail the
        // case too.
        EXPECT_EQ(linesWith(traced.finish(), "CACHE"), std::vector<std::string>{c.expected});
    }
}

TEST(PirnCoreLines, ProgramCounterAnnotation)
{
    struct Case
    {
        char const* what;
        CoreShape shape;
        std::vector<Field> inst;
        char const* expected;
    };
    // The physical address is left out when it adds nothing, that is when it equals the PC and the
    // security agrees. With NS 1 on a secure descriptor it is written although the numbers are the
    // same. PADDR2 is the address of the instruction's last byte: for a PC of 0xffe it falls on
    // the next page, so 0x90000001 is written as a second address with its own suffix. When PADDR2
    // equals PADDR one address is enough, and the M profile ignores PADDR2.
    Case const cases[] = {
        {"translated to itself", {}, {{"PC", 0x8000}, {"PADDR", 0x8000}, {"PADDR2", 0x8000}}, "IT (5) 00008000 "},
        {"elsewhere, one page",
         {},
         {{"PC", 0x8000}, {"PADDR", 0x80008000}, {"NSDESC", 1}, {"PADDR2", 0x80008000}, {"NSDESC2", 1}},
         "IT (5) 00008000:000080008000_NS "},
        {"across two pages",
         {},
         {{"PC", 0xffe}, {"PADDR", 0x80000ffe}, {"PADDR2", 0x90000001}, {"NSDESC2", 1}},
         "IT (5) 00000ffe:000080000ffe,000090000001_NS "},
        {"a non-secure letter on a secure descriptor",
         {},
         {{"PC", 0x8000}, {"PADDR", 0x8000}, {"PADDR2", 0x8000}, {"NS", 1}},
         "IT (5) 00008000:000000008000 "},
        {"M profile compares the first only",
         shapeOf(1),
         {{"PC", 0x8000}, {"PADDR", 0x8000}, {"PADDR2", 0x8002}},
         "IT (5) 00008000 "},
        {"M profile writes the first only",
         shapeOf(1),
         {{"PC", 0x8000}, {"PADDR", 0x10008000}, {"PADDR2", 0x20008000}},
         "IT (5) 00008000:000010008000 "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CoreSetup setup;
        setup.shape = c.shape;
        PirnTraced traced(setup);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        traced.begin(5);
        std::vector<Field> inst = c.inst;
        inst.push_back({"INST_COUNT", 5});
        traced.core.instruction(inst);
        std::string const trace = traced.finish();
        // Each expected text ends with a space. It stops "00008000 " from matching a line that
        // goes on with a colon and a physical address, which is what the cases without annotation
        // must rule out.
        EXPECT_NE(trace.find(c.expected), std::string::npos) << trace;
    }
}

// Five data-side translations, then one of page size 0, leave three; the
// data side is emptied after the step, and FLUSHALLMAPPINGS_END leaves one
// record on the instruction side, kept past the step.
TEST(PirnCoreLines, TranslationLists)
{
    PirnTraced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    // The fixture's simulation has a single core, so the first component is the traced one. The
    // cast gives access to the MMU state, which the general component type does not offer here.
    auto const& core = static_cast<DorvikPirn::PerComponentPirn const&>(*traced.instance->perComponents().front());
    ASSERT_NE(core.mmu(), nullptr);
    traced.begin(5);
    // INST_START and INST are fired by hand and INST_END is held back, so the lists can be read in
    // the middle of a step. TestCore's instruction() would run to the end of the step and find the
    // data side empty.
    traced.core.fire("INST_START");
    traced.core.fire("INST", {{"INST_COUNT", 5}});
    // Pages 1 to 5 start at 0x1000 to 0x5000, with physical addresses from 0x100000 to 0x500000,
    // so each record can be recognised by its virtual base.
    for (uint64_t page = 1; page <= 5; ++page)
        traced.fire("MMU_TRANS", {{"SIDE", 1}, {"PAGESIZE", 12}, {"VADDR", page << 12}, {"PADDR", page << 20}});
    traced.fire("MMU_TRANS", {{"SIDE", 1}, {"PAGESIZE", 0}, {"VADDR", 0x77}, {"PADDR", 0x88}});
    std::vector<dorvik::Translation> const& data = core.mmu()->dataTranslations();
    // The list is capped at three and drops its oldest records. Six were sent, so pages 1 to 3 are
    // gone and 0x4000, 0x5000 and 0x77 remain, oldest first. A page size of 0 takes a place like
    // any other.
    ASSERT_EQ(data.size(), 3U);
    EXPECT_EQ(data[0].virtualBase, 0x4000U);
    EXPECT_EQ(data[1].virtualBase, 0x5000U);
    EXPECT_EQ(data[2].virtualBase, 0x77U);
    // Fired inside the step on purpose: the record it leaves has to survive INST_END, which
    // empties the data side.
    traced.fire("FLUSHALLMAPPINGS_END");
    traced.core.fire("INST_END");
    EXPECT_TRUE(core.mmu()->dataTranslations().empty());
    std::vector<dorvik::Translation> const& instruction = core.mmu()->instructionTranslations();
    ASSERT_EQ(instruction.size(), 1U);
    uint64_t mask = 0;
    // The remaining record is a catch-all that maps an address to itself. findTranslation returns
    // the record and, through the last argument, the mask of the bits that come from the address
    // looked up.
    dorvik::Translation const* const found = dorvik::findTranslation(instruction, 0x12345678, &mask);
    ASSERT_NE(found, nullptr);
    // This is how a caller forms a physical address: page bits from the record, offset bits from
    // the address. With the catch-all the result must be the address itself, here 0x12345678.
    EXPECT_EQ((found->physicalBase & ~mask) | (0x12345678 & mask), 0x12345678U);
}

// A 4-byte VADDR gives 32-bit virtual bases whatever the record's upper
// bytes: the field is read at its own size.
TEST(PirnCoreLines, LookupRules)
{
    // Calls the lookup directly on a hand-made list, with no core or trace around it. The three
    // records are an ordinary page, a single address and a catch-all, in the order in which they
    // are to be tried.
    std::vector<dorvik::Translation> list(3);
    list[0].pageBits = 12;
    list[0].virtualBase = 0x1000;
    list[0].physicalBase = 0x80001000;
    list[1].pageBits = 0;
    list[1].virtualBase = 0x5000;
    list[1].physicalBase = 0x9000;
    list[2].pageBits = 0;
    // All ones in both bases with page bits 0 is the identity record. It has to come last, because
    // it would otherwise hide the records behind it.
    list[2].virtualBase = ~uint64_t{0};
    list[2].physicalBase = ~uint64_t{0};
    struct Case
    {
        uint64_t address;
        std::size_t index;
        uint64_t physical;
    };
    // 0x1abc lies in the first page, so the mask is its low twelve bits and the result is
    // 0x80001000 with 0xabc. 0x5001 misses the record at 0x5000 by one and falls through to the
    // catch-all, which returns it unchanged. The last case does the same with high address bits
    // set.
    Case const cases[] = {
        {0x1abc, 0, 0x80001abc},  // within the page
        {0x5000, 1, 0x9000},      // page bits 0 cover the base alone
        {0x5001, 2, 0x5001},      // then the last record maps it to itself
        {0xffff000000000000, 2, 0xffff000000000000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.address);
        uint64_t mask = 0;
        dorvik::Translation const* const found = dorvik::findTranslation(list, c.address, &mask);
        ASSERT_NE(found, nullptr);
        // Takes the index from the pointer, which relies on findTranslation returning an element
        // of the list it was given and not a copy.
        EXPECT_EQ(found - list.data(), static_cast<std::ptrdiff_t>(c.index));
        EXPECT_EQ((found->physicalBase & ~mask) | (c.address & mask), c.physical);
    }
    // Without the catch-all a page-bits-0 record last in its list covers
    // every address; with a page only, others go unmatched.
    list.resize(1);
    uint64_t mask = 0;
    EXPECT_EQ(dorvik::findTranslation(list, 0x5001, &mask), nullptr);
}

TEST(PirnCoreLines, EventAndRegisterLines)
{
    // Twelve bytes, chosen so that the dump has one full group of eight and a short one of four.
    // The bytes print from the highest down, giving 0c0b0a0908070605_04030201.
    std::vector<uint8_t> const sample = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Longer than the 63 characters a register name may take, so the line shows where it is cut.
    std::string const longName(70, 'x');
    struct Case
    {
        char const* what;
        char const* source;
        std::vector<Field> fields;
        // Selects the line in the trace and marks where the compared text starts, so it must be
        // the beginning of the expected line and must not occur in the instruction line.
        char const* keyword;
        // Null for the name that is cut: its expected text is made of 63 repeated characters and
        // is built in the loop.
        char const* expected;
    };
    // A 64-bit CP15 register is named from CRm and opc, with _ns or _s added where it is banked;
    // an unknown pair uses REG_NAME, and without one the numbers, as in c5_1. Its value prints as
    // two halves, so 0x123456789 becomes 00000001:23456789. The 128-bit VALUE is given low half
    // first: 2, 1 prints with the 1 in front. BTYPE is not a plain number conversion, as 3 prints
    // 11 and 0x10 prints 10. A sample's SIZE prints as sent, but the dump stops at the bytes that
    // exist.
    Case const cases[] = {
        {"64-bit CP15, banked, non-secure",
         "CP15_WRITE64",
         {{"CRm", 2}, {"opc", 0}, {"NS", 1}, {"VALUE", 0x800003e8}},
         "R ",
         "R ttbr0_ns 00000000:800003e8"},
        {"64-bit CP15, banked, secure",
         "CP15_WRITE64",
         {{"CRm", 7}, {"opc", 0}, {"VALUE", 0x123456789}},
         "R ",
         "R par64_s 00000001:23456789"},
        {"64-bit CP15, not banked",
         "CP15_WRITE64",
         {{"CRm", 14}, {"opc", 6}, {"NS", 1}},
         "R ",
         "R cntvhpcval 00000000:00000000"},
        {"64-bit CP15 by its own name",
         "CP15_WRITE64",
         {{"CRm", 5}, {"opc", 1}, {"REG_NAME", "MYREG"}},
         "R ",
         "R MYREG 00000000:00000000"},
        {"64-bit CP15 by number", "CP15_WRITE64", {{"CRm", 5}, {"opc", 1}}, "R ", "R c5_1 00000000:00000000"},
        {"64-bit CP15 name cut at 63", "CP15_WRITE64", {{"CRm", 5}, {"REG_NAME", longName}}, "R ", nullptr},
        {"32-bit system register",
         "SYSREG_UPDATE32",
         {{"REG", 0x4080}, {"VALUE", 0x30d00800}},
         "R ",
         "R SCTLR_EL1 30d00800"},
        {"64-bit system register",
         "SYSREG_UPDATE64",
         {{"REG", 0x4600}, {"VALUE", 0x1000}},
         "R ",
         "R VBAR_EL1 0000000000001000"},
        {"128-bit named",
         "SYSREG_UPDATE128",
         {{"REG", 0x4000}, {"VALUE", 2, 1}},
         "R ",
         "R TTBR0_EL1 00000000000000010000000000000002"},
        {"128-bit by number",
         "SYSREG_UPDATE128",
         {{"REG", 0x1234}, {"VALUE", 2, 1}},
         "R ",
         "R c4_4_c8_6 00000000000000010000000000000002"},
        {"PMU overflow",
         "PMU_COUNTER_OVERFLOW",
         {{"INDEX", 2}, {"EVENT_ID", 17}, {"COUNTER_GROUP", 2}},
         "E PMU",
         "E PMUOverflow_COUNTER2_EVENT17"},
        {"PMU overflow of the instruction counter",
         "PMU_COUNTER_OVERFLOW",
         {{"INDEX", 2}, {"EVENT_ID", 17}, {"COUNTER_GROUP", 1}},
         "E PMU",
         "E PMUOverflow_INSTRUCTION_COUNTER"},
        {"PMU snapshot", "PMU_SNAPSHOT", {}, "E PMU", "E PMU_Snapshot"},
        {"WFI end", "WFI_END", {}, "E WF", "E WFI_END"},
        {"WFE end", "WFE_END", {}, "E WF", "E WFE_END"},
        {"named debug event",
         "DEBUG_EVENT",
         {{"EVENT", 1}, {"VALUE", 0x10}},
         "E Debug",
         "E DebugEvent_Watchpoint 00000010"},
        {"unnamed debug event", "DEBUG_EVENT", {{"EVENT", 9}, {"VALUE", 0x10}}, "E Debug", "E DebugEvent_#9 00000010"},
        {"BTYPE 3",
         "Ravlen.Why.why_branch_target_exception",
         {{"PC", 0x8000}, {"OPCODE", 0xd503245f}, {"BTYPE", 3}},
         "BTE",
         "BTE 000000008000 d503245f 11"},
        {"BTYPE 0x10",
         "Ravlen.Why.why_branch_target_exception",
         {{"PC", 0x8000}, {"BTYPE", 0x10}},
         "BTE",
         "BTE 000000008000 00000000 10"},
        {"profiling sample",
         "SBP_SAMPLE_RECORDED",
         {{"BUFFER_ADDRESS", 0x90000000}, {"SIZE", 12}, {"DATA", sample}},
         "SPE",
         "SPE 12 000090000000 0c0b0a0908070605_04030201"},
        {"a sample larger than its data prints the data it holds",
         "SBP_SAMPLE_DISCARDED",
         {{"BUFFER_POINTER", 0x90000000}, {"SIZE", 4000}, {"DATA", sample}},
         "SPE",
         "SPE_DISCARDED 4000 000090000000 0c0b0a0908070605_04030201"},
        {"trace-extension packet",
         "ETE_PACKETS",
         {{"TYPE", 2}, {"PACKET", withZero("E N E")}},
         "ETE",
         "ETE  E N E # Atom"},
        {"unnamed packet type", "ETE_PACKETS", {{"TYPE", 9}, {"PACKET", withZero("X")}}, "ETE", "ETE  X # "},
        {"HDBSS",
         "HDBSS",
         {{"ENTRY_INDEX", 7},
          {"ENTRY_ADDR", 0x1000},
          {"ENTRY_DATA", 0x2001},
          {"IPA", 0x3000},
          {"NSIPA", 1},
          {"TTWL", 3},
          {"VALID", 1}},
         "HDBSS",
         "HDBSS ENTRY_INDEX=7 ENTRY_ADDR=0x0000000000001000 ENTRY_DATA=0x0000000000002001 IPA=0x0000000000003000 "
         "NSIPA=1 TTWL=3 VALID=1"},
        {"HDBSS aborted",
         "HDBSS",
         {{"ENTRY_INDEX", 7},
          {"ENTRY_ADDR", 0x1000},
          {"ENTRY_DATA", 0x2001},
          {"IPA", 0x3000},
          {"TTWL", 3},
          {"VALID", 1},
          {"WAS_ABORTED", 1}},
         "HDBSS",
         "HDBSS ABORTED(structure full) ENTRY_DATA=0x0000000000002001 IPA=0x0000000000003000 NSIPA=0 TTWL=3"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PirnTraced traced;
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        traced.begin(5);
        // Fired inside the instruction, so the line belongs to step 5 and is written with it.
        traced.core.instruction({{"INST_COUNT", 5}}, [&] { traced.fire(c.source, c.fields); });
        std::vector<std::string> const lines = linesWith(traced.finish(), c.keyword);
        ASSERT_EQ(lines.size(), 1U);
        // The null case expects the 70-character name shortened to 63, followed by the zero value.
        if (c.expected != nullptr)
            EXPECT_EQ(lines[0], c.expected);
        else
            EXPECT_EQ(lines[0], "R " + std::string(63, 'x') + " 00000000:00000000");
    }
}

TEST(PirnCoreLines, SystemRegisterUpdatesKeepTheLastValueInRegisterOrder)
{
    PirnTraced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    traced.begin(5);
    traced.core.instruction({{"INST_COUNT", 5}}, [&] {
        // Register 5 is updated through both widths. The two are recorded separately, so the
        // 64-bit value 9 neither replaces the 32-bit one nor is replaced by it.
        traced.fire("SYSREG_UPDATE64", {{"REG", 5}, {"VALUE", 9}});
        traced.fire("SYSREG_UPDATE32", {{"REG", 6}, {"VALUE", 1}});
        traced.fire("SYSREG_UPDATE32", {{"REG", 5}, {"VALUE", 1}});
        traced.fire("SYSREG_UPDATE32", {{"REG", 5}, {"VALUE", 3}});
    });
    // The 32-bit updates come first although the 64-bit one was fired before them. Among them
    // register 5 precedes 6 despite the firing order, and of its two values 1 and 3 the later one
    // remains.
    EXPECT_EQ(linesWith(traced.finish(), "R "),
              (std::vector<std::string>{"R sysreg#5 00000003", "R sysreg#6 00000001", "R sysreg#5 0000000000000009"}));
}

// Events fired in reverse order come out in the twelve-step order.
TEST(PirnCoreLines, StepOrder)
{
    CoreSetup setup;
    // Needed for the GPT_LOOKUP line, which is part of the order checked here.
    setup.rme = true;
    PirnTraced traced(setup);
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::vector<uint8_t> const data = {1, 2, 3, 4};
    traced.begin(5);
    traced.core.instruction({{"INST_COUNT", 5}, {"ISET", 4}}, [&] {
        // The events are fired in the exact reverse of the expected lines: HDBSS is first here and
        // last in the file, DEBUG_EVENT last here and first after the instruction. A plug-in that
        // wrote in arrival order would therefore get each pair wrong.
        traced.fire("HDBSS");
        traced.fire("GPT_LOOKUP");
        traced.fire("ETE_PACKETS", {{"PACKET", "P"}});
        traced.fire("Ravlen.Why.why_branch_target_exception");
        traced.fire("SBP_SAMPLE_DISCARDED");
        traced.fire("SBP_SAMPLE_RECORDED");
        // Like several others here it is sent without fields; the line is then made of zeros, as
        // in "R sysreg#0 00000000". Position is what counts in this test, not content.
        traced.fire("SYSREG_UPDATE32");
        traced.fire("CP15_WRITE64", {{"CRm", 2}, {"opc", 4}});
        traced.fire("CP15_WRITE", {{"CRn", 1}, {"VALUE", 5}});
        traced.fire("CORE_REGS", {{"PHYS_ID", 1}, {"VALUE", 2}});
        // With just these four fields the load's line ends in (ABORTED). The data bytes 1, 2, 3, 4
        // print with the last one in front, as 04030201.
        traced.fire("CORE_LOADS", {{"VADDR", 0x100}, {"SIZE", 4}, {"ELEMENT_SIZE", 4}, {"DATA", data}});
        traced.fire("CACHE_MAINTENANCE_OP", {{"SIDE", 1}});
        traced.fire("MMU_TTB_READ", {{"SIDE", 1}, {"ABORTED", 1}});
        traced.fire("WFE_END");
        traced.fire("WFI_END");
        traced.fire("PMU_SNAPSHOT");
        traced.fire("PMU_COUNTER_OVERFLOW", {{"COUNTER_GROUP", 2}});
        traced.fire("DEBUG_EVENT");
    });
    std::string const trace = traced.finish();
    // The whole file is compared, so a missing, doubled or additional line fails as surely as a
    // wrong order. A new kind of line for the step needs a place both here and in the firing list
    // above.
    EXPECT_EQ(trace, "5 clk IT (5) 00000000 00000000 ? : \n"
                     "5 clk E DebugEvent_Breakpoint 00000000\n"
                     "5 clk E PMUOverflow_COUNTER0_EVENT0\n"
                     "5 clk E PMU_Snapshot\n"
                     "5 clk E WFI_END\n"
                     "5 clk E WFE_END\n"
                     "5 clk TTW DTLB VMSA 0:0 000000000000 (ABORTED)\n"
                     "5 clk CACHE MAINTENANCE Data cache Invalidate All 00000000\n"
                     "5 clk MR4 00000100 04030201 (ABORTED)\n"
                     "5 clk R r1 00000002\n"
                     "5 clk R sctlr_s 00000005\n"
                     "5 clk R httbr 00000000:00000000\n"
                     "5 clk R sysreg#0 00000000\n"
                     "5 clk SPE 0 000000000000 \n"
                     "5 clk SPE_DISCARDED 0 000000000000 \n"
                     "5 clk BTE 000000000000 00000000 00\n"
                     "5 clk ETE   # TraceInfo\n"
                     "5 clk GPTW ISIDE L0 000000000000 0000000000000000 : 0000000000000000 \n"
                     "5 clk HDBSS ENTRY_INDEX=0 ENTRY_ADDR=0x0000000000000000 ENTRY_DATA=0x0000000000000000 "
                     "IPA=0x0000000000000000 NSIPA=0 TTWL=0 VALID=0\n");
}

// With trace_memory the accesses just outside the core come after the core's
// own loads and stores and before its registers; a reset leaves none behind.
TEST(PirnCoreLines, MemoryAccessesOutsideTheCoreFollowItsLoadsAndStores)
{
    // Parameter 105 is trace_memory. It is off by default, so the other tests attach the two
    // memory access sources without getting lines from them.
    PirnTraced traced(lacking({}, {value(105, 1)}));
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::vector<uint8_t> const data = {1, 2, 3, 4};
    traced.begin(5);
    traced.core.instruction({{"INST_COUNT", 5}, {"ISET", 4}}, [&] {
        // The register is fired first and the core's own load last, the opposite of how they are
        // written. The write outside the core is also sent before the read, yet the read's line
        // comes first.
        traced.fire("CORE_REGS", {{"PHYS_ID", 1}, {"VALUE", 2}});
        traced.fire("MEMORY_WRITE_ACCESS", {{"SIZE", 4}, {"ADDR", 0x80000020}, {"RESPONSE", 1}, {"DATA", data}});
        traced.fire("MEMORY_READ_ACCESS", {{"SIZE", 4}, {"ADDR", 0x80000010}, {"RESPONSE", 1}, {"DATA", data}});
        traced.fire("CORE_LOADS", {{"VADDR", 0x100}, {"SIZE", 4}, {"ELEMENT_SIZE", 4}, {"DATA", data}});
    });
    // An instruction with no events of its own. If the step's accesses were not cleared, the MR4
    // and MW4 lines of instruction 5 would appear again under 6.
    traced.core.instruction({{"INST_COUNT", 6}, {"ISET", 4}}, [] {});
    std::string const trace = traced.finish();
    EXPECT_EQ(trace, "5 clk IT (5) 00000000 00000000 ? : \n"
                     "5 clk MR4 00000100 04030201 (ABORTED)\n"
                     "5 clk MR4 80000010 04030201\n"
                     "5 clk MW4 80000020 04030201\n"
                     "5 clk R r1 00000002\n"
                     "6 clk IT (6) 00000000 00000000 ? : \n");
}

// A reader sharing no code with the plug-in reads every line kind of the
// level's core: walks, granule lookups, maintenance, events, registers,
// profiling, packets, HDBSS and annotated addresses.
TEST(PirnCoreLines, AnIndependentReaderReadsTheLevelsLines)
{
    CoreSetup setup;
    // Turned on so that the granule lookup is traced and the load's address takes its suffix from
    // PAS.
    setup.rme = true;
    PirnTraced traced(setup);
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    // Nine bytes give the profiling sample a length that is not a multiple of eight, so the reader
    // meets an uneven dump. The load uses the same array with a SIZE of 4.
    std::vector<uint8_t> const data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    traced.begin(5);
    // The instruction starts at 0xffe and its two physical addresses differ, so its line carries
    // both of them.
    traced.core.instruction(
        {{"INST_COUNT", 5}, {"ISET", 4}, {"PC", 0xffe}, {"PADDR", 0x80000ffe}, {"PADDR2", 0x1000}}, [&] {
            traced.fire("MMU_TRANS",
                        {{"SIDE", 1}, {"PAGESIZE", 12}, {"VADDR", 0x1000}, {"PADDR", 0x80001000}, {"PAS", 2}});
            traced.fire("MMU_TTB_READ",
                        {{"SIDE", 1}, {"DESC_KIND", 1}, {"STAGE", 1}, {"LEVEL", 3}, {"DATA", 0x0060000080002743}});
            traced.fire("MMU_D128_TTB_WRITE", {{"SIDE", 1}, {"STAGE", 2}, {"LEVEL", 0xff}, {"DATA_LOW", 3}});
            traced.fire("GPT_LOOKUP", {{"LEVEL", 1}, {"DATA", 0xf1}, {"PAGEBITS", 25}});
            traced.fire("CACHE_MAINTENANCE_OP", {{"SIDE", 1}, {"DATA", 0x1040}});
            // The load runs from 0x1ffe to 0x2001, while the one translation sent covers 0x1000 to
            // 0x1fff. The reader thus gets an address of which just the first part is translated.
            traced.fire("CORE_LOADS", {{"VADDR", 0x1ffe}, {"SIZE", 4}, {"ELEMENT_SIZE", 4}, {"DATA", data}});
            traced.fire("CP15_WRITE64", {{"CRm", 3}, {"opc", 3}});
            traced.fire("SYSREG_UPDATE64", {{"REG", 0x4600}, {"VALUE", 1}});
            traced.fire("SYSREG_UPDATE128", {{"REG", 0x4000}, {"VALUE", 1, 2}});
            traced.fire("SBP_SAMPLE_RECORDED", {{"SIZE", 9}, {"DATA", data}});
            traced.fire("PMU_COUNTER_OVERFLOW", {{"COUNTER_GROUP", 1}});
            traced.fire("DEBUG_EVENT", {{"EVENT", 77}});
            traced.fire("Ravlen.Why.why_branch_target_exception", {{"BTYPE", 2}});
            traced.fire("ETE_PACKETS", {{"TYPE", 1}, {"PACKET", withZero("A 1")}});
            traced.fire("HDBSS", {{"WAS_ABORTED", 1}});
            traced.fire("WFI_END");
        });
    (void)traced.finish();
    // The trace is finished before the reader opens it by path, so the file is complete, and the
    // fixture is still alive, so the temporary directory exists. The second value is what the
    // reader printed, a count for each kind of line.
    auto const [status, said] = pellam_test::readWithReader(traced.path);
    EXPECT_EQ(status, 0) << said << readFile(traced.path);
    // The counts follow from the events above: E 3 is the PMU overflow, the debug event and the
    // WFI end, and R 3 is one CP15 and two system register writes. The reader counts the TTU line
    // of the 128-bit write together with the TTW line, hence TTW 2. MMU_TRANS gives no line of its
    // own. An event added to the callback changes these numbers.
    EXPECT_EQ(said, "BTE 1\nCACHE MAINTENANCE 1\nE 3\nETE 1\nGPTW 1\nHDBSS 1\nIT 1\nM 1\nR 3\nSPE 1\n"
                    "TTW 2\n")
        << readFile(traced.path);
}

// Unbuffered, each line of the level is in the file directly after its
// event, with its prefix.
TEST(PirnCoreLines, UnbufferedLinesAreWrittenAtOnce)
{
    CoreSetup setup;
    // Parameter 20 set to 1 turns buffering off. Without it the file could not be relied on before
    // finish().
    setup.values = {value(20, 1)};
    PirnTraced traced(setup);
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    traced.begin(5);
    // The file as it stood after each event, read while the plug-in was still running. The checks
    // come after the instruction, so a failure cannot leave the callback halfway.
    std::vector<std::string> seen;
    traced.core.instruction({{"INST_COUNT", 5}}, [&] {
        traced.fire("MMU_TTB_READ", {{"SIDE", 1}, {"ABORTED", 1}});
        seen.push_back(readFile(traced.path));
        traced.fire("WFI_END");
        seen.push_back(readFile(traced.path));
    });
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_NE(seen[0].find("5 clk TTW DTLB VMSA 0:0 000000000000 (ABORTED)\n"), std::string::npos) << seen[0];
    // Shows that the first copy was taken between the two events: it holds the walk but not yet
    // the WFI line. Otherwise both checks could pass on one late write.
    EXPECT_EQ(seen[0].find("E WFI_END"), std::string::npos) << seen[0];
    EXPECT_NE(seen[1].find("5 clk E WFI_END\n"), std::string::npos) << seen[1];
}

// A debug target for the simulation event lines, which this level writes.
struct StoppingVOKA : FakeVOKA
{
    // Offers itself under the single name vexal.VOKA2 and answers null to others; the version
    // arguments are ignored.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, "vexal.VOKA2") == 0 ? this : nullptr;
    }
    // Accepts a callback without keeping it. Nothing here ever calls back, so the test has to
    // drive the plug-in's callback object by itself.
    R VOKAXfaceAddCallback(vexal::VOKACallbackObj*, uint8_t const*) override { return vexal::VOKA_STATUS_OK; }
    R VOKAXfaceRemoveCallback(vexal::VOKACallbackObj*) override { return vexal::VOKA_STATUS_OK; }
};

TEST(PirnCoreLines, SimulationStoppedLine)
{
    // Declared before the fixture, as is `name`, so both are destroyed after it. The plug-in and
    // the core's trace hold pointers to them until then.
    StoppingVOKA target;
    std::string const name = "sys.cpu0";
    PirnTraced traced;
    // The fixture has already registered once without a debug target, so the target can take part
    // only in another registration.
    traced.core.trace.setDebugInterface(&target, &name);
    // Registered again with the target in place: a fresh instance.
    traced.instance.reset(nullptr);
    std::vector<vexal::VOKAParameterValue_t> const values = {text(0, traced.path), value(14, 1)};
    // The old instance was released separately beforehand. Passing the new one straight to reset
    // would construct it while the old one still existed, with both using the same trace path.
    traced.instance.reset(new DorvikPirn("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
    CaptureStdout();
    CaptureStderr();
    // Checked directly because the fixture's `result` still holds the status of the first
    // registration.
    ASSERT_EQ(traced.instance->RegisterSimulation(&traced.simulation.registry), vexal::VOKA_STATUS_OK);
    (void)GetCapturedStdout();
    (void)GetCapturedStderr();
    ASSERT_NE(traced.instance->debugCallback(), nullptr);
    // Sets the instruction count that the next line carries. No instruction is run, so 1234 in the
    // expected text can come from nowhere else.
    traced.core.fire("PERIODIC", {{"INST_COUNT", 1234}});
    // Stands for the target reporting that it stopped; the plug-in writes the event line from this
    // call.
    traced.instance->debugCallback()->modeChange(vexal::VOKA_EXECMODE_Stop, 0);
    std::vector<std::string> const lines = linesWith(traced.finish(), "E ");
    std::string const trace = readFile(traced.path);
    // The line names VOKA between the unit and the event, unlike the lines of the core's own
    // events, so the prefix is part of the searched text.
    EXPECT_NE(trace.find("1234 clk VOKA E simulation_stopped\n"), std::string::npos) << trace;
}

}  // namespace test_pirn_core
