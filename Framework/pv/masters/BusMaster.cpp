#include "Framework/pv/masters/BusMaster.h"

#include "Framework/components/VOKATraceStub.h"
#include "Framework/pv/masters/Messages.h"
#include "Framework/pv/routing/BusMapSingleton.h"

namespace pv {

namespace {

/// The bus port named after the master's full hierarchical name while it is
/// not yet published, so that the channel master's Zolvar admission sees the
/// master's own name.
Bus* namedBusPort(Bus& port, std::string const& name)
{
    port.setName(name);
    return &port;
}

}  // namespace

BusMaster::BusMaster(std::string const& instanceName, zg::SimulationContext* context)
    : zg::Component(instanceName, context), channelMaster_(namedBusPort(wendra_m, getHierarchicalName()), true)
{
    publishPort(msg::masters::kControlPort, &control);
    publishPort(msg::masters::kResetPort, &reset);
    publishPort(msg::masters::kBusPort, &wendra_m);
    getControlPort().reset.bind(this, &BusMaster::componentReset);
    if (context != nullptr) {
        traceStub_ = std::make_unique<tq::VOKATraceStub>(context, msg::masters::kTraceStubTypeName, getName(), this);
        channelMaster_.deadlockTrace().declareSource();
        traceStub_->getComponentTrace().addTraceSource(&channelMaster_.deadlockTrace());
    }
}

BusMaster::~BusMaster() = default;

void BusMaster::componentReset(void*, int)
{
    BusMapSingleton::discoverOnce();
}

bool BusMaster::handle(std::uint32_t kind, char const* text)
{
    zg::ZGControlProtocol& port = getControlPort();
    switch (kind) {
    case BusMapSingleton::kDiscoverNow:
        // Every master walks: the offer goes on to the next listener.
        node_.discover(&wendra_m, nullptr);
        node_.setName(getHierarchicalName(), true);
        return false;
    case BusMapSingleton::kQuitRequest:
        if (!port.quit.reachesImplementation())
            return false;
        port.quit();
        return true;
    case BusMapSingleton::kErrorText:
    case BusMapSingleton::kWarningText:
        if (!port.message.reachesImplementation())
            return false;
        port.message(text != nullptr ? text : "",
                     kind == BusMapSingleton::kErrorText ? kSeverityError : kSeverityWarning);
        return true;
    default:
        return false;
    }
}

}  // namespace pv
