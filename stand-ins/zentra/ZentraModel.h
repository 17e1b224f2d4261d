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
#include "stand-ins/zentra/ZentraCore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zg {
class Params;
class SimulationContext;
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

private:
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
};

}  // namespace zentra_standin

#endif
