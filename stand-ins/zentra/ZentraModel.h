#ifndef STAND_INS_ZENTRA_ZENTRAMODEL_H
#define STAND_INS_ZENTRA_ZENTRAMODEL_H

#include "Framework/components/VOKAInterface.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/components/runtime/TargetInfoEntry.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "stand-ins/zentra/InputRecorder.h"
#include "stand-ins/zentra/ModelDescription.h"
#include "stand-ins/zentra/TraceSources.h"
#include "stand-ins/zentra/ZentraCore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zg {
class Params;
class SimulationContext;
namespace v1_scheduler {
class FrequencySource;
}
}  // namespace zg

namespace zentra_standin {

/// The target information of one model, built once per process and kept
/// until it ends: the model's own entry (all its parameters), then one entry
/// per core of a multi-core model ("cpu0"...).
class ModelTargetInfo
{
public:
    static ModelTargetInfo const& of(ModelDescription const& model);

    std::vector<zg::TargetInfoEntry> const& entries() const { return entries_; }
    std::string const& coreTargetName() const { return coreTargetName_; }

private:
    explicit ModelTargetInfo(ModelDescription const& model);

    std::string coreTargetName_;
    std::vector<vexal::VOKAParameterInfo_t> parameters_;
    std::vector<std::unique_ptr<vexal::VOKATargetInfo_t>> targets_;
    std::vector<zg::TargetInfoEntry> entries_;
};

/// One model of the stand-in: every port of its description, inert (inputs
/// are accepted and only recorded for the view's "Inputs" group, outputs
/// never driven), its parameters on its debug view, and its cores, whose instruction count is the cycle count of
/// "clk_in". A bus slave port reads 0 and ignores writes over its window.
/// Built on the elaborating thread; used on the simulation thread.
///
/// Time: a model with cores runs one clock timer on "clk_in" that expires
/// every kSliceCycles cycles while that clock runs (the point where a
/// running model yields to the others); each expiry reports the slice of
/// every core (ZentraCore::reportSlice). Slices lie on the grid of
/// kSliceCycles from the cycle the clock came. A slice's count is the
/// previous slice's plus the cycles the timer counted in between; the clock
/// itself is read for the first slice after the clock came or changed its
/// rate. After a slice that leaves no
/// core wanting slices (ZentraCore::wantsSlices: no consumer of a source
/// reported per instruction, no recorded event to come) the model rests: its
/// timer next expires at the next multiple of kRestingSliceCycles of the
/// count, so that time goes on for a platform with nothing else to wake the
/// kernel while an idle model costs a hundredth of the expiries, and PERIODIC
/// (at those multiples) and SYNC (at each slice) still reach their
/// consumers, PERIODIC at the same cycle. When a core wants slices again, the timer is
/// armed for the next slice of the grid and the slices left out meanwhile
/// count as run (they would have reported nothing), so a consumer sees what
/// it sees with a slice every kSliceCycles.
///
/// Tracing: the view answers "SystemTraceInterface1" with its own component
/// trace under the empty path and the traced components below it (a
/// cluster's caches, TLBs and walk caches per core and its shared cache; the
/// interrupt controller's parts), which are no debug targets.
class ZentraModel final : public zg::ComponentWithSchedulerAccess, public CoreHost
{
public:
    ZentraModel(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                ModelDescription const& model);
    ~ZentraModel() override;

    /// The core views, in order ("cpu0"... or the model itself).
    std::vector<std::unique_ptr<ZentraCore>> const& cores() const { return cores_; }
    /// The view that carries the parameters (the model's own).
    tq::VOKAInterface& view();

    std::uint64_t cycles() override;
    double rateInHz() override;
    pv::TransactionGenerator* bus() override { return generator_; }
    /// Arms the slice timer again at the next slice of the grid when it is
    /// off, the clock is there and a core wants slices.
    void sliceConsumersChanged() override;
    /// Whether the model rests (tests).
    bool slicesResting() const { return resting_; }

    /// Cycles of "clk_in" between two slices.
    static constexpr std::uint64_t kSliceCycles = 100;
    /// Cycles between two slices while no core wants them, whose multiples
    /// end the resting slices: the PERIODIC interval, a multiple of
    /// kSliceCycles.
    static constexpr std::uint64_t kRestingSliceCycles = ZentraCore::kPeriodicInstructions;

    /// The traced components below the view, by their paths below it.
    ModelTraceList& traceList() { return traceList_; }
    /// Reports the slice of every core; the clock timer calls it. Whether a
    /// core still wants slices afterwards.
    bool reportSlices();
    /// Adds every traced component with sources under its full path: the
    /// cores under their instance names, those below the view under the
    /// model's name, ".", and their paths.
    void listTracedComponents(std::map<std::string, ComponentSources const*>* components) const;

private:
    class SliceTimer;

    void setClock(zg::v1_scheduler::FrequencySource* source);
    void describeTrace(ModelDescription const& model);
    void addSubComponent(std::string const& path, TraceComponentRow const& row);

    void ignoreCounterUpdate() {}
    void ignoreCounterEnable(bool) {}
    unsigned long long instructionCount() { return cycles(); }
    unsigned int runState() { return 0; }
    pv::Tx_Result readZeros(pv::ReadTransaction transaction);
    pv::Tx_Result ignoreWrite(pv::WriteTransaction transaction);

    /// `name`: the published name, "name[i]" for an array's entry.
    zg::Port* makePort(PortRow const& row, std::string const& name);
    void attachMaster(pv::Bus& port, zg::SimulationContext* context);
    void attachSlave(pv::Bus& port, zg::SimulationContext* context);

    std::vector<std::unique_ptr<zg::Port>> ports_;
    Meridan_NMS::ClockSignal_63* clock_ = nullptr;
    pv::Device device_;
    pv::TransactionGenerator* generator_ = nullptr;
    std::unique_ptr<tq::VOKAInterface> ownView_;
    std::vector<std::unique_ptr<ZentraCore>> cores_;
    InputRecorder inputs_;
    std::vector<std::unique_ptr<SubComponentTrace>> subTraces_;
    /// What CACHE_INFO dumps, one value per cache.
    std::vector<std::unique_ptr<TraceValue>> cacheTypes_;
    ModelTraceList traceList_;
    std::unique_ptr<SliceTimer> sliceTimer_;
    /// "clk_in" has a clock: the slice timer can run.
    bool clocked_ = false;
    /// Set while reportSlices runs.
    bool inSlice_ = false;
    /// The timer runs kRestingSliceCycles intervals.
    bool resting_ = false;
    /// The clock's count at the last slice (or where the timer was last armed
    /// by sliceConsumersChanged), and the cycles the timer was armed with
    /// from there: the next slice's count is their sum while
    /// sliceCountKnown_; otherwise the next slice reads the clock.
    std::uint64_t sliceCount_ = 0;
    std::uint64_t sliceInterval_ = kSliceCycles;
    bool sliceCountKnown_ = false;
};

}  // namespace zentra_standin

#endif
