#ifndef FRAMEWORK_PV_EXCLUSIVE_WENDRAEXCLUSIVEMONITOR_H
#define FRAMEWORK_PV_EXCLUSIVE_WENDRAEXCLUSIVEMONITOR_H

#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/exclusive/ExclusiveMonitor.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {
class Params;
}

namespace pv {

class WendraExclusiveMonitorVOKA;

/// The global exclusive monitor component: a pass-through from "wendra_s" to
/// "wendra_m" through an inner bus mapper with one output, whose every remap
/// decision the component hands to its engine (ExclusiveMonitor::Impl). Each
/// cleared reservation pulses "excl_cleared" (Set, then Clear). Publishes a
/// debug view with one register group per monitor, the engine's two trace
/// sources and its checkpoint interface.
///
/// Parameters are read once, at construction (names and defaults of
/// exclusiveMonitorTargetInfoEntry()). A "number_of_monitors" outside 1 to
/// 4294967295 stops construction with a fatal message (the process ends
/// even when a message receiver is bound).
///
/// Simulation thread only. Owns the engine, the debug view and (as its bus
/// slave) the inner mapper.
class WendraExclusiveMonitor : public zg::Component, public ExclusiveMonitor::ExternalInterface
{
public:
    WendraExclusiveMonitor(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~WendraExclusiveMonitor() override;

    // ExclusiveMonitor::ExternalInterface: one pulse on "excl_cleared" each.
    void exclusiveCleared(std::uint32_t masterId, std::uint64_t address, std::int32_t log2GranuleSize, bool nonSecure,
                          bool nse) override;
    void exclusiveClearedOther(std::uint32_t masterId, std::uint64_t address, std::int32_t log2GranuleSize,
                               bool nonSecure, bool nse) override;

    ExclusiveMonitor::Impl& engine() { return *engine_; }
    WendraExclusiveMonitorVOKA& debugView() { return *view_; }
    bool enabled() const { return enabled_ != 0; }
    /// The inner mapper (owned as the component's bus slave).
    zg::ComponentBase* innerMapper() const { return mapper_; }

    /// The settings the parameters give (number of monitors unchecked).
    static ExclusiveMonitor::Settings readSettings(zg::Params const& params);

private:
    /// The inner mapper's "remap": always route 0.
    unsigned remap(RemapRequest& request);
    /// "reset" on the component's control port.
    void reset();

    zg::ComponentBase* mapper_ = nullptr;
    WendraMapperControl control_;
    Bus wendra_s_;
    Bus wendra_m_;
    zg::Signal excl_cleared_;
    std::unique_ptr<ExclusiveMonitor::Impl> engine_;
    std::unique_ptr<WendraExclusiveMonitorVOKA> view_;
    std::uint8_t enabled_ = 1;
};

}  // namespace pv

#endif
