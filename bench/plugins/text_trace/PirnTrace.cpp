// The memory-system level's cost per step of a core, beside its floor:
//   BM_PirnStepWithoutMmuPart: an instruction whose step holds a walk, a
//     translation and an 8-byte load, traced with trace_mmu off, so the core
//     has no MMU part (the floor);
//   BM_PirnStepWithWalk: the same step with the MMU part: the walk's TTW line,
//     the translation recorded and the load's address annotated (goal: at
//     most 2 times the floor).
// Both trace a stand-in A64 core to /dev/null.

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"
#include "plugins/text_trace/DorvikPirn.h"
#include "stand-ins/zentra/TraceSources.h"

#include "tests/support/ManualScheduler.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pirn_bench {

using zentra_standin::TableSource;
using zentra_standin::TraceValue;

/// The values of one firing of a source, set by field name.
class Firing
{
public:
    explicit Firing(TableSource* source) : source_(source) {}
    Firing& set(char const* name, uint64_t value)
    {
        for (std::size_t i = 0; i < source_->row().fieldCount && i < values_.size(); ++i) {
            if (std::strcmp(source_->row().fields[i].name, name) == 0)
                values_[i].integer = value;
        }
        return *this;
    }
    Firing& bytes(char const* name, unsigned char const* data, uint16_t length)
    {
        for (std::size_t i = 0; i < source_->row().fieldCount && i < values_.size(); ++i) {
            if (std::strcmp(source_->row().fields[i].name, name) == 0) {
                values_[i].data = data;
                values_[i].length = length;
            }
        }
        return *this;
    }
    void fire() { source_->fire(values_.data()); }

private:
    TableSource* source_;
    std::array<TraceValue, 32> values_{};
};

/// A stand-in A64 core traced by a DorvikPirn instance, stepping one
/// instruction with a data-side walk, its translation and a load.
class PirnCore
{
public:
    explicit PirnCore(bool traceMmu)
        : sources_(trace_, zentra_standin::kTraceCoreA64), start_(sources_.find("INST_START")),
          inst_(sources_.find("INST")), walk_(sources_.find("MMU_TTB_READ")), translation_(sources_.find("MMU_TRANS")),
          load_(sources_.find("CORE_LOADS")), end_(sources_.find("INST_END"))
    {
        coreInfo_ = {TraceValue{2}, TraceValue{0}, TraceValue{10000}, TraceValue{0}};
        sources_.find("CORE_INFO")->setState(coreInfo_.data());
        endian_ = {TraceValue{0}};
        sources_.find("CORE_ENDIAN")->setState(endian_.data());
        inst_.set("PC", 0x8000).set("PADDR", 0x8000).set("PADDR2", 0x8000).set("OPCODE", 0xf9400020).set("ISET", 4);
        walk_.set("SIDE", 1).set("DESC_KIND", 1).set("STAGE", 1).set("LEVEL", 3).set("PADDR", 0x80001018);
        walk_.set("DATA", 0x0060000080002743).set("OUTADDR", 0x80002000);
        translation_.set("SIDE", 1).set("PAGESIZE", 12).set("VADDR", 0x2000).set("PADDR", 0x80002000);
        translation_.set("NSDESC", 1);
        load_.set("VADDR", 0x2000).set("RESPONSE", 1).set("SIZE", 8).set("ELEMENT_SIZE", 8);
        load_.bytes("DATA", data_, sizeof data_);
        manager_ = std::make_unique<ZGTraceManager>(std::map<std::string, vexal::Plexon*>{{"bench.cpu0", &trace_}});
        registry_.RegisterInterface("zg.ComponentRegistry", 0, &components_);
        components_.registerComponent("scheduler", &scheduler_);
        registry_.RegisterInterface("SystemTraceInterface1", 0, manager_.get());
        std::vector<vexal::VOKAParameterValue_t> const values = {
            {0, vexal::VOKA_PARAM_STRING, 0, "/dev/null"},
            {19, vexal::VOKA_PARAM_INT, 1, ""},
            {101, vexal::VOKA_PARAM_INT, traceMmu ? 1 : 0, ""},
        };
        instance_.reset(new DorvikPirn("TRACE.bench", static_cast<uint32_t>(values.size()), values.data()));
        registered_ = instance_->RegisterSimulation(&registry_) == vexal::VOKA_STATUS_OK;
    }
    ~PirnCore()
    {
        instance_.reset();
        manager_.reset();
    }
    PirnCore(PirnCore const&) = delete;
    PirnCore& operator=(PirnCore const&) = delete;

    bool registered() const { return registered_; }

    void step()
    {
        inst_.set("INST_COUNT", ++count_);
        start_.fire();
        inst_.fire();
        walk_.fire();
        translation_.fire();
        load_.fire();
        end_.fire();
    }

private:
    struct Releaser
    {
        void operator()(DorvikPirn* instance) const { instance->Release(); }
    };

    zg::ComponentTrace trace_;
    zentra_standin::ComponentSources sources_;
    std::vector<TraceValue> coreInfo_;
    std::vector<TraceValue> endian_;
    Firing start_, inst_, walk_, translation_, load_, end_;
    unsigned char data_[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint64_t count_ = 0;
    std::unique_ptr<ZGTraceManager> manager_;
    zg::SimpleComponentRegistry components_;
    zg_test::ManualScheduler scheduler_;
    vexal::PlexonRegistry registry_{"simulation", false};
    std::unique_ptr<DorvikPirn, Releaser> instance_;
    bool registered_ = false;
};

void runSteps(benchmark::State& state, bool traceMmu)
{
    PirnCore core(traceMmu);
    if (!core.registered()) {
        state.SkipWithError("registration failed");
        return;
    }
    for (auto _ : state)
        core.step();
}

void BM_PirnStepWithoutMmuPart(benchmark::State& state)
{
    runSteps(state, false);
}
BENCHMARK(BM_PirnStepWithoutMmuPart);

void BM_PirnStepWithWalk(benchmark::State& state)
{
    runSteps(state, true);
}
BENCHMARK(BM_PirnStepWithWalk);

}  // namespace pirn_bench
