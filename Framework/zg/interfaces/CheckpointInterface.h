#ifndef FRAMEWORK_ZG_INTERFACES_CHECKPOINTINTERFACE_H
#define FRAMEWORK_ZG_INTERFACES_CHECKPOINTINTERFACE_H

#include "Framework/zg/interfaces/Plexon.h"

#include <cstdint>

namespace cp {

class StreamInterface;

/// Interface "CheckpointInterface0" that a component publishes for the engine,
/// which saves or restores one component at a time on the simulation thread.
class CheckpointInterface : public vexal::Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    ~CheckpointInterface() override;

    /// Saves the component's state into `streams`; false when it failed.
    virtual bool saveState(StreamInterface* streams) = 0;
    /// Restores the component's state from `streams`; false when it failed.
    virtual bool restoreState(StreamInterface* streams) = 0;
};

}  // namespace cp

#endif
