#ifndef TESTS_PLUGINS_TEXT_TRACE_V8TESTCORE_H
#define TESTS_PLUGINS_TEXT_TRACE_V8TESTCORE_H

// A core traced at the 64-bit level for the line tests: the line tests' own
// core with the stand-in's sources of a 64-bit core added, the 64-bit,
// vector, matrix, system-register and generic sources replaced by rows naming
// what the expected lines show, and the level instantiated on it.

#include "plugins/text_trace/DorvikV8.h"
#include "plugins/text_trace/V8Core.h"
#include "stand-ins/zentra/TraceTables.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace v8_test {

using namespace pellam_test;
using dorvik_test::readFile;

struct DeleteV8
{
    void operator()(DorvikV8* instance) const { instance->Release(); }
};

// Rows of the test's own for the 64-bit sources, naming what the lines show.
constexpr char kLongName[] = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ";
// 0x11e is keyed by its low 8 bits, 30.
constexpr TraceEnumElement kRegs64[] = {{0, "X0"}, {0x11e, "SP_EL1"}, {31, kLongName}};
constexpr TraceEnumElement kVectors[] = {{0, "Z0"}, {1, "Z1"}, {0x10000, "P0"}};
constexpr TraceEnumElement kAltVectors[] = {{0, "ALT0"}};
constexpr TraceEnumElement kMatrix[] = {{5, "ZA5"}};
// 0x123 has an empty name: it prints as a number.
constexpr TraceEnumElement kSysregs[] = {{0x5a8, "TTBR0_EL1"}, {0x123, ""}};
constexpr TraceEnumElement kSignals[] = {{0, "nIRQ"}, {1, "nFIQ"}};

constexpr TraceFieldRow kCoreRegs64[] = {named("ID", 1, kRegs64), u64("VALUE")};
constexpr TraceFieldRow kCoreRegs64NoValue[] = {named("ID", 1, kRegs64)};
constexpr TraceFieldRow kVectorRegs[] = {named("ID", 4, kVectors), bytes("VALUE")};
constexpr TraceFieldRow kAltVectorRegs[] = {named("ID", 4, kAltVectors), bytes("VALUE")};
constexpr TraceFieldRow kMatrixRegs[] = {named("ID", 2, kMatrix), bytes("VALUE")};
constexpr TraceFieldRow kSysreg64[] = {named("REGNUM", 4, kSysregs), u64("VALUE"), u64("UPDATED_VALUE")};
constexpr TraceFieldRow kSysreg128[] = {named("REGNUM", 4, kSysregs), u128("VALUE"), u128("UPDATED_VALUE")};
constexpr TraceFieldRow kSysreg64Numbered[] = {u32("REGNUM"), u64("VALUE"), u64("UPDATED_VALUE")};
constexpr TraceFieldRow kSignal[] = {u32("NUMBER"), flag("ASSERTED"), named("SIGNAL", 1, kSignals),
                                     zentra_standin::rows::text("DESCRIPTION")};
constexpr TraceFieldRow kReason[] = {u8("CODE")};

template <std::size_t N>
TraceSourceRow row(char const* name, TraceFieldRow const (&fields)[N])
{
    return {name, 0, fields, N};
}

/// The 64-bit sources of these tests, by name.
inline std::vector<TraceSourceRow> v8Rows()
{
    return {row("CORE_REGS64", kCoreRegs64),      row("SVE_REG_WRITE", kVectorRegs),
            row("SVE_REG_UPDATE", kVectorRegs),   row("RUSKO_REG_WRITE", kAltVectorRegs),
            row("SME_REG_WRITE", kMatrixRegs),    row("SYSREG_WRITE64", kSysreg64),
            row("SYSREG_WRITE128", kSysreg128),   row("SIGNAL", kSignal),
            row("INFO_EXCEPTION_REASON", kReason)};
}

/// What the traced core has and how the level is set.
struct V8Setup
{
    uint8_t profile = 2;
    std::set<std::string> without;  // sources left out, of the test's rows or the stand-in's
    std::vector<vexal::VOKAParameterValue_t> values;
    std::vector<TraceSourceRow> replaced;  // rows in place of the test's rows of the same name
    std::vector<std::pair<std::string, vexal::Plexon*>> components;  // other traced components, by path
};

inline V8Setup lacking(std::set<std::string> without, std::vector<vexal::VOKAParameterValue_t> values = {},
                       uint8_t profile = 2)
{
    V8Setup setup;
    setup.profile = profile;
    setup.without = std::move(without);
    setup.values = std::move(values);
    return setup;
}

// One core traced to a file from instruction 1 on (start count 1, quantum
// 0: `begin` sets the counter through PERIODIC).
struct V8Traced
{
    explicit V8Traced(V8Setup const& setup = {})
        : core(shapeOf(setup)), simulation({{"sys.cpu0", &core}}, setup.components)
    {
        // The sources keep a reference to their rows.
        rows = v8Rows();
        for (TraceSourceRow const& replacement : setup.replaced) {
            for (TraceSourceRow& kept : rows) {
                if (std::strcmp(kept.name, replacement.name) == 0)
                    kept = replacement;
            }
        }
        for (TraceSourceRow const& made : rows)
            add(made, setup);
        for (std::size_t i = 0; i < zentra_standin::traceSourceCount(); ++i) {
            TraceSourceRow const& made = zentra_standin::traceSources()[i];
            if ((made.kinds & (1U << zentra_standin::kTraceCoreA64)) != 0 && core.source(made.name) == nullptr &&
                find(made.name) == nullptr)
                add(made, setup);
        }
        std::vector<vexal::VOKAParameterValue_t> values = {dorvik_test::text(0, path), dorvik_test::value(14, 1)};
        values.insert(values.end(), setup.values.begin(), setup.values.end());
        instance.reset(new DorvikV8("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        result = instance->RegisterSimulation(&simulation.registry);
        (void)testing::internal::GetCapturedStdout();
        messages = testing::internal::GetCapturedStderr();
    }
    ~V8Traced()
    {
        instance.reset();
        for (auto& source : added)
            core.trace.removeTraceSource(source.get());
    }
    V8Traced(V8Traced const&) = delete;
    V8Traced& operator=(V8Traced const&) = delete;

    static CoreShape shapeOf(V8Setup const& setup)
    {
        CoreShape shape;
        shape.profile = setup.profile;
        return shape;
    }
    void add(TraceSourceRow const& made, V8Setup const& setup)
    {
        if (setup.without.count(made.name) != 0)
            return;
        added.push_back(std::make_unique<TableSource>(made));
        core.trace.addTraceSource(added.back().get());
    }
    TableSource* find(char const* name) { return findSource(added, name); }

    DorvikV8::PerComponentV8& perCore()
    {
        return static_cast<DorvikV8::PerComponentV8&>(*instance->cores()[0].perCore);
    }
    void begin(uint64_t count) { core.fire("PERIODIC", {{"INST_COUNT", count - 1}}); }
    /// An A64 instruction at `pc`, located at the same physical address,
    /// during which `during` fires.
    template <class During>
    void instruction(uint64_t pc, uint64_t count, During during)
    {
        core.instruction({{"PC", pc},
                          {"OPCODE", 0xd503201f},
                          {"ISET", 4},
                          {"PADDR", pc},
                          {"PADDR2", pc},
                          {"INST_COUNT", count},
                          {"DISASS", "NOP"}},
                         during);
    }
    /// Fires a source of the core or one of the added ones.
    void fire(char const* name, std::vector<Field> const& fields = {})
    {
        if (TableSource* source = find(name))
            fireSource(source, fields);
        else
            core.fire(name, fields);
    }
    /// The trace of one instruction, the fifth, during which `during` fires.
    template <class During>
    std::string oneStep(During during)
    {
        begin(5);
        instruction(0x8000, 5, during);
        return finish();
    }
    std::string finish()
    {
        instance.reset();
        return readFile(path);
    }

    zg_test::TempDir dir;
    std::string path = dir.path() + "/trace.log";
    TestCore core;
    std::vector<TraceSourceRow> rows;
    std::vector<std::unique_ptr<TableSource>> added;
    PellamSimulation simulation;
    std::unique_ptr<DorvikV8, DeleteV8> instance;
    vexal::VOKAReturn_t result = vexal::VOKA_STATUS_GeneralError;
    std::string messages;
};

}  // namespace v8_test

#endif
