#ifndef FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITORCHECKPOINTINTERFACE_H
#define FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITORCHECKPOINTINTERFACE_H

#include "Framework/zg/serialization/BaseCheckpoint.h"

namespace pv {

namespace ExclusiveMonitor {
class Impl;
}

/// The exclusive monitor's "CheckpointInterface0": the JSON stream "root"
/// holds the engine's object "impl". Made and owned by the engine
/// (Impl::getCheckpointInterface); simulation thread only.
class ExclusiveMonitorCheckpointInterface : public cp::BaseCheckpoint
{
public:
    /// `view` answers interface queries for the component; neither is owned.
    ExclusiveMonitorCheckpointInterface(vexal::Plexon* view, ExclusiveMonitor::Impl* engine);
    ~ExclusiveMonitorCheckpointInterface() override;

    void serializeComponent(cp::StreamInterface* streams, bool restoring) override;

private:
    ExclusiveMonitor::Impl* engine_;
};

}  // namespace pv

#endif
