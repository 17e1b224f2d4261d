// The cost of the Pellam trace per step of a core, beside its floors in this
// binary:
//   BM_FwriteOfTheStepsBytes: fwrite of the bytes one traced step writes
//     (the floor of BM_TracedStep);
//   BM_TracedStep: an instruction with two core-register writes and an
//     8-byte load, traced to the same sink (goal: at most 4 times the floor);
//   BM_StepToAConsumerDoingNothing: the same events built into records for a
//     consumer that ignores them (the sources' own share of a traced step);
//   BM_StepWithoutPlugin: the same step's events with no consumer (the floor
//     of the next two);
//   BM_StepWithTraceWaiting: the plug-in registered but waiting for a start
//     count beyond the run (goal: at most 1.1 times);
//   BM_StepWithTraceToggledOff: the plug-in toggled off (goal: at most 1.1
//     times);
//   BM_FwriteOfARegisterWriteLine, BM_TracedRegisterWrite: one
//     interrupt-controller register write through the component's trace
//     object, its line formatted with its prefix and written, beside fwrite
//     of the same bytes (goal: at most 4
//     times); BM_FwriteOfAnItsCommandLine, BM_TracedItsCommand: the same for
//     the start of an ITS command; BM_RegisterWriteToAConsumerDoingNothing,
//     BM_ItsCommandToAConsumerDoingNothing: the same events built into
//     records for a consumer that ignores them (the model's share of the
//     traced side).
// The sink is /dev/null, so the file system's cost stays out of both sides.

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PerComponentGICv3.h"
#include "plugins/text_trace/TraceStream.h"
#include "stand-ins/zentra/TraceSources.h"

#include "StepBytes.h"
#include "tests/plugins/text_trace/GICv3TestComponent.h"
#include "tests/support/ManualScheduler.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dorvik_bench {

using zentra_standin::TableSource;
using zentra_standin::TraceValue;

/// One A64 core of the stand-in with the values of one step, optionally
/// traced by a Dorvik instance.
class Core
{
public:
    Core() : sources_(trace_, zentra_standin::kTraceCoreA64)
    {
        coreInfo_ = {TraceValue{2}, TraceValue{0}, TraceValue{10000}, TraceValue{0}};
        sources_.find("CORE_INFO")->setState(coreInfo_.data());
        endian_ = {TraceValue{0}};
        sources_.find("CORE_ENDIAN")->setState(endian_.data());
        start_ = sources_.find("INST_START");
        inst_ = sources_.find("INST");
        end_ = sources_.find("INST_END");
        regs_ = sources_.find("CORE_REGS");
        loads_ = sources_.find("CORE_LOADS");
        set(inst_, instValues_, "PC", 0x8000);
        set(inst_, instValues_, "OPCODE", 0xf9400020);
        set(inst_, instValues_, "ISET", 4);
        instValues_[index(inst_, "DISASS")].data = "LDR x0,[x1]";
        instCount_ = index(inst_, "INST_COUNT");
        set(regs_, r0_, "VALUE", 0x12345678);
        set(regs_, r1_, "PHYS_ID", 1);
        set(regs_, r1_, "VALUE", 0x9abcdef0);
        set(loads_, load_, "VADDR", 0x2000);
        set(loads_, load_, "RESPONSE", 1);
        set(loads_, load_, "SIZE", 8);
        set(loads_, load_, "ELEMENT_SIZE", 8);
        load_[index(loads_, "DATA")].data = data_;
        load_[index(loads_, "DATA")].length = sizeof data_;
    }
    ~Core()
    {
        instance_.reset();
        manager_.reset();
    }
    Core(Core const&) = delete;
    Core& operator=(Core const&) = delete;

    /// Registers a trace instance with these parameters; false on failure.
    bool trace(std::vector<vexal::VOKAParameterValue_t> const& values)
    {
        manager_ = std::make_unique<ZGTraceManager>(std::map<std::string, vexal::Plexon*>{{"bench.cpu0", &trace_}});
        registry_.RegisterInterface("zg.ComponentRegistry", 0, &components_);
        components_.registerComponent("scheduler", &scheduler_);
        registry_.RegisterInterface("SystemTraceInterface1", 0, manager_.get());
        instance_.reset(new Dorvik("TRACE.bench", static_cast<uint32_t>(values.size()), values.data()));
        return instance_->RegisterSimulation(&registry_) == vexal::VOKA_STATUS_OK;
    }
    Dorvik* instance() { return instance_.get(); }

    /// Registers a consumer that ignores every field of the step's sources.
    void ignoreEvents()
    {
        for (TableSource* source : {start_, inst_, end_, regs_, loads_}) {
            uint32_t const mask = source->row().fieldCount >= 32 ? ~0u : (1u << source->row().fieldCount) - 1;
            RUVO::v1::EventClass* const eventClass = source->CreateEventClass(mask);
            if (eventClass != nullptr)
                (void)eventClass->RegisterCallback([](void*, RUVO::v1::EventClass*, void const*) {}, nullptr);
        }
    }

    /// One instruction: INST_START, INST, two register writes, a load,
    /// INST_END.
    void step()
    {
        instValues_[instCount_].integer = ++count_;
        start_->fire(nullptr);
        inst_->fire(instValues_.data());
        regs_->fire(r0_.data());
        regs_->fire(r1_.data());
        loads_->fire(load_.data());
        end_->fire(nullptr);
    }

private:
    struct Releaser
    {
        void operator()(Dorvik* instance) const { instance->Release(); }
    };

    static std::size_t index(TableSource* source, char const* name)
    {
        for (std::size_t i = 0; i < source->row().fieldCount; ++i) {
            if (std::string(source->row().fields[i].name) == name)
                return i;
        }
        return 0;
    }
    static void set(TableSource* source, std::array<TraceValue, 16>& values, char const* name, uint64_t value)
    {
        values[index(source, name)].integer = value;
    }

    zg::ComponentTrace trace_;
    zentra_standin::ComponentSources sources_;
    std::vector<TraceValue> coreInfo_;
    std::vector<TraceValue> endian_;
    TableSource* start_;
    TableSource* inst_;
    TableSource* end_;
    TableSource* regs_;
    TableSource* loads_;
    std::array<TraceValue, 16> instValues_{};
    std::array<TraceValue, 16> r0_{};
    std::array<TraceValue, 16> r1_{};
    std::array<TraceValue, 16> load_{};
    unsigned char data_[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint64_t count_ = 0;
    std::size_t instCount_ = 0;
    std::unique_ptr<ZGTraceManager> manager_;
    zg::SimpleComponentRegistry components_;
    zg_test::ManualScheduler scheduler_;
    vexal::PlexonRegistry registry_{"simulation", false};
    std::unique_ptr<Dorvik, Releaser> instance_;
};

vexal::VOKAParameterValue_t text(uint32_t id, char const* value)
{
    return {id, vexal::VOKA_PARAM_STRING, 0, value};
}

vexal::VOKAParameterValue_t number(uint32_t id, int64_t value)
{
    return {id, vexal::VOKA_PARAM_INT, value, ""};
}

/// The bytes one traced step writes, as the plug-in wrote them to a file.
std::string stepBytes()
{
    return bytesWritten([](char const* path) {
        Core core;
        if (!core.trace({text(0, path), number(19, 1)}))
            return false;
        core.step();
        return true;
    });
}

void BM_FwriteOfTheStepsBytes(benchmark::State& state)
{
    fwriteFloor(state, stepBytes());
}
BENCHMARK(BM_FwriteOfTheStepsBytes);

void BM_TracedStep(benchmark::State& state)
{
    Core core;
    if (!core.trace({text(0, "/dev/null"), number(19, 1)})) {
        state.SkipWithError("registration failed");
        return;
    }
    for (auto _ : state)
        core.step();
}
BENCHMARK(BM_TracedStep);

void BM_StepToAConsumerDoingNothing(benchmark::State& state)
{
    Core core;
    core.ignoreEvents();
    for (auto _ : state)
        core.step();
}
BENCHMARK(BM_StepToAConsumerDoingNothing);

/// The loop of the three untraced sides: one copy of the machine code, so
/// that the sides differ only in what the sources find armed, not in where
/// the compiler placed each side's loop (a few tenths of a nanosecond a step
/// either way).
[[gnu::noinline]] void runUntracedSteps(benchmark::State& state, Core& core)
{
    for (auto _ : state)
        core.step();
}

void BM_StepWithoutPlugin(benchmark::State& state)
{
    Core core;
    runUntracedSteps(state, core);
}
BENCHMARK(BM_StepWithoutPlugin);

void BM_StepWithTraceWaiting(benchmark::State& state)
{
    Core core;
    if (!core.trace({text(0, "/dev/null"), number(19, 1), number(14, int64_t{1} << 50)})) {
        state.SkipWithError("registration failed");
        return;
    }
    runUntracedSteps(state, core);
}
BENCHMARK(BM_StepWithTraceWaiting);

void BM_StepWithTraceToggledOff(benchmark::State& state)
{
    Core core;
    if (!core.trace({text(0, "/dev/null"), number(19, 1)})) {
        state.SkipWithError("registration failed");
        return;
    }
    core.instance()->Disable();
    runUntracedSteps(state, core);
}
BENCHMARK(BM_StepWithTraceToggledOff);

/// One interrupt-controller event a round, as the plug-in handles it: the
/// source builds its record, the component's trace object takes it (trace
/// window, line formatted by its part), the step is written with the line
/// prefix to the object's stream and the part emptied.
class GicEvent
{
public:
    GicEvent(zentra_standin::TraceKind kind, char const* type, char const* source,
             std::vector<gicv3_test::Value> const& values)
        : component_(kind), source_(component_.find(source)), values_(component_.values(source, values))
    {
        dorvik::GICv3Options options;
        options.traceGicv3Its = true;
        object_ = dorvik::PerComponentGICv3::create(*component_.plugin, &component_.trace, "cpu0", "gicd",
                                                    dorvik::TraceStream::openFile("/dev/null"), type, options);
        auto* const gic = static_cast<dorvik::PerComponentGICv3*>(object_.get());
        attached_ = gic != nullptr && gic->attach(options);
    }
    GicEvent(GicEvent const&) = delete;
    GicEvent& operator=(GicEvent const&) = delete;

    /// Enables the object (false when it could not be attached).
    bool trace() { return source_ != nullptr && attached_ && object_->enable(); }
    /// Registers, instead of the object, a consumer that ignores every field
    /// of the source (the source's own share of a traced event).
    bool ignore()
    {
        if (source_ == nullptr)
            return false;
        RUVO::v1::EventClass* const eventClass = source_->CreateEventClass((1u << source_->row().fieldCount) - 1);
        return eventClass != nullptr && eventClass->RegisterCallback([](void*, RUVO::v1::EventClass*, void const*) {},
                                                                     nullptr) == vexal::VOKA_STATUS_OK;
    }
    /// The bytes one event writes (none when it cannot be traced).
    std::string bytes()
    {
        if (!trace())
            return {};
        source_->fire(values_.data());
        zg::TextBuffer step(256);
        object_->emitStep(step, 1250, unit_);
        object_->resetParts();
        return std::string(step.view());
    }
    void once()
    {
        fire();
        object_->writeStep(1250, unit_);
        object_->resetParts();
    }
    void fire() { source_->fire(values_.data()); }

private:
    gicv3_test::GICv3Component component_;
    TableSource* source_;
    std::array<TraceValue, 16> values_;
    std::string const unit_ = "ns";
    std::unique_ptr<Dorvik::PerComponent> object_;
    bool attached_ = false;
};

GicEvent registerWrite()
{
    return GicEvent(zentra_standin::kTraceGicDistributor, "GICv3Distributor", "GICv3_Distributor.MemoryMapped_Write",
                    {{"VALUE", 0x12}, {"REG_NAME", "GICR_CTLR"}, {"BANKED", 1}, {"A1", 1}, {"A0", 3}});
}

GicEvent itsCommand()
{
    return GicEvent(zentra_standin::kTraceGicv3Its, "GICv3InterruptTranslationService", "GICv3_CommandStart_MAPD",
                    {{"VALID", 1}, {"DEVICE", 2}, {"ITT_ADDRESS", 0x80010000}, {"SIZE", 4}});
}

void fwriteOf(benchmark::State& state, std::string const& bytes)
{
    std::FILE* const sink = std::fopen("/dev/null", "w");
    if (bytes.empty() || sink == nullptr) {
        state.SkipWithError("no line written");
        return;
    }
    for (auto _ : state)
        std::fwrite(bytes.data(), 1, bytes.size(), sink);
    std::fclose(sink);
    state.SetLabel(std::to_string(bytes.size()) + " bytes a line");
}

void traced(benchmark::State& state, GicEvent& event)
{
    if (!event.trace()) {
        state.SkipWithError("not attached");
        return;
    }
    for (auto _ : state)
        event.once();
}

void ignored(benchmark::State& state, GicEvent& event)
{
    if (!event.ignore()) {
        state.SkipWithError("no source");
        return;
    }
    for (auto _ : state)
        event.fire();
}

void BM_FwriteOfARegisterWriteLine(benchmark::State& state)
{
    fwriteOf(state, registerWrite().bytes());
}
BENCHMARK(BM_FwriteOfARegisterWriteLine);

void BM_TracedRegisterWrite(benchmark::State& state)
{
    GicEvent event = registerWrite();
    traced(state, event);
}
BENCHMARK(BM_TracedRegisterWrite);

void BM_RegisterWriteToAConsumerDoingNothing(benchmark::State& state)
{
    GicEvent event = registerWrite();
    ignored(state, event);
}
BENCHMARK(BM_RegisterWriteToAConsumerDoingNothing);

void BM_FwriteOfAnItsCommandLine(benchmark::State& state)
{
    fwriteOf(state, itsCommand().bytes());
}
BENCHMARK(BM_FwriteOfAnItsCommandLine);

void BM_TracedItsCommand(benchmark::State& state)
{
    GicEvent event = itsCommand();
    traced(state, event);
}
BENCHMARK(BM_TracedItsCommand);

void BM_ItsCommandToAConsumerDoingNothing(benchmark::State& state)
{
    GicEvent event = itsCommand();
    ignored(state, event);
}
BENCHMARK(BM_ItsCommandToAConsumerDoingNothing);

}  // namespace dorvik_bench
