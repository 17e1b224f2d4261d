#ifndef TESTS_PLUGINS_TEXT_TRACE_PELLAMCORE_H
#define TESTS_PLUGINS_TEXT_TRACE_PELLAMCORE_H

// A traced core of our own for the line tests: the sources a core offers the
// text trace, declared as rows like the stand-in's models declare theirs, but
// with the enumerations the expected lines name (VECTOR 8 "SVC", MODE 0x13
// "svc", a gap in PHYS_ID). Sources can be left out and the PC cut to 4
// bytes; a simulation registry hands one or more such cores to the plug-in.

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"
#include "stand-ins/zentra/TraceSources.h"
#include "stand-ins/zentra/TraceTables.h"

#include "tests/support/ManualScheduler.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellam_test {

using zentra_standin::TableSource;
using zentra_standin::TraceEnumElement;
using zentra_standin::TraceFieldRow;
using zentra_standin::TraceSourceRow;
using zentra_standin::TraceValue;

using namespace zentra_standin::rows;

constexpr TraceEnumElement kProfiles[] = {{0, "AR"}, {1, "M"}, {2, "A64"}};
constexpr TraceEnumElement kFeatures[] = {{1, "HAS_RME"}};
constexpr TraceEnumElement kModes[] = {{0x10, "usr"}, {0x13, "svc"}, {0x17, "abt"}};
// PHYS_ID 3 has no element: its lines show an empty name.
constexpr TraceEnumElement kPhysIds[] = {{0, "R0_usr"}, {1, "R1_usr"},  {2, "R2_usr"}, {4, "R4_usr"},
                                         {8, "R8_fiq"}, {13, "SP_svc"}, {14, "LR"},    {15, "PC"}};
constexpr TraceEnumElement kVectors[] = {{8, "SVC"}, {0x14, "HVC"}, {0x18, "IRQ"}};

/// What a core of the tests is made of.
struct CoreShape
{
    uint8_t profile = 0;        // CORE_INFO's ARCH_PROFILE
    bool wideAddresses = true;  // an 8-byte PC, VADDR and TARGET_PC
    bool localTime = false;     // INST has LOCAL_TIME (the simulation time is written)
    bool instMode = false;      // INST has MODE
    uint64_t quantum = 0;       // with the start count 1 of the line tests, a core waits for PERIODIC
    uint8_t memArch = 0;
    std::set<std::string> without;  // sources left out
};

/// The rows of one core: built once per shape, kept for the sources' life.
class CoreRows
{
public:
    explicit CoreRows(CoreShape const& shape)
    {
        auto address = [&](char const* name) { return shape.wideAddresses ? u64(name) : u32(name); };
        add("CORE_INFO", {named("ARCH_PROFILE", 1, kProfiles), u8("MEM_ARCH"), u64("QUANTUM_SIZE"),
                          named("DETAILED_CORE_FEATURES", 4, kFeatures)});
        std::vector<TraceFieldRow> inst = {address("PC"), u32("OPCODE")};
        if (shape.instMode)
            inst.push_back(named("MODE", 1, kModes));
        for (TraceFieldRow const& field :
             {u8("ISET"), flag("NS"), u8("SECURITY_STATE"), u8("ITSTATE"), u64("INST_COUNT")})
            inst.push_back(field);
        if (shape.localTime)
            inst.push_back(u64("LOCAL_TIME"));
        for (TraceFieldRow const& field :
             {text("DISASS"), u8("SIZE"), address("PADDR"), flag("NSDESC"), address("PADDR2"), flag("NSDESC2")})
            inst.push_back(field);
        add("INST", inst);
        add("INST_START", {});
        add("INST_END", {});
        add("CCFAIL", {});
        add("CORE_REGS", {named("PHYS_ID", 1, kPhysIds), u32("VALUE")});
        add(shape.profile == 1 ? "XPSR" : "CPSR", {u64("VALUE")});
        add("SPSR", {u32("VALUE"), named("MODE", 1, kModes)});
        add("VFP_S_REGS", {u8("ID"), u32("VALUE"), u8("ALIASING"), u32("MASK")});
        add("VFP_D_REGS", {u8("ID"), u64("VALUE"), u8("ALIASING")});
        add("VFP_Q_REGS", {u8("ID"), u128("VALUE"), u8("ALIASING")});
        add("VFP_SYS_REGS", {u8("ID"), u32("VALUE")});
        std::vector<TraceFieldRow> const coprocessor = {
            u8("CRn"),    u8("opc1"),           u8("CRm"),     u8("opc2"),      flag("NS"),
            u32("VALUE"), u32("UPDATED_VALUE"), flag("UNDEF"), text("REG_NAME")};
        add("CP15_WRITE", coprocessor);
        add("CP14_WRITE", coprocessor);
        add("MEMMAP_DEBUG_WRITE", {u64("ADDR"), u8("EXT"), u32("VALUE"), flag("UNDEF"), text("REG_NAME")});
        std::vector<TraceFieldRow> const access = {address("VADDR"), u8("RESPONSE"),    u8("LOCK"),
                                                   u8("TRANS"),      u16("SIZE"),       u8("ELEMENT_SIZE"),
                                                   bytes("DATA"),    u8("TAG_CHECKED"), u8("TAG_CHECKED2"),
                                                   u8("PADDR_TAG"),  u8("ACCESS_TYPE")};
        add("CORE_LOADS", access);
        add("CORE_STORES", access);
        add("DATA_CACHE_ZERO", {address("VADDR"), u8("RESPONSE"), u16("SIZE"), u8("TAG_CHECKED"), u8("PADDR_TAG")});
        add("DATA_CACHE_SET_ALLOC_TAGS", {address("VADDR"), u8("RESPONSE"), u16("SIZE"), u8("TAG")});
        add("MEMTAG_LOADS", {address("VADDR"), u8("RESPONSE"), u8("NUM_GRANULES"), bytes("TAGS")});
        add("MEMTAG_STORES", {address("VADDR"), u8("RESPONSE"), u8("NUM_GRANULES"), bytes("TAGS")});
        add("CORE_ENDIAN", {u8("BE8")});
        add("EXCEPTION", {address("PC"), named("VECTOR", 2, kVectors)});
        add("EXCEPTION_END", {});
        add("MODE_CHANGE", {named("MODE", 1, kModes)});
        add("BRA_DIR", {address("PC"), address("TARGET_PC"), u8("TARGET_ISET"), u64("INST_COUNT")});
        add("BRA_INDIR", {address("PC"), address("TARGET_PC"), u8("TARGET_ISET"), u64("INST_COUNT")});
        add("EXCEPTION_RETURN", {address("PC"), u8("ISET"), u64("INST_COUNT")});
        add("PERIODIC", {u64("INST_COUNT")});
        add("SYNC", {});
        add("SYSCALL", {u32("IMM")});
        add("EVENT", {text("MESSAGE")});
        for (auto it = rows_.begin(); it != rows_.end();) {
            if (shape.without.count(it->name) != 0)
                it = rows_.erase(it);
            else
                ++it;
        }
    }

    std::vector<TraceSourceRow> const& rows() const { return rows_; }

private:
    void add(char const* name, std::vector<TraceFieldRow> fields)
    {
        fields_.push_back(std::make_unique<std::vector<TraceFieldRow>>(std::move(fields)));
        rows_.push_back({name, 0, fields_.back()->data(), fields_.back()->size()});
    }

    std::vector<std::unique_ptr<std::vector<TraceFieldRow>>> fields_;
    std::vector<TraceSourceRow> rows_;
};

/// A value of a field by name: an integer, or a text or byte array.
struct Field
{
    Field(char const* fieldName, uint64_t number) : name(fieldName) { value.integer = number; }
    /// `chars` must end with a zero (a literal).
    Field(char const* fieldName, std::string_view chars) : name(fieldName)
    {
        value.data = chars.data();
        value.length = static_cast<uint16_t>(chars.size());
    }
    Field(char const* fieldName, std::vector<uint8_t> const& array) : name(fieldName)
    {
        value.data = array.data();
        value.length = static_cast<uint16_t>(array.size());
    }
    Field(char const* fieldName, uint64_t low, uint64_t high) : name(fieldName)
    {
        value.integer = low;
        value.high = high;
    }
    char const* name;
    TraceValue value;
};

/// The source of that name among `sources`, or null.
inline TableSource* findSource(std::vector<std::unique_ptr<TableSource>> const& sources, char const* name)
{
    for (auto const& made : sources) {
        if (std::strcmp(made->row().name, name) == 0)
            return made.get();
    }
    return nullptr;
}

/// Fires `source` (nothing when null) with the given fields; the others are
/// 0 or empty.
inline void fireSource(TableSource* source, std::vector<Field> const& fields)
{
    if (source == nullptr)
        return;
    TraceSourceRow const& row = source->row();
    // On the stack: firing allocates nothing of the test's own.
    std::array<TraceValue, 32> values{};
    if (row.fieldCount > values.size())
        return;
    for (Field const& field : fields) {
        for (std::size_t i = 0; i < row.fieldCount; ++i) {
            if (std::strcmp(row.fields[i].name, field.name) == 0)
                values[i] = field.value;
        }
    }
    source->fire(values.data());
}

/// One core: its component trace with a source per row.
class TestCore
{
public:
    explicit TestCore(CoreShape shape = {}) : shape_(std::move(shape)), rows_(shape_)
    {
        for (TraceSourceRow const& row : rows_.rows()) {
            sources_.push_back(std::make_unique<TableSource>(row));
            trace.addTraceSource(sources_.back().get());
        }
        coreInfo_ = {TraceValue{shape_.profile}, TraceValue{shape_.memArch}, TraceValue{shape_.quantum}, TraceValue{0}};
        if (TableSource* info = source("CORE_INFO"))
            info->setState(coreInfo_.data());
        endian_ = {TraceValue{0}};
        if (TableSource* endian = source("CORE_ENDIAN"))
            endian->setState(endian_.data());
    }
    ~TestCore()
    {
        for (auto& made : sources_)
            trace.removeTraceSource(made.get());
    }
    TestCore(TestCore const&) = delete;
    TestCore& operator=(TestCore const&) = delete;

    TableSource* source(char const* name) { return findSource(sources_, name); }

    /// Fires `name` with the given fields; the others are 0 or empty.
    void fire(char const* name, std::vector<Field> const& fields = {}) { fireSource(source(name), fields); }

    /// One instruction as the stand-in's cores report it: INST_START, INST,
    /// what `during` fires, INST_END.
    template <class During>
    void instruction(std::vector<Field> const& inst, During during)
    {
        fire("INST_START");
        fire("INST", inst);
        during();
        fire("INST_END");
    }
    void instruction(std::vector<Field> const& inst)
    {
        instruction(inst, [] {});
    }

    /// The byte order a state dump reports (at each enable).
    void setBe8(bool on) { endian_[0].integer = on ? 1 : 0; }

    zg::ComponentTrace trace;

private:
    CoreShape shape_;
    CoreRows rows_;
    std::vector<std::unique_ptr<TableSource>> sources_;
    std::vector<TraceValue> coreInfo_;
    std::vector<TraceValue> endian_;
};

/// A traced component that is no core: a source per row (less the ones
/// left out) and its kind as its type.
class TestComponent final : public zg::ComponentTrace
{
public:
    template <std::size_t N>
    TestComponent(char const* type, TraceSourceRow const (&rows)[N], std::set<std::string> const& without = {})
        : TestComponent(type, std::vector<TraceSourceRow const*>(), without)
    {
        for (TraceSourceRow const& source : rows)
            add(source, without);
    }
    /// The rows must outlive the component.
    TestComponent(char const* type, std::vector<TraceSourceRow const*> const& rows,
                  std::set<std::string> const& without = {})
        : type_(type)
    {
        for (TraceSourceRow const* source : rows)
            add(*source, without);
    }
    ~TestComponent() override
    {
        for (auto& made : sources_)
            removeTraceSource(made.get());
    }
    TestComponent(TestComponent const&) = delete;
    TestComponent& operator=(TestComponent const&) = delete;

    char const* GetComponentType() override { return type_; }

    TableSource* source(char const* name) { return findSource(sources_, name); }
    void fire(char const* name, std::vector<Field> const& fields = {}) { fireSource(source(name), fields); }

private:
    void add(TraceSourceRow const& source, std::set<std::string> const& without)
    {
        if (without.count(source.name) != 0)
            return;
        sources_.push_back(std::make_unique<TableSource>(source));
        addTraceSource(sources_.back().get());
    }

    char const* type_;
    std::vector<std::unique_ptr<TableSource>> sources_;
};

/// The simulation's interface registry at the last registration phase over
/// the given cores and other traced components (by path).
class PellamSimulation
{
public:
    explicit PellamSimulation(std::vector<std::pair<std::string, TestCore*>> const& cores,
                              std::vector<std::pair<std::string, vexal::Plexon*>> const& components = {})
    {
        std::map<std::string, vexal::Plexon*> byPath(components.begin(), components.end());
        for (auto const& [path, core] : cores)
            byPath[path] = &core->trace;
        traceManager = std::make_unique<ZGTraceManager>(byPath);
        registry.RegisterInterface("zg.ComponentRegistry", 0, &componentRegistry);
        componentRegistry.registerComponent("scheduler", &scheduler);
        registry.RegisterInterface("SystemTraceInterface1", 0, traceManager.get());
    }

    std::unique_ptr<ZGTraceManager> traceManager;
    zg::SimpleComponentRegistry componentRegistry;
    zg_test::ManualScheduler scheduler;
    vexal::PlexonRegistry registry{"simulation", false};
};

}  // namespace pellam_test

#endif
