#ifndef FRAMEWORK_PV_MASTERS_BUSMASTER_H
#define FRAMEWORK_PV_MASTERS_BUSMASTER_H

#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/pv/routing/BusNode.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Signal.h"

#include <memory>
#include <string>

namespace tq {
class VOKATraceStub;
}

namespace pv {

/// The generic bus master component. A device model that issues bus
/// transactions of its own owns one, connects its "wendra_m" port to the bus
/// and obtains transaction generators through its "control" port. The master
/// owns its channel master (cached channels, flushed by resets and thinned by
/// bus-map changes), its topology node, and, when built with a simulation
/// context, a trace-only debug target carrying the "potential bus deadlock"
/// source.
///
/// Built through BusMasterFactory as a BusMasterImpl. Simulation thread only.
class BusMaster : public zg::Component, public BusNode::Handler
{
public:
    /// `context` may be null: then there is no trace stub and the deadlock
    /// source stays unnamed.
    BusMaster(std::string const& instanceName, zg::SimulationContext* context);
    ~BusMaster() override;

    ChannelBusMaster& channelMaster() { return channelMaster_; }
    MasterBusNode& node() { return node_; }
    /// Null without a simulation context.
    tq::VOKATraceStub* traceStub() const { return traceStub_.get(); }

    /// Discovery events: 0 walks from this master's node (and reports false,
    /// so that every master walks); 3 (quit), 4 (error text) and 5 (warning
    /// text) go to the component's "quit" and "message" behaviours when they
    /// are bound (true: handled), else are left to the registry (false).
    bool handle(std::uint32_t kind, char const* text) override;

    TransactionMasterControl control;
    zg::Signal reset;
    Bus wendra_m;

private:
    /// The component's "reset" control behaviour: the first one in the
    /// process runs the bus discovery.
    static void componentReset(void* master, int level);

    ChannelBusMaster channelMaster_;
    MasterBusNode node_;
    std::unique_ptr<tq::VOKATraceStub> traceStub_;
};

}  // namespace pv

#endif
