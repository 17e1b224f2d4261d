/*
 * Links the component's checkpoint to the exclusive monitor engine, which reads or writes its own
 * state.
 */
#include "Framework/pv/exclusive/ExclusiveMonitorCheckpointInterface.h"

#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"

namespace pv {

ExclusiveMonitorCheckpointInterface::ExclusiveMonitorCheckpointInterface(vexal::Plexon* view,
                                                                         ExclusiveMonitor::Impl* engine)
    : cp::BaseCheckpoint(view), engine_(engine)
{
}

ExclusiveMonitorCheckpointInterface::~ExclusiveMonitorCheckpointInterface() = default;

void ExclusiveMonitorCheckpointInterface::serializeComponent(cp::StreamInterface*, bool)
{
    // Both arguments go unused; the engine asks the stream itself whether it is saving or
    // restoring.
    engine_->serialize("impl", openStream("root"));
}

}  // namespace pv
