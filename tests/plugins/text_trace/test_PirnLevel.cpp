// The memory-system level: which component kinds get an object under which
// options.
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PerComponent.h"
#include "stand-ins/zentra/TraceTables.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_pirn_level {

using dorvik_test::value;
using Kind = DorvikPirn::Kind;

struct DeletePirn
{
    void operator()(DorvikPirn* instance) const { instance->Release(); }
};
using PirnInstance = std::unique_ptr<DorvikPirn, DeletePirn>;

PirnInstance instantiatePirn(std::vector<vexal::VOKAParameterValue_t> const& values)
{
    return PirnInstance(new DorvikPirn("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
}

TEST(PirnLevel, KindTextsAreWholeAndCaseSensitive)
{
    struct Case
    {
        char const* type;
        Kind kind;
    };
    Case const cases[] = {
        {"TLB", Kind::TLB},
        {"WALKCACHE", Kind::WalkCache},
        {"PIPTCache", Kind::PIPTCache},
        {"PVCache", Kind::PVCache},
        {"WendraLogger", Kind::WendraLogger},
        {"AtomicOpBusFilter", Kind::AtomicOpBusFilter},
        {"LLRAMAtomicOpFilter", Kind::AtomicOpBusFilter},
        {"tlb", Kind::None},
        {"TLB ", Kind::None},
        {"WalkCache", Kind::None},
        {"BusSlave", Kind::None},
        {"", Kind::None},
        {nullptr, Kind::None},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type != nullptr ? c.type : "(null)");
        EXPECT_EQ(DorvikPirn::kindOf(c.type), c.kind);
    }
}

TEST(PirnLevel, OptionsAdmitKinds)
{
    struct Case
    {
        char const* what;
        std::vector<vexal::VOKAParameterValue_t> values;
        Kind kind;
        char const* name;
        bool admitted;
    };
    Case const cases[] = {
        {"TLB by default", {}, Kind::TLB, "tlb", true},
        {"TLB without trace_mmu", {value(101, 0)}, Kind::TLB, "tlb", false},
        {"walk cache without trace_mmu", {value(101, 0)}, Kind::WalkCache, "walkcache", false},
        {"cache without trace_cache", {value(102, 0)}, Kind::PIPTCache, "l2", false},
        {"PVCache without trace_cache", {value(102, 0), value(107, 1)}, Kind::PVCache, "llram", false},
        {"PVCache by default", {}, Kind::PVCache, "llram", true},
        {"atomic filter without trace_atomic", {value(107, 0)}, Kind::AtomicOpBusFilter, "filter", false},
        {"atomic filter by default", {}, Kind::AtomicOpBusFilter, "filter", true},
        {"bus logger DAP", {}, Kind::WendraLogger, "DAP", true},
        {"bus logger cluster0.DAP", {}, Kind::WendraLogger, "cluster0.DAP", true},
        {"bus logger cluster0.MYDAP", {}, Kind::WendraLogger, "cluster0.MYDAP", false},
        {"bus logger DAPX", {}, Kind::WendraLogger, "DAPX", false},
        {"bus logger .DAP", {}, Kind::WendraLogger, ".DAP", false},
        {"bus logger dap", {}, Kind::WendraLogger, "dap", false},
        {"DAP without trace_dap", {value(103, 0)}, Kind::WendraLogger, "DAP", false},
        {"any logger with bus accesses", {value(103, 0), value(10, 1)}, Kind::WendraLogger, "cluster0.MYDAP", true},
        {"no kind", {}, Kind::None, "DAP", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PirnInstance const instance = instantiatePirn(c.values);
        EXPECT_EQ(instance->admits(c.kind, c.name), c.admitted);
    }
}

// Registration hands each component placed under a core to the level's
// hooks; an atomic filter below no core also goes to every further core,
// with the atomics-only flag and without noteComponentKind.
class RecordingLevel : public Dorvik
{
public:
    RecordingLevel(uint32_t count, vexal::VOKAParameterValue_t const* values) : Dorvik("TRACE.test", count, values) {}

    std::vector<std::string> calls;

private:
    std::unique_ptr<PerComponent> createPerComponent(RUVO::v1::ComponentTraceInterface* trace,
                                                     std::string const& coreShortName,
                                                     std::string const& componentShortName,
                                                     std::shared_ptr<dorvik::TraceStream> const& stream,
                                                     char const* /*type*/) override
    {
        calls.push_back("make " + componentShortName + " under " + coreShortName);
        return std::make_unique<PerComponent>(*this, trace, coreShortName, stream);
    }
    bool attachComponent(PerComponent& component, char const* /*type*/, bool atomicsOnly) override
    {
        calls.push_back(std::string(atomicsOnly ? "attach atomics of " : "attach ") + component.shortName());
        return true;
    }
    void noteComponentKind(PerComponent& /*component*/, PerComponent& core, char const* /*type*/) override
    {
        calls.push_back("note under " + core.shortName());
    }
};

TEST(PirnLevel, AtomicFiltersBelowNoCoreGoToEveryCore)
{
    zg_test::TempDir dir;
    pellam_test::CoreShape noCore;
    for (std::size_t i = 0; i < zentra_standin::traceSourceCount(); ++i)
        noCore.without.insert(zentra_standin::traceSources()[i].name);
    pellam_test::TestCore cpu0, cpu1, cpu2, filter(noCore), other(noCore);
    zentra_standin::TraceFieldRow const fields[] = {zentra_standin::rows::u32("MASTER")};
    pellam_test::TableSource atomics({"ATOMIC_SLAVE_ACCESS", 0, fields, 1});
    filter.trace.addTraceSource(&atomics);
    {
        pellam_test::PellamSimulation simulation({{"sys.cpu0", &cpu0},
                                                  {"sys.cpu1", &cpu1},
                                                  {"sys.cpu2", &cpu2},
                                                  {"sys.filter", &filter},
                                                  {"sys.other", &other}});
        std::vector<vexal::VOKAParameterValue_t> const values = {dorvik_test::text(0, dir.path() + "/trace.log")};
        std::unique_ptr<RecordingLevel, dorvik_test::Release> instance(
            new RecordingLevel(static_cast<uint32_t>(values.size()), values.data()));
        testing::internal::CaptureStdout();
        EXPECT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
        (void)testing::internal::GetCapturedStdout();
        EXPECT_EQ(instance->calls, (std::vector<std::string>{"make filter under cpu0", "attach cpu0", "note under cpu0",
                                                             "make other under cpu0", "attach cpu0", "note under cpu0",
                                                             "make filter under cpu1", "attach atomics of cpu1",
                                                             "make filter under cpu2", "attach atomics of cpu2"}));
    }
    filter.trace.removeTraceSource(&atomics);
}

}  // namespace test_pirn_level
